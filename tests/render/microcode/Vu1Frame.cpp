#include "tests/render/microcode/Vu1Frame.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#include "core/memory/mem_Heap.h"
#include "platform/display/Display.h"
#include "platform/dma/libdma.h"
#include "platform/gif/Gif.h"
#include "platform/gslib/libgraph.h"
#include "platform/host/Host.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/image/Png.h"
#include "render/microcode/vu1_ConstantBlock.h"
#include "render/microcode/vu1_Microcode.h"
#include "tests/support/GoldenImage.h"

namespace vu1test {

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

// Size of each of the two chain buffers RunFrame allocates; a chain that writes more than this
// runs past its buffer.
constexpr int kChainBytes = 64 * 1024;
constexpr u32 kTextureBlock = 4096;

Quad Q64(u64 lo, u64 hi) { return I(u32(lo), u32(lo >> 32), u32(hi), u32(hi >> 32)); }
// Packs a GIF tag's low 64 bits: nloop in the low bits, eop at bit 15, pre at 46, prim from 47,
// flg at 58 and nreg from 60.
u64 GifTag(u32 nloop, bool eop, u32 flg, u32 nreg, bool pre = false, u32 prim = 0) {
  return nloop | u64{eop} << 15 | u64{pre} << 46 | u64{prim} << 47 | u64{flg} << 58 | u64{nreg} << 60;
}

// GS registers a frame needs, and the checker texture every textured test samples.
std::vector<Quad> Environment() {
  // One tag with nreg 1 covers every entry below, so each (data, address) pair goes out as one
  // quadword; the image tag and the texture's pixels follow it.
  std::vector<Quad> d;
  const std::pair<u64, u64> regs[] = {
      {0 | 8u << 16, 0x4c},                                  // FRAME_1: page 0, 512 wide, CT32
      {u64{1} << 32 | 0x100, 0x4e},                          // ZBUF_1: no depth writes
      {(2048 - 256) * 16 | u64{(2048 - 128) * 16} << 32, 0x18},  // XYOFFSET_1
      {511u << 16 | u64{255} << 48, 0x40},                   // SCISSOR_1
      {0x30000, 0x47},                                       // TEST_1: depth ALWAYS
      {1, 0x1a},                                             // PRMODECONT
      {kTextureBlock | 1u << 14 | 3u << 26 | 3u << 30 | u64{1} << 34, 0x06},  // TEX0_1: 8 x 8 CT32
      {0, 0x14},                                             // TEX1_1: nearest
      {0, 0x08},                                             // CLAMP_1: repeat
      {0x44, 0x42},                                          // ALPHA_1
      {6, 0x00},                                             // PRIM: sprite
      {0x00301810, 0x01},                                    // clear colour
      {(2048 - 256) * 16 | u64{(2048 - 128) * 16} << 16, 0x05},
      {(2048 + 256) * 16 | u64{(2048 + 128) * 16} << 16, 0x05},
      {u64{kTextureBlock} << 32 | u64{1} << 48, 0x50},       // BITBLTBUF
      {0, 0x51},                                             // TRXPOS
      {8 | u64{8} << 32, 0x52},                              // TRXREG
      {0, 0x53},                                             // TRXDIR: host to local
  };
  d.push_back(Q64(GifTag(std::size(regs), false, 0, 1), 0xe));
  for (const auto& r : regs) d.push_back(Q64(r.first, r.second));
  // After the transfer registers comes the 8 x 8 texture as 16 quadwords of image data, four
  // pixels per quadword.
  d.push_back(Q64(GifTag(16, true, 2, 0), 0));
  for (u32 i = 0; i < 16; ++i) {
    u32 px[4];
    for (u32 k = 0; k < 4; ++k) {
      const u32 x = (i * 4 + k) % 8, y = (i * 4 + k) / 8;
      // The two colours alternate in 2 x 2 blocks: for i 0 the pixels x 0..3 of row 0 give x/2 =
      // 0, 0, 1, 1, so the colours are first, first, second, second.
      px[k] = ((x / 2 + y / 2) & 1) ? 0xff2040c0u : 0xff80ffffu;
    }
    d.push_back(I(px[0], px[1], px[2], px[3]));
  }
  return d;
}

// Starts DMA channel 1 on the chain at tag and blocks in sceDmaSync until it finishes, so the next
// chain or read never overlaps it.
void Run(host::ee_addr tag) {
  HwWrite32(D1_QWC, 0);
  HwWrite32(D1_TADR, tag);
  HwWrite32(D1_CHCR, 0x145);
  sceDmaSync(sceDmaGetChan(1), 0, 0);
}

// Passes every write on to host::gs so the picture is still drawn, but records only while
// recording is set. RunFrame sets it after the set-up chain, so writes holds just the test chain's
// output.
class Recorder : public host::gif::Output {
 public:
  void WriteRegister(std::uint8_t address, std::uint64_t value) override {
    if (recording) writes.push_back({address, value});
    host::gs::WriteRegister(address, value);
  }
  void WriteHwreg(std::uint64_t value) override { host::gs::WriteHwreg(value); }
  bool recording = false;
  std::vector<GsWrite> writes;
};

}  // namespace

