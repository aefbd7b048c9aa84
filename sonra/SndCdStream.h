// The CD stream reader: plays a list of disc extents (raw PCM) in order through PCM stream
// channel 1, read sector by sector from the drive's streaming mode into the channel's
// double buffer. A reader thread drives the drive's streaming states; the channel's
// feeder calls the fill routine for each half buffer. One play list at a time.
#pragma once

#include <cstdint>

// One extent: {start sector, 0, size in bytes} and the bytes read so far.
struct SndPlayItem {
  std::uint32_t sector;
  std::uint32_t zero;
  std::uint32_t size;
  std::uint32_t read;
};
struct SndPlayList {
  int count;
  SndPlayItem** items;
};

using SndCdStreamDone = void (*)();

// Once: opens channel 1 (0x6000 bytes, feeder 82, flags 0x22 | flags) at volume 0 and
// starts the reader. -> 1, or -1 when the channel cannot be opened.
int SndCdStream_Open(int flags);
void SndCdStream_Init();
void SndCdStream_Close();
// -> 0 for a list without items; 1 once started (or completed at once when every item
// is empty).
int SndCdStream_Play(SndPlayList* list);
int SndCdStream_PlayOne(SndPlayItem* item);
void SndCdStream_Stop();
bool SndCdStream_IsBusy();
void SndCdStream_SetCallback(SndCdStreamDone callback);
void SndCdStream_SetVolume(int left, int right);
void SndCdStream_SetChannelFlags(int flags);
void SndCdStream_SetBusy(int flag);

// The reader's states.
enum SndCdStreamState {
  kSndCdIdle = 0,
  kSndCdStart = 1,
  kSndCdPrefill = 2,
  kSndCdFirstFill = 3,
  kSndCdPlaying = 4,
  kSndCdSeeking = 6,
  kSndCdStop = 7,
  kSndCdQuit = 8,
};
int SndCdStream_State();

// host: the module's fresh state.
void SndCdStream_ResetData();
