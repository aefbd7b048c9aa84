// The movie library's demultiplexer and picture decoder on the muxer's streams: the
// packets, time stamps and sound as written, read whole or through a small ring; damaged
// and cut streams reported and survived; decoded pictures close to the generated ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mpeg/MpegDecoder.h"
#include "platform/mpeg/PssDemux.h"
#include "tools/movie/MovieWriter.h"

namespace {

using host::mpeg::DemuxPss;
using host::mpeg::PesPacket;
using host::mpeg::RingWindow;

// The tests below rely on this format giving 24 pictures (kFormat.frames) and a 64 by 48 picture
// (kFormat.width, kFormat.height), which is 4 by 3 macroblocks of 16 pixels with (63, 47) as the
// last pixel.
const movie::Format kFormat{64, 48, 24, 90, 1000.0, 3};

struct Stream {
  std::vector<movie::CodedPicture> pictures;
  std::vector<std::uint8_t> sound;
  std::vector<std::uint8_t> file;
};

// Encoding, sound generation and muxing run once, on first use. Every test then shares the same
// const stream, so a test that damages it must work on a copy, as the damage cases do.
const Stream& TestStream() {
  static const Stream s = [] {
    Stream t;
    t.pictures = movie::EncodeVideo(kFormat);
    t.sound = movie::SoundStream(kFormat);
    t.file = movie::MuxPss(t.pictures, t.sound);
    return t;
  }();
  return s;
}

// The coded pictures back to back, closed by the MPEG sequence end code 00 00 01 B7. The
// demultiplexed video is compared with this whole, so the muxed file must carry the end code in
// its video packets as well.
std::vector<std::uint8_t> VideoElementaryStream() {
  std::vector<std::uint8_t> es;
  for (const auto& p : TestStream().pictures) es.insert(es.end(), p.bytes.begin(), p.bytes.end());
  es.insert(es.end(), {0x00, 0x00, 0x01, 0xB7});
  return es;
}

// prefixesRight starts true and stays true only while every sound packet begins with A1 00 00 00.
struct Collected {
  std::vector<std::uint8_t> video, sound;
  std::vector<std::int64_t> videoPts;
  std::vector<std::string> errors;
  int soundPackets = 0;
  bool prefixesRight = true;
};

host::mpeg::DemuxHandlers Collect(Collected* c) {
  host::mpeg::DemuxHandlers h;
  // A packet's payload arrives in two pieces when it wraps past the ring's end; they are joined
  // before use. Video keeps only the time stamps that are present. Any stream other than
  // kVideoStream0 counts as sound, and its 4-byte prefix is stripped. Returning true accepts the
  // packet.
  h.packet = [c](const PesPacket& p) {
    std::vector<std::uint8_t> payload(p.piece[0], p.piece[0] + p.size[0]);
    if (p.size[1]) payload.insert(payload.end(), p.piece[1], p.piece[1] + p.size[1]);
    if (p.streamId == host::mpeg::kVideoStream0) {
      if (p.pts != host::mpeg::kNoTimeStamp) c->videoPts.push_back(p.pts);
      c->video.insert(c->video.end(), payload.begin(), payload.end());
    } else {
      ++c->soundPackets;
      c->prefixesRight = c->prefixesRight && payload[0] == 0xA1 && payload[1] == 0 && payload[2] == 0 && payload[3] == 0;
      c->sound.insert(c->sound.end(), payload.begin() + 4, payload.end());
    }
    return true;
  };
  h.error = [c](const char* text) { c->errors.push_back(text); };
  return h;
}

// Streams data through a ring of ringSize bytes, reads of `read` bytes, as the player
// does; returns what the demultiplexer handed on.
Collected ThroughRing(const std::vector<std::uint8_t>& data, std::uint32_t ringSize, std::uint32_t read) {
  Collected c;
  const auto h = Collect(&c);
  std::vector<std::uint8_t> ring(ringSize);
  // writeAt is where the next byte goes, held is how many bytes the demultiplexer has not
  // consumed, readStart is where its window begins, and fed is how much of data has been copied
  // in.
  std::uint32_t writeAt = 0, held = 0, readStart = 0, fed = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    // Whole reads are written only while one fits in the free space; the last read may be short.
    // With a 7000-byte ring and 3000-byte reads, two reads fill 6000 bytes, and the third waits
    // until at least 2000 bytes are consumed.
    while (fed < data.size() && ringSize - held >= read) {
      const std::uint32_t n = std::min<std::uint32_t>(read, static_cast<std::uint32_t>(data.size() - fed));
      for (std::uint32_t i = 0; i < n; ++i) ring[(writeAt + i) % ringSize] = data[fed + i];
      writeAt = (writeAt + n) % ringSize;
      held += n;
      fed += n;
    }
    const bool final = fed == data.size();
    // DemuxPss returns how many bytes it consumed. With final set, the cut-stream cases below
    // expect an unfinished tail to be reported instead of waited for.
    const std::uint32_t used = DemuxPss(RingWindow{ring.data(), ringSize, readStart, held}, final, h);
    readStart = (readStart + used) % ringSize;
    held -= used;
    // The loop ends only when all data is fed and consumed. If the demultiplexer stops consuming,
    // the guard ends it.
    if (final && held == 0) break;
  }
  return c;
}

