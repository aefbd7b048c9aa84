// The command table: one small unpacking routine (a stub) per command number, which
// reads the payload words its worker needs and calls the worker. The dispatcher
// (SndModule) calls the stub with a pointer to the payload: the call's data for a single
// command, the record's payload (two words in) for a batch record.
#pragma once

#include <cstdint>

using SndCmdStub = void (*)(const std::int32_t* payload);

inline constexpr int kSndCmdCount = 100;

// The table, indexed by command number. Tests may put recorders in it for a while.
extern SndCmdStub SndCmdTable[kSndCmdCount];

// The payload bytes a block command reads (its record), or 0 for commands whose
// payload is at most two words (their stubs read them whatever the record's size).
int SndCmd_BlockBytes(int command);
