// The sound module's entry and its remote-call server: the module's one thread that
// registers the sound service (sonra/snd_Protocol.h) and runs every call the game makes,
// single commands, batches and status calls, one at a time in the order they arrive.
#pragma once

#include <cstdint>

// Module entry (the I/O processor's module loader calls it): starts the server thread.
// -> 0 to stay resident, 1 when the thread could not be created.
int SndModule_Start(int argc, char** argv);

// The server thread's body.
void SndRpc_ServerThread(void* arg);

// The service function: runs one call. Function 74 runs the batch's records and then
// the frame update (command 64), 75 the records only, 98 and 99 nothing, any other
// number that one command with the data as its payload. -> the status word's address.
// The batch walk checks what it is given: a record naming a command outside 0-99 (or
// 74/75) is skipped, a negative size or a header past the data ends the walk, a block
// command whose record is shorter than its payload is skipped, and a function number
// outside 0-99 runs nothing; each prints a line.
void* SndRpc_Dispatch(int function, void* data, int size);

// The status word every call answers with: 4 bytes, never written (reads 0).
extern const std::int32_t SndStatusWord;

// The server loop ends once this is set (by the shutdown command).
void SndRpc_SetQuit();
int SndRpc_QuitRequested();

// The I/O processor's thread attribute and the server's priority and stack.
inline constexpr int kSndServerPriority = 85;
inline constexpr int kSndServerStack = 0x8000;

// host: forgets the previous machine's module state (the module's static data is fresh
// at every load on the console). Called by the module entry.
void SndModule_ResetData();