TEST(PssDemux, HandsOnTheMuxedPacketsTimeStampsAndSound) {
  const Stream& s = TestStream();
  struct Case {
    const char* name;
    std::uint32_t ring, read;
  };
  // The 7000-byte ring is not a whole number of 2048-byte sectors, so packets straddle the ring's
  // end and reach the handler in two pieces.
  for (const Case& k : {Case{"whole", static_cast<std::uint32_t>(s.file.size()), static_cast<std::uint32_t>(s.file.size())},
                        Case{"ring of 5 sectors, reads of 2", 5 * 2048, 2 * 2048},
                        Case{"ring of 7000 bytes, reads of 3000", 7000, 3000}}) {
    SCOPED_TRACE(k.name);
    const Collected c = ThroughRing(s.file, k.ring, k.read);
    EXPECT_TRUE(c.errors.empty()) << c.errors.front();
    EXPECT_EQ(c.video, VideoElementaryStream());
    EXPECT_EQ(c.sound, s.sound);
    EXPECT_TRUE(c.prefixesRight);
    EXPECT_GT(c.soundPackets, 0);
    // One time stamp per picture, in decoding order, 3000 ticks (1/30 s) apart in
    // presentation: sorted, they are the 24 display times.
    ASSERT_EQ(c.videoPts.size(), s.pictures.size());
    std::vector<std::int64_t> sorted = c.videoPts;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_EQ(sorted[i] - sorted[i - 1], 3000);
  }
  // The sound's header: the tag and the rate.
  ASSERT_GE(s.sound.size(), 40u);
  EXPECT_EQ(std::memcmp(s.sound.data(), "VTNE", 4), 0);
  // The three bytes at offset 4 form a little-endian 24-bit number.
  EXPECT_EQ(s.sound[4] | s.sound[5] << 8 | s.sound[6] << 16, 48000);
}

TEST(PssDemux, ARefusedPacketStopsTheDemultiplexerInFrontOfIt) {
  const Stream& s = TestStream();
  int offered = 0;
  host::mpeg::DemuxHandlers h;
  // The first two packets are accepted; the third makes offered 3 and is refused.
  h.packet = [&](const PesPacket&) { return ++offered < 3; };
  const std::uint32_t size = static_cast<std::uint32_t>(s.file.size());
  const std::uint32_t used = DemuxPss(RingWindow{s.file.data(), size, 0, size}, true, h);
  EXPECT_EQ(offered, 3);
  ASSERT_LT(used + 4, size);
  // It stopped at the refused packet's start code, after two whole packs' worth.
  EXPECT_EQ(s.file[used], 0);
  EXPECT_EQ(s.file[used + 1], 0);
  EXPECT_EQ(s.file[used + 2], 1);
  EXPECT_TRUE(s.file[used + 3] == 0xE0 || s.file[used + 3] == 0xBD);
  EXPECT_GT(used, 2u * 2048);
}

