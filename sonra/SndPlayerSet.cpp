/*
 * Drives the race sound one player hears: the followed car's engine stream and loops, up to four
 * slot voices for the loudest other cars, and crowd, rain and thunder. Create makes the voices
 * from in-game banks, and Start keys the slots and engine stream at zero volume. Each Update
 * builds the listener, computes every claimed car's place into set->cars, fills the slots with the
 * loudest cars, runs SndCarSound_UpdatePlayer for the followed car, then updates crowd and
 * weather. One-shots go through SndEffects_Play; Stop and Reset silence everything, and Destroy
 * stops the set, then frees it.
 */
#include "sonra/SndPlayerSet.h"

#include <cstdlib>
#include <cstring>

#include "sonra/SndBank.h"
#include "sonra/SndEffects.h"
#include "sonra/SndIopMem.h"
#include "sonra/SndRaceState.h"
#include "sonra/SndVoice.h"
#include "sonra/SndWeather.h"
#include "sonra/engine/SndEngine.h"

namespace {

constexpr SndVoiceParams kSilentLoop = {0, 0x002D0000, 0x1000};

// Loops of the followed car, indexes into SndFollowedSound::on.
enum Loop { kWheelA, kWheelB, kWheelWet, kClass2, kClass3, kClass1, kEventLoop, kMarker };

// Between 200 and 2000 rpm with the engine-stopped latch set, the engine stream is left as it was,
// so it does not switch on and off around a single value.
constexpr int kEngineOnAbove = 2000;
constexpr int kEngineOffBelow = 200;
// A burst covers counts 0 to 30, which is 31 frames, and plays only with throttle at most 39 and
// speed at least 21.
constexpr int kBurstFrames = 30;
constexpr int kBurstThrottle = 39;
constexpr int kBurstSpeed = 21;
// The crowd plays at full volume within 90 units of the nearest stand and fades to silence at 150.
constexpr int kCrowdDistance = 150;
constexpr int kCrowdFade = 60;
constexpr int kThunderSpacing = 15;

SndVoice* MakeVoice(int bank) {
  SndVoice* v = SndVoice_Create(SndBank_Game(bank), kSilentLoop);
  // Pitch 4096 plays the sample at its own pitch, as SndEffects_Play does.
  if (v != nullptr) SndVoice_SetPitch(v, 4096);
  return v;
}

int RandomBit() { return SndRandom_Next() & 1; }

void StopVoice(SndVoice*& v) {
  if (v != nullptr) SndVoice_Stop(v);
  v = nullptr;
}

// A loop voice of the set's own: keyed on when it gets volume, off when it loses it.
void DriveLoop(SndFollowedSound& f, int loop, SndVoice* v, int left, int right) {
  if (v == nullptr) return;
  if (left > 0 || right > 0) {
    SndVoice_SetVolume(v, left, right);
    // f.on records the key state, so a voice is keyed once when its volume rises above zero and
    // keyed off once when it falls to zero; in between, only the volume changes.
    if (!f.on[loop]) {
      SndVoice_Play(v);
      f.on[loop] = 1;
    }
  } else if (f.on[loop]) {
    SndVoice_SetVolume(v, 0, 0);
    SndVoice_Stop(v);
    f.on[loop] = 0;
  }
}

void StopFollowed(SndFollowedSound& f) {
  // Index i is the Loop value of the same voice, so clearing on[i] depends on the enum keeping
  // this order.
  SndVoice* loops[6] = {f.wheelA, f.wheelB, f.wheelWet, f.class2, f.class3, f.class1};
  for (int i = 0; i < 6; ++i) {
    if (loops[i] != nullptr) {
      SndVoice_SetVolume(loops[i], 0, 0);
      SndVoice_Stop(loops[i]);
    }
    f.on[i] = 0;
  }
  StopVoice(f.eventLoop);
  StopVoice(f.markerLoop);
  f.on[kEventLoop] = f.on[kMarker] = 0;
  // The engine's effect send is cleared only when zone reverb had set it.
  if (f.zoneReverb) SndEngine_SetEffectSend(0);
  f.zoneReverb = 0;
  f.engineStopped = 0;
  f.burst = f.burstFrames = 0;
  f.class3Count = 0;
}

}  // namespace

