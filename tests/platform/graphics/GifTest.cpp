// The GIF's conversion of PACKED, REGLIST and IMAGE data to GS register writes, and the
// arbitration between its paths.
#include "platform/gif/Gif.h"
#include "platform/gs/Gs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace {

struct Write {
  int address;  // -1: an image word (HWREG)
  std::uint64_t value;
  bool operator==(const Write&) const = default;
};

class Recorder : public host::gif::Output {
 public:
  void WriteRegister(std::uint8_t address, std::uint64_t value) override { writes.push_back({address, value}); }
  void WriteHwreg(std::uint64_t value) override { writes.push_back({-1, value}); }
  std::vector<Write> writes;
};

class GifTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::gif::SetOutput(&recorder);
    host::gif::Reset();
  }
  void TearDown() override { host::gif::SetOutput(nullptr); }
  Recorder recorder;
};

std::uint64_t Tag(std::uint32_t nloop, bool eop, std::uint32_t flg, std::uint32_t nreg, bool pre = false,
                  std::uint32_t prim = 0) {
  return nloop | std::uint64_t{eop} << 15 | std::uint64_t{pre} << 46 | std::uint64_t{prim} << 47 |
         std::uint64_t{flg} << 58 | std::uint64_t{nreg} << 60;
}
std::uint64_t Words(std::uint32_t a, std::uint32_t b) { return a | std::uint64_t{b} << 32; }

TEST_F(GifTest, PackedDescriptorsBecomeRegisterWrites) {
  // REGS: RGBAQ, ST, RGBAQ, UV, XYZF2, XYZ2 (ADC), XYZ2, FOG, A+D, NOP, PRIM, TEX0_1.
  const std::uint64_t regs = 0x1 | 0x2 << 4 | 0x1 << 8 | 0x3 << 12 | 0x4 << 16 | 0x5 << 20 | 0x5 << 24 |
                             std::uint64_t{0xa} << 28 | std::uint64_t{0xe} << 32 | std::uint64_t{0xf} << 36 |
                             std::uint64_t{0x0} << 40 | std::uint64_t{0x6} << 44;
  const std::uint64_t packet[] = {
      Tag(1, true, host::gif::kFlgPacked, 12, true, 0x15b), regs,
      Words(0x112, 0x134), Words(0x156, 0x178),                 // RGBAQ: Q 1.0 after the tag
      Words(0x3f000000, 0x3e800000), Words(0x40000000, 9),      // ST; Q 2.0 waits
      Words(1, 2), Words(3, 4),                                 // RGBAQ with Q 2.0
      Words(0x14008, 0x24010), Words(0, 0),                     // UV cut to 14 bits
      Words(0x1230, 0x4560), Words(0xabcdef10, 0x7f0),          // XYZF2: Z >> 4, F >> 4
      Words(0x10, 0x20), Words(0x30, 0x8000),                   // XYZ2 with ADC: XYZ3
      Words(0x10, 0x20), Words(0x30, 0),                        // XYZ2
      Words(0, 0), Words(0, 0xab0),                             // FOG
      Words(0xffffff, 0), Words(0x3d, 0),                       // A+D: FOGCOL
      Words(7, 7), Words(7, 7),                                 // NOP
      Words(0x7ff6, 0), Words(0, 0),                            // PRIM (11 bits)
      Words(0x1234, 0x5678), Words(0, 0),                       // TEX0_1
  };
  host::gif::Feed(host::gif::kPath3, packet, sizeof packet / 16);
  const std::vector<Write> expected = {
      {0x00, 0x15b},
      {0x01, 0x3f80000078563412ull},
      {0x02, 0x3e8000003f000000ull},
      {0x01, 0x4000000004030201ull},
      {0x03, 0x00100008ull | (0x24010ull & 0x3fff) << 16},
      {0x04, 0x1230 | 0x4560ull << 16 | 0xbcdef1ull << 32 | 0x7full << 56},
      {0x0d, 0x10 | 0x20ull << 16 | 0x30ull << 32},
      {0x05, 0x10 | 0x20ull << 16 | 0x30ull << 32},
      {0x0a, 0xabull << 56},
      {0x3d, 0xffffff},
      {0x00, 0x7f6},
      {0x06, 0x0000567800001234ull},
  };
  EXPECT_EQ(recorder.writes, expected);
  EXPECT_TRUE(host::gif::Idle());
}

