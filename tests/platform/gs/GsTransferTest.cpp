// Host-to-local transfers sent again to the same place: the model compares their
// words with the ones memory already holds instead of writing them. Every sequence here
// must leave memory exactly as writing every word does (the model with the comparison
// turned off).
#include "platform/gs/GsState.h"
#include "tests/platform/gs/GsTestUtil.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace gst;

struct Rect {
  u32 x, y, w, h;
};

// The 64-bit words of a transfer of a rectangle in format psm (seeded bytes, whole
// words, the last one running past the last pixel).
std::vector<u64> Stream(u32 psm, const Rect& r, u32 seed) {
  const int bits = psm == kPsmCt24 ? 24 : BitsPerPixel(psm);
  const std::size_t bytes = (std::size_t{r.w} * r.h * static_cast<std::size_t>(bits) + 7) / 8;
  std::vector<u64> words((bytes + 7) / 8);
  u32 v = seed * 2654435761u + 1;
  for (u64& w : words) {
    for (int k = 0; k < 2; ++k) {
      v = v * 1664525u + 1013904223u;
      w = w << 32 | v;
    }
  }
  return words;
}

// A transfer as the program sends it: its registers, then words [from, to) of its data.
struct Sender {
  u32 psm;
  void Start(const Rect& r) const {
    Put(kRegBitbltbuf, u64{0} << 32 | u64{4} << 48 | u64{psm} << 56);
    Put(kRegTrxpos, u64{r.x} << 32 | u64{r.y} << 48);
    Put(kRegTrxreg, r.w | u64{r.h} << 32);
    Put(kRegTrxdir, 0);
  }
  // Words go one call each, or all in one call (as the GIF sends an IMAGE tag's data).
  static inline bool bulk = false;
  static void Words(const std::vector<u64>& words, std::size_t from, std::size_t to) {
    to = std::min(to, words.size());
    if (bulk) {
      if (from < to) WriteHwregWords(reinterpret_cast<const std::uint8_t*>(words.data() + from), to - from);
      return;
    }
    for (std::size_t i = from; i < to; ++i) WriteHwreg(words[i]);
  }
  void Send(const Rect& r, const std::vector<u64>& words) const {
    Start(r);
    Words(words, 0, words.size());
  }
  // An untextured sprite over the transfer's pages (a 32-bit frame buffer at block 0).
  static void DrawOver(u32 colour) {
    Put(kRegPrim, Prim(6, false, false, false, false, false));
    Put(kRegRgbaq, Rgbaq(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff, colour >> 24));
    Sprite(0, 0, 256, 32);
  }
};

