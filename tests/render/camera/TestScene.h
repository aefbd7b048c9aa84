// A small scene for the camera tests: a checkered ground of 12 x 12 tiles of 4 units on
// y = 0 round the origin and four boxes standing on it, drawn by one renderable through
// the render queue (program kind 0 with clipping, under a plain mid-grey texture so the
// vertex colours show as they are). Build it after the renderer is initialised.
#pragma once

#include "render/scene/scn_Renderable.h"

struct gfx_TextureRecord;

class TestScene : public scn_Renderable {
 public:
  TestScene();
  ~TestScene() override;
  void Draw() override;

 private:
  void* m_pTextureUpload;            // PATH2 upload of the texture and its palette
  void* m_pTextureSelect;            // register block selecting it
  void* m_pGround;                   // vertex batches, detached
  void* m_pBoxes;
  gfx_TextureRecord* m_pTexture;
};