// Vertices of ST, RGBAQ and XYZF2 give the same writes as the same descriptors spelt
// twice in a six-register tag, fed whole or in pieces that cut vertices apart.
TEST_F(GifTest, VertexRunsWriteAsTheirDescriptorsSay) {
  constexpr std::uint32_t kVertices = 8;
  auto packet = [](std::uint32_t nreg, std::uint64_t regs) {
    std::vector<std::uint64_t> p = {Tag(3 * kVertices / nreg, true, host::gif::kFlgPacked, nreg, true, 0x15c), regs};
    for (std::uint32_t v = 0; v < kVertices; ++v) {
      p.insert(p.end(), {Words(0x3f000000 + v, 0x3e800000 + v), Words(0x40000000 + v, v)});   // ST, Q
      p.insert(p.end(), {Words(v, v + 1), Words(v + 2, v + 3)});                              // RGBAQ
      p.insert(p.end(), {Words(16 * v, 32 * v), Words(0x1000 * v, (v % 3 == 0 ? 0x8000 : 0) | 0x70)});  // XYZF2
    }
    return p;
  };
  const std::vector<std::uint64_t> spelt = packet(6, 0x412412);
  host::gif::Feed(host::gif::kPath1, spelt.data(), spelt.size() / 2);
  const std::vector<Write> expected = recorder.writes;
  ASSERT_EQ(expected.size(), 1 + 3 * kVertices);
  const std::vector<std::uint64_t> runs = packet(3, 0x412);
  for (std::size_t piece : {std::size_t{100}, std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{5}}) {
    recorder.writes.clear();
    for (std::size_t at = 0; at < runs.size() / 2; at += piece)
      host::gif::Feed(host::gif::kPath1, runs.data() + 2 * at, std::min(piece, runs.size() / 2 - at));
    EXPECT_EQ(recorder.writes, expected) << "pieces of " << piece;
    EXPECT_TRUE(host::gif::Idle());
  }
}

TEST_F(GifTest, ReglistAndImageModes) {
  const std::uint64_t packet[] = {
      // REGLIST: NLOOP 3 x NREG 1 (XYZ2): three words, the fourth is padding.
      Tag(3, false, host::gif::kFlgReglist, 1), 0x5,
      11, 12, 13, 0xdead,
      // IMAGE: two quadwords, four HWREG words, low half first.
      Tag(2, true, host::gif::kFlgImage, 0), 0,
      21, 22, 23, 24,
  };
  host::gif::Feed(host::gif::kPath2, packet, sizeof packet / 16);
  const std::vector<Write> expected = {{5, 11}, {5, 12}, {5, 13}, {-1, 21}, {-1, 22}, {-1, 23}, {-1, 24}};
  EXPECT_EQ(recorder.writes, expected);
}

// A path that has begun a packet keeps the GIF until its EOP tag is done; the others
// wait and then go in priority order.
TEST_F(GifTest, PathsWaitForAnOpenPacket) {
  const std::uint64_t path3First[] = {Tag(1, false, host::gif::kFlgPacked, 1), 0xe, 3, 0x3d};
  const std::uint64_t path3Rest[] = {Tag(1, true, host::gif::kFlgPacked, 1), 0xe, 4, 0x3d};
  const std::uint64_t path2[] = {Tag(1, true, host::gif::kFlgPacked, 1), 0xe, 2, 0x3d};
  const std::uint64_t path1[] = {Tag(1, true, host::gif::kFlgPacked, 1), 0xe, 1, 0x3d};
  host::gif::Feed(host::gif::kPath3, path3First, 2);
  host::gif::Feed(host::gif::kPath2, path2, 2);
  host::gif::Feed(host::gif::kPath1, path1, 2);
  EXPECT_FALSE(host::gif::Idle());
  host::gif::Feed(host::gif::kPath3, path3Rest, 2);
  const std::vector<Write> expected = {{0x3d, 3}, {0x3d, 4}, {0x3d, 1}, {0x3d, 2}};
  EXPECT_EQ(recorder.writes, expected);
  EXPECT_TRUE(host::gif::Idle());
}

