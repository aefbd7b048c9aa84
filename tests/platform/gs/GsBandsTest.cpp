// Drawing on worker threads: every sequence that reads or writes memory between
// primitives (transfers over textures being drawn with, readbacks, render to texture,
// CLUTs and copies from pixels just drawn, saved and loaded states, resets, privileged
// register reads, the display's read-out beside the caller, the same pages drawn in
// another buffer layout, buffers whose pixels share words, a transfer open while a
// primitive draws into its rectangle, the number of threads changed with work queued)
// gives on drawing threads exactly what it gives on one: memory at the end and every
// value read on the way.
//
// In each, the worker that draws the rows about to be met is first given a pile of
// work elsewhere (Busy), so that a read or write that did not wait for it would come
// before its drawing: the other workers and the caller run ahead.
#include "platform/gs/GsSpan.h"
#include "platform/gs/GsState.h"
#include "tests/platform/gs/GsTestUtil.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace gst;

constexpr u32 kTexture = 40 * 32, kClut = 48 * 32, kTarget = 60 * 32, kCopy = 70 * 32, kBusyTexture = 250 * 32;

// Seeded bytes.
std::vector<std::uint8_t> Bytes(u32 seed, std::size_t n) {
  std::vector<std::uint8_t> b(n);
  u32 v = seed * 2654435761u + 7;
  for (std::uint8_t& x : b) {
    v = v * 1664525u + 1013904223u;
    x = static_cast<std::uint8_t>(v >> 24);
  }
  return b;
}

// Perspective-textured, Gouraud-shaded triangle strips of context 2 over rows
// [y0, y0 + 8) of a frame of its own (pages 300 on): work for the one worker whose band
// those rows are, meeting nothing the cases look at.
void Busy(u32 y0) {
  Put(kRegFrame2, Frame(300, 10, kPsmCt32));
  Put(kRegTest2, TestBits(false, 0, 0, 0, false, 1));
  Put(kRegScissor2, Scissor(0, 639, 0, 63));
  Put(kRegTex1_2, Tex1(0, 0, 1, 1, 0, 0));
  Put(kRegClamp2, Clamp(1, 1));
  Put(kRegTex0_2, Tex0{.tbp = kBusyTexture, .tbw = 1, .psm = kPsmCt32, .tw = 6, .th = 6, .tfx = 0}.Value());
  for (int n = 0; n < 150; ++n) {
    Put(kRegPrim, Prim(4, true, true, false, false, false, true));
    for (u32 i = 0; i < 4; ++i) {
      const float q = 1.0f - 0.2f * static_cast<float>(i);
      Put(kRegRgbaq, Rgbaq(0x40 * i, 0x80, static_cast<u32>(n) & 0xff, 0x80, q));
      Put(kRegSt, St(static_cast<float>(i & 1) * 3.0f * q, static_cast<float>(i >> 1) * q));
      Put(kRegXyz2, Xyz((i & 1) * 640 * 16, (y0 + (i >> 1) * 8) * 16));
    }
  }
}

// A frame of 640 x 128 (CT32, pages 0-39) with a Z24 depth buffer at page 80 written
// through a test every pixel passes, context 1.
void Frame640() {
  Put(kRegPrmodecont, 1);
  Put(kRegFrame1, Frame(0, 10, kPsmCt32));
  Put(kRegZbuf1, Zbuf(80, kPsmZ24));
  Put(kRegTest1, TestBits(false, 0, 0, 0, true, 1));
  Put(kRegScissor1, Scissor(0, 639, 0, 127));
  Put(kRegAlpha1, Alpha(0, 1, 0, 1));
}

// A 64 x 64 texture at tbp, filtered bilinearly, its CLUT at kClut; clamped (wrap 1)
// or repeated as a region of itself (wrap 3: its texels read from memory).
void Texture(u32 tbp, u32 psm, u32 wrap = 1) {
  Put(kRegTex1_1, Tex1(0, 0, 1, 1, 0, 0));
  Put(kRegClamp1, wrap == 3 ? Clamp(3, 3, 63, 0, 63, 0) : Clamp(wrap, wrap));
  Put(kRegTex0_1, Tex0{.tbp = tbp, .tbw = 1, .psm = psm, .tw = 6, .th = 6, .tfx = 0, .cbp = kClut, .cld = 1}.Value());
}

