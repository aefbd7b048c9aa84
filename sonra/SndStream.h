// The two PCM stream channels: channel c plays 16-bit PCM into core c's input through
// the sound library's looping block transfer of a double buffer. A feeder thread per
// channel answers each half's transfer interrupt: it converts the producer's input
// block into the half just played (by the channel's format) and asks the producer (the
// fill callback) for more. Channel 0 carries the engine, channel 1 the CD stream.
#pragma once

#include <cstdint>

inline constexpr int kSndStreamMono = 0x04;    // 16-bit mono input
inline constexpr int kSndStreamStereo = 0x08;  // 16-bit interleaved stereo input
inline constexpr int kSndStreamBlocks = 0x10;  // input already in the core's layout

// The producer: refills input block half (0 or 1); 1 means it came short.
using SndStreamFill = int (*)(int half);
using SndStreamStopped = void (*)();

// -> 1, or -1 when the channel is open or its buffer cannot be had.
int SndStream_Open(int channel, int bytes, SndStreamFill fill, int priority, int flags);
void SndStream_Close(int channel);
// -> 0 for a closed channel; 8 when the format is already set; non-zero only when the
// format is already the requested one while the channel plays.
int SndStream_SetFormat(int channel, int format);
void SndStream_Start(int channel);
void SndStream_StopNow(int channel);
void SndStream_RequestStop(int channel);
void SndStream_RequestStopIfPlaying(int channel);
void SndStream_StopIfPlaying(int channel);
int SndStream_IsPlaying(int channel);
void SndStream_Pause(int channel);
void SndStream_Resume(int channel);
void SndStream_SetLevel(int channel, int level);
void SndStream_SetScale(int channel, int scale);
void SndStream_SetVolume(int channel, int left, int right);
void SndStream_SelectPanLaw(int mode);
void SndStream_SetEffectSend(int channel, int on);
void SndStream_SetStoppedCallback(int channel, SndStreamStopped fn);
void SndStream_SetPhaseInvert(int channel, int flag);

// The channel's layout: the aligned buffer start, one output half, one input block and
// the producer's area (input block h lies at input + h x input block bytes).
struct SndStreamLayout {
  std::uint8_t* start;
  int outputHalf;
  int inputBlock;
  std::uint8_t* input;
};
SndStreamLayout SndStream_Layout(int channel);
// The hardware volumes last computed (left, right).
void SndStream_HardwareVolume(int channel, int* left, int* right);

// host: the module's fresh state.
void SndStream_ResetData();
