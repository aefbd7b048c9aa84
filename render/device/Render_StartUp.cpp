/*
 * Resets the module state of the renderer, textures, text, cameras, models, sound interface,
 * meshes, lights and landscape by calling their forget hooks in sequence. Each hook runs with no
 * arguments and returns nothing, so the routine cannot fail part way.
 */
#include "render/device/Render_StartUp.h"

#include "render/device/RenderDevice.h"
#include "render/device/Renderer.h"
#include "render/device/Spr_Scratchpad.h"
#include "render/landscape/LandscapeTree.h"
#include "render/light/light_List.h"
#include "render/mesh/LodMeshCache.h"
#include "render/mesh/LodMeshFxRenderable.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/mesh/LodMeshListRenderable.h"
#include "render/mesh/LodMeshRenderable.h"
#include "render/text/FontCache.h"
#include "render/text/TextObject.h"
#include "render/texture/Texture.h"
#include "render/texture/TextureManager.h"
#include "render/camera/cam_CameraFile.h"
#include "render/camera/cam_Manager.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/draw/gfx_Draw.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "render/queue/gfx_VertexFormat.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/scene/scn_Scene.h"
#include "render/model/Model.h"
#include "soundclient/snd_Interface.h"

// Each call only drops pointers and counters. None of them frees memory, because the previous
// machine's memory is no longer there to free.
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
  Model_ForgetMachine();
  snd_Interface::ForgetMachine();
  LodMeshCache::ForgetMachine();
  LodMeshListRenderable::ForgetMachine();
  LodMeshRenderable::ForgetMachine();
  LodMeshFxRenderable::ForgetMachine();
  // The mesh instances have no forget hook here. Their track surface is cleared by setting it
  // directly to null, which puts it back to the same starting value the other hooks restore.
  LodMeshInstance::SetTrackSurface(nullptr);
  light_List::ForgetMachine();
  LandscapeTree_ForgetMachine();
}