// Textured, Gouraud-shaded, blended triangles, perspective-divided, over x .. x + 90 and
// rows [y0, y1).
void Quads(u32 x, u32 y0, u32 y1, u32 z) {
  Put(kRegPrim, Prim(4, true, true, false, true, false));
  const float q[4] = {1.0f, 0.5f, 0.3f, 0.25f};
  for (u32 i = 0; i < 4; ++i) {
    Put(kRegRgbaq, Rgbaq(0x40 + 40 * i, 0x80, 0xc0 - 30 * i, 0x60 + 20 * i, q[i]));
    Put(kRegSt, St(static_cast<float>(i & 1) * 1.5f * q[i], static_cast<float>(i >> 1) * 2.0f * q[i]));
    Put(kRegXyz2, Xyz((x + (i & 1) * 90) * 16, (i >> 1 ? y1 : y0) * 16, z + 1000 * i));
  }
}

// A flat sprite and a Gouraud triangle into rows [y0, y0 + 8) of a 64-wide CT32 buffer
// at block fbp.
void DrawInto(u32 fbp, u32 y0, u32 colour) {
  Put(kRegFrame1, Frame(fbp / 32, 1, kPsmCt32));
  Put(kRegTest1, TestBits(false, 0, 0, 0, false, 1));
  Put(kRegScissor1, Scissor(0, 63, y0, y0 + 7));
  Put(kRegPrim, Prim(6, false, false, false, false, false));
  Put(kRegRgbaq, Rgbaq(colour & 0xff, (colour >> 8) & 0xff, colour >> 16, 0x80));
  Sprite(0, 0, 64, 64);
  Put(kRegPrim, Prim(3, true, false, false, false, false));
  Put(kRegRgbaq, Rgbaq(0xff, 0, 0, 0x80));
  Put(kRegXyz2, Xyz(0, 16 * y0));
  Put(kRegRgbaq, Rgbaq(0, 0xff, 0, 0x40));
  Put(kRegXyz2, Xyz(16 * 64, 16 * (y0 + 2)));
  Put(kRegRgbaq, Rgbaq(0, 0, 0xff, 0x20));
  Put(kRegXyz2, Xyz(16 * 10, 16 * (y0 + 8)));
}

// `n` flat sprites stacked over x 16 .. right of rows 0-7, blended, red stepping by
// `step`: the drawing holds them back until something reads or writes the model.
void HeldSprites(u32 n, u32 step, u32 g, u32 b, u32 a, u32 right) {
  Put(kRegPrim, Prim(6, false, false, false, true, false));
  for (u32 i = 0; i < n; ++i) {
    Put(kRegRgbaq, Rgbaq(step * i, g, b, a));
    Sprite(16, 0, right, 8, 100 + 50 * i);
  }
}

void Copy(u32 from, u32 to) {
  Put(kRegBitbltbuf, u64{from} | u64{1} << 16 | u64{to} << 32 | u64{1} << 48);
  Put(kRegTrxpos, 0);
  Put(kRegTrxreg, 64 | u64{64} << 32);
  Put(kRegTrxdir, 2);
}

void Observe(std::vector<std::uint8_t>& read, const void* p, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  read.insert(read.end(), b, b + n);
}

// What a sequence gives: memory at its end and what it read on the way.
struct Outcome {
  std::vector<std::uint8_t> memory;
  std::vector<std::uint8_t> read;
};

using Steps = std::function<void(std::vector<std::uint8_t>& read)>;

Outcome RunWith(int threads, const Steps& steps) {
  SetDrawingThreads(threads);
  Reset();
  const std::vector<std::uint8_t> start = Bytes(99, kLocalMemorySize);
  std::memcpy(LocalMemory(), start.data(), start.size());
  Outcome o;
  steps(o.read);
  o.memory.assign(LocalMemory(), LocalMemory() + kLocalMemorySize);
  SetDrawingThreads(1);
  return o;
}

