/*
 * Keeps the module's copy of the player's settings and applies it to the sound hardware and to the
 * commentary, stream and music parts. Each volume or switch command both applies its value and
 * writes it back into the copy, so a later SndSettings_Apply reproduces it.
 */
#include "sonra/SndSettings.h"

#include "sonra/SndCdStream.h"
#include "sonra/SndMusic.h"
#include "sonra/SndRaceState.h"
#include "sonra/SndRegion.h"
#include "sonra/SndSpu.h"
#include "sonra/SndStream.h"
#include "sonra/commentary/SndCommentary.h"
#include "sonra/engine/SndEngine.h"

namespace {

// Until the game sends its own: stereo, everything full, speech on.
constexpr snd_Settings kDefaults = {0, 0x3FFF, 0x3FFF, 100, 100, 0x3FFF, 0x3FFF, 1, 1, 0, 0, {0, 0}};

snd_Settings g = kDefaults;

// Maps 0-100 percent onto 0-0x3FFF; 50 gives 50 * 16383 / 100 = 8191.
int Volume(int percent) { return percent * 0x3FFF / 100; }

void SetEffectsFactor(int factor) {
  SndStream_SetScale(kSndEngineChannel, factor);
  SndSpu_SetEffectsFactor(factor);
}

}  // namespace

const snd_Settings& SndSettings_Get() { return g; }

void SndSettings_ApplyMaster() {
  SndSpu_SetMaster(0, 0x3FFF, 0x3FFF);
  SndSpu_SetMaster(1, g.masterLeft, g.masterRight);
}

void SndSettings_Apply() {
  // Mode 3 applies no pan law, effects or music volume; only the speech switches and the music
  // track follow.
  if (g.speakerMode == 3) {
    SndSpu_SetMaster(0, 0x3FFF, 0x3FFF);
    SndSpu_SetMaster(1, 0, 0);
  } else {
    SndSpu_SelectPanLaw(g.speakerMode);
    SndStream_SelectPanLaw(g.speakerMode);
    SndSettings_ApplyMaster();
    SndCmd_SetEffectsVolume(g.effectsVolume);
    SndCommentary_SetCdVolume(g.musicLeft, g.musicRight);
  }
  SndCommentary_SetCommentarySwitch(g.commentaryOn);
  SndCommentary_SetRadioSwitch(g.radioOn);
  if (SndRegion_Get() == 1) SndMusic_SelectTrack(g.musicTrack);
}

void SndCmd_SetSettings(const snd_Settings* settings) {
  if (settings == nullptr) return;
  g = *settings;
  SndSettings_Apply();
}

void SndCmd_SetRadioEnabled(int on) {
  SndCommentary_SetRadioSwitch(on);
  g.radioOn = on;
}

void SndCmd_SetCommentaryEnabled(int on) {
  SndCommentary_SetCommentarySwitch(on);
  g.commentaryOn = on;
}

void SndCmd_SetMusicVolume(int percent) {
  const int v = Volume(percent);
  SndCommentary_SetCdVolume(v, v);
  g.musicLeft = g.musicRight = static_cast<std::uint16_t>(v);
}

void SndCmd_SetMasterVolume(int percent) {
  const int v = Volume(percent);
  g.masterLeft = g.masterRight = static_cast<std::uint16_t>(v);
  SndSpu_SetMaster(0, 0x3FFF, 0x3FFF);
  SndSpu_SetMaster(1, v, v);
}

void SndCmd_SetEffectsVolume(int percent) {
  g.effectsVolume = g.effectsVolumeCopy = static_cast<std::uint16_t>(percent);
  // The factor is in 1024ths: 50 percent gives 512.
  SetEffectsFactor(percent * 1024 / 100);
}

// Scales the stored effects volume without storing the result: 50 percent of a stored 80 gives 50
// * 80 * 1024 / 10000 = 409.
void SndCmd_SetEffectsScale(int percent) { SetEffectsFactor(percent * g.effectsVolume * 1024 / 10000); }

void SndCmd_SetFadeLevel(int percent) {
  // In America during a quick race the fade acts on the effects instead of the master.
  if (SndRegion_Get() == 1 && SndRace_Get()->mode == kSndModeQuickRace) {
    SndCmd_SetEffectsScale(percent);
    return;
  }
  // The stored master values stay unchanged, so a later fade of 100 restores them.
  SndSpu_SetMaster(1, percent * g.masterLeft / 100, percent * g.masterRight / 100);
}

void SndSettings_SetMusic(int on) { g.musicOn = on; }
void SndSettings_SetMusicTrack(int track) { g.musicTrack = track; }

void SndSettings_ResetData() { g = kDefaults; }