int SndCarSound_CollisionBank(int kind, int s, int surface) {
  // Surfaces 17 to 32 pick the rough variant, and only kind 1 uses it.
  const bool rough = surface >= 17 && surface <= 32;
  switch (kind) {
    case 1:
      if (s >= 11) return rough ? 39 : 38;
      if (s >= 2) return rough ? 37 : 36;
      return -1;
    case 2:
      // RandomBit picks one bank of a pair, so kind 2 at strength 45 plays bank 34 or 35; a
      // strength below 2 or an unknown kind gives -1, which means no sound.
      if (s > 40) return 34 + RandomBit();
      if (s >= 11) return 32 + RandomBit();
      if (s >= 2) return 30 + RandomBit();
      return -1;
    case 3:
      if (s >= 37) return 28 + RandomBit();
      if (s >= 9) return 26 + RandomBit();
      if (s >= 2) return 24 + RandomBit();
      return -1;
    case 4:
    case 5:
      if (s > 40) return 22 + RandomBit();
      if (s >= 11) return 20 + RandomBit();
      if (s >= 2) return 18 + RandomBit();
      return -1;
    default: return -1;
  }
}

namespace {

void PlayCollision(SndCarRecord& car, int left, int right) {
  const int bank = SndCarSound_CollisionBank(car.contact.kind, car.contact.strength, car.contact.other);
  if (bank >= 0) SndEffects_Play(bank, left, right);
  // The contact is cleared even when no bank was chosen, so each contact sounds at most once.
  car.contact.kind = 0;
}

Snd3DSource SourceOf(const snd_CarState& s) {
  // Words 0-2 carry velocity and words 4-6 position; every other word starts at zero.
  Snd3DSource src{};
  src.w[0] = s.velocity.x;
  src.w[1] = s.velocity.y;
  src.w[2] = s.velocity.z;
  src.w[4] = s.position.x;
  src.w[5] = s.position.y;
  src.w[6] = s.position.z;
  return src;
}

// Step 4: the n loudest audible cars other than the followed one.
int ChooseCars(SndPlayerSet* set, int followed) {
  // Gains are word 1 of each place. Example with two slots and gains 500, 300 and 800 in car
  // order: the first two cars fill the slots and 300 is marked quietest; 800 then replaces it and
  // the rescan marks 500, giving cars 0 and 2.
  const int n = set->slotCount;
  int count = 0;
  int quietest = 0;
  auto gain = [set](int car) { return set->cars[car].w[1]; };
  for (int c = 0; c < snd::kCarCount; ++c) {
    if (!set->audible[c] || c == followed) continue;
    const int g = gain(c);
    if (count < n) {
      set->chosen[count] = c;
      if (g < 1024 && (gain(set->chosen[quietest]) >= 1024 || g < gain(set->chosen[quietest]))) quietest = count;
      ++count;
      continue;
    }
    // A car no louder than the quietest chosen one is passed over; a car that replaces it triggers
    // a rescan for the new quietest.
    if (g <= gain(set->chosen[quietest])) continue;
    set->chosen[quietest] = c;
    quietest = 0;
    for (int k = 1; k < n; ++k)
      if (gain(set->chosen[k]) < gain(set->chosen[quietest])) quietest = k;
  }
  return count;
}

void UpdateCrowd(SndPlayerSet* set, const SndRaceState* race) {
  const snd_TrackInfo& track = race->trackInfo;
  int nearest = 0x7FFFFFFF;
  int nearestStand = -1;
  // Stands are searched only while SndRace_EarlyLate holds; otherwise nearestStand stays -1, and
  // crowd and swell are stopped.
  if (SndRace_EarlyLate()) {
    // At most 26 stands are looked at; distance is the sum of the x and z gaps to the listener,
    // and height is ignored.
    for (int k = 0; k < track.standCount && k < 26; ++k) {
      const int d = std::abs(track.standFirst[k].x - set->listener.position.x) +
                    std::abs(track.standFirst[k].z - set->listener.position.z);
      if (d < nearest) {
        nearest = d;
        nearestStand = k;
      }
    }
  }
  if (nearestStand < 0 || nearest >= kCrowdDistance) {
    StopVoice(set->crowd);
    StopVoice(set->swell);
    return;
  }
  // The crowd loop starts silent and gets its volume on the following lines, every frame.
  if (set->crowd == nullptr) set->crowd = SndEffects_Play(45, 0, 0);
  // Example: a nearest distance of 120 lies in the fade band and gives (150 - 120) * 0x3FFF / 60 =
  // 8191, half of full volume; at 90 or less the volume is the full 0x3FFF.
  const int volume = nearest > kCrowdDistance - kCrowdFade ? (kCrowdDistance - nearest) * 0x3FFF / kCrowdFade : 0x3FFF;
  if (set->crowd != nullptr) SndVoice_SetVolume(set->crowd, volume, volume);
  if (set->swell == nullptr) {
    // Only a remainder of 4095 starts a swell, one value in 4096; the swell stays tied to the
    // stand that was nearest when it started.
    if (SndRandom_Next() % 4096 > 4094) {
      set->swell = SndEffects_Play(47, 0, 0);
      set->swellFrames = 0;
      set->swellStand = nearestStand;
    }
    return;
  }
  ++set->swellFrames;
  // A swell runs for at least 100 frames; after that, only a remainder of 254 ends it.
  if (set->swellFrames > 100 && SndRandom_Next() % 255 > 253) {
    StopVoice(set->swell);
    return;
  }
  Snd3DSource src{};
  const snd_TrackPoint& at = track.standFirst[set->swellStand];
  src.w[4] = at.x;
  src.w[5] = at.y;
  src.w[6] = at.z;
  Snd3D_Compute(&src);
  int l = src.w[2] * 0x2FFF / 4096;
  int r = src.w[3] * 0x2FFF / 4096;
  // The swell never drops below 8191 on either side, however far away the stand is.
  if (l < 8191) l = 8191;
  if (r < 8191) r = 8191;
  SndVoice_SetVolume(set->swell, l, r);
  SndVoice_SetPitch(set->swell, src.w[0] * 4);
}

void UpdateWeather(SndPlayerSet* set) {
  const int level = SndWeather_Level();
  const int now = SndClock_Get();
  // While covered, level changes are ignored and the voices are left as they are.
  if (level != set->rainLevel && !set->covered) {
    // Levels 3 and 4 use rain[0], level 5 uses rain[1], and any other level has no rain; both
    // voices come from bank 49.
    SndVoice* next = level == 3 || level == 4 ? set->rain[0] : level == 5 ? set->rain[1] : nullptr;
    // A voice is stopped or keyed only when it changes, so a move between levels 3 and 4 keeps the
    // same voice playing.
    if (set->rainPlaying != nullptr && set->rainPlaying != next) SndVoice_Stop(set->rainPlaying);
    if (next != nullptr && next != set->rainPlaying) SndVoice_Play(next);
    set->rainPlaying = next;
    set->rainLevel = level;
    set->rainClock = now;
  }
  if (set->rainPlaying != nullptr) {
    // View kind 1 hears the rain at 0x2FFF, louder than the 8191 of other views.
    const int v = set->viewKind == 1 ? 0x2FFF : 8191;
    SndVoice_SetVolume(set->rainPlaying, v, v);
  }
  if (level == 5) {
    const int since = set->thunderClock > set->rainClock ? set->thunderClock : set->rainClock;
    // Thunder needs more than 15 clock units since the later of the last thunder and the last rain
    // change, then a remainder of 121 to 127 out of 128; it plays bank 51 or 52.
    if (now - since > kThunderSpacing && SndRandom_Next() % 128 > 120) {
      SndEffects_Play(51 + RandomBit(), 0x2FFF, 0x2FFF);
      set->thunderClock = now;
    }
  }
}

}  // namespace

