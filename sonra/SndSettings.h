// The player's sound settings as the module keeps them (the last snd_Settings, updated
// in place by the volume and switch commands) and the volume commands that apply them.
#pragma once

#include "sonra/snd_Protocol.h"

const snd_Settings& SndSettings_Get();

// Command 7: copies and applies the block.
void SndCmd_SetSettings(const snd_Settings* settings);
// Applies the copy: speaker mode 3 silences core 1; otherwise the pan law of the voices
// and streams, the master, effects and music volumes; then the speech switches and, in
// America, the music track.
void SndSettings_Apply();
void SndCmd_SetRadioEnabled(int on);
void SndCmd_SetCommentaryEnabled(int on);
void SndCmd_SetMusicVolume(int percent);
void SndCmd_SetMasterVolume(int percent);
void SndCmd_SetEffectsVolume(int percent);
void SndCmd_SetEffectsScale(int percent);
void SndCmd_SetFadeLevel(int percent);
// Master volume from the settings (core 0 full, core 1 the settings' master).
void SndSettings_ApplyMaster();
// Stores the music switch and track in the copy.
void SndSettings_SetMusic(int on);
void SndSettings_SetMusicTrack(int track);

// host: the module's fresh state.
void SndSettings_ResetData();