TEST(GsBands, SequencesThatMeetMemoryBetweenPrimitivesGiveTheSameBitsOnDrawingThreads) {
  const std::vector<std::uint8_t> a = Bytes(1, 64 * 64 * 4), b = Bytes(2, 64 * 64 * 4);
  auto begin = [&] {
    Upload(kPsmCt32, kBusyTexture, 1, 0, 0, 64, 64, b);
    Upload(kPsmCt32, kTexture, 1, 0, 0, 64, 64, a);
    Frame640();
  };
  struct Case {
    const char* name;
    Steps steps;
  };
  const Case cases[] = {
      {"a texture read from memory, sent again while primitives drawing with it are queued",
       [&](auto&) {
         begin();
         Texture(kTexture, kPsmCt32, 3);
         Busy(0);
         Quads(10, 0, 8, 100);
         Upload(kPsmCt32, kTexture, 1, 0, 0, 64, 64, b);
         Quads(200, 8, 120, 200);
       }},
      {"a texture read from memory drawn over while primitives drawing with it are queued",
       [&](auto&) {
         begin();
         Texture(kTexture, kPsmCt32, 3);
         Busy(0);
         Quads(10, 0, 8, 100);
         DrawInto(kTexture, 32, 0x778899);  // the next band's thread
       }},
      {"a readback of pixels just drawn",
       [&](auto& read) {
         begin();
         Texture(kTexture, kPsmCt32);
         Busy(0);
         Quads(10, 0, 8, 100);
         for (u32 x = 10; x < 100; x += 7) {
           const u32 v = ReadPixel(kPsmCt32, 0, 10, x, 4);
           Observe(read, &v, 4);
         }
       }},
      {"render to texture, sampled decoded and from memory",
       [&](auto&) {
         begin();
         Busy(0);
         DrawInto(kTarget, 0, 0x204060);
         Frame640();
         Texture(kTarget, kPsmCt32);
         Quads(10, 8, 120, 100);
         Busy(16);
         DrawInto(kTarget, 16, 0xa0c0e0);
         Frame640();
         Texture(kTarget, kPsmCt32, 3);
         Quads(200, 8, 120, 200);
       }},
      {"a CLUT loaded from pixels just drawn",
       [&](auto&) {
         begin();
         Upload(kPsmT8, kTexture, 1, 0, 0, 64, 64, a);
         Busy(0);
         DrawInto(kClut, 0, 0x102030);
         Frame640();
         Texture(kTexture, kPsmT8);
         Quads(10, 8, 120, 100);
       }},
      {"a local-to-local copy of pixels just drawn, then sampled",
       [&](auto&) {
         begin();
         Busy(0);
         DrawInto(kTarget, 0, 0x336699);
         Copy(kTarget, kCopy);
         Frame640();
         Texture(kCopy, kPsmCt32);
         Quads(100, 8, 120, 100);
       }},
      {"a state saved after pixels just drawn",
       [&](auto& read) {
         begin();
         Texture(kTexture, kPsmCt32);
         Busy(0);
         Quads(10, 0, 8, 100);
         const std::vector<std::uint8_t> saved = SaveState();
         Observe(read, saved.data(), saved.size());
       }},
      {"a state loaded over pixels just drawn, then drawn with",
       [&](auto&) {
         begin();
         Texture(kTexture, kPsmCt32);
         const std::vector<std::uint8_t> saved = SaveState();
         Busy(0);
         Quads(10, 0, 8, 100);
         std::string error;
         ASSERT_TRUE(LoadState(saved.data(), saved.size(), &error)) << error;
         Quads(200, 0, 16, 200);
       }},
      {"a reset by the host and by the CSR reset bit while primitives and sprites are queued",
       [&](auto&) {
         begin();
         Texture(kTexture, kPsmCt32);
         Busy(0);
         Quads(10, 0, 8, 100);
         Reset();
         begin();
         Texture(kTexture, kPsmCt32);
         Busy(0);
         Quads(10, 0, 8, 100);
         HeldSprites(3, 60, 90, 200, 0x50, 300);
         WritePrivileged(kCsr, kCsrReset);
         Frame640();
         Texture(kTexture, kPsmCt32);
         Quads(200, 0, 16, 200);
       }},
      {"a privileged register read, then the pixels just drawn read straight from memory",
       [&](auto& read) {
         begin();
         Texture(kTexture, kPsmCt32);
         Busy(0);
         Quads(10, 0, 8, 100);
         Put(kRegFinish, 0);
         const u64 csr = ReadPrivileged(kCsr);
         Observe(read, &csr, sizeof csr);
         // Past LocalMemory, which waits of its own accord: the read of the register is
         // what the program waited on.
         Observe(read, host::gs::detail::Mem(), 8192);
       }},
      {"the words of frame rows just drawn met as a depth buffer's and a 16-bit frame's other rows",
       [&](auto&) {
         begin();
         Texture(kTexture, kPsmCt32);
         Busy(0);
         Quads(10, 0, 8, 100);
         // Z32 swaps the page's block rows 0 and 2: rows 16-23 are the frame's rows 0-7.
         Put(kRegFrame1, Frame(120, 10, kPsmCt32));
         Put(kRegZbuf1, Zbuf(0, kPsmZ32));
         Put(kRegTest1, TestBits(false, 0, 0, 0, true, 1));
         Quads(0, 16, 24, 300);
         Busy(0);
         Put(kRegFrame1, Frame(0, 10, kPsmCt32));
         Put(kRegTest1, TestBits(false, 0, 0, 0, false, 1));
         Quads(10, 0, 8, 100);
         Put(kRegFrame1, Frame(0, 10, kPsmCt16));
         Quads(0, 0, 64, 400);
       }},
      {"pixels that share words: a scissor wider than the buffer, a frame on its depth buffer",
       [&](auto&) {
         begin();
         Texture(kTexture, kPsmCt32);
         Put(kRegFrame1, Frame(0, 1, kPsmCt32));
         Busy(0);
         Quads(10, 0, 40, 100);
         Quads(60, 0, 40, 200);  // x 64 on: rows 32 on of x 0 on
         Put(kRegFrame1, Frame(80, 10, kPsmCt32));
         Busy(0);
         Quads(300, 0, 60, 300);
       }},
      {"a primitive drawn into the rectangle of a transfer open between its halves",
       [&](auto&) {
         begin();
         Put(kRegBitbltbuf, u64{kTarget} << 32 | u64{1} << 48);
         Put(kRegTrxpos, 0);
         Put(kRegTrxreg, 64 | u64{16} << 32);
         Put(kRegTrxdir, 0);
         WriteHwregWords(a.data(), 64 * 8 / 2);  // rows 0-7
         Busy(8);
         DrawInto(kTarget, 8, 0x445566);
         WriteHwregWords(a.data() + 64 * 8 * 4, 64 * 8 / 2);  // rows 8-15
       }},
      {"memory written by the host, held sprites and the picture read",
       [&](auto& read) {
         begin();
         Texture(kTexture, kPsmCt32);
         Busy(0);
         Quads(10, 0, 8, 100);
         std::memset(LocalMemory(), 0x5a, 2048);  // page 0's first 8 blocks: x 0-31 of rows 0-15
         // Stacked flat sprites over one rectangle, held until the picture is read.
         Busy(0);
         HeldSprites(5, 30, 200, 100, 0x40, 600);
         WritePrivileged(kPmode, 1);
         WritePrivileged(kDispfb1, u64{10} << 9);
         WritePrivileged(kDisplay1, u64{639} << 32 | u64{127} << 44);
         const Picture p = ReadPicture(true, 0);
         Observe(read, p.rgba.data(), p.rgba.size() * 4);
       }},
      {"the picture read beside the caller, with drawing and display changes sent after it",
       [&](auto& read) {
         // Each read-out shows memory as the writes before it draw it and the display
         // registers as they stood when it was asked for, whatever comes after. The sink
         // hands back a used picture of another size for the next read-out to fill.
         static std::vector<Picture> pictures;
         pictures.clear();
         SetPictureSink([](Picture& p) {
           pictures.push_back(std::move(p));
           p = Picture{7, 3, std::vector<u32>(100000, 0x12345678u)};
         });
         begin();
         Texture(kTexture, kPsmCt32);
         Busy(0);
         Quads(10, 0, 8, 100);
         HeldSprites(3, 60, 200, 100, 0x40, 600);
         WritePrivileged(kPmode, 1);
         WritePrivileged(kDispfb1, u64{10} << 9);
         WritePrivileged(kDisplay1, u64{639} << 32 | u64{127} << 44);
         ReadPictureLater();
         Busy(0);
         Quads(200, 0, 120, 200);
         WritePrivileged(kDisplay1, u64{319} << 32 | u64{63} << 44);
         ReadPictureLater();
         WritePrivileged(kDispfb1, u64{10} << 9 | u64{32} << 32);
         FinishDrawing();
         SetPictureSink(nullptr);
         for (const Picture& p : pictures) {
           Observe(read, &p.width, sizeof p.width);
           Observe(read, &p.height, sizeof p.height);
           Observe(read, p.rgba.data(), p.rgba.size() * 4);
         }
         EXPECT_EQ(pictures.size(), 2u);
       }},
      {"SIGNAL, FINISH and LABEL after queued drawing: seen before the write returns",
       [&](auto& read) {
         // The events and SIGLBLID as they stand when each write returns, with nothing
         // read from the model that would wait for the drawing.
         std::vector<u64> seen;
         SetEventHook([&seen](u32 bit, bool unmasked) { seen.push_back(u64{bit} << 1 | (unmasked ? 1 : 0)); });
         WritePrivileged(kImr, u64{0x1} << 8);  // SIGNAL masked, FINISH not
         begin();
         Texture(kTexture, kPsmCt32);
         Busy(0);
         Quads(10, 0, 8, 100);
         Put(kRegSignal, 0x0000ffff00001234ull);
         seen.push_back(seen.size());
         Put(kRegLabel, 0x00ff00ff00560078ull);
         Put(kRegFinish, 0);
         seen.push_back(seen.size());
         Busy(8);
         Quads(200, 8, 120, 200);
         Put(kRegSignal, 0x0000ffff00005678ull);  // SIGNAL still set: no new event
         seen.push_back(seen.size());
         SetEventHook(nullptr);
         const u64 id = ReadPrivileged(kSiglblid), csr = ReadPrivileged(kCsr);
         Observe(read, seen.data(), seen.size() * sizeof(u64));
         Observe(read, &id, sizeof id);
         Observe(read, &csr, sizeof csr);
       }},
      {"the number of drawing threads changed while primitives are queued",
       [&](auto&) {
         // On drawing threads: to 3, then 5, the workers of the last count still busy
         // each time; on one thread it stays one.
         const auto change = [](int to) {
           if (DrawingThreads() > 1) SetDrawingThreads(to);
         };
         begin();
         Texture(kTexture, kPsmCt32);
         Busy(0);
         Quads(10, 0, 8, 100);
         change(3);
         Busy(8);
         Quads(200, 8, 120, 200);
         change(5);
         Quads(300, 0, 60, 300);
         DrawInto(kTarget, 16, 0xa0c0e0);
       }},
  };
  for (const Case& c : cases) {
    const Outcome one = RunWith(1, c.steps);
    for (int threads : {4, 8}) {
      const Outcome many = RunWith(threads, c.steps);
      EXPECT_EQ(many.read, one.read) << c.name << ", " << threads << " threads";
      EXPECT_TRUE(many.memory == one.memory) << c.name << ", " << threads << " threads";
    }
  }
}