SndPlayerSet* SndPlayerSet_Create(int player, int slots, SndVoiceSet* voices, int) {
  // Module memory is zeroed, so every voice pointer, flag and counter starts at 0; only the fields
  // that need -1 are set afterwards.
  auto* set = static_cast<SndPlayerSet*>(SndIopMem_Alloc(sizeof(SndPlayerSet)));
  if (set == nullptr) return nullptr;
  std::memset(set, 0, sizeof *set);
  set->listener.followedCar = -1;
  set->rainLevel = -1;
  set->voices = voices;
  // The slot count is clamped to 1-4: 0 becomes 1 and 9 becomes 4.
  set->slotCount = slots < 1 ? 1 : slots > 4 ? 4 : slots;
  SndFollowedSound& f = set->followed;
  f.player = player;
  f.wheelA = MakeVoice(7);
  f.wheelB = MakeVoice(7);
  f.wheelWet = MakeVoice(8);
  f.class2 = MakeVoice(10);
  f.class3 = MakeVoice(14);
  f.class1 = MakeVoice(15);
  bool ok = f.wheelA && f.wheelB && f.wheelWet && f.class2 && f.class3 && f.class1;
  for (int s = 0; s < set->slotCount; ++s) {
    set->slots[s] = SndOtherCarSlot{MakeVoice(5), 1024, 0, -1};
    ok = ok && set->slots[s].voice != nullptr;
  }
  set->rain[0] = MakeVoice(49);
  set->rain[1] = MakeVoice(49);
  ok = ok && set->rain[0] && set->rain[1];
  // Any voice that could not be made fails the whole set; Destroy releases what was made, and its
  // Stop returns at once because started is still 0.
  if (!ok) {
    SndPlayerSet_Destroy(set);
    return nullptr;
  }
  return set;
}

