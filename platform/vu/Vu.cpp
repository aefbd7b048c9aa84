/*
 * Keeps both vector units' data and micro memories in static arrays, records which micro
 * instructions were uploaded, and runs host routines in place of microprograms. A start or
 * continue address is matched against registered images whose code equals what micro memory holds,
 * and the routine of the matching entry runs to the end at once, returning where the unit stopped.
 * The match is cached under a generation that mixes the unit's upload count with the registry's
 * change count. XGKICK sends VU1 packets from data memory to PATH1, and a linear congruential
 * generator over VU0's R register gives random floats.
 */
#include "platform/vu/Vu.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/gif/Gif.h"
#include "platform/devices/DeviceFault.h"
#include "platform/machine/EeGameCode.h"

namespace host::vu {

namespace {

// A registered image with the unit (0 or 1) it belongs to; FindImage only matches images of its
// own unit.
struct Registered {
  int unit;
  MicroImage image;
};

std::vector<Registered>& Registry() {
  static std::vector<Registered> registry;
  return registry;
}

// Starts at 1 and rises with every registration; FindImage shifts it left 40 bits and XORs it with
// the unit's upload generation, so a change to either forces a new match.
std::uint64_t& RegistryGeneration() {
  static std::uint64_t generation = 1;
  return generation;
}

// Data addresses wrap with a mask: both memories are a power of two in quadwords.
static_assert((kVu0DataQwords & (kVu0DataQwords - 1)) == 0 && (kVu1DataQwords & (kVu1DataQwords - 1)) == 0);
// The units' storage; VuUnit's constructor picks these arrays by its index.
alignas(16) Quad g_vu0Data[kVu0DataQwords];
alignas(16) Quad g_vu1Data[kVu1DataQwords];
std::uint64_t g_vu0Micro[kVu0MicroInstructions];
std::uint64_t g_vu1Micro[kVu1MicroInstructions];
bool g_vu0Uploaded[kVu0MicroInstructions];
bool g_vu1Uploaded[kVu1MicroInstructions];

}  // namespace

VuUnit::VuUnit(int index, std::uint32_t dataQwords, std::uint32_t microInstructions)
    : m_index(index),
      m_dataQwords(dataQwords),
      m_microInstructions(microInstructions),
      m_data(index == 0 ? g_vu0Data : g_vu1Data),
      m_micro(index == 0 ? g_vu0Micro : g_vu1Micro),
      m_uploaded(index == 0 ? g_vu0Uploaded : g_vu1Uploaded) {}

void VuUnit::DataPastEnd(std::uint32_t qwordAddress) const {
  host::DeviceFault("VU%d data memory: quadword %u is past the end (%u quadwords)", m_index, qwordAddress,
                    m_dataQwords);
}

void VuUnit::XgKick(std::uint32_t qwordAddress) {
  if (m_index != 1) host::DeviceFault("XGKICK on VU%d: only VU1 has a path to the GIF", m_index);
  // Find the packet's end, tag by tag up to the one with EOP; addresses wrap in data
  // memory (a power of two in quadwords).
  const std::uint32_t wrap = m_dataQwords - 1;
  const std::uint32_t start = qwordAddress & wrap;
  // Quadwords from start: each tag adds itself plus its data. Example: a tag with 3 data
  // quadwords, then an EOP tag with none, gives 4 + 1 = 5.
  std::uint32_t total = 0;
  for (;;) {
    const Quad& tagQ = m_data[(start + total) & wrap];
    const gif::GifTag tag = gif::GifTag::Decode(tagQ.w[0] | std::uint64_t{tagQ.w[1]} << 32,
                                                tagQ.w[2] | std::uint64_t{tagQ.w[3]} << 32);
    const std::uint32_t count = 1 + tag.DataQwords();
    // A chain with no EOP tag is caught once the sum would pass the memory's size; the 64-bit sum
    // cannot overflow.
    if (std::uint64_t{total} + count > m_dataQwords) {
      host::DeviceFault("VU1 XGKICK at quadword %u: the packet has no end within data memory", qwordAddress);
    }
    total += count;
    if (tag.eop) break;
  }
  // A packet that does not wrap goes from data memory as it lies; one that wraps is
  // gathered first.
  if (start + total <= m_dataQwords) {
    // Example: start 1020 and total 4 in 1024 quadwords fit, so the words go straight from memory.
    gif::FeedWords(gif::kPath1, m_data[start].w, total);
    return;
  }
  // The member buffer is reused across wrapping kicks; each quadword becomes two 64-bit halves,
  // lower words first.
  std::vector<std::uint64_t>& packet = m_kickPacket;
  packet.resize(2 * std::size_t{total});
  for (std::uint32_t i = 0; i < total; ++i) {
    const Quad& q = m_data[(start + i) & wrap];
    packet[2 * i] = q.w[0] | std::uint64_t{q.w[1]} << 32;
    packet[2 * i + 1] = q.w[2] | std::uint64_t{q.w[3]} << 32;
  }
  gif::Feed(gif::kPath1, packet.data(), total);
}

void VuUnit::WriteMicro(std::uint32_t address, const std::uint64_t* instructions, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    // Addresses wrap at micro memory's size, so an upload past the end goes on at 0.
    const std::uint32_t a = (address + i) % m_microInstructions;
    m_micro[a] = instructions[i];
    m_uploaded[a] = true;
  }
  // Once per upload: it invalidates FindImage's cached match.
  ++m_generation;
}