TEST(PssDemux, DamagedAndCutStreamsAreReportedAndSurvived) {
  const Stream& s = TestStream();
  const std::vector<std::uint8_t> good = s.file;
  // This undamaged reading is the yardstick for the three-quarters check on the video below.
  const Collected whole = ThroughRing(good, static_cast<std::uint32_t>(good.size()), static_cast<std::uint32_t>(good.size()));
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* error;
    std::uint32_t ring = 40 * 2048;
  };
  // Offsets inside the third pack (after its pack header).
  constexpr std::size_t pes = 2 * 2048 + 14;
  const Case cases[] = {
      {"junk between packs", [](std::vector<std::uint8_t>& f) { f.insert(f.begin() + 2048, 100, 0x55); },
       "damaged data skipped"},
      {"a PES header longer than its packet", [](std::vector<std::uint8_t>& f) { f[pes + 8] = 0xFF; f[pes + 4] = 0; f[pes + 5] = 20; },
       "PES header runs past its packet"},
      {"a packet length past the end", [](std::vector<std::uint8_t>& f) {
         // This is the first packet of the last 2048-byte pack, at the same 14-byte offset as pes.
         // Bytes 4 and 5 are its length, set to 0xFFFF.
         const std::size_t last = f.size() - 2048 + 14;
         f[last + 4] = 0xFF; f[last + 5] = 0xFF;
         f.resize(f.size() - 4);  // drop the end code
       }, "packet runs past the end of the stream"},
      {"a packet longer than the ring", [](std::vector<std::uint8_t>& f) { f[pes + 4] = 0xFF; f[pes + 5] = 0xFF; },
       "packet longer than the stream buffer", 5 * 2048},
      {"cut in the middle of a pack", [](std::vector<std::uint8_t>& f) { f.resize(f.size() - 1000); },
       "packet runs past the end of the stream"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::uint8_t> bad = good;
    k.damage(bad);
    // Each case reads a damaged copy of the file in reads of one sector.
    const Collected c = ThroughRing(bad, k.ring, 2048);
    ASSERT_FALSE(c.errors.empty());
    EXPECT_EQ(c.errors.front(), k.error);
    // Everything after the damage still arrives: most of the video is there.
    EXPECT_GT(c.video.size(), whole.video.size() * 3 / 4);
  }
}

// Alpha is ignored, and the error is averaged over the 3 colour channels of every pixel. Identical
// pictures give 99 rather than dividing by zero. For example, an mse of 1 gives 10 log10(65025),
// about 48.1 dB.
double Psnr(const std::vector<std::uint8_t>& rgba, const std::vector<std::uint8_t>& rgb) {
  double sum = 0;
  const std::size_t n = rgb.size() / 3;
  for (std::size_t i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) {
      const double d = static_cast<double>(rgba[i * 4 + k]) - rgb[i * 3 + k];
      sum += d * d;
    }
  }
  const double mse = sum / (3.0 * static_cast<double>(n));
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Decodes es with reads of `chunk` bytes; every picture as rows, and the events.
struct Decoded {
  // One RGBA picture per Frame event, from ConvertRows.
  std::vector<std::vector<std::uint8_t>> rows;
  // The same picture laid out in macroblocks, 1024 bytes each (16 by 16 pixels of 4 bytes), as the
  // test below indexes it.
  std::vector<std::vector<std::uint8_t>> macroblocks;
  int invalid = 0;
  bool ended = false;
};