void SndPlayerSet_Destroy(SndPlayerSet* set) {
  if (set == nullptr) return;
  // Stopping first silences and keys off the voices and the engine stream before they are
  // destroyed.
  SndPlayerSet_Stop(set);
  SndFollowedSound& f = set->followed;
  for (SndVoice* v : {f.wheelA, f.wheelB, f.wheelWet, f.class2, f.class3, f.class1, set->rain[0], set->rain[1]})
    SndVoice_Destroy(v);
  for (int s = 0; s < set->slotCount; ++s) SndVoice_Destroy(set->slots[s].voice);
  SndIopMem_Free(set);
}

void SndPlayerSet_Start(SndPlayerSet* set) {
  if (set == nullptr || set->started) return;
  for (int s = 0; s < set->slotCount; ++s) {
    // Slot voices are keyed once here and keep running; updates change only their volume and
    // pitch, and Silence keys them off.
    SndVoice_SetVolume(set->slots[s].voice, 0, 0);
    SndVoice_Play(set->slots[s].voice);
  }
  const int player = set->followed.player;
  SndEngine_SetVolume(player, 0, 0);
  // The engine stream starts silent at 4000 rpm with a Doppler value of 1024.
  SndEngine_SetRpm(player, 4000, 1024);
  SndEngine_PlayFor(player);
  set->started = 1;
}

// Shared by Stop and Reset: silences rain, crowd, swell, slots and the followed car's loops, and
// mutes the engine stream without stopping it.
static void Silence(SndPlayerSet* set) {
  if (set->rainPlaying != nullptr) SndVoice_Stop(set->rainPlaying);
  set->rainPlaying = nullptr;
  set->rainLevel = -1;
  StopVoice(set->crowd);
  StopVoice(set->swell);
  for (int s = 0; s < set->slotCount; ++s) {
    SndVoice_SetVolume(set->slots[s].voice, 0, 0);
    SndVoice_Stop(set->slots[s].voice);
    set->slots[s].car = -1;
  }
  StopFollowed(set->followed);
  SndEngine_SetVolume(set->followed.player, 0, 0);
}

void SndPlayerSet_Stop(SndPlayerSet* set) {
  if (set == nullptr || !set->started) return;
  Silence(set);
  SndEngine_StopFor(set->followed.player);
  set->started = 0;
}

// Unlike Stop, Reset runs even when the set is not started, also clears cover, clocks and view
// kind, and clears started without calling SndEngine_StopFor.
void SndPlayerSet_Reset(SndPlayerSet* set) {
  if (set == nullptr) return;
  Silence(set);
  set->covered = 0;
  set->thunderClock = set->rainClock = 0;
  set->viewKind = 0;
  set->started = 0;
}

