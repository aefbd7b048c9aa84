// The sound library's remote control from the main processor: sound-library commands
// that run on the I/O processor, where the platform module "sdrdrv.irx" serves them
// (platform/sdremote/sdrdrv.h). Load that module before sceSdRemoteInit.
#pragma once

// Commands.
inline constexpr int rSdInit = 0x8000;  // one argument: the initialisation flags

// Binds the module's service. -> 0, or -1 when the module does not answer (not loaded).
int sceSdRemoteInit();

// Sends command with its arguments (32-bit words; how many depends on the command).
// wait 1 blocks until the I/O processor has run it and returns its result; wait 0
// returns 0 once it is on its way. -> -1 for a command the host does not model or
// before sceSdRemoteInit.
int sceSdRemote(int wait, int command, ...);
