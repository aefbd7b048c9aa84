// Music: the region's raw PCM tracks on the disc, located once, played on the CD stream
// one at a time, the selected track looping until it is stopped; a newly selected track
// takes over at the end of the current one. The commentary shares the CD stream: music
// starts only while the stream is free.
#pragma once

#include "sonra/SndCdStream.h"

// Once per module life (Init): finds each of the region's tracks on the disc.
void SndMusic_LocateTracks();
// A track index outside the region's tracks is refused (the selection stays).
void SndMusic_SelectTrack(int index);
void SndMusic_Play();
void SndMusic_PlayDelayed();
void SndMusic_Skip();
void SndMusic_Stop();
void SndMusic_SetEnabled(int on);

int SndMusic_SelectedTrack();
int SndMusic_PlayingTrack();
int SndMusic_Switch();
int SndMusic_TrackCount();
int SndMusic_LocateFailed();
const SndPlayItem* SndMusic_Track(int index);

// The busy delay before a delayed play or a skip: 5,000,000 turns of an empty loop on
// the I/O processor, taken as this fixed wait of machine time.
inline constexpr unsigned kSndMusicDelayMicroseconds = 270000;

// host: the module's fresh state.
void SndMusic_ResetData();