void SndCarSound_UpdatePlayer(SndPlayerSet* set, int mode, SndRaceState* race, int car) {
  SndFollowedSound& f = set->followed;
  SndCarRecord& r = race->cars[car];
  const Snd3DSource& place = set->cars[car];
  // A 3D gain of 4096 gives 0x2FFF; for example, w[2] = 2048 gives 6143.
  const int left = place.w[2] * 0x2FFF / 4096;
  const int right = place.w[3] * 0x2FFF / 4096;
  const std::uint32_t flags = r.state.eventFlags;
  const int rpm = r.state.engineRpm;
  const int speed = r.speed;

  // 1. The event loop and the engine-stopped latch.
  if (flags & 0x3) {
    StopVoice(f.eventLoop);
    f.engineStopped = 1;
  } else if (flags & 0x4) {
    if (f.eventLoop == nullptr) f.eventLoop = SndEffects_Play(6, left, right);
  } else if (flags & 0x8) {
    StopVoice(f.eventLoop);
    f.engineStopped = 0;
  } else if (rpm == 0) {
    StopVoice(f.eventLoop);
    f.engineStopped = 1;
  }

  // 2. The engine stream.
  const int doppler = place.w[0];
  // Above 2000 rpm the stream plays even with the latch set; the sample set is switched only when
  // the followed car changes.
  if (rpm > kEngineOnAbove || !f.engineStopped) {
    if (car != SndEngine_CurrentCar()) SndEngine_SelectSetForCar(car);
    SndEngine_SetRpm(f.player, r.rpmAverage, doppler);
    // Engine volume is the 3D volume times loudness / 4096.
    SndEngine_SetVolume(f.player, left * r.loudness / 4096, right * r.loudness / 4096);
  } else if (rpm < kEngineOffBelow) {
    SndEngine_SetRpm(f.player, kEngineOffBelow, doppler);
    SndEngine_SetVolume(f.player, 0, 0);
  }

  // 3. Zone reverb on the engine stream.
  const int reverb = SndReverb_IsOn() && (r.soundZone != 0 || race->zoneOverride) ? 1 : 0;
  // The send changes only when the state changes, not on every frame.
  if (reverb != f.zoneReverb) {
    SndEngine_SetEffectSend(reverb);
    f.zoneReverb = reverb;
  }

  // 4. Bursts.
  if (flags & 0x200) f.burst = 1;
  if (f.burst) {
    // A new 0x200 flag during a burst does not restart its count. The first frame always plays;
    // later frames play when the random low byte is above 240, 15 values of 256. Mode 2 plays bank
    // 0 or 1, and other modes play bank 2 or 3.
    if (f.burstFrames <= kBurstFrames) {
      if ((f.burstFrames == 0 || (SndRandom_Next() & 0xFF) > 240) && r.state.throttle <= kBurstThrottle &&
          speed >= kBurstSpeed)
        SndEffects_Play((mode == 2 ? 0 : 2) + RandomBit(), left, right);
      ++f.burstFrames;
    } else {
      f.burst = f.burstFrames = 0;
    }
  }

  // 5-6. The wheels' loops (car camera only).
  int vol[5][2] = {};  // A, B, class 3, class 1, class 2; left, right
  int count[5][2] = {};
  if (mode == 1) {
    // The low four status bits enable wheels 0-3; wheels 0 and 3 feed the left side, and wheels 1
    // and 2 the right.
    const int enabled = r.status & 0xF;
    for (int k = 0; k < 4; ++k) {
      if (!(enabled & (1 << k))) continue;
      const int side = k == 0 || k == 3 ? 0 : 1;
      const int cls = r.wheelClass[k];
      const int bits = r.state.wheelBits[k];
      int loop = -1;
      // Class 0 wheels need bit 0x8 for loop A or bit 0x4 for loop B; classes 1-3 need no bits.
      if (cls == 0 && (bits & 0x8))
        loop = 0;
      else if (cls == 0 && (bits & 0x4))
        loop = 1;
      else if (cls == 3)
        loop = 2;
      else if (cls == 1)
        loop = 3;
      else if (cls == 2)
        loop = 4;
      if (loop < 0) continue;
      const int sideVolume = side == 0 ? left : right;
      ++count[loop][side];
      // One wheel on a side plays at 3/4 of that side's volume and two play at full: a left volume
      // of 12000 gives 9000, then 12000.
      vol[loop][side] = count[loop][side] == 1 ? sideVolume * 3 / 4 : sideVolume;
    }
  }
  // Above weather level 2, loop A's volumes go to the wet voice instead, and the dry voice is
  // keyed off.
  const bool wet = SndWeather_Level() > 2;
  DriveLoop(f, kWheelA, f.wheelA, wet ? 0 : vol[0][0], wet ? 0 : vol[0][1]);
  DriveLoop(f, kWheelWet, f.wheelWet, wet ? vol[0][0] : 0, wet ? vol[0][1] : 0);
  DriveLoop(f, kWheelB, f.wheelB, vol[1][0], vol[1][1]);
  const int s1 = speed < 32 ? speed : 32;
  // Class 1 rises with speed up to 32 and class 2 up to 16, so at speed 8 class 2 plays at half.
  DriveLoop(f, kClass1, f.class1, vol[3][0] * s1 / 32, vol[3][1] * s1 / 32);
  const int s2 = speed < 16 ? speed : 16;
  DriveLoop(f, kClass2, f.class2, vol[4][0] * s2 / 16, vol[4][1] * s2 / 16);
  // While class 2 is keyed above speed 5, a remainder above 245 (10 of 256) adds bank 11, 12 or
  // 13.
  if (f.on[kClass2] && speed > 5 && SndRandom_Next() % 256 > 245)
    SndEffects_Play(11 + SndRandom_Next() % 3, vol[4][0], vol[4][1]);
  if ((vol[2][0] > 0 || vol[2][1] > 0) && speed >= 6) {
    if (f.class3Count <= 0) {
      SndVoice_SetVolume(f.class3, vol[2][0], vol[2][1]);
      SndVoice_Play(f.class3);
      // Class 3 is replayed rather than looped, every 120000 / (speed * 1000) frames: speed 6
      // replays every 20 frames and speed 60 every 2; above speed 120 the interval would be 0 and
      // is held at 1.
      const int interval = 2000 * 60 / (speed * 1000);
      f.class3Count = interval < 1 ? 1 : interval;
    }
    --f.class3Count;
  } else {
    // Silence or a speed below 6 resets the count, so the next time the class 3 loop is heard it
    // plays at once.
    f.class3Count = 0;
  }

  // 7. The event-marker loop.
  if (mode == 1 && (flags & 0x400) && speed > 5) {
    // Bank 40 starts silent and takes the car's volume above speed 10, or half of it from 6 to 10.
    if (f.markerLoop == nullptr) f.markerLoop = SndEffects_Play(40, 0, 0);
    if (f.markerLoop != nullptr) {
      if (speed > 10)
        SndVoice_SetVolume(f.markerLoop, left, right);
      else
        SndVoice_SetVolume(f.markerLoop, left / 2, right / 2);
    }
  } else {
    StopVoice(f.markerLoop);
  }

  // 8. A collision on the track.
  if (r.pitState == 0 && r.contact.kind != 0)
    PlayCollision(r, mode == 2 ? left / 2 : left, mode == 2 ? right / 2 : right);

  // 9. The car's queued events.
  for (SndCarEvent& e : r.events) {
    // Kind 0x60000 plays bank 4 twice; every event, known or not, is cleared after one pass.
    if (e.kind == 0x10000) {
      SndEffects_Play(42, left, right);
    } else if (e.kind == 0x30000) {
      SndEffects_Play(43, left, right);
    } else if (e.kind == 0x60000) {
      SndEffects_Play(4, left, right);
      SndEffects_Play(4, left, right);
    }
    e.kind = 0;
  }
}

