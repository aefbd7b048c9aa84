// The trackside camera positions of a track: the position set "cameras", with the
// client's camera-variant word (kept for the client; the set does not read it).
#pragma once

#include "server/race/trk_GridPositions.h"

class trk_CameraPositions : public trk_GridPositions {
 public:
  trk_CameraPositions(const char* track, int variant) : trk_GridPositions(track, "cameras"), m_Variant(variant) {}
  ~trk_CameraPositions() override = default;

  int GetVariant() const { return m_Variant; }

 private:
  int m_Variant;
};
