// The garage's slot files on the memory card ("garageslot0" to "garageslot2"): one car
// set-up per track, for up to twenty track indices (seventeen tracks, three spare).
//
// On the card, little-endian, 2560 bytes:
//   0    20 ints  status by track: 0 no set-up, 1 the car's set-up as the garage found
//                 it, 2 changed in the garage or saved
//   80   20 ints  team index by track: the car's team when that track's set-up was saved
//                 (written with status 2, read only where the status is non-zero)
//   160  20 x 120 the set-up records by track (garage_SetupRecord)
// The first 160 bytes are the header, which the slot list reads alone.
#pragma once

#include <cstdint>

#include "hud/garage/garage_SetupRecord.h"

struct garage_SlotHeader {
  static constexpr int kTracks = 20;
  static constexpr int kBytes = 160;
  std::int32_t status[kTracks];
  std::int32_t team[kTracks];

  void ToBytes(std::uint8_t* out) const;
  static garage_SlotHeader FromBytes(const std::uint8_t* in);
};

struct garage_SlotFile {
  static constexpr int kBytes = 2560;
  garage_SlotHeader header;
  garage_SetupRecord records[garage_SlotHeader::kTracks];

  void Clear();
  void ToBytes(std::uint8_t* out) const;
  static garage_SlotFile FromBytes(const std::uint8_t* in);
};

// The tracks a slot shows, and the highest team index a slot may keep.
inline constexpr int garage_kSlotTracks = 17;
inline constexpr int garage_kMaxTeamIndex = 11;

// A header read from a card is used only when this holds: every status 0, 1 or 2, and
// the team index of every track with a set-up -1 (no team) to 11.
int garage_CheckSlotHeader(const garage_SlotHeader& header);
// A whole slot file: its header, and every record whose status is non-zero passes
// garage_CheckSetupRecord.
int garage_CheckSlotFile(const garage_SlotFile& file);
