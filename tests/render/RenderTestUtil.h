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

#include "core/mem_Heap.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "render/Render_StartUp.h"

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

}  // namespace render_test
