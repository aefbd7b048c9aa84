#include "sonra/SndPlayerSet.h"

#include <gtest/gtest.h>

#include "platform/libsd/libsd.h"
#include "sonra/SndCmd.h"
#include "sonra/SndRaceState.h"
#include "sonra/SndVoice.h"
#include "tests/sonra/SoundTestMachine.h"
#include "tools/sound/DemoSounds.h"

namespace {

void Sync(snd_Interface* s) {
  s->Flush();
  s->Call(snd::kNop0);
}

snd_Settings Settings() {
  snd_Settings s{};
  s.masterLeft = s.masterRight = 0x3FFF;
  s.effectsVolume = s.effectsVolumeCopy = 100;
  s.musicLeft = s.musicRight = 0x3FFF;
  return s;
}

snd_CarState CarAt(int car, int x, int z) {
  snd_CarState s{};
  s.carNumber = static_cast<std::uint16_t>(car);
  s.position = {x, 0, z, 0};
  s.engineRpm = 9000;
  s.gear = 3;
  s.throttle = 512;
  for (int k = 0; k < 4; ++k) s.surface[k] = 5;
  return s;
}

// A quick race whose followed car 0 sits at the origin with a car camera on it.
void RaceWith(snd_Interface* s, int cars) {
  s->Init();
  s->StartQuickRace(Settings(), snd_RaceSetup{0, 0, 0, 0, 0, 10, 0, 0}, 1, 0);
  for (int c = 0; c < cars; ++c) s->CallInt(snd::kClaimCar, c);
  snd_Listener listener{};
  listener.rotation[0] = {4096, 0, 0, 0};
  listener.rotation[1] = {0, 4096, 0, 0};
  listener.rotation[2] = {0, 0, 4096, 0};
  listener.viewKind = 2;
  listener.followedCar = 0;
  s->SetListener(listener);
}

void RunRace(const std::function<void(snd_Interface*)>& body) {
  iso::Tree disc;
  sound::AddDemoSounds(disc);
  RunSoundMachine(body, &disc);
}

int VoiceLeft(const SndVoice* v) { return static_cast<std::int16_t>(sceSdGetParam(SD_VP_VOLL | (v->id & 0x3F))); }
int VoiceRight(const SndVoice* v) { return static_cast<std::int16_t>(sceSdGetParam(SD_VP_VOLR | (v->id & 0x3F))); }

}  // namespace

// The other-car slots take the loudest (nearest) audible cars but the followed one; with
// fewer audible cars than slots the spare slots are silent.
TEST(SoundPlayerSet, SlotsTakeTheNearestOtherCars) {
  RunRace([](snd_Interface* s) {
    RaceWith(s, 8);
    const int distance[8] = {0, 300, 40, 250, 20, 80, 1000, 60};
    for (int c = 0; c < 8; ++c) s->SetCarState(CarAt(c, distance[c], 0));
    Sync(s);
    Sync(s);
    SndPlayerSet* set = SndRace_Get()->players[0];
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->started, 1);
    int cars[4] = {};
    for (int k = 0; k < 4; ++k) cars[k] = set->slots[k].car;
    std::sort(cars, cars + 4);
    EXPECT_EQ(cars[0], 2);
    EXPECT_EQ(cars[1], 4);
    EXPECT_EQ(cars[2], 5);
    EXPECT_EQ(cars[3], 7);
    EXPECT_EQ(set->audible[6], 0) << "1000 away is out of hearing";
    for (int k = 0; k < 4; ++k) EXPECT_GT(VoiceLeft(set->slots[k].voice), 0);

    // Only two other cars near: two slots sound, two are silent.
    for (int c = 3; c < 8; ++c) s->SetCarState(CarAt(c, 2000, 0));
    Sync(s);
    int silent = 0;
    for (int k = 0; k < 4; ++k) {
      if (set->slots[k].car < 0) {
        ++silent;
        EXPECT_EQ(VoiceLeft(set->slots[k].voice), 0);
        EXPECT_EQ(VoiceRight(set->slots[k].voice), 0);
      }
    }
    EXPECT_EQ(silent, 2);
  });
}

// The rain loop follows the rain level, stops in covered zones 1 and 2 and comes back
// on leaving them; heavy rain takes the second rain voice.
TEST(SoundPlayerSet, RainStopsInCoveredZones) {
  RunRace([](snd_Interface* s) {
    RaceWith(s, 1);
    s->SetCarState(CarAt(0, 0, 0));
    s->SetRainLevel(3);
    Sync(s);
    SndPlayerSet* set = SndRace_Get()->players[0];
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->rainPlaying, set->rain[0]);
    for (int zone : {1, 2}) {
      s->SetSoundZone(0, zone);
      Sync(s);
      EXPECT_EQ(set->rainPlaying, nullptr) << zone;
      EXPECT_EQ(set->covered, 1);
      s->SetSoundZone(0, 0);
      Sync(s);
      EXPECT_EQ(set->rainPlaying, set->rain[0]) << zone;
    }
    s->SetSoundZone(0, 3);
    s->SetRainLevel(5);
    Sync(s);
    EXPECT_EQ(set->rainPlaying, set->rain[1]) << "zone 3 is not covered";
    s->SetRainLevel(1);
    Sync(s);
    EXPECT_EQ(set->rainPlaying, nullptr);
  });
}

// Wheels 0 and 3 drive the left side of a loop, 1 and 2 the right: wheel 3 alone on a
// class-2 surface sounds the class-2 loop on the left only, at 3/4 of the side.
TEST(SoundPlayerSet, WheelThreeDrivesTheLeftSide) {
  RunRace([](snd_Interface* s) {
    RaceWith(s, 1);
    snd_CarState car = CarAt(0, 0, 0);
    car.velocity = {30, 0, 0, 0};
    car.surface[3] = 28;
    s->SetCarState(car);
    Sync(s);
    Sync(s);
    const SndPlayerSet* set = SndRace_Get()->players[0];
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->followed.on[3], 1) << "the class-2 loop plays";
    EXPECT_GT(VoiceLeft(set->followed.class2), 0);
    EXPECT_EQ(VoiceRight(set->followed.class2), 0);
    EXPECT_EQ(set->followed.on[0], 0);
    EXPECT_EQ(set->followed.on[5], 0);
  });
}

// The collision table: the sample by contact kind and strength (pairs by a random bit;
// kind 1 by the contact's surface).
TEST(SoundPlayerSet, CollisionSamplesByKindAndStrength) {
  struct Case {
    int kind, strength, surface, bank;  // bank -1: none; even banks of pairs
    bool pair;
  };
  const Case cases[] = {
      {1, 41, 20, 39, false}, {1, 11, 5, 38, false}, {1, 10, 30, 37, false}, {1, 2, 5, 36, false},
      {1, 1, 5, -1, false},   {2, 41, 0, 34, true},  {2, 40, 0, 32, true},   {2, 2, 0, 30, true},
      {2, 1, 0, -1, false},   {3, 37, 0, 28, true},  {3, 36, 0, 26, true},   {3, 9, 0, 26, true},
      {3, 8, 0, 24, true},    {3, 1, 0, -1, false},  {4, 41, 0, 22, true},   {5, 11, 0, 20, true},
      {5, 10, 0, 18, true},   {0, 50, 0, -1, false}, {6, 50, 0, -1, false},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) {
      const int bank = SndCarSound_CollisionBank(c.kind, c.strength, c.surface);
      if (c.pair)
        EXPECT_EQ(bank & ~1, c.bank) << c.kind << " " << c.strength;
      else
        EXPECT_EQ(bank, c.bank) << c.kind << " " << c.strength;
    }
  }
}
