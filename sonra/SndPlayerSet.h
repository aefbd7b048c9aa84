// What one player hears of the cars: a player set per view (one, or two in split
// screen). Each race frame it takes the view's listener, places every claimed car, gives
// the nearest other cars a looping engine each, and gives the followed car its engine
// stream, wheel and surface loops, bursts, collisions, crowd and weather.
#pragma once

#include <cstdint>

#include "sonra/Snd3D.h"
#include "sonra/snd_Protocol.h"

struct SndRaceState;
struct SndVoice;
struct SndVoiceSet;

struct SndOtherCarSlot {
  SndVoice* voice;
  std::int32_t scale;   // 1024ths
  std::int32_t reverb;
  std::int32_t car;     // -1 none
};

struct SndFollowedSound {
  std::int32_t player;      // also its engine stream's player
  SndVoice* wheelA;         // bank 7
  SndVoice* wheelB;         // bank 7
  SndVoice* wheelWet;       // bank 8
  SndVoice* class2;         // bank 10
  SndVoice* class3;         // bank 14
  SndVoice* class1;         // bank 15
  SndVoice* eventLoop;      // bank 6, taken on demand
  SndVoice* markerLoop;     // bank 40, taken on demand
  std::int32_t on[8];       // loop on flags (by the loop's order above)
  std::int32_t engineStopped;
  std::int32_t burst;
  std::int32_t burstFrames;
  std::int32_t class3Count;
  std::int32_t zoneReverb;
  std::int32_t engineCar;   // the car whose engine set plays, -1 none
};

struct SndPlayerSet {
  snd_Listener listener;
  Snd3DSource cars[snd::kCarCount];
  std::int32_t audible[snd::kCarCount];
  int slotCount;
  SndOtherCarSlot slots[4];
  SndFollowedSound followed;
  std::int32_t chosen[4];
  SndVoice* rain[2];
  SndVoice* rainPlaying;
  std::int32_t rainLevel;
  std::int32_t rainClock;
  std::int32_t covered;
  SndVoice* crowd;
  SndVoice* swell;
  std::int32_t swellFrames;
  std::int32_t swellStand;  // the grandstand the swell is placed at
  std::int32_t thunderClock;
  SndVoiceSet* voices;
  std::int32_t started;
  std::int32_t viewKind;
};

SndPlayerSet* SndPlayerSet_Create(int player, int slots, SndVoiceSet* voices, int engineChannel);
void SndPlayerSet_Destroy(SndPlayerSet* set);
void SndPlayerSet_Start(SndPlayerSet* set);
void SndPlayerSet_Stop(SndPlayerSet* set);
void SndPlayerSet_Reset(SndPlayerSet* set);
void SndPlayerSet_Update(SndPlayerSet* set, SndRaceState* race);
// The followed car's full sound: mode 1 for a car camera, 2 for the TV camera.
void SndCarSound_UpdatePlayer(SndPlayerSet* set, int mode, SndRaceState* race, int car);
// The collision sample of a contact kind and strength (surface: the contact's further
// byte, a surface code for kind 1). -> a bank, or -1 for none; a pair's odd bank comes
// from a random bit.
int SndCarSound_CollisionBank(int kind, int strength, int surface);
