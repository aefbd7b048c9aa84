/*
 * Gives the render side a fresh machine: each texture, scene, device, font, camera, weather and
 * sky module is told to forget the state it held for the previous machine. Where those functions
 * appear here (the VRAM allocator, the camera manager, the camera file cache), they drop their
 * pointers without deleting anything, since that memory went with the old machine.
 */
#include "render/Render_StartUp.h"

#include "render/RenderDevice.h"
#include "render/Renderer.h"
#include "render/Spr_Scratchpad.h"
#include "render/FontCache.h"
#include "render/TextObject.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "render/cam_CameraFile.h"
#include "render/cam_Manager.h"
#include "render/gfx_PacketBuilder.h"
#include "render/gfx_RenderQueue.h"
#include "render/gfx_Draw.h"
#include "render/gfx_Texture.h"
#include "render/gfx_TextureCache.h"
#include "render/gfx_VertexFormat.h"
#include "render/scn_DeferredRelease.h"
#include "render/scn_Scene.h"
#include "world/sky/sky_Sun.h"
#include "world/weather/wx_Weather.h"

void Render_StartUp() {
  gfx_RenderQueue::ForgetMachine();
  gfx_PacketBuilder::ForgetMachine();
  VertexFormat_ForgetMachine();
  scn_DeferredRelease::ForgetMachine();
  scn_Scene::ForgetMachine();
  RenderDevice_ForgetMachine();
  Renderer::ForgetMachine();
  gfx_Texture::ForgetMachine();
  Spr_ForgetMachine();
  Vram_ForgetMachine();
  TextureManager_ForgetMachine();
  gfx_TextureCache::ForgetMachine();
  gfx_Draw::ForgetMachine();
  FontCache::ForgetMachine();
  TextObject::ForgetMachine();
  cam_Manager::ForgetMachine();
  cam_CameraFileCache::ForgetMachine();
  wx_Weather::ForgetMachine();
  sky_Sun::ForgetMachine();
}
