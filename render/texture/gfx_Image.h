// The base of every image the renderer hands out: a size and a virtual destructor, so
// that the renderer's image release can destroy any of them.
#pragma once

#include "platform/ee/eetypes.h"

class gfx_Image {
 public:
  gfx_Image() = default;
  gfx_Image(s32 width, s32 height) : m_Width(width), m_Height(height) {}
  gfx_Image(const gfx_Image&) = delete;
  gfx_Image& operator=(const gfx_Image&) = delete;
  virtual ~gfx_Image() = default;

  s32 GetWidth() const { return m_Width; }
  s32 GetHeight() const { return m_Height; }

 protected:
  s32 m_Width = 0;
  s32 m_Height = 0;
  s32 m_Reserved0 = 0;  // 0 for textures
  s32 m_Reserved1 = 0;
};