const MicroImage* VuUnit::FindImage(std::uint32_t address, const char* what) {
  // The address must be in range and uploaded, whatever the registry holds.
  if (address >= m_microInstructions || !m_uploaded[address]) {
    host::DeviceFault("VU%d %s at instruction %u: nothing was uploaded there", m_index, what, address);
  }
  const std::uint64_t generation = m_generation ^ (RegistryGeneration() << 40);
  if (m_matchedGeneration != generation) {
    // Which registered images does micro memory hold now? Cached until the next upload.
    m_matchedCount = 0;
    for (const Registered& r : Registry()) {
      if (r.unit != m_index) continue;
      const MicroImage& image = r.image;
      // An image that would not fit is skipped; one matches only where every instruction is
      // uploaded and equal.
      if (image.loadAddress + image.code.size() > m_microInstructions) continue;
      bool same = true;
      for (std::size_t i = 0; i < image.code.size() && same; ++i) {
        const std::uint32_t a = image.loadAddress + static_cast<std::uint32_t>(i);
        same = m_uploaded[a] && m_micro[a] == image.code[i];
      }
      // Matches beyond m_matched's capacity are dropped.
      if (same && m_matchedCount < static_cast<int>(std::size(m_matched))) m_matched[m_matchedCount++] = &image;
    }
    m_matchedGeneration = generation;
  }
  // The first matched image covering the address decides: an address inside it that is no entry is
  // a fault, with no later image tried.
  for (int i = 0; i < m_matchedCount; ++i) {
    const MicroImage* image = m_matched[i];
    if (address < image->loadAddress || address >= image->loadAddress + image->code.size()) continue;
    for (const MicroEntry& e : image->entries) {
      if (e.address == address) return image;
    }
    host::DeviceFault("VU%d %s at instruction %u: not an entry of microprogram \"%s\"", m_index, what, address,
                image->name);
  }
  host::DeviceFault("VU%d %s at instruction %u: the uploaded code matches no registered microprogram", m_index,
              what, address);
}

void VuUnit::Run(std::uint32_t address, const char* what) {
  const MicroImage* image = FindImage(address, what);
  for (const MicroEntry& e : image->entries) {
    if (e.address == address) {
      // The routine's result, wrapped to micro memory, is where MSCNT continues; m_stopped lets
      // Continue refuse when nothing ran.
      m_stopAddress = e.routine(*this) % m_microInstructions;
      m_stopped = true;
      return;
    }
  }
}

void VuUnit::Start(std::uint32_t address) { Run(address, "microprogram start"); }

void VuUnit::Continue() {
  if (!m_stopped) host::DeviceFault("VU%d MSCNT: no microprogram has run since the unit was reset", m_index);
  Run(m_stopAddress, "microprogram continuation");
}

// Only registers and the stop state are cleared; data, micro code and upload marks survive until
// PowerOn.
void VuUnit::Reset() {
  m_regs = Registers{};
  m_regs.vf[0].SetF(3, 1.0f);
  m_regs.q = 0.0f;
  m_top = 0;
  m_itop = 0;
  m_stopped = false;
  m_stopAddress = 0;
}

void VuUnit::PowerOn() {
  Reset();
  std::memset(static_cast<void*>(m_data), 0, sizeof(Quad) * m_dataQwords);
  std::memset(m_micro, 0, sizeof(std::uint64_t) * m_microInstructions);
  std::memset(m_uploaded, 0, sizeof(bool) * m_microInstructions);
  // The cleared micro memory must not keep an old cached match.
  ++m_generation;
}

VuUnit& Vu0() {
  static VuUnit unit(0, kVu0DataQwords, kVu0MicroInstructions);
  return unit;
}

VuUnit& Vu1() {
  static VuUnit unit(1, kVu1DataQwords, kVu1MicroInstructions);
  return unit;
}

// The registry outlives every machine: it must never take a block of a machine's heap,
// so registering is host code even when the game's code calls it.
void RegisterMicroImage(int unit, const MicroImage& image) {
  HostCodeScope hostCode;
  auto& registry = Registry();
  for (Registered& r : registry) {
    // A name already registered for the unit is replaced in place; either way the registry
    // generation rises so both units match again.
    if (r.unit == unit && std::string(r.image.name) == image.name) {
      r.image = image;
      ++RegistryGeneration();
      return;
    }
  }
  registry.push_back({unit, image});
  ++RegistryGeneration();
}

void ResetVectorUnits() {
  Vu0().PowerOn();
  Vu1().PowerOn();
}

}  // namespace host::vu

namespace host::vu {

namespace {

constexpr std::uint32_t kMantissa = 0x7fffffu;

// The state's 23 low bits become the mantissa under 1.0's exponent, so the result lies in [1, 2).
float RandomValue(std::uint32_t state) { return std::bit_cast<float>(0x3f800000u | (state & kMantissa)); }

}  // namespace

// Only the seed's mantissa bits become the state.
void RandomInit(float seed) { Vu0().Regs().r = std::bit_cast<std::uint32_t>(seed) & kMantissa; }

float RandomGet() { return RandomValue(Vu0().Regs().r); }

float RandomNext() {
  std::uint32_t& r = Vu0().Regs().r;
  // Multiplier 1 modulo 4 and an odd increment: every one of the 2^23 states in turn.
  r = (r * 1664525u + 1013904223u) & kMantissa;
  return RandomValue(r);
}

}  // namespace host::vu

void WriteVuFbrst(std::uint32_t value) {
  host::HostCodeScope hostCode;
  // Bit 0x002 resets VU0 and bit 0x200 VU1; memories are kept, as in VuUnit::Reset.
  if (value & 0x002) host::vu::Vu0().Reset();
  if (value & 0x200) host::vu::Vu1().Reset();
}
