// The sound command protocol: the one remote-call service through which the game (the
// sound client) drives the sound module on the I/O processor. Both programs build
// against this header and share nothing else; the game and the module share no memory.
//
// Transport: the remote-call function number is the command number, 0 to 99. A single
// command sends its payload as the call's data (one word, two words or a block); the
// batch calls send records packed back to back, ended by the call's data length.
// Every call answers with the module's 4-byte status word.
#pragma once

#include <cstdint>

namespace snd {

// The service the module's remote-call server registers and the game binds.
inline constexpr std::uint32_t kServiceId = 0x54321;

// The module's receive buffer: every call's data must fit in it.
inline constexpr std::uint32_t kReceiveBufferSize = 16000;

// Function numbers.
inline constexpr int kCommandCount = 100;      // function numbers 0..99
inline constexpr int kFunctionFrameBatch = 74;  // run the records, then the frame update
inline constexpr int kFunctionBatch = 75;       // run the records only
inline constexpr int kFunctionStatusA = 98;     // answer the status word only
inline constexpr int kFunctionStatusB = 99;

// The largest batch the game builds.
inline constexpr std::uint32_t kMaxBatchBytes = 8192;

// One record of a batch: the command number (never 74 or 75), the payload size in
// bytes (a multiple of 4), then the payload. Little-endian words throughout.
struct BatchRecordHeader {
  std::int32_t command;
  std::int32_t size;
};
static_assert(sizeof(BatchRecordHeader) == 8);

}  // namespace snd
