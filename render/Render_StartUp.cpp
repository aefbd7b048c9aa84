#include "render/Render_StartUp.h"

#include "render/RenderDevice.h"
#include "render/Renderer.h"
#include "render/Spr_Scratchpad.h"
#include "render/Texture.h"
#include "render/gfx_PacketBuilder.h"
#include "render/gfx_RenderQueue.h"
#include "render/gfx_Texture.h"
#include "render/scn_DeferredRelease.h"
#include "render/scn_Scene.h"

void Render_StartUp() {
  gfx_RenderQueue::ForgetMachine();
  gfx_PacketBuilder::ForgetMachine();
  scn_DeferredRelease::ForgetMachine();
  scn_Scene::ForgetMachine();
  RenderDevice_ForgetMachine();
  Renderer::ForgetMachine();
  gfx_Texture::ForgetMachine();
  Spr_ForgetMachine();
  Vram_ForgetMachine();
}