TEST(GsTransfer, TransfersSentAgainLeaveMemoryAsWritingEveryWord) {
  struct Format {
    u32 psm;
    const char* name;
  };
  const Format formats[] = {{kPsmCt32, "CT32"}, {kPsmCt24, "CT24"}, {kPsmCt16, "CT16"},
                            {kPsmT8, "T8"},     {kPsmT4, "T4"},     {kPsmT8h, "T8H"}};
  // An odd rectangle whose rows end inside words, rows of whole words across blocks,
  // and whole blocks of every format (earlier images of the place are kept).
  const Rect rects[] = {{3, 7, 13, 5}, {8, 9, 40, 3}, {32, 16, 64, 32}};
  struct Scenario {
    const char* name;
    bool matches;  // the second transfer compares all its words
    std::function<void(const Sender&, const Rect&)> run;
  };
  auto with = [](const std::vector<u64>& words, std::size_t at) {
    std::vector<u64> w = words;
    w[at] ^= 0x0101010101010101ull;
    return w;
  };
  const Scenario scenarios[] = {
      {"the same words again", true,
       [](const Sender& s, const Rect& r) {
         s.Send(r, Stream(s.psm, r, 1));
         s.Send(r, Stream(s.psm, r, 1));
       }},
      {"a word differs: the first, one in the middle, the last", false,
       [&](const Sender& s, const Rect& r) {
         const std::vector<u64> a = Stream(s.psm, r, 1);
         for (std::size_t at : {std::size_t{0}, a.size() / 2 + 1, a.size() - 1}) {
           s.Send(r, a);
           s.Send(r, with(a, at));
         }
       }},
      {"the first transfer cut short by the next", false,
       [](const Sender& s, const Rect& r) {
         const std::vector<u64> a = Stream(s.psm, r, 1);
         s.Start(r);
         Sender::Words(a, 0, a.size() / 2 + 1);
         s.Send(r, a);
         s.Send(r, a);
       }},
      {"drawn over between the two", false,
       [](const Sender& s, const Rect& r) {
         s.Send(r, Stream(s.psm, r, 1));
         Sender::DrawOver(0x80402010u);
         s.Send(r, Stream(s.psm, r, 1));
       }},
      {"drawn over in the middle of the second", false,
       [](const Sender& s, const Rect& r) {
         const std::vector<u64> a = Stream(s.psm, r, 1);
         s.Send(r, a);
         s.Start(r);
         Sender::Words(a, 0, a.size() / 2);
         Sender::DrawOver(0x11223344u);
         Sender::Words(a, a.size() / 2, a.size());
       }},
      {"drawn over in the middle of the first", false,
       [](const Sender& s, const Rect& r) {
         const std::vector<u64> a = Stream(s.psm, r, 1);
         s.Start(r);
         Sender::Words(a, 0, a.size() / 2);
         Sender::DrawOver(0x55667788u);
         Sender::Words(a, a.size() / 2, a.size());
         s.Send(r, a);
       }},
      {"memory written by the caller between the two", false,
       [](const Sender& s, const Rect& r) {
         s.Send(r, Stream(s.psm, r, 1));
         u32 a = PixelAddress(s.psm, 0, 4, r.x + 1, r.y + 1);
         if (s.psm == kPsmT4) a >>= 1;
         LocalMemory()[a] ^= 0xff;
         s.Send(r, Stream(s.psm, r, 1));
       }},
      {"images sent in turn", false,
       [](const Sender& s, const Rect& r) {
         for (u32 seed : {1u, 2u, 3u, 1u, 2u, 3u, 2u, 1u}) s.Send(r, Stream(s.psm, r, seed));
       }},
      {"an earlier image sent again after the place was drawn over", false,
       [](const Sender& s, const Rect& r) {
         s.Send(r, Stream(s.psm, r, 1));
         s.Send(r, Stream(s.psm, r, 2));
         Sender::DrawOver(0x99aabbccu);
         s.Send(r, Stream(s.psm, r, 1));
       }},
      {"an earlier image with its last word changed, then cut short", false,
       [&](const Sender& s, const Rect& r) {
         const std::vector<u64> a = Stream(s.psm, r, 1);
         s.Send(r, a);
         s.Send(r, Stream(s.psm, r, 2));
         s.Send(r, with(a, a.size() - 1));
         s.Start(r);
         Sender::Words(Stream(s.psm, r, 2), 0, a.size() / 2);
         s.Send(r, a);
       }},
      {"a transfer into its last pixels between the two", false,
       [](const Sender& s, const Rect& r) {
         s.Send(r, Stream(s.psm, r, 1));
         const Rect corner{r.x + r.w - 2, r.y + r.h - 2, 2, 2};
         s.Send(corner, Stream(s.psm, corner, 2));
         s.Send(r, Stream(s.psm, r, 1));
       }},
      {"an overlapping transfer between the two", false,
       [](const Sender& s, const Rect& r) {
         s.Send(r, Stream(s.psm, r, 1));
         const Rect shifted{r.x + 2, r.y + 1, r.w, r.h};
         s.Send(shifted, Stream(s.psm, shifted, 2));
         s.Send(r, Stream(s.psm, r, 1));
       }},
  };
  for (const Format& f : formats) {
    for (const Rect& r : rects) {
      for (const Scenario& sc : scenarios) {
        // Comparison off (the reference), on with a call a word, on with the words in bulk.
        std::vector<std::uint8_t> memory[3];
        std::uint64_t matched[3] = {}, taken[3] = {};
        for (int on = 0; on < 3; ++on) {
          host::gs::detail::SetTransferMatching(on >= 1);
          Sender::bulk = on == 2;
          Begin(4);
          for (u32 y = 0; y < 64; ++y)
            for (u32 x = 0; x < 256; ++x) WritePixel(kPsmCt32, 0, 4, x, y, 0xa5000000u | (x * 7 + y * 3));
          const std::uint64_t before = host::gs::detail::TransferWordsMatched();
          const std::uint64_t takenBefore = host::gs::detail::TransferImagesTaken();
          sc.run(Sender{f.psm}, r);
          Put(kRegTrxdir, 3);  // the last transfer ends
          matched[on] = host::gs::detail::TransferWordsMatched() - before;
          taken[on] = host::gs::detail::TransferImagesTaken() - takenBefore;
          // Everything here lies in the first eight pages.
          const std::uint8_t* mem = LocalMemory();
          memory[on].assign(mem, mem + 8 * 8192);
        }
        host::gs::detail::SetTransferMatching(true);
        Sender::bulk = false;
        const std::string what = std::string(f.name) + " " + std::to_string(r.w) + "x" + std::to_string(r.h) + ": " + sc.name;
        EXPECT_TRUE(memory[0] == memory[1]) << what;
        EXPECT_TRUE(memory[0] == memory[2]) << what << " (in bulk)";
        // Only words that arrive in one call take an earlier image whole; else the
        // same words are compared either way.
        EXPECT_EQ(taken[1], 0u) << what;
        if (taken[2] == 0) { EXPECT_EQ(matched[1], matched[2]) << what; }
        if (sc.matches) { EXPECT_EQ(matched[1], Stream(f.psm, r, 1).size()) << what; }
      }
    }
  }
}

// Images sent to one place in turn, all their words in one call: from the third on, each
// is an earlier image of the place and none is written word by word.
TEST(GsTransfer, ImagesSentInTurnAreTakenWhole) {
  const Rect r{0, 0, 64, 32};
  const Sender t8{kPsmT8};
  Sender::bulk = true;
  Begin(4);
  const std::uint64_t before = host::gs::detail::TransferImagesTaken();
  for (u32 seed : {1u, 2u, 1u, 2u, 1u}) t8.Send(r, Stream(kPsmT8, r, seed));
  EXPECT_EQ(host::gs::detail::TransferImagesTaken() - before, 3u);
  // Texels read back as the last image's bytes.
  const std::vector<u64> last = Stream(kPsmT8, r, 1);
  for (u32 i : {0u, 5u, 64u * 17 + 3, 64u * 32 - 1}) {
    const u32 want = static_cast<u32>(last[i / 8] >> (8 * (i % 8))) & 0xff;
    EXPECT_EQ(ReadPixel(kPsmT8, 0, 4, i % 64, i / 64), want) << i;
  }
  Sender::bulk = false;
}

}  // namespace