Decoded Decode(const std::vector<std::uint8_t>& es, std::size_t chunk) {
  Decoded d;
  host::mpeg::Decoder decoder;
  std::size_t at = 0;
  for (int guard = 0; guard < 1000000 && !d.ended; ++guard) {
    switch (decoder.Parse()) {
      case host::mpeg::Decoder::Event::NeedData: {
        // Running out of input returns with ended still false, which the tests check against.
        if (at >= es.size()) return d;
        const std::size_t n = std::min(chunk, es.size() - at);
        decoder.Give(es.data() + at, n);
        at += n;
        break;
      }
      case host::mpeg::Decoder::Event::Frame: {
        d.rows.push_back(decoder.ConvertRows());
        std::vector<std::uint8_t> mbs(static_cast<std::size_t>(decoder.MacroblockCount()) * host::mpeg::kMacroblockBytes);
        // ConvertMacroblocks must refuse a buffer even one byte short and fill one of exactly the
        // right size.
        EXPECT_FALSE(decoder.ConvertMacroblocks(mbs.data(), mbs.size() - 1));
        EXPECT_TRUE(decoder.ConvertMacroblocks(mbs.data(), mbs.size()));
        d.macroblocks.push_back(std::move(mbs));
        break;
      }
      case host::mpeg::Decoder::Event::Invalid: ++d.invalid; break;
      case host::mpeg::Decoder::Event::End: d.ended = true; break;
      default: break;
    }
  }
  return d;
}

TEST(MpegDecoder, PicturesComeBackCloseToTheGeneratedOnesInMacroblockColumns) {
  // Reads of 700 bytes make pictures straddle Give calls.
  const Decoded d = Decode(VideoElementaryStream(), 700);
  EXPECT_TRUE(d.ended);
  ASSERT_EQ(static_cast<int>(d.rows.size()), kFormat.frames);
  for (int i = 0; i < kFormat.frames; ++i) {
    EXPECT_GT(Psnr(d.rows[i], movie::GenerateFrame(kFormat, i)), 30.0) << "picture " << i;
    // Every pixel's fourth byte is expected to be 0x80.
    for (std::size_t p = 3; p < d.rows[i].size(); p += 4) ASSERT_EQ(d.rows[i][p], 0x80);
  }
  // Macroblocks column by column: pixel (x, y) of the picture sits in macroblock
  // (x / 16) * rows + y / 16 at row y % 16, column x % 16.
  const int mbRows = kFormat.height / 16;
  const auto& rows = d.rows[5];
  const auto& mbs = d.macroblocks[5];
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{17, 3}, std::pair{63, 47}, std::pair{40, 20}}) {
    // For (17, 3), mb is 1 * 3 + 0 = 3 and the byte is 3 * 1024 + (3 * 16 + 1) * 4 = 3268; the row
    // picture has it at (3 * 64 + 17) * 4 = 836. (63, 47) lands in macroblock 11, the last of 12.
    const std::size_t mb = static_cast<std::size_t>((x / 16) * mbRows + y / 16);
    const std::size_t at = mb * 1024 + static_cast<std::size_t>((y % 16) * 16 + x % 16) * 4;
    EXPECT_EQ(std::memcmp(&mbs[at], &rows[(static_cast<std::size_t>(y) * kFormat.width + x) * 4], 4), 0) << x << "," << y;
  }
}

TEST(MpegDecoder, DamagedDataIsSurvivedAndTheEndStillComes) {
  std::vector<std::uint8_t> es = VideoElementaryStream();
  // Flipping bits every 997 bytes stops 4 bytes short of the end, which keeps the end code whole
  // so End can still arrive.
  for (std::size_t i = 200; i + 4 < es.size(); i += 997) es[i] ^= 0x5A;  // scattered bit errors
  // A 3000-byte run of zeros in the middle, read in 512-byte chunks; the Invalid count is not
  // checked, only that the end and some pictures come through.
  es.insert(es.begin() + static_cast<std::ptrdiff_t>(es.size() / 2), 3000, 0x00);
  const Decoded d = Decode(es, 512);
  EXPECT_TRUE(d.ended);
  EXPECT_GT(d.rows.size(), 0u);
}

}  // namespace
