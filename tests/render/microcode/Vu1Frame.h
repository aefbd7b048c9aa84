// A frame through the whole graphics path for the VU1 microcode tests: the microcode
// chain uploaded on DMA channel 1, the GS set up through PATH2, the constant block and
// fan tags unpacked as the render queue does, then the test's own chain of program
// selections and batches; the picture and every GS register write come back.
//
// The view: near 1, far 3 (clip z = 2z - 3, w = z, so |x|, |y| <= z and 1 <= z <= 3 are
// inside) and a screen of 512 x 256 pixels centred on GS (2048, 2048).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gs/Gs.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/vu/Vu.h"

namespace vu1test {

using Quad = host::vu::Quad;

Quad F(float x, float y, float z, float w);
Quad I(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w);

// A batch's GIF tag: NLOOP n with EOP, PRE with prim, nreg registers, the register list,
// and the PRIM's low byte in the fourth word.
Quad BatchTag(std::uint32_t n, std::uint32_t prim, std::uint32_t nreg = 3, std::uint32_t regs = 0x412);
// Vertices as the batch forms lay them out.
void Unlit(std::vector<Quad>& q, float x, float y, float z, std::uint32_t rgba, float s = 0, float t = 0);
void Lit(std::vector<Quad>& q, float x, float y, float z, std::uint32_t rgba, float nx, float ny, float nz,
         float s = 0, float t = 0);

// The constant block the frame prologue sends (addresses 0-30).
std::vector<Quad> ConstantBlock();

// Appends to a DMA chain for VIF1 in console memory.
class Chain {
 public:
  explicit Chain(host::ee_addr start) : m_start(start), m_at(start) {}
  host::ee_addr Start() const { return m_start; }

  void Q(const Quad& q);
  void Tag(std::uint32_t qwc, std::uint32_t id, std::uint32_t vif0, std::uint32_t vif1);
  void Codes(std::uint32_t vif0, std::uint32_t vif1) { Tag(0, 1, vif0, vif1); }
  // STCYCL 4/4 and UNPACK V4-32 of the quadwords to address (relative to TOPS or not).
  void Unpack(std::uint32_t address, bool relative, const std::vector<Quad>& data);
  // MSCAL of the world set-up (or object set-up) entry of kind / variant, then of its main.
  void Select(int kind, int variant, bool object = false);
  // A batch at the double buffer's address 0, then MSCNT (or MSCAL entry).
  void Batch(const std::vector<Quad>& data);
  void Call(std::uint32_t entry, const std::vector<Quad>& data);
  void End() { Tag(0, 7, 0, 0); }

 private:
  host::ee_addr m_start;
  host::ee_addr m_at;
};

struct GsWrite {
  std::uint8_t reg;
  std::uint64_t value;
};

struct Frame {
  int status = 0;
  std::string text;
  host::gs::Picture picture;
  std::vector<GsWrite> writes;  // those of the test's chain only
};

// Runs a machine through one frame; build appends the test's chain (without its END).
// upload false leaves micro memory empty.
Frame RunFrame(const std::function<void(Chain&)>& build, bool upload = true);

// The writes of one register.
std::vector<std::uint64_t> WritesOf(const Frame& f, std::uint8_t reg);

// Compares a picture with golden/<name> (VANTRA_UPDATE_GOLDEN=1 writes it instead).
void ExpectGolden(const host::gs::Picture& picture, const std::string& name);

}  // namespace vu1test