// At the end of a packet the GIF goes to the waiting path first, even when the path
// that ended has more packets in the same transfer.
TEST_F(GifTest, APacketEndInsideATransferLetsAWaitingPathGo) {
  const std::uint64_t path3First[] = {Tag(1, false, host::gif::kFlgPacked, 1), 0xe, 1, 0x3d};
  const std::uint64_t path3Rest[] = {Tag(1, true, host::gif::kFlgPacked, 1), 0xe, 2, 0x3d,
                                     Tag(1, true, host::gif::kFlgPacked, 1), 0xe, 4, 0x3d};
  const std::uint64_t path2[] = {Tag(1, true, host::gif::kFlgImage, 0), 0, 3, 3};
  host::gif::Feed(host::gif::kPath3, path3First, 2);
  host::gif::Feed(host::gif::kPath2, path2, 2);
  host::gif::Feed(host::gif::kPath3, path3Rest, 4);
  const std::vector<Write> expected = {{0x3d, 1}, {0x3d, 2}, {-1, 3}, {-1, 3}, {0x3d, 4}};
  EXPECT_EQ(recorder.writes, expected);
  EXPECT_TRUE(host::gif::Idle());
}

// With drawing threads the items of PACKED tags without A+D go whole to the GS model's
// front thread, which converts them: perspective-textured strips (Q from each ST, carried
// across pieces and between tags) sent in tags of three and six descriptors, whole and
// cut into pieces, leave the model (registers and memory) as on one thread, where the
// GIF sends each write itself.
TEST(GifToGs, PackedItemsTakenWholeDrawAsWriteByWrite) {
  auto f = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  auto ad = [](std::uint8_t address, std::uint64_t value) { return std::vector<std::uint64_t>{value, address}; };
  std::vector<std::uint64_t> setup = {Tag(8, false, host::gif::kFlgPacked, 1), 0xe};
  for (const auto& w : {ad(0x1a, 1), ad(0x4c, 0 | 1u << 16), ad(0x40, 63ull << 16 | 63ull << 48), ad(0x47, 0),
                        ad(0x14, 0), ad(0x08, 0), ad(0x18, 0),
                        // TEX0_1: block 64, width 64, CT32, 64 x 64, decal.
                        ad(0x06, 64 | 1u << 14 | 6ull << 26 | 6ull << 30 | 1ull << 34 | 1ull << 35)})
    setup.insert(setup.end(), w.begin(), w.end());
  // Strips of ST, RGBAQ, XYZF2 (triangle strip, Gouraud, textured by STQ).
  auto strip = [&](std::uint32_t nreg, std::uint64_t regs, std::uint32_t y0) {
    constexpr std::uint32_t kVertices = 12;
    std::vector<std::uint64_t> p = {Tag(3 * kVertices / nreg, false, host::gif::kFlgPacked, nreg, true, 0x1c), regs};
    for (std::uint32_t v = 0; v < kVertices; ++v) {
      const float q = 1.0f - 0.06f * static_cast<float>(v);
      p.insert(p.end(), {std::uint64_t{f(0.09f * static_cast<float>(v) * q)} | std::uint64_t{f(static_cast<float>(v % 2) * q)} << 32,
                         f(q)});
      p.insert(p.end(), {Words(20 * v, 200 - 10 * v), Words(90, 0x80)});
      p.insert(p.end(), {Words(16 * 5 * v, 16 * (y0 + 12 * (v % 2))), Words(0, 0)});
    }
    return p;
  };
  std::vector<std::uint64_t> packets = setup;
  for (const auto& s : {strip(3, 0x412, 2), strip(6, 0x412412, 20), strip(3, 0x412, 40)}) packets.insert(packets.end(), s.begin(), s.end());
  packets.insert(packets.end(), {Tag(0, true, host::gif::kFlgPacked, 1), 0});
  const std::size_t quadwords = packets.size() / 2;

  host::gif::SetOutput(nullptr);
  std::vector<std::uint8_t> want;
  for (int threads : {1, 4}) {
    for (std::size_t piece : {quadwords, std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
      host::gs::SetDrawingThreads(threads);
      host::gs::Reset();
      std::uint8_t* mem = host::gs::LocalMemory();
      for (std::size_t i = 0; i < 4u << 20; ++i) mem[i] = static_cast<std::uint8_t>(i * 7 + (i >> 11));
      host::gif::Reset();
      for (std::size_t at = 0; at < quadwords; at += piece)
        host::gif::Feed(host::gif::kPath1, packets.data() + 2 * at, std::min(piece, quadwords - at));
      const std::vector<std::uint8_t> state = host::gs::SaveState();
      if (want.empty()) want = state;
      EXPECT_TRUE(state == want) << threads << " threads, pieces of " << piece;
    }
  }
  host::gs::SetDrawingThreads(1);
}

}  // namespace
