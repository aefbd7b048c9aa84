// Shared helpers of the rendering tests: a fresh machine with the heap and the render
// modules reset, and readers of the words the render core wrote.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/memory/mem_Heap.h"
#include "platform/ee/eetypes.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "render/device/Render_StartUp.h"

namespace render_test {

using Qword = std::array<std::uint32_t, 4>;

// Runs body as the main thread of a fresh machine; returns the run's result.
inline host::RunResult Run(const std::function<void()>& body) {
  return host::RunMachine(host::MachineOptions{}, [&body] {
    Mem_StartUp();
    Render_StartUp();
    body();
    return 0;
  });
}

// The same, expecting the body to finish normally.
inline void RunOk(const std::function<void()>& body) {
  const host::RunResult r = Run(body);
  ASSERT_EQ(r.status, 0) << r.text;
}

inline Qword Q(const void* p, int index) {
  Qword q;
  std::memcpy(q.data(), static_cast<const std::uint8_t*>(p) + 16 * index, 16);
  return q;
}

inline std::vector<Qword> Qwords(const void* p, int count) {
  std::vector<Qword> out;
  for (int i = 0; i < count; ++i) out.push_back(Q(p, i));
  return out;
}

inline std::uint32_t F(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

inline std::uint32_t Lo(std::uint64_t v) { return static_cast<std::uint32_t>(v); }
inline std::uint32_t Hi(std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); }

// The A+D quadword of a register write.
inline Qword Ad(std::uint64_t data, std::uint32_t reg) { return {Lo(data), Hi(data), reg, 0}; }

// The address of a console-memory pointer as DMA tags hold it.
inline std::uint32_t Addr(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)) & 0x0fffffff;
}

// A PATH2 packet (RET) in the heap that uploads a 16 x 16 PSMT8 texture of index 0 at
// block 8004 and a palette of mid grey (0x80 = 1.0 when modulating) at block 8000.
inline void* GreyTextureUpload() {
  auto* q = static_cast<u64*>(Mem_AllocAligned(93 * 16, 16));
  std::memset(q, 0, 93 * 16);
  int i = 0;
  auto quad = [&q, &i](u64 lo, u64 hi) {
    q[2 * i] = lo;
    q[2 * i + 1] = hi;
    ++i;
  };
  quad(92 | u64{6} << 28, u64{0x50000000 | 92} << 32);  // RET 92; NOP, DIRECT 92
  auto transfer = [&quad](u64 dbp, u64 psm, u64 qwords, bool last) {
    quad(4 | u64{1} << 60, 0xe);                          // A+D, 4 writes
    quad(dbp << 32 | u64{1} << 48 | psm << 56, 0x50);     // BITBLTBUF
    quad(0, 0x51);                                        // TRXPOS
    quad(16 | u64{16} << 32, 0x52);                       // TRXREG 16 x 16
    quad(0, 0x53);                                        // TRXDIR: host to local
    quad(qwords | u64{last} << 15 | u64{2} << 58, 0);     // IMAGE
  };
  transfer(8004, 0x13, 16, false);
  i += 16;  // the indices: all 0
  transfer(8000, 0x00, 64, true);
  for (int k = 0; k < 64; ++k) quad(0x8080808080808080ull, 0x8080808080808080ull);
  return q;
}

}  // namespace render_test
