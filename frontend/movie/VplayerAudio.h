// A movie's sound: the PCM stream of the movie file, kept in a ring on the main
// processor, copied into a buffer in I/O-processor memory and played from there by a
// looping block transfer into core 1's sound-data input, driven through the sound
// library's remote control (sdrdrv). The sound module only clears that buffer.
//
// The stream opens with a 40-byte header (skipped), then 48 kHz 16-bit stereo in
// 1024-byte blocks (256 left samples, then 256 right ones), as core 1's input takes it.
#pragma once

#include "platform/ee/eetypes.h"
#include "platform/mpeg/libmpeg.h"

inline constexpr int kVplayerAudioRingBytes = 0xC000;  // 48 KB on the main processor
inline constexpr int kVplayerAudioIopBytes = 0x6000;   // 24 KB of I/O-processor memory
inline constexpr int kVplayerAudioHeaderBytes = 40;
inline constexpr u32 kVplayerAudioZeroSpu = 0x4000;    // sound memory cleared with the zero block

enum VplayerAudioState { kAudioHeader = 0, kAudioFilling = 1, kAudioPlaying = 2, kAudioStopped = 3 };

// Set up over ring (console memory, ringSize bytes) with an I/O-processor buffer of
// iopSize bytes. -> 1, or 0 when the I/O processor has no memory (the movie plays
// without sound).
int VplayerAudio_Create(u8* ring, int ringSize, int iopSize);
// Frees both I/O-processor blocks.
void VplayerAudio_Delete();
// Stops playback and clears every count and the started flag.
void VplayerAudio_Reset();
void VplayerAudio_Start();
void VplayerAudio_Stop();

// The ring's free space from its write offset, in up to two pieces. -> the total.
int VplayerAudio_GetWriteArea(u8** piece0, int* size0, u8** piece1, int* size1);
void VplayerAudio_Commit(int bytes);
// The demultiplexer's callback for PCM stream 1: skips the packet's 4-byte prefix; the
// first 40 bytes fill the header, the rest goes into the ring whole or not at all
// (a packet that does not fit is dropped). -> 1.
int VplayerAudio_OnPacket(sceMpeg* mp, sceMpegStrData* data, void* arg);
// Once per pass of the movie's main loop: sends what fits behind the play position.
// -> the bytes sent.
int VplayerAudio_Send();
// The whole stream has been demultiplexed: sound that never filled the buffer starts
// now, and from now on the space behind the play position is filled with silence once
// the ring runs dry, so the end plays once.
void VplayerAudio_InputEnded();

// Core 1's sound-data input volume, left and right.
void VplayerAudio_SetInputVolume(int volume);
void VplayerAudio_SetMasterVolume(int percent);

// For the player and tests.
extern int g_VplayerAudioStarted;
int VplayerAudio_State();
u32 VplayerAudio_BytesSent();
u32 VplayerAudio_IopBuffer();
// The I/O-processor buffer's write offset and the block transfer's play offset.
u32 VplayerAudio_WriteOffset();
u32 VplayerAudio_PlayOffset();
