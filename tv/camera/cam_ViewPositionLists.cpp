/*
 * Returns the one shared instance, built on the first call.
 */
#include "tv/camera/cam_ViewPositionLists.h"

const cam_ViewPositionLists* cam_ViewPositionLists::Get() {
  static const cam_ViewPositionLists s_Lists;
  return &s_Lists;
}
