// The options record: the player's settings, 152 bytes (38 words), kept on the memory
// card as the file "options" and in every game slot, written and read whole, byte for
// byte as held in memory (little-endian words).
//
// The record is the program's own data, read from every layer above the core (the
// render device's screen position at each frame end, the race server, cameras, HUD)
// and written by the front end and the memory card; it lives here, below all of them.
#pragma once

#include <cstddef>
#include <cstdint>

struct OptionsRecord {
  std::int32_t skillLevel;           // 0x00: 0-3
  std::int32_t rules;                // 0x04: flag and penalty checks of the race rules
  std::int32_t simOption1;           // 0x08: the simulator set-up's first option word
  std::int32_t refuelling;           // 0x0C
  std::int32_t damage;               // 0x10
  std::int32_t raceSwitch5;          // 0x14: copied into the sound module's race set-up
  std::int32_t aids[7];              // 0x18-0x30: ABS (players 1, 2), anti-wheelspin (1, 2),
                                     // the next-corner sign, automatic gears (1, 2)
  std::int32_t weather;              // 0x34: 0 generated, 1-5 one fixed step
  std::int32_t raceLength;           // 0x38: 0-3 (10, 25, 50, 100 percent)
  std::int32_t quickRaceLaps;        // 0x3C: 3-10
  std::int32_t cameraView;           // 0x40: 0-2
  std::int32_t masterVolume;         // 0x44: percent
  std::int32_t effectsVolume;        // 0x48: percent
  std::int32_t musicVolume;          // 0x4C: percent
  std::int32_t commentary;           // 0x50
  std::int32_t teamRadio;            // 0x54
  std::int32_t speakerMode;          // 0x58: 0 stereo, 1 swapped, 2 mono
  std::int32_t padSwitch[2];         // 0x5C, 0x60
  std::int32_t kept[2];              // 0x64, 0x68
  std::int32_t screenX;              // 0x6C: screen offset along x, -64 to 64
  std::int32_t screenY;              // 0x70: screen offset along y, -25 to 25
  std::int32_t controller[2];        // 0x74, 0x78: 1 = steering wheel
  std::int32_t speedUnit;            // 0x7C: 0 mph, 1 km/h
  std::int32_t language;             // 0x80: -1 none chosen
  std::int32_t unlockBits;           // 0x84
  std::int32_t music;                // 0x88
  std::int32_t wheelSwitch[2];       // 0x8C, 0x90
  std::int32_t musicTrack;           // 0x94: 0-7
};
static_assert(sizeof(OptionsRecord) == 152, "the options record is 152 bytes");
static_assert(offsetof(OptionsRecord, screenX) == 108 && offsetof(OptionsRecord, screenY) == 112,
              "the screen position words sit at bytes 108 and 112");
static_assert(offsetof(OptionsRecord, musicTrack) == 0x94, "the last word is the music track");

// The options record, holding the values the program starts with until an options
// file is loaded.
extern OptionsRecord g_Options;

// The values the program starts with (what a damaged options field falls back to).
const OptionsRecord& Options_StartValues();

// host: a fresh machine's program starts with the program's own values again, whatever
// the previous machine of this process loaded or changed. On the core's start-up list.
void Options_StartUp();
