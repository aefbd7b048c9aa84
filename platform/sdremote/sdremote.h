// The sound library's remote control from the main processor: sound-library commands
// that run on the I/O processor, where the platform module "sdrdrv.irx" serves them
// (platform/sdremote/sdrdrv.h). Load that module before sceSdRemoteInit.
#pragma once

// Commands and their argument words (each runs the sound library's call of that name,
// platform/libsd/libsd.h, on the I/O processor; addresses are I/O-processor addresses).
inline constexpr int rSdInit = 0x8000;               // flags
inline constexpr int rSdSetParam = 0x8010;           // entry, value
inline constexpr int rSdVoiceTrans = 0x8020;         // channel, mode, address, sound-memory address, size
inline constexpr int rSdVoiceTransStatus = 0x8030;   // channel, flag
inline constexpr int rSdBlockTrans = 0x8040;         // channel, mode, address, size, start address
inline constexpr int rSdBlockTransStatus = 0x8050;   // channel, flag -> the status

// Binds the module's service. -> 0, or -1 when the module does not answer (not loaded).
int sceSdRemoteInit();

// Sends command with its arguments (32-bit words; how many depends on the command).
// wait 1 blocks until the I/O processor has run it and returns its result; wait 0
// returns 0 once it is on its way. -> -1 for a command the host does not model or
// before sceSdRemoteInit.
int sceSdRemote(int wait, int command, ...);
