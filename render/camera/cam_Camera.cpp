#include "render/camera/cam_Camera.h"

#include <cstdio>

cam_Camera::cam_Camera(const char* name) {
  // mend: the name was copied into its 80-character field without a bound, and it
  // goes on to build console zones and key-binding commands. A longer name is cut to
  // 79 characters.
  std::snprintf(m_Name, sizeof m_Name, "%s", name != nullptr ? name : "");
}

cam_Camera::cam_Camera(const char* first, const char* second) {
  std::snprintf(m_Name, sizeof m_Name, "%s_%s", first != nullptr ? first : "", second != nullptr ? second : "");
}

cam_Camera::~cam_Camera() = default;

void cam_Camera::Update(float) {}

void cam_Camera::PostRender() {}
