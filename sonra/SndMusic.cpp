/*
 * Keeps the music player's state in one State record: the located tracks, the selection, the track
 * playing, the switch, and a semaphore that serialises the play, skip and stop calls with the
 * stream's completion callback. LocateTracks must run first: it fills the track table and creates
 * the semaphore, and until then Lock and Unlock do nothing. PlayLocked starts the selected track
 * and installs Completed as the end callback. Completed clears playing and calls PlayLocked again,
 * which repeats the selected track or starts a newly selected one.
 */
#include "sonra/SndMusic.h"

#include <cctype>
#include <cstdio>

#include "platform/cd/cdvdman.h"
#include "platform/iop/iopkernel.h"
#include "sonra/SndRegion.h"
#include "sonra/SndSettings.h"
#include "sonra/snd_SoundFiles.h"

namespace {

constexpr int kMaxTracks = 9;
constexpr int kFailBudget = 254;

struct State {
  int count = 0;
  SndPlayItem tracks[kMaxTracks] = {};
  int sema = -1;
  int locateFailed = 0;
  // Index of the track on the stream, or -1 when none was started or the last one ended or was
  // stopped.
  int playing = -1;
  int located = 0;
  int on = 0;
  int selected = 0;
};
State g;

int MakeSema() {
  iop::SemaParam p{};
  // A binary semaphore, free at the start, so only one holder runs at a time.
  p.attr = 1;
  p.initial = 1;
  p.max = 1;
  return iop::CreateSema(&p);
}

void Lock() {
  if (g.sema >= 0) iop::WaitSema(g.sema);
}
void Unlock() {
  if (g.sema >= 0) iop::SignalSema(g.sema);
}

void Completed();

// Plays the selected track; the caller holds the semaphore.
void PlayLocked() {
  // Nothing starts while the switch is off or the stream is busy, as it is while the commentary
  // holds it.
  if (!g.on || SndCdStream_IsBusy()) return;
  if (g.selected < 0 || g.selected >= g.count) return;
  // mend: an empty track (one not found, or of size 0) ran the completion callback at
  // once inside the play, under the semaphore this play holds: it is not played.
  if (g.tracks[g.selected].size == 0) return;
  const snd_Settings& s = SndSettings_Get();
  SndCdStream_SetVolume(s.musicLeft, s.musicRight);
  SndCdStream_SetChannelFlags(0x10);
  SndCdStream_SetCallback(Completed);
  g.playing = g.selected;
  SndCdStream_PlayOne(&g.tracks[g.selected]);
}

void Completed() {
  Lock();
  g.playing = -1;
  PlayLocked();
  Unlock();
}

}  // namespace

void SndMusic_LocateTracks() {
  if (g.located) return;
  const char* const* names = nullptr;
  const int region = SndRegion_Get();
  // Regions 0 and 2 use one track and region 1 the whole American list; any other region has none,
  // so the search loop is skipped and every play is refused by the selection bound.
  if (region == 0) {
    names = snd::kSndMusicEurope;
    g.count = 1;
  } else if (region == 2) {
    names = snd::kSndMusicJapan;
    g.count = 1;
  } else if (region == 1) {
    names = snd::kSndMusicAmerica;
    g.count = static_cast<int>(std::size(snd::kSndMusicAmerica));
  } else {
    g.count = 0;
  }
  iop::sceCdDiskReady(0);
  int failures = 0;
  for (int t = 0; t < g.count; ++t) {
    char path[64];
    // The disc name is the root-relative path plus ";1", upper-cased.
    std::snprintf(path, sizeof path, "\\%s;1", names[t]);
    for (char* c = path; *c != '\0'; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    for (;;) {
      iop::sceCdDiskReady(0);
      sceCdlFILE file{};
      if (iop::sceCdSearchFile(&file, path) != 0) {
        // Start sector and byte size are kept; a track that is never found keeps a zero size,
        // which PlayLocked refuses.
        g.tracks[t] = SndPlayItem{file.lsn, 0, file.size, 0};
        break;
      }
      // The failure budget is shared by all tracks. Once 254 searches have failed, the current
      // track is left empty, and each later track gets one search before it is left empty too;
      // locateFailed then keeps music switched off.
      if (++failures > kFailBudget) {
        g.locateFailed = 1;
        break;
      }
    }
  }
  g.sema = MakeSema();
  g.playing = -1;
  g.located = 1;
}

void SndMusic_SelectTrack(int index) {
  // mend: the index came from the other processor and was used unchecked; one past the
  // region's tracks is refused.
  if (index < 0 || index >= (g.located ? g.count : kMaxTracks)) {
    iop::printf("sonra: music track %d refused (%d tracks)\n", index, g.count);
    return;
  }
  g.selected = index;
}

void SndMusic_Play() {
  Lock();
  PlayLocked();
  Unlock();
}

void SndMusic_PlayDelayed() {
  Lock();
  // The wait runs while the semaphore is held, so a completion callback or another music call
  // waits behind it.
  iop::DelayThread(kSndMusicDelayMicroseconds);
  PlayLocked();
  Unlock();
}

void SndMusic_Skip() {
  Lock();
  iop::DelayThread(kSndMusicDelayMicroseconds);
  // A selected track that is already playing is left alone; otherwise a busy stream is stopped.
  if (g.playing != g.selected && SndCdStream_IsBusy()) SndCdStream_Stop();
  Unlock();
}

void SndMusic_Stop() {
  Lock();
  if (g.playing != -1) {
    // The callback is removed before the stop, so no later completion restarts music through
    // Completed.
    SndCdStream_SetVolume(0, 0);
    SndCdStream_SetCallback(nullptr);
    if (SndCdStream_IsBusy()) {
      SndCdStream_Stop();
      // playing is reset only when the stream was busy; if the stream is already idle, the index
      // is left as it was.
      g.playing = -1;
    }
  }
  Unlock();
}

void SndMusic_SetEnabled(int on) {
  // After a failed location the switch is forced off, whatever is asked.
  if (g.locateFailed) {
    g.on = 0;
    return;
  }
  // Turning off stops the stream first; turning on only sets the switch, and the next play call
  // starts music.
  if (!on) SndMusic_Stop();
  g.on = on ? 1 : 0;
}

int SndMusic_SelectedTrack() { return g.selected; }
int SndMusic_PlayingTrack() { return g.playing; }
int SndMusic_Switch() { return g.on; }
int SndMusic_TrackCount() { return g.count; }
int SndMusic_LocateFailed() { return g.locateFailed; }
const SndPlayItem* SndMusic_Track(int index) { return index >= 0 && index < g.count ? &g.tracks[index] : nullptr; }

// Every field returns to its initial value, including sema -1 and located 0, so the next
// LocateTracks searches again.
void SndMusic_ResetData() { g = State{}; }