// Small flat triangles over rows 0-1 of the frame Busy draws into: a record each in the
// drawing threads' queue, next to no pixels.
void SmallTriangles(int n) {
  Put(kRegFrame2, Frame(300, 10, kPsmCt32));
  Put(kRegTest2, TestBits(false, 0, 0, 0, false, 1));
  Put(kRegScissor2, Scissor(0, 639, 0, 63));
  Put(kRegPrim, Prim(3, false, false, false, false, false, true));
  for (int i = 0; i < n; ++i) {
    const u32 x = static_cast<u32>(i % 600);
    Put(kRegRgbaq, Rgbaq(static_cast<u32>(i) & 0xff, 0x40, 0x80, 0x80));
    Put(kRegXyz2, Xyz(x * 16, 0));
    Put(kRegXyz2, Xyz((x + 2) * 16, 0));
    Put(kRegXyz2, Xyz(x * 16, 2 * 16));
  }
}

long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// The last row of one page row and the first of the next are in different threads'
// bands, and in memory the words of an odd row's last pixels come just before the next
// page row's first pixels: drawing the one leaves the other's words to their own
// thread. (A group's store wrote back 64 bytes from its first pixel, for an odd row the
// next column's first two words among them, over what the other thread drew there
// meanwhile.) Sprites over the end of row 31 and the start of row 32 of a 512-wide
// buffer, blended one over the other many times, so that a lost write shows in the
// sums; with each set of kernels the processor has.
TEST(GsBands, APageRowsLastPixelsAndTheNextPageRowsFirstDrawnTogetherGiveTheSameBits) {
  const Steps steps = [](auto&) {
    Put(kRegPrmodecont, 1);
    Put(kRegFrame1, Frame(0, 8, kPsmCt32));
    Put(kRegTest1, TestBits(false, 0, 0, 0, false, 1));
    Put(kRegScissor1, Scissor(0, 511, 0, 63));
    Put(kRegAlpha1, Alpha(0, 2, 2, 1, 2));  // Cs * 2 / 128 + Cd
    Put(kRegPrim, Prim(6, false, false, false, true, false));
    for (u32 i = 0; i < 20000; ++i) {
      Put(kRegRgbaq, Rgbaq(0x40 + (i & 0x3f), 0x80, 0x20, 0x80));
      Sprite(504, 31, 512, 32);
      Sprite(0, 32, 8, 33);
    }
  };
  using host::gs::detail::SpanIsa;
  for (SpanIsa isa : {SpanIsa::kPortable, SpanIsa::kSse41, SpanIsa::kAvx2, SpanIsa::kAvx512}) {
    if (!host::gs::detail::SetSpanIsa(isa)) continue;
    const Outcome one = RunWith(1, steps), four = RunWith(4, steps);
    EXPECT_TRUE(one.memory == four.memory) << "kernels " << static_cast<int>(isa);
  }
  host::gs::detail::SetSpanIsa(host::gs::detail::BestSpanIsa());
}

