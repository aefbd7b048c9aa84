/*
 * Models the input side of the image processing unit: a ring of eight 16-byte quadwords, tracked
 * by a head index, a count and a bit position in the head quadword. The DMA controller fills the
 * ring through PushInput and installs a refill hook and an output sink. The library drains bytes
 * through ReadInput, which calls the refill hook whenever the ring runs dry, and sends output
 * through the sink. Register writes (the reset bit or BCLR) empty the ring; register reads report
 * the count and the bit position. Reset restores the state but keeps both hooks.
 */
#include "platform/ipu/Ipu.h"

#include <cstring>
#include <string>

#include "platform/devices/DeviceFault.h"

namespace host::ipu {

namespace {

constexpr std::uint32_t kIpuCmd = 0x10002000;
constexpr std::uint32_t kIpuCtrl = 0x10002010;
constexpr std::uint32_t kIpuBp = 0x10002020;
constexpr std::uint32_t kIpuTop = 0x10002030;

struct State {
  // Ring storage; the slot of the n-th held quadword is (head + n) % kFifoQuadwords.
  std::uint8_t fifo[kFifoQuadwords][16]{};
  int head = 0;   // the first quadword
  int count = 0;  // quadwords held
  int bp = 0;     // bits read of the first quadword
  std::uint32_t ctrl = 0;
};

State g;
std::function<void()> g_refill;
std::function<std::size_t(const std::uint8_t*, std::size_t)> g_sink;

void Clear() {
  g.head = 0;
  g.count = 0;
  g.bp = 0;
}

}  // namespace

void WriteRegister32(std::uint32_t address, std::uint32_t value) {
  switch (address) {
    case kIpuCmd:
      if ((value >> 28) == 0) {  // BCLR
        Clear();
        // Rounds up to a whole byte, for example 13 gives (13 + 7) & ~7 = 16 and 121 gives 128.
        g.bp = static_cast<int>((value & 0x7F) + 7) & ~7;
        // A position of 128 would mean the whole first quadword is read, so it wraps to 0.
        if (g.bp >= 128) g.bp = 0;
      } else {
        ReportUnhandledOnce("IPU command " + std::to_string(value >> 28) + " (the library decodes on the host)");
      }
      return;
    case kIpuCtrl:
      if (value & (1u << 30)) Clear();
      g.ctrl = value & 0x00FF0000u;  // the kept mode bits
      return;
    default:
      ReportUnhandledOnce("IPU register write at an unknown address");
      return;
  }
}

std::uint32_t ReadRegister32(std::uint32_t address) {
  switch (address) {
    case kIpuCtrl: return g.ctrl | static_cast<std::uint32_t>(g.count);
    // Bit position in the low bits, FIFO count from bit 8 upward.
    case kIpuBp: return static_cast<std::uint32_t>(g.bp) | static_cast<std::uint32_t>(g.count) << 8;
    case kIpuCmd:
    case kIpuTop: return 0;
    default: return 0;
  }
}

int InputRoom() { return kFifoQuadwords - g.count; }

void PushInput(const std::uint8_t* data, int quadwords) {
  for (int i = 0; i < quadwords && g.count < kFifoQuadwords; ++i) {
    std::memcpy(g.fifo[(g.head + g.count) % kFifoQuadwords], data + 16 * i, 16);
    ++g.count;
  }
}

void SetInputRefill(std::function<void()> refill) { g_refill = std::move(refill); }

void SetOutputSink(std::function<std::size_t(const std::uint8_t*, std::size_t)> sink) { g_sink = std::move(sink); }

std::size_t ReadInput(std::uint8_t* to, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    if (g.count == 0) {
      if (g_refill) g_refill();
      if (g.count == 0) break;
    }
    const std::uint8_t* q = g.fifo[g.head];
    // Takes one byte at a time from the head quadword, at byte bp/8, so bp moves in steps of 8.
    while (done < size && g.bp < 128) {
      to[done++] = q[g.bp / 8];
      g.bp += 8;
    }
    // The head quadword is used up: the position resets and the ring advances by one slot.
    if (g.bp >= 128) {
      g.bp = 0;
      g.head = (g.head + 1) % kFifoQuadwords;
      --g.count;
    }
  }
  return done;
}

// For example, 2 quadwords at bit 40 give 32 - 5 = 27 bytes.
std::size_t InputBytes() { return g.count == 0 ? 0 : static_cast<std::size_t>(g.count) * 16 - g.bp / 8; }

std::size_t WriteOutput(const std::uint8_t* from, std::size_t size) { return g_sink ? g_sink(from, size) : 0; }

void Reset() {
  g = State{};
}

}  // namespace host::ipu
