// The FLIC player against the FLIC writer: the fade and finish steps, every frame of FLC
// and FLI files (every chunk kind) equal to the writer's pictures in both sizes, the
// refusals of bad files, Debian's ffmpeg decoding the writer's files to the same
// pictures, and a golden frame of "orvel\anim256.flc" on screen.
//
// Set VANTRA_UPDATE_GOLDEN=1 to write the picture instead of comparing it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/files/io_MemoryStream.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/Render_StartUp.h"
#include "render/flic/FlicPlayer.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureRecord.h"
#include "tests/support/DiscImage.h"
#include "tests/support/GoldenImage.h"
#include "tools/flic/FlicWriter.h"
#include "tools/iso/IsoTree.h"

namespace {

// The start-up matches the camera machine's but without the I/O processor modules. If the render
// device fails to initialise, the body is skipped and 1 is returned, which callers read as a
// failed status.
host::RunResult RunFlicMachine(const iso::Tree& disc, const std::function<void()>& body) {
  return testsupport::RunMachineWithDisc("render_flic", &disc, {}, [&] {
    Sys_StartUp();
    Render_StartUp();
    con_Console::Get()->Init();
    if (RenderDevice_Init() != 1) return 1;
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

// A player over the bytes (held by the test for the player's life).
FlicPlayer* Play(std::vector<std::uint8_t>& file) {
  // The memory stream is given the vector's data pointer, so moving or resizing the vector while
  // the player lives would leave it reading stale memory.
  return new FlicPlayer(new io_MemoryStream(file.data(), static_cast<int>(file.size()), false));
}

// Pictures that make the writer use every form: black, unchanged, a palette change
// alone, small changes (deltas), a new picture (byte runs) and noise (a copy).
std::vector<flic::Picture> Pictures(int w, int h) {
  std::vector<flic::Picture> out;
  flic::Picture p;
  p.pixels.assign(static_cast<std::size_t>(w * h), 0);
  // Entry i holds i, 2i and 3i in its three channels, taken modulo 256, so neighbouring entries
  // differ.
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) p.palette[static_cast<std::size_t>(3 * i + c)] = static_cast<std::uint8_t>(i * (c + 1));
  out.push_back(p);  // black
  out.push_back(p);  // unchanged
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.pixels[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(x / 8 + y / 4);
  out.push_back(p);  // runs
  // Only bytes 30 and 31 change, which are the first two channels of entry 10; the pixels stay as
  // they were.
  p.palette[30] = 200;
  p.palette[31] = 10;
  out.push_back(p);  // the palette alone
  // Every seventh pixel of the middle row from x = 3 is set, plus the bottom-right pixel: small
  // changes on two lines.
  for (int x = 3; x < w; x += 7) p.pixels[static_cast<std::size_t>((h / 2) * w + x)] = 99;
  p.pixels[static_cast<std::size_t>((h - 1) * w + w - 1)] = 7;
  out.push_back(p);  // a few pixels on two lines
  // A fixed-seed linear congruential generator takes bits 16 to 23 of each state as the pixel
  // value, so the noise is the same on every run.
  unsigned seed = 12345;
  for (std::uint8_t& v : p.pixels) {
    seed = seed * 1103515245u + 12345u;
    v = static_cast<std::uint8_t>(seed >> 16);
  }
  for (std::uint8_t& c : p.palette) c = static_cast<std::uint8_t>(255 - c);
  out.push_back(p);  // noise and a new palette
  // Rows 0, 3, 6 and so on get the value x; at width 256 this covers every byte value once per
  // row.
  for (int y = 0; y < h; y += 3)
    for (int x = 0; x < w; ++x) p.pixels[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(x);
  out.push_back(p);  // every third line
  return out;
}

TEST(FlicPlayer, FramesEqualTheWritersPicturesInEveryFormAndSize) {
  struct Case {
    int w, h;
    flic::Options options;
  };
  const Case cases[] = {{64, 32, {flic::Format::Flc, 4, 70}},
                        {64, 32, {flic::Format::Fli, 11, 70}},
                        {256, 256, {flic::Format::Flc, 4, 70}},
                        {256, 256, {flic::Format::Fli, 4, 70}}};
  // Every chunk type the writer put in any frame of any case is gathered here, and the end of the
  // test checks that the whole expected set appeared.
  std::set<int> kinds;
  for (const Case& c : cases) {
    const std::vector<flic::Picture> pictures = Pictures(c.w, c.h);
    std::vector<std::uint8_t> file = flic::FlicFileBytes(c.w, c.h, pictures, c.options);
    for (const auto& frame : flic::FrameChunkTypes(file)) kinds.insert(frame.begin(), frame.end());
    // Each case runs in a fresh machine with an empty disc, since the player reads the file from
    // memory.
    const host::RunResult r = RunFlicMachine(iso::Tree{}, [&] {
      FlicPlayer* player = Play(file);
      ASSERT_EQ(player->GetFrames(), static_cast<int>(pictures.size()));
      // Widths up to 128 expect a single texture; the 256-wide cases use one texture per 128 x 128
      // quadrant.
      EXPECT_EQ(player->IsSingleTexture(), c.w <= 128);
      for (std::size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " frame " << i);
        // Each Step decodes one frame. After step i, the frame buffer and the 768-byte palette
        // (256 entries of three bytes) must match picture i.
        player->Step();
        ASSERT_EQ(std::memcmp(player->GetFrameBuffer(), pictures[i].pixels.data(), pictures[i].pixels.size()), 0);
        ASSERT_EQ(std::memcmp(player->GetPalette(), pictures[i].palette.data(), 768), 0);
      }
      if (c.w == 256) {
        // The bottom-right quadrant's texture holds its pixels, and its palette is in
        // the GS's order (entry 8 from colour 16) with the fade level as alpha.
        const gfx_TextureLevel* level = player->GetTexture(3)->GetRecord()->levels[0];
        // Row 5 of the 128-wide quadrant texture must equal frame row 128 + 5, starting at column
        // 128.
        EXPECT_EQ(std::memcmp(level->pixels + 5 * 128, player->GetFrameBuffer() + (128 + 5) * 256 + 128, 128), 0);
        EXPECT_EQ(level->paletteData[4 * 8], player->GetPalette()[3 * 16]);
        // The fourth byte of the entry is its alpha, which is 128 here, the same as the fade level
        // the fade test reads before fading starts.
        EXPECT_EQ(level->paletteData[4 * 8 + 3], 0x80);
      }
      // Stepping once past the last frame must finish the player.
      player->Step();
      EXPECT_TRUE(player->IsFinished());
      delete player;
    });
    ASSERT_EQ(r.status, 0) << r.text;
  }
  EXPECT_EQ(kinds, (std::set<int>{4, 7, 11, 12, 13, 15, 16}));
}

TEST(FlicPlayer, FadesAfterTheLastFrameAndThenFinishes) {
  flic::Picture p;
  p.pixels.assign(16 * 16, 1);
  // Ten identical frames leave only the timing of the fade and the finish to check.
  std::vector<flic::Picture> pictures(10, p);
  std::vector<std::uint8_t> file = flic::FlicFileBytes(16, 16, pictures, flic::Options{});
  const host::RunResult r = RunFlicMachine(iso::Tree{}, [&file] {
    FlicPlayer* player = Play(file);
    player->SetFade(1);
    int step = 0;
    for (; step < 8; ++step) player->Step();
    EXPECT_EQ(player->GetFadeLevel(), 128.0f);
    player->Step();  // the ninth frame: fading starts
    EXPECT_EQ(player->GetFadeLevel(), 128.0f - 3.2f);
    // The bound of 100 stops the loop if the player never finishes. Step ends equal to the number
    // of Step calls made, counting the one that finished the player.
    for (++step; !player->IsFinished() && step < 100; ++step) player->Step();
    EXPECT_EQ(step, 49) << "40 fade steps from the ninth frame, and the finish on the step after";
    // Fading adds steps but no frames: 49 steps still show only the file's 10 frames.
    EXPECT_EQ(player->GetFramesShown(), 10);
    delete player;

    player = Play(file);  // without fading: finished on the step after the last frame
    for (step = 0; step < 10; ++step) player->Step();
    EXPECT_FALSE(player->IsFinished());
    player->Step();
    EXPECT_TRUE(player->IsFinished());
    delete player;
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(FlicPlayer, RefusesBadFilesAndBoundsEveryWrite) {
  flic::Picture p;
  p.pixels.assign(32 * 16, 3);
  const std::vector<std::uint8_t> good = flic::FlicFileBytes(32, 16, {p, p}, flic::Options{});
  struct Case {
    const char* what;
    std::size_t at;  // byte to patch (past the file: cut the file to that length)
    std::vector<std::uint8_t> bytes;
    bool playsNothing;  // refused at open
  };
  const std::size_t frame = 128, chunk = 128 + 16;
  // Cases marked true must be finished straight after construction; the rest must open and then
  // reach the finished state while stepping.
  const Case cases[] = {
      {"another magic", 4, {0x44, 0xaf}, true},
      {"a width over 128", 8, {200, 0, 10, 0}, true},
      {"a size without a texture layout", 8, {10, 0, 10, 0}, true},
      {"256 x 128", 8, {0, 1, 128, 0}, true},
      {"a header cut short", 100, {}, true},
      {"the first frame past the end", 80, {0xff, 0xff, 0, 0}, true},
      {"a frame larger than the file", frame, {0xff, 0xff, 0, 0}, false},
      {"a frame smaller than its header", frame, {3, 0, 0, 0}, false},
      {"a chunk smaller than its header", chunk, {2, 0, 0, 0}, false},
      {"a chunk larger than its frame", chunk, {0xff, 0x7f, 0, 0}, false},
      {"many chunks", frame + 6, {0xff, 0xff}, false},
      {"a byte run of many rows", chunk + 4, {15, 0}, false},
      {"a delta of many lines", chunk + 4, {7, 0, 0xff, 0xff}, false},
      {"an FLI delta from a far line", chunk + 4, {12, 0, 0xf0, 0xff, 0xff, 0xff}, false},
      {"a colour chunk of many packets", chunk + 4, {4, 0, 0xff, 0xff}, false},
  };
  const host::RunResult r = RunFlicMachine(iso::Tree{}, [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::vector<std::uint8_t> file = good;
      // An empty patch means the file is cut to length at.
      if (c.bytes.empty()) file.resize(c.at);
      for (std::size_t i = 0; i < c.bytes.size(); ++i) file[c.at + i] = c.bytes[i];
      FlicPlayer* player = Play(file);
      EXPECT_EQ(player->IsFinished() != 0, c.playsNothing);
      // The good file has two frames, so four steps leave room for each damaged file to play out;
      // every case must be finished by then.
      for (int i = 0; i < 4 && !player->IsFinished(); ++i) player->Step();
      EXPECT_TRUE(player->IsFinished());
      // Draw is still called on each finished player, and the whole run must end with status 0.
      player->Draw();
      delete player;
    }
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// The shell's command -v exits with 0 only when ffmpeg is found on the path.
bool HaveFfmpeg() { return std::system("command -v ffmpeg > /dev/null 2>&1") == 0; }

TEST(FlicWriter, FfmpegDecodesTheFilesToTheSamePictures) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh installs it)";
  // The process id keeps the file names apart when several test processes share the temporary
  // directory.
  const std::string dir = ::testing::TempDir() + "flic_ffmpeg_" + std::to_string(getpid());
  for (const flic::Format format : {flic::Format::Flc, flic::Format::Fli}) {
    for (const int side : {64, 256}) {
      SCOPED_TRACE(testing::Message() << (format == flic::Format::Flc ? "FLC " : "FLI ") << side);
      // The height is half the side, giving 64 x 32 and 256 x 128.
      const std::vector<flic::Picture> pictures = Pictures(side, side / 2);
      const std::vector<std::uint8_t> file =
          flic::FlicFileBytes(side, side / 2, pictures, flic::Options{format, 4, 70});
      const std::string in = dir + (format == flic::Format::Flc ? ".flc" : ".fli");
      const std::string out = dir + ".rgb";
      std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                 static_cast<std::streamsize>(file.size()));
      // Raw rgb24 output is three bytes per pixel with frames back to back, and passthrough keeps
      // ffmpeg from duplicating or dropping frames, so the byte count follows the picture count
      // exactly.
      const std::string command = "ffmpeg -loglevel error -y -i " + in +
                                  " -f rawvideo -pix_fmt rgb24 -vsync passthrough " + out;
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      std::ifstream decoded(out, std::ios::binary);
      const std::vector<char> rgb((std::istreambuf_iterator<char>(decoded)), std::istreambuf_iterator<char>());
      // The files are removed before any assertion on the output, so a failing check leaves
      // nothing behind.
      std::remove(in.c_str());
      std::remove(out.c_str());
      const std::size_t pixels = pictures[0].pixels.size();
      // For example, at 64 x 32 the seven pictures give 7 x 2048 x 3 = 43008 bytes.
      ASSERT_EQ(rgb.size(), pictures.size() * pixels * 3);
      for (std::size_t f = 0; f < pictures.size(); ++f) {
        for (std::size_t i = 0; i < pixels; ++i) {
          // Each decoded pixel must be the palette colour of its index in that frame's own
          // palette.
          const int index = pictures[f].pixels[i];
          for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(static_cast<std::uint8_t>(rgb[(f * pixels + i) * 3 + static_cast<std::size_t>(c)]),
                      pictures[f].palette[static_cast<std::size_t>(3 * index + c)])
                << "frame " << f << " pixel " << i;
          }
        }
      }
    }
  }
}

TEST(FlicGolden, AFrameOfTheDemoAnimationOnScreen) {
  iso::Tree disc;
  flic::AddDemoAnimation(disc);
  const host::RunResult r = RunFlicMachine(disc, [] {
    FlicPlayer player("orvel\\anim256.flc");
    ASSERT_EQ(player.GetFrames(), 72);
    // The first 57 frames are only decoded. Each of the last three steps is followed by a full
    // render frame, so the screen ends on the 60th frame.
    for (int frame = 0; frame < 57; ++frame) player.Step();
    for (int frame = 57; frame < 60; ++frame) {
      player.Step();
      RenderDevice_BeginFrame();
      gfx_PacketBuilder::Get()->SwapHalves();
      RenderDevice_ClearScreen();
      player.Draw();
      RenderDevice_EndFrame(1, 1);
    }
    // Two fields of machine time pass after the last render frame, before the run ends and the
    // picture is read.
    host::ConsumeTime(2 * host::kFieldNs);
  });
  ASSERT_EQ(r.status, 0) << r.text;
  // The displayed picture is read after the machine has finished and is compared with anim256.png
  // in the golden directory.
  testsupport::ExpectGolden(host::display::CurrentPicture(), std::string(VANTRA_FLIC_GOLDEN_DIR) + "/anim256.png");
}

}  // namespace
