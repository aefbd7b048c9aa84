// The two vector units as the host models them: data memory, micro memory, the
// registers a microprogram keeps between runs, and the start mechanism.
//
// Modelled: VU1's 1024-quadword data memory and 2048-instruction micro memory, VU0's
// 256 quadwords and 512 instructions; MPG uploads into micro memory; a start at an
// instruction address (MSCAL, MSCALF, VCALLMS) and a continuation (MSCNT); XGKICK to
// the GIF's PATH1; the vector units' reset bits.
//
// host: the microprograms are not interpreted. The game's microcode is C++: its module
// registers each image (the instructions it uploads, where it loads them) together
// with the C++ routine of every entry address. A start checks that micro memory holds
// a registered image and runs the routine of that entry on this unit's data memory and
// registers; a start where nothing was uploaded, or where the code matches no
// registered image, or at an address that is not one of the image's entries, is a
// device fault. A routine runs to its end at once (no virtual time passes) and returns
// the address at which the program stopped, where MSCNT goes on.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace host::vu {

inline constexpr std::uint32_t kVu0DataQwords = 256;
inline constexpr std::uint32_t kVu0MicroInstructions = 512;
inline constexpr std::uint32_t kVu1DataQwords = 1024;
inline constexpr std::uint32_t kVu1MicroInstructions = 2048;

// One 128-bit register or data-memory quadword: x, y, z, w words.
struct alignas(16) Quad {
  std::uint32_t w[4];

  float F(int lane) const { return std::bit_cast<float>(w[lane]); }
  void SetF(int lane, float v) { w[lane] = std::bit_cast<std::uint32_t>(v); }
  std::int32_t I(int lane) const { return static_cast<std::int32_t>(w[lane]); }
};

// The registers that stay loaded between runs of a microprogram.
struct Registers {
  Quad vf[32];            // floating-point registers (vf0 reads 0, 0, 0, 1)
  std::uint16_t vi[16];   // integer registers
  Quad acc;               // accumulator
  float q;                // Q register (divide result)
  float p;                // P register (elementary functions)
  std::uint32_t r;        // R register: the random generator's 23-bit state
};

class VuUnit;

// A microprogram entry: runs from its address to the program's end (E bit) and
// returns the instruction address at which the program stopped (where MSCNT resumes).
using MicroRoutine = std::uint32_t (*)(VuUnit& vu);

struct MicroEntry {
  std::uint32_t address;  // instruction address
  MicroRoutine routine;
};

struct MicroImage {
  const char* name;
  std::uint32_t loadAddress;              // instruction address of code[0]
  std::span<const std::uint64_t> code;    // the instructions, lower word first
  std::span<const MicroEntry> entries;
};

class VuUnit {
 public:
  VuUnit(int index, std::uint32_t dataQwords, std::uint32_t microInstructions);

  int Index() const { return m_index; }
  std::uint32_t DataQwords() const { return m_dataQwords; }
  std::uint32_t MicroInstructions() const { return m_microInstructions; }

  // Data memory, bound-checked: an address past the end is a device fault.
  Quad& Data(std::uint32_t qwordAddress) {
    if (qwordAddress >= m_dataQwords) [[unlikely]] DataPastEnd(qwordAddress);
    return m_data[qwordAddress];
  }
  const Quad& Data(std::uint32_t qwordAddress) const { return const_cast<VuUnit*>(this)->Data(qwordAddress); }
  // Data memory as the VIF addresses it: wraps at the memory's size.
  Quad& DataWrapped(std::uint32_t qwordAddress) { return m_data[qwordAddress % m_dataQwords]; }

  Registers& Regs() { return m_regs; }

  // XTOP / XITOP (VU1): the double buffer and the ITOP value latched by the VIF at the
  // last start.
  std::uint32_t Top() const { return m_top; }
  std::uint32_t Itop() const { return m_itop; }
  void SetTopForStart(std::uint32_t top, std::uint32_t itop) { m_top = top; m_itop = itop; }

  // XGKICK (VU1): sends the GIF packet at qwordAddress of data memory through PATH1.
  void XgKick(std::uint32_t qwordAddress);

  // MPG: writes count instructions at instruction address (wrapping in micro memory).
  void WriteMicro(std::uint32_t address, const std::uint64_t* instructions, std::uint32_t count);
  std::uint64_t Micro(std::uint32_t address) const { return m_micro[address % m_microInstructions]; }

  // MSCAL / MSCALF / VCALLMS: runs the program at address. MSCNT: goes on where the
  // last run stopped.
  void Start(std::uint32_t address);
  void Continue();

  // The reset bit: registers and the stop address cleared; memories kept.
  void Reset();
  // A fresh machine: memories zeroed as well, nothing uploaded.
  void PowerOn();

 private:
  // The device fault of a data address past the end.
  [[noreturn]] void DataPastEnd(std::uint32_t qwordAddress) const;
  const MicroImage* FindImage(std::uint32_t address, const char* what);
  void Run(std::uint32_t address, const char* what);

  int m_index;
  std::uint32_t m_dataQwords;
  std::uint32_t m_microInstructions;
  Quad* m_data;
  std::uint64_t* m_micro;
  bool* m_uploaded;
  Registers m_regs{};
  std::uint32_t m_top = 0;
  std::uint32_t m_itop = 0;
  bool m_stopped = false;           // a program has run and stopped
  std::uint32_t m_stopAddress = 0;  // where MSCNT goes on
  std::uint64_t m_generation = 1;   // bumped by every upload
  std::uint64_t m_matchedGeneration = 0;
  const MicroImage* m_matched[8]{};
  int m_matchedCount = 0;
  std::vector<std::uint64_t> m_kickPacket;  // XGKICK's gathered packet, kept between kicks
};

VuUnit& Vu0();
VuUnit& Vu1();

// The registry of the program's microprograms (host data, kept across machines).
// Registering the same image name again replaces it.
void RegisterMicroImage(int unit, const MicroImage& image);

// A fresh machine: both units powered on.
void ResetVectorUnits();

// VU0's random register as macro-mode code uses it. Its state is 23 bits, read as the
// mantissa of a float in [1, 2). host: the step is this project's own generator, a
// full-period linear congruential step modulo 2^23; a value read back through
// RandomInit continues the same sequence.
// RandomInit: the state becomes the seed's 23 mantissa bits.
void RandomInit(float seed);
// The current value, without advancing.
float RandomGet();
// Advances the state once and returns the new value.
float RandomNext();

}  // namespace host::vu

// The vector units' control register FBRST as the main processor writes it: bit 1
// resets VU0, bit 9 resets VU1 (the other bits are accepted and have no effect).
void WriteVuFbrst(std::uint32_t value);