void SndPlayerSet_Update(SndPlayerSet* set, SndRaceState* race) {
  if (set == nullptr || !set->started) return;
  const int followed = set->listener.followedCar;
  // Nothing updates without a followed car in range and a view kind of 1 or 2.
  if (followed < 0 || followed >= snd::kCarCount) return;
  const int kind = set->listener.viewKind;
  if (kind != 1 && kind != 2) return;
  // The slot scale is 768/1024 in view kind 1 and 512/1024 in kind 2, reapplied only when the view
  // kind changes; muting sets it to 0 on every frame that the mute holds.
  const int scale = kind == 1 ? 768 : 512;
  if (kind != set->viewKind) {
    for (int s = 0; s < set->slotCount; ++s) set->slots[s].scale = scale;
    set->viewKind = kind;
  }
  if (race->otherCarsMuted)
    for (int s = 0; s < set->slotCount; ++s) set->slots[s].scale = 0;

  // 3. The listener and every claimed car's place.
  Snd3DListener listener{};
  // Only view kind 2 gives the listener the followed car's velocity; in kind 1 the listener's
  // velocity stays zero.
  if (kind == 2) {
    const snd_Vector& v = race->cars[followed].state.velocity;
    listener.w[0] = v.x;
    listener.w[1] = v.y;
    listener.w[2] = v.z;
  }
  listener.w[4] = set->listener.position.x;
  listener.w[5] = set->listener.position.y;
  listener.w[6] = set->listener.position.z;
  for (int row = 0; row < 3; ++row) {
    // Rotation rows go to words 8, 12 and 16, four words apart.
    listener.w[8 + 4 * row] = set->listener.rotation[row].x;
    listener.w[9 + 4 * row] = set->listener.rotation[row].y;
    listener.w[10 + 4 * row] = set->listener.rotation[row].z;
  }
  Snd3D_SetListener(listener);
  for (int c = 0; c < snd::kCarCount; ++c) {
    SndCarRecord& r = race->cars[c];
    if (!SndCarRecord_IsClaimed(&r)) {
      set->audible[c] = 0;
      continue;
    }
    set->cars[c] = SourceOf(r.state);
    set->audible[c] = Snd3D_Compute(&set->cars[c]);
    // Word 11 of the computed place becomes the car's speed, which SndCarSound_UpdatePlayer reads.
    r.speed = set->cars[c].w[11];
  }

  // 4-6. The other cars' slots.
  const int chosen = ChooseCars(set, followed);
  for (int s = 0; s < set->slotCount; ++s) {
    SndOtherCarSlot& slot = set->slots[s];
    // Slots beyond the chosen count are muted but stay keyed.
    if (s >= chosen) {
      SndVoice_SetVolume(slot.voice, 0, 0);
      slot.car = -1;
      continue;
    }
    const int car = set->chosen[s];
    SndCarRecord& r = race->cars[car];
    const Snd3DSource& place = set->cars[car];
    slot.car = car;
    // Example: an average of 3000 rpm gives 4096, and with word 0 at 1024 the pitch is 4096, the
    // sample's own pitch.
    SndVoice_SetPitch(slot.voice, static_cast<int>(static_cast<std::int64_t>(place.w[0]) * (r.rpmAverage * 4096 / 3000) / 1024));
    // Volume is the 3D gain times 0x2FFF/4096, the slot scale / 1024 and loudness / 4096: a gain
    // of 4096 with scale 768 and loudness 4096 gives 9215.
    const int left = static_cast<int>(static_cast<std::int64_t>(place.w[2] * 0x2FFF / 4096) * slot.scale / 1024 * r.loudness / 4096);
    const int right = static_cast<int>(static_cast<std::int64_t>(place.w[3] * 0x2FFF / 4096) * slot.scale / 1024 * r.loudness / 4096);
    SndVoice_SetVolume(slot.voice, left, right);
    const int reverb = SndReverb_IsOn() && r.soundZone != 0 ? 1 : 0;
    // The reverb send follows the car's sound zone and changes only when it differs from the
    // slot's last state.
    if (reverb != slot.reverb) {
      if (reverb)
        SndVoice_SetEffectSend(slot.voice);
      else
        SndVoice_ClearEffectSend(slot.voice);
      slot.reverb = reverb;
    }
    // Other cars' collisions play at half their slot volume.
    if (r.contact.kind != 0) PlayCollision(r, left / 2, right / 2);
  }

  // 7. The followed car.
  if (!set->audible[followed])
    SndEngine_SetVolume(set->followed.player, 0, 0);
  else
    SndCarSound_UpdatePlayer(set, kind == 2 ? 1 : 2, race, followed);

  // 8. Covered areas keep the rain off.
  const int zone = race->cars[followed].soundZone;
  // Zones 1 and 2 count as covered. Rain is stopped once on entering, and rainLevel -1 makes the
  // first uncovered frame count as a level change, so the rain restarts.
  if (zone == 1 || zone == 2) {
    if (!set->covered) {
      set->covered = 1;
      if (set->rainPlaying != nullptr) SndVoice_Stop(set->rainPlaying);
      set->rainPlaying = nullptr;
      set->rainLevel = -1;
    }
  } else {
    set->covered = 0;
  }

  // 9-11. Crowd, rain and thunder.
  UpdateCrowd(set, race);
  UpdateWeather(set);
}
