// The command workers the module has: each runs one command of the protocol
// (sonra/snd_Protocol.h) in the remote-call server thread, with its payload unpacked by
// its stub (SndCmdTable).
#pragma once

#include <cstdint>

// Command 1: the first call starts the sound processor and the module's services (the
// sound library, the mixer, switches and effects, the CD stream); later calls only count.
void SndCmd_Init();
// Command 5: silences the module and ends the remote-call server.
void SndCmd_Shutdown();
// Command 64: runs the current frame routine (none until a session starts one).
void SndCmd_FrameUpdate();
// Command 97: zeroes length bytes of I/O-processor memory at address. A range outside
// the I/O processor's memory is refused with a line.
void SndCmd_ClearModuleMemory(std::uint32_t address, std::uint32_t length);

// The number of SndCmd_Init calls so far.
int SndCmd_InitCount();

// The routine SndCmd_FrameUpdate calls; null for none.
using SndFrameRoutine = void (*)();
void SndFrame_SetRoutine(SndFrameRoutine routine);

// host: the module's fresh state (at each module start).
void SndCmd_ResetData();