Quad F(float x, float y, float z, float w) {
  Quad q{};
  q.SetF(0, x);
  q.SetF(1, y);
  q.SetF(2, z);
  q.SetF(3, w);
  return q;
}

Quad I(u32 x, u32 y, u32 z, u32 w) { return Quad{{x, y, z, w}}; }

// The tag has eop and pre set with prim in its prim field; the upper half carries regs in its low
// 32 bits and the low byte of prim at bit 32.
Quad BatchTag(u32 n, u32 prim, u32 nreg, u32 regs) {
  return Q64(GifTag(n, true, 0, nreg, true, prim), u64{regs} | u64{prim & 0xff} << 32);
}

// Each vertex is three quadwords: position with w 1, the colour split into one byte per lane
// (0x80402010 gives 0x10, 0x20, 0x40, 0x80), and s, t with q 1.
void Unlit(std::vector<Quad>& q, float x, float y, float z, u32 rgba, float s, float t) {
  q.push_back(F(x, y, z, 1.0f));
  q.push_back(I(rgba & 0xff, rgba >> 8 & 0xff, rgba >> 16 & 0xff, rgba >> 24));
  q.push_back(F(s, t, 1.0f, 0.0f));
}

void Lit(std::vector<Quad>& q, float x, float y, float z, u32 rgba, float nx, float ny, float nz, float s,
         float t) {
  // Lit is the Unlit layout plus a fourth quadword, the normal with w 1.
  Unlit(q, x, y, z, rgba, s, t);
  q.push_back(F(nx, ny, nz, 1.0f));
}

std::vector<Quad> ConstantBlock() {
  // Rows 0 to 3 become the identity, one 1.0 per row; rows 4 to 11 and 25 stay zero.
  std::vector<Quad> b(31);
  for (int i = 0; i < 4; ++i) {
    Quad r{};
    r.SetF(i, 1.0f);
    b[i] = r;
  }
  // Screen S: x 256 / w + 2048, y 128 / w + 2048, z from 2^23 (near) down.
  b[20] = F(256, 0, 0, 0);
  b[21] = F(0, 128, 0, 0);
  b[22] = F(0, 0, -4194304.0f, 0);
  b[23] = F(2048, 2048, 8388608.0f, 1);
  // Clip P: z' = 2z - 3, w = z.
  b[16] = F(1, 0, 0, 0);
  b[17] = F(0, 1, 0, 0);
  b[18] = F(0, 0, 2, 1);
  b[19] = F(0, 0, -3, 0);
  // World to screen: P × S.
  b[12] = F(256, 0, 0, 0);
  b[13] = F(0, 128, 0, 0);
  b[14] = F(2048, 2048, 0, 1);
  b[15] = F(0, 0, 12582912.0f, 0);
  b[24] = I(127, 127, 127, 127);
  b[26] = F(-1.0f, 1.0f, 0, 0);
  // Lanes x and y hold plain integers while z and w hold float bit patterns.
  b[27] = Quad{{1024, 1024, std::bit_cast<u32>(4095.0f), std::bit_cast<u32>(10.0f)}};
  b[28] = Q64(GifTag(0, true, 0, 2, true, 0x81), 0x41);
  b[29] = I(128, 128, 128, 128);
  b[30] = F(0.1f, 0.1f, 0.1f, 1.0f);
  return b;
}

// Writes one quadword at m_at in EE memory and advances by 16 bytes; nothing checks the buffer's
// end.
void Chain::Q(const Quad& q) {
  std::memcpy(host::EePointer(m_at, 16), q.w, 16);
  m_at += 16;
}

// The DMA tag has qwc in its low bits and id from bit 28, with the two VIF codes in its upper
// words.
void Chain::Tag(u32 qwc, u32 id, u32 vif0, u32 vif1) { Q(I(qwc | id << 28, 0, vif0, vif1)); }

