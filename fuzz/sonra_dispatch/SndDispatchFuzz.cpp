// The sound module's dispatcher on data from the wire: the first word is the function
// number, the rest the call's data. The command table holds checkers in place of the
// workers (they need the machine), each of which traps when the dispatcher hands it a
// payload that does not lie inside the data it was given.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "sonra/SndCmdTable.h"
#include "sonra/SndModule.h"
#include "sonra/snd_Protocol.h"

namespace {

alignas(64) std::int32_t g_Buffer[snd::kReceiveBufferSize / 4];
int g_Size = 0;
int g_Function = 0;

template <int N>
void Check(const std::int32_t* p) {
  if (p == nullptr) {
    if (N != snd::kFrameUpdate) __builtin_trap();
    return;
  }
  const std::ptrdiff_t at = (p - g_Buffer) * 4;
  if (g_Function == snd::kFunctionFrameBatch || g_Function == snd::kFunctionBatch) {
    // A record's header and its block payload lie inside the data.
    if (at < 8 || at > g_Size) __builtin_trap();
    if (N == snd::kFunctionFrameBatch || N == snd::kFunctionBatch) __builtin_trap();
    if (at + SndCmd_BlockBytes(N) > g_Size) __builtin_trap();
  } else {
    if (at != 0 || N != g_Function || SndCmd_BlockBytes(N) > g_Size) __builtin_trap();
  }
}
template <int... N>
constexpr std::array<SndCmdStub, sizeof...(N)> MakeCheckers(std::integer_sequence<int, N...>) {
  return {&Check<N>...};
}
constexpr std::array<SndCmdStub, kSndCmdCount> kCheckers = MakeCheckers(std::make_integer_sequence<int, kSndCmdCount>{});

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::copy(kCheckers.begin(), kCheckers.end(), SndCmdTable);
  std::int32_t function;
  std::memcpy(&function, data, 4);
  g_Function = function;
  g_Size = static_cast<int>(std::min<std::size_t>(size - 4, sizeof g_Buffer));
  std::memset(g_Buffer, 0, sizeof g_Buffer);
  std::memcpy(g_Buffer, data + 4, static_cast<std::size_t>(g_Size));
  const void* answer = SndRpc_Dispatch(function, g_Buffer, g_Size);
  if (answer != &SndStatusWord || SndStatusWord != 0) __builtin_trap();
  return 0;
}
