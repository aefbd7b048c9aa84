// GS captures: a frame's GIF output recorded by the display (as --gs-capture asks),
// replayed into a fresh GS model, gives the memory the machine had when the frame
// ended; files and saved states that are not whole are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/gif/Gif.h"
#include "platform/gif/GifCapture.h"
#include "platform/gs/Gs.h"
#include "platform/gs/GsMemory.h"
#include "platform/gs/GsRegisters.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"

namespace {

using u64 = std::uint64_t;
using namespace host::gs;

// One PACKED A+D packet of (register, value) writes through PATH2.
void SendAd(const std::vector<std::pair<std::uint8_t, u64>>& writes) {
  std::vector<u64> q = {writes.size() | u64{1} << 15 | u64{1} << 60, 0xe};
  for (const auto& [reg, value] : writes) q.insert(q.end(), {value, reg});
  host::gif::Feed(host::gif::kPath2, q.data(), q.size() / 2);
}

u64 Xyz(int x, int y, std::uint32_t z) { return u64(x * 16) | u64(y * 16) << 16 | u64{z} << 32; }

// A 16 x 16 PSMCT32 texture at block 4096 by an image transfer (PATH2, IMAGE mode).
void UploadTexture(std::uint32_t seed) {
  SendAd({{kRegBitbltbuf, u64{4096} << 32 | u64{1} << 48}, {kRegTrxpos, 0}, {kRegTrxreg, 16 | u64{16} << 32},
          {kRegTrxdir, 0}});
  std::vector<u64> image = {64 | u64{1} << 15 | u64{2} << 58, 0};
  for (std::uint32_t i = 0; i < 64; ++i) {
    const std::uint32_t a = (2 * i) * seed, b = (2 * i + 1) * seed;
    image.insert(image.end(), {u64{a} | u64{b} << 32, u64{b ^ 0xff00ff} | u64{a ^ 0xff} << 32});
  }
  host::gif::Feed(host::gif::kPath2, image.data(), image.size() / 2);
}

// Frame 0 (PSMCT32, 64 wide), depth at block 4608, texture at 4096; a textured,
// blended, depth-tested triangle and a sprite.
void Draw(int shift) {
  SendAd({{kRegFrame1, u64{1} << 16}, {kRegZbuf1, 144 | u64{1} << 24}, {kRegScissor1, u64{63} << 16 | u64{63} << 48},
          {kRegTest1, 0x50000}, {kRegAlpha1, 0x44}, {kRegTex0_1, 4096 | u64{1} << 14 | u64{4} << 26 | u64{4} << 30},
          {kRegTex1_1, 0x60}, {kRegPrim, 4 | 1 << 3 | 1 << 4 | 1 << 6 | 1 << 8},
          {kRegRgbaq, 0x80ff8040}, {kRegUv, 0}, {kRegXyz2, Xyz(shift, 2, 100)},
          {kRegRgbaq, 0x4020ff80}, {kRegUv, 256}, {kRegXyz2, Xyz(60, 5 + shift, 200)},
          {kRegRgbaq, 0x80804020}, {kRegUv, 256 << 16}, {kRegXyz2, Xyz(10, 60, 300)},
          {kRegPrim, 6 | 1 << 4 | 1 << 8}, {kRegUv, 0}, {kRegXyz2, Xyz(30 + shift, 30, 400)},
          {kRegUv, 256 | 256 << 16}, {kRegXyz2, Xyz(50, 50, 400)}});
}

TEST(GsCapture, AFrameReplayedGivesTheMemoryOfItsEnd) {
  const std::string path = "/tmp/vantra_gscap_" + std::to_string(getpid()) + ".gscap";
  host::MachineOptions options;
  options.gsCapture = path;
  options.gsCaptureFrame = 1;
  std::vector<std::uint8_t> atEnd;
  testing::internal::CaptureStderr();
  const host::RunResult r = host::RunMachine(options, [&atEnd] {
    WritePrivileged(kDispfb1, 0);  // frame 0: before the capture
    UploadTexture(0x01010101);
    Draw(0);
    host::ConsumeTime(host::kFieldNs);
    WritePrivileged(kDispfb1, 0);  // frame 1: captured, over two fields
    EXPECT_TRUE(host::display::CapturePending());
    UploadTexture(0x00030507);
    host::ConsumeTime(host::kFieldNs);
    Draw(3);
    SendAd({{kRegPrim, 3}, {kRegXyz2, Xyz(0, 0, 0)}});  // a vertex left in the queue
    atEnd.assign(LocalMemory(), LocalMemory() + kLocalMemorySize);
    WritePrivileged(kDispfb1, 0);  // frame 2: not captured
    EXPECT_FALSE(host::display::CapturePending());
    Draw(6);
    return 0;
  });
  const std::string messages = testing::internal::GetCapturedStderr();
  ASSERT_EQ(r.status, 0) << r.text;
  EXPECT_NE(messages.find("written to"), std::string::npos) << messages;

  host::gif::Capture capture;
  std::string error;
  ASSERT_TRUE(host::gif::ReadCaptureFile(path, &capture, &error)) << error;
  std::remove(path.c_str());
  EXPECT_GT(capture.writes.size(), 150u);
  Reset();
  ASSERT_TRUE(host::gif::LoadCaptureState(capture, &error)) << error;
  host::gif::ReplayCaptureWrites(capture);
  EXPECT_EQ(std::memcmp(LocalMemory(), atEnd.data(), kLocalMemorySize), 0);

  // The encoding reads back as it was.
  const std::vector<std::uint8_t> bytes = host::gif::EncodeCapture(capture);
  host::gif::Capture again;
  ASSERT_TRUE(host::gif::DecodeCapture(bytes.data(), bytes.size(), &again, &error)) << error;
  EXPECT_EQ(again.state, capture.state);
  ASSERT_EQ(again.writes.size(), capture.writes.size());
  EXPECT_EQ(again.writes.back().value, capture.writes.back().value);
}

TEST(GsCapture, RefusesFilesAndStatesThatAreNotWhole) {
  Reset();
  WriteRegister(kRegPrim, 3);
  WriteRegister(kRegXyz2, 0);
  LocalMemory()[12345] = 7;
  host::gif::Capture capture;
  capture.state = SaveState();
  capture.writes = {{kRegPrim, 6}, {host::gif::kCaptureImageData, 42}};
  const std::vector<std::uint8_t> good = host::gif::EncodeCapture(capture);
  const std::size_t writesAt = good.size() - 2 * 9 - 8;
  auto with = [&good](std::size_t at, std::uint8_t byte) {
    std::vector<std::uint8_t> b = good;
    b[at] = byte;
    return b;
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } bad[] = {
      {"empty", {}},
      {"wrong tag", with(0, 'X')},
      {"state size past the end", with(15, 0x40)},
      {"write count past the end", with(writesAt, 3)},
      {"cut inside the writes", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"a byte after the writes", [&good] { auto b = good; b.push_back(0); return b; }()},
      {"address past the registers", with(writesAt + 8, 0x64)},
  };
  host::gif::Capture out;
  std::string error;
  ASSERT_TRUE(host::gif::DecodeCapture(good.data(), good.size(), &out, &error)) << error;
  for (const auto& c : bad) {
    error.clear();
    EXPECT_FALSE(host::gif::DecodeCapture(c.bytes.data(), c.bytes.size(), &out, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }

  // Saved states: the queue count (after 8 + 100 x 8 + 512 x 2 + 8 bytes), a page flag,
  // the length; a refused state leaves the model as it was.
  const std::vector<std::uint8_t>& state = capture.state;
  const std::size_t queuedAt = 8 + kRegCount * 8 + 512 * 2 + 8;
  auto stateWith = [&state](std::size_t at, std::uint8_t byte) {
    std::vector<std::uint8_t> b = state;
    b[at] = byte;
    return b;
  };
  LocalMemory()[12345] = 9;
  const std::vector<std::uint8_t> badStates[] = {
      stateWith(queuedAt, 3),
      stateWith(state.size() - 1, 2),  // the last page is blank: its flag byte ends the state
      std::vector<std::uint8_t>(state.begin(), state.end() - 1),
      [&state] { auto b = state; b.push_back(0); return b; }(),
  };
  for (const auto& b : badStates) {
    error.clear();
    EXPECT_FALSE(LoadState(b.data(), b.size(), &error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(LocalMemory()[12345], 9);
  ASSERT_TRUE(LoadState(state.data(), state.size(), &error)) << error;
  EXPECT_EQ(LocalMemory()[12345], 7);
  // The restored queue holds the vertex: two more draw a triangle that covers (0, 0).
  WriteRegister(kRegFrame1, u64{1} << 16);
  WriteRegister(kRegScissor1, u64{63} << 16 | u64{63} << 48);
  WriteRegister(kRegRgbaq, 0x80112233);
  WriteRegister(kRegXyz2, Xyz(8, 0, 0));
  WriteRegister(kRegXyz2, Xyz(0, 8, 0));
  EXPECT_EQ(ReadPixel(kPsmCt32, 0, 1, 0, 0), 0x80112233u);
}

}  // namespace