void Chain::Unpack(u32 address, bool relative, const std::vector<Quad>& data) {
  // Splits data into pieces of at most 256 quadwords, each under its own tag. For 300 quadwords at
  // address A that is 256 at A, then 44 at A + 256. The count field keeps only 8 bits, so a full
  // piece of 256 is written as 0.
  for (std::size_t at = 0; at < data.size(); at += 256) {
    const u32 n = static_cast<u32>(std::min<std::size_t>(256, data.size() - at));
    const u32 a = address + static_cast<u32>(at);
    Tag(n, 1, 0x01000404, 0x6c000000 | (n & 0xff) << 16 | (relative ? 0x8000u : 0u) | a);
    for (u32 i = 0; i < n; ++i) Q(data[at + i]);
  }
}

void Chain::Select(int kind, int variant, bool object) {
  // The table is indexed by e = 2 x kind + variant, so kind 3, variant 1 gives e 7: the first code
  // takes entry 23 for objects or 39 otherwise, and the second takes entry 7.
  const int e = 2 * kind + variant;
  Codes(0x14000000 | static_cast<u32>(vu1_ProgramTable[(object ? 16 : 32) + e]),
        0x14000000 | static_cast<u32>(vu1_ProgramTable[e]));
}

// Unpacks relative to the buffer, like Call, but follows it with a code that carries no entry
// address.
void Chain::Batch(const std::vector<Quad>& data) {
  Unpack(0, true, data);
  Codes(0x17000000, 0);
}

void Chain::Call(u32 entry, const std::vector<Quad>& data) {
  Unpack(0, true, data);
  Codes(0x14000000 | entry, 0);
}

Frame RunFrame(const std::function<void(Chain&)>& build, bool upload) {
  Frame frame;
  Recorder recorder;
  host::MachineOptions options;
  const host::RunResult r = host::RunMachine(options, [&] {
    Mem_StartUp();
    host::display::BootGraphics(options);
    // The recorder is installed before anything is sent, so all GS traffic passes through it; only
    // writes made after recording is set are kept.
    host::gif::SetOutput(&recorder);
    const auto buffer = [] { return host::EeAddress(Mem_AllocAligned(kChainBytes, 16)); };
    const host::ee_addr kSetUpAt = buffer(), kChainAt = buffer();
    if (upload) {
      // The render device's start-up: the image from the program's data, sent once.
      void* image = Mem_AllocAligned(sizeof vu1_Microcode, 16);
      std::memcpy(image, vu1_Microcode.data(), sizeof vu1_Microcode);
      Run(host::EeAddress(image));
    }
    Chain setUp(kSetUpAt);
    const std::vector<Quad> env = Environment();
    setUp.Tag(static_cast<u32>(env.size()), 1, 0, 0x50000000 | static_cast<u32>(env.size()));
    for (const Quad& q : env) setUp.Q(q);
    std::vector<Quad> fans(vu1_ConstantBlock::kFanTagCount);
    // Each fan tag's prim keeps the index's upper bits and sets the low bits to 5: index 9 gives 8
    // | 5 = 13.
    for (u32 i = 0; i < fans.size(); ++i) fans[i] = Q64(GifTag(0, true, 0, 3, true, (i & 0xf8) | 5), 0);
    setUp.Unpack(vu1_ConstantBlock::kFanTags, false, fans);
    setUp.Unpack(0, false, ConstantBlock());
    setUp.Codes(0x03000000 | vu1_ConstantBlock::kBufferBase, 0x02000000 | vu1_ConstantBlock::kBufferOffset);
    setUp.End();
    // The set-up chain must finish before the test chain runs, because the test chain relies on
    // its environment, tags and constants.
    Run(kSetUpAt);
    recorder.recording = true;
    Chain chain(kChainAt);
    build(chain);
    chain.End();
    Run(kChainAt);
    // Waits for the GS path to drain so the captured picture includes the whole chain's drawing.
    sceGsSyncPath(0, 0);
    static sceGsDispEnv disp;
    sceGsSetDefDispEnv(&disp, SCE_GS_PSMCT32, 512, 256, 0, 0);
    sceGsPutDispEnv(&disp);
    frame.picture = host::display::CurrentPicture();
    return 0;
  });
  // Cleared after the run because the recorder is a local that dies when RunFrame returns.
  host::gif::SetOutput(nullptr);
  frame.status = r.status;
  frame.text = r.text;
  frame.writes = std::move(recorder.writes);
  return frame;
}

// Keeps the recorded values for one register address in the order they were written; empty if that
// register was never written.
std::vector<u64> WritesOf(const Frame& f, std::uint8_t reg) {
  std::vector<u64> v;
  for (const GsWrite& w : f.writes) {
    if (w.reg == reg) v.push_back(w.value);
  }
  return v;
}

void ExpectGolden(const host::gs::Picture& picture, const std::string& name) {
  testsupport::ExpectGolden(picture, "golden/" + name);
}

}  // namespace vu1test