// A process forked while the drawing threads have work queued (a library starting a
// helper program does): the child draws on one thread, with the same bits, and the
// parent's queues stay its own, so that passing through them again after the fork
// takes no page fault for each of their pages.
TEST(GsBands, AForkLeavesTheDrawingThreadsAndTheirQueuesToTheParent) {
  const Steps steps = [](std::vector<std::uint8_t>&) {
    Frame640();
    Texture(kTexture, kPsmCt32);
    Busy(0);
    Quads(10, 0, 100, 100);
    DrawInto(kTarget, 16, 0xa0c0e0);
  };
  const Outcome one = RunWith(1, steps);

  SetDrawingThreads(4);
  Reset();
  Frame640();
  Busy(0);
  Busy(8);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const bool oneThread = DrawingThreads() == 1;
    Reset();
    const std::vector<std::uint8_t> start = Bytes(99, kLocalMemorySize);
    std::memcpy(LocalMemory(), start.data(), start.size());
    std::vector<std::uint8_t> read;
    steps(read);
    _exit(oneThread && std::memcmp(LocalMemory(), one.memory.data(), kLocalMemorySize) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  // Through both queues about twice: some 16 MB of triangle records and 8 MB of
  // register writes. Before the queues were kept from children, the pass faulted in
  // each of their 3,072 pages again (3,500 faults in all under the address sanitizer,
  // 440 since).
  const long before = MinorFaults();
  SmallTriangles(120000);
  FinishDrawing();
  const long faults = MinorFaults() - before;
  SetDrawingThreads(1);
  EXPECT_LT(faults, 1500);
}

}  // namespace
