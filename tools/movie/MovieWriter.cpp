/*
 * Builds each demo movie in a fixed order. GenerateFrame draws RGB pictures, and EncodeVideo
 * converts them to YUV 4:2:0 and feeds them to libavcodec's MPEG-2 encoder, which is loaded at run
 * time, collecting CodedPictures in decoding order. SoundStream makes the PCM tone stream, and
 * MuxPss cuts both into 2048-byte packs through a Muxer, writing each picture's due sound ahead of
 * it. The Muxer's buffer, clock and last-padding offset carry over from pack to pack, so End must
 * come last: it patches the final pack's padding in place.
 */
#include "tools/movie/MovieWriter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>

extern "C" {
#include <dlfcn.h>
#include <libavcodec/avcodec.h>
#include <libavcodec/version.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/version.h>
}

namespace movie {

namespace {

// Rejects a format before any encoding work. The tone test is written as a negation so that a NaN
// tone also fails it.
void CheckFormat(const Format& s) {
  if (s.width < 16 || s.width > 512 || s.width % 16 || s.height < 16 || s.height > 512 || s.height % 16 ||
      s.frames < 1 || s.frames > 100000 || s.quantiser < 2 || s.quantiser > 31 || !(s.toneHz > 0 && s.toneHz < 20000) ||
      s.pictureBytes < 0 || s.pictureBytes > (1 << 20))
    throw std::invalid_argument("movie: format out of range");
}

void HueToRgb(int hue, double value, std::uint8_t* rgb) {
  const double h = (hue % 360) / 60.0;
  const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = 1; g = x; break;
    case 1: r = x; g = 1; break;
    case 2: g = 1; b = x; break;
    case 3: g = x; b = 1; break;
    case 4: r = x; b = 1; break;
    default: r = 1; b = x; break;
  }
  rgb[0] = static_cast<std::uint8_t>(std::lround(r * value * 255));
  rgb[1] = static_cast<std::uint8_t>(std::lround(g * value * 255));
  rgb[2] = static_cast<std::uint8_t>(std::lround(b * value * 255));
}

// Seven-segment digits: bits a b c d e f g.
constexpr std::uint8_t kSegments[10] = {0x7E, 0x30, 0x6D, 0x79, 0x33, 0x5B, 0x5F, 0x70, 0x7F, 0x7B};

// Fills the half-open rectangle [x0, x1) x [y0, y1), clipped to the w x h picture. A rectangle
// lying wholly outside, or with x1 <= x0, draws nothing.
void FillRect(std::vector<std::uint8_t>& px, int w, int h, int x0, int y0, int x1, int y1, const std::uint8_t* rgb) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w);
  y1 = std::min(y1, h);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) std::copy(rgb, rgb + 3, &px[(static_cast<std::size_t>(y) * w + x) * 3]);
  }
}

// Draws a digit size wide and 2 * size tall with its top left at (x, y), with strokes at least 2
// pixels thick. digit must be 0 to 9 because it indexes kSegments.
void DrawDigit(std::vector<std::uint8_t>& px, int w, int h, int x, int y, int size, int digit,
               const std::uint8_t* rgb) {
  const int t = std::max(2, size / 6);  // stroke
  const int dw = size, dh = size * 2;
  const std::uint8_t s = kSegments[digit];
  if (s & 0x40) FillRect(px, w, h, x, y, x + dw, y + t, rgb);                          // a
  if (s & 0x20) FillRect(px, w, h, x + dw - t, y, x + dw, y + dh / 2, rgb);            // b
  if (s & 0x10) FillRect(px, w, h, x + dw - t, y + dh / 2, x + dw, y + dh, rgb);       // c
  if (s & 0x08) FillRect(px, w, h, x, y + dh - t, x + dw, y + dh, rgb);                // d
  if (s & 0x04) FillRect(px, w, h, x, y + dh / 2, x + t, y + dh, rgb);                 // e
  if (s & 0x02) FillRect(px, w, h, x, y, x + t, y + dh / 2, rgb);                      // f
  // The middle bar starts t/2 above the centre and ends t - t/2 below it, so it stays exactly t
  // rows thick even when t is odd.
  if (s & 0x01) FillRect(px, w, h, x, y + dh / 2 - t / 2, x + dw, y + dh / 2 + t - t / 2, rgb);  // g
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// ---- The program stream -----------------------------------------------------------

constexpr std::int64_t kClockBase = 9000;  // 0.1 s: the first time stamp
constexpr std::uint32_t kMuxRate = 25000;  // in 50-byte units a second (10 Mbit/s)

// Writes a 33-bit 90 kHz stamp in 5 bytes: a 4-bit prefix, then bits 32-30, 29-15 and 14-0, each
// group followed by a marker bit 1. The prefix is 2 for a PTS alone, 3 for a PTS with a DTS after
// it, and 1 for that DTS.
void PutTimeStamp(std::vector<std::uint8_t>& out, int prefix, std::int64_t t) {
  out.push_back(static_cast<std::uint8_t>(prefix << 4 | ((t >> 30) & 7) << 1 | 1));
  out.push_back(static_cast<std::uint8_t>(t >> 22));
  out.push_back(static_cast<std::uint8_t>(((t >> 15) & 0x7F) << 1 | 1));
  out.push_back(static_cast<std::uint8_t>(t >> 7));
  out.push_back(static_cast<std::uint8_t>((t & 0x7F) << 1 | 1));
}

// The 14-byte MPEG-2 pack header holds '01', the 33-bit SCR with its marker bits, and an SCR
// extension of 0. It then holds the 22-bit mux rate followed by two marker bits, and a stuffing
// length of 0.
void PutPackHeader(std::vector<std::uint8_t>& out, std::int64_t scr) {
  out.insert(out.end(), {0x00, 0x00, 0x01, 0xBA});
  out.push_back(static_cast<std::uint8_t>(0x44 | ((scr >> 30) & 7) << 3 | ((scr >> 28) & 3)));
  out.push_back(static_cast<std::uint8_t>(scr >> 20));
  out.push_back(static_cast<std::uint8_t>(((scr >> 15) & 0x1F) << 3 | 0x04 | ((scr >> 13) & 3)));
  out.push_back(static_cast<std::uint8_t>(scr >> 5));
  out.push_back(static_cast<std::uint8_t>((scr & 0x1F) << 3 | 0x04));  // extension 0
  out.push_back(0x01);
  out.push_back(static_cast<std::uint8_t>(kMuxRate >> 14));
  out.push_back(static_cast<std::uint8_t>(kMuxRate >> 6));
  out.push_back(static_cast<std::uint8_t>((kMuxRate & 0x3F) << 2 | 3));
  out.push_back(0xF8);  // no stuffing
}

// The header length counts the bytes after the length field: 6 fixed, plus 3 per stream bound.
// That is 9 for video alone or 12 with the private stream, making the whole header 15 or 18 bytes.
void PutSystemHeader(std::vector<std::uint8_t>& out, bool sound) {
  out.insert(out.end(), {0x00, 0x00, 0x01, 0xBB});
  const int length = 6 + 3 * (sound ? 2 : 1);
  out.push_back(0);
  out.push_back(static_cast<std::uint8_t>(length));
  out.push_back(static_cast<std::uint8_t>(0x80 | kMuxRate >> 15));
  out.push_back(static_cast<std::uint8_t>(kMuxRate >> 7));
  out.push_back(static_cast<std::uint8_t>((kMuxRate & 0x7F) << 1 | 1));
  out.push_back(static_cast<std::uint8_t>((sound ? 1 : 0) << 2));  // audio bound, not fixed, not CSPS
  out.push_back(0x21);  // no locks, marker, video bound 1
  out.push_back(0x7F);
  out.insert(out.end(), {0xE0, 0xE0, 0xE8});  // video: 232 KB buffer (scale 1024)
  if (sound) out.insert(out.end(), {0xBD, 0xE0, 0x40});  // private 1: 64 KB
}

// Accumulates the program stream in out. scr advances by one pack's time each pack, only the first
// pack gets the system header, and paddingAt lets End reuse the last pack's padding.
struct Muxer {
  std::vector<std::uint8_t> out;
  std::int64_t scr = 0;
  bool first = true;
  bool sound = false;
  std::size_t paddingAt = 0;  // the last pack's padding packet (0: none)

  std::size_t Begin() {
    const std::size_t start = out.size();
    PutPackHeader(out, scr);
    // Each pack is 2048 bytes at 25000 x 50 = 1,250,000 bytes a second: 90000 x 2048 / 1,250,000 =
    // 147.456 ticks, truncated to 147.
    scr += 90000 * kPackBytes / (kMuxRate * 50);
    if (first) PutSystemHeader(out, sound);
    first = false;
    paddingAt = 0;
    return start;
  }

  // gap is the whole padding packet including its 6-byte start code and length, so it must be at
  // least 6. Its length field holds gap - 6.
  void Padding(std::size_t gap) {
    paddingAt = out.size();
    out.insert(out.end(), {0x00, 0x00, 0x01, 0xBE});
    out.push_back(static_cast<std::uint8_t>((gap - 6) >> 8));
    out.push_back(static_cast<std::uint8_t>(gap - 6));
    out.insert(out.end(), gap - 6, 0xFF);
  }

  // Writes one pack with as much of [data, data + size) as it holds; returns the bytes
  // taken. Time stamps below 0 are left out.
  std::size_t Pack(int streamId, const std::uint8_t* data, std::size_t size, std::int64_t pts, std::int64_t dts) {
    const std::size_t start = Begin();
    // A DTS is written only when it differs from the PTS; a negative pts drops both stamps.
    const int stamps = pts < 0 ? 0 : (dts >= 0 && dts != pts ? 2 : 1);
    // 4 start-code bytes, 2 length bytes and 3 flag bytes, plus 5 per stamp, plus the 4-byte PCM
    // prefix on private stream 1.
    const std::size_t header = 9 + 5 * stamps + (streamId == kPrivateStream1 ? 4 : 0);
    // Example: the first video pack of a silent movie has a 14-byte pack header and a 15-byte
    // system header, plus a 19-byte PES header with two stamps. That leaves 2048 - 29 - 19 = 2000
    // payload bytes.
    const std::size_t room = kPackBytes - (out.size() - start) - header;
    std::size_t take = std::min(size, room);
    std::size_t gap = room - take;
    // A leftover of 1 to 5 bytes cannot hold a padding packet, so payload is given back: with room
    // 100 and size 97, gap 3 becomes take 94 and gap 6.
    if (gap > 0 && gap < 6) {  // a padding packet needs 6 bytes
      take -= 6 - gap;
      gap = 6;
    }
    // The PES length counts every byte after the length field itself.
    const std::size_t length = header - 6 + take;
    out.insert(out.end(), {0x00, 0x00, 0x01, static_cast<std::uint8_t>(streamId)});
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(0x81);
    out.push_back(static_cast<std::uint8_t>(stamps == 2 ? 0xC0 : (stamps == 1 ? 0x80 : 0)));
    out.push_back(static_cast<std::uint8_t>(5 * stamps));
    if (stamps >= 1) PutTimeStamp(out, stamps == 2 ? 3 : 2, pts);
    if (stamps == 2) PutTimeStamp(out, 1, dts);
    if (streamId == kPrivateStream1) out.insert(out.end(), {kPcmPrefix0, 0, 0, 0});
    out.insert(out.end(), data, data + take);
    if (gap > 0) Padding(gap);
    return take;
  }

  // The program end code: in the last pack's padding when it has room, else in a pack
  // of its own.
  void End() {
    // Shrinks the last padding packet by 4 bytes and puts the end code in its final 4 bytes,
    // keeping the pack at 2048. This needs a padding packet of at least 10 bytes, so that 6 remain
    // for the padding packet.
    if (paddingAt != 0) {
      const std::size_t gap = out.size() - paddingAt;
      if (gap >= 10) {
        out[paddingAt + 4] = static_cast<std::uint8_t>((gap - 10) >> 8);
        out[paddingAt + 5] = static_cast<std::uint8_t>(gap - 10);
        std::copy_n(std::begin(kEndCode), 4, out.end() - 4);
        return;
      }
    }
    const std::size_t start = Begin();
    // A fresh pack holds a padding packet sized to leave exactly 4 bytes for the end code.
    Padding(kPackBytes - (out.size() - start) - 4);
    out.insert(out.end(), std::begin(kEndCode), std::end(kEndCode));
  }

  static constexpr std::uint8_t kEndCode[4] = {0x00, 0x00, 0x01, 0xB9};
  static constexpr int kPrivateStream1 = 0xBD;
};

}  // namespace

// Produces the picture for frame index as packed RGB rows. Each layer is drawn over the one
// before, in this order: ramp, bars, square, counter.
std::vector<std::uint8_t> GenerateFrame(const Format& format, int index) {
  const int w = format.width, h = format.height;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 3);
  // A colour ramp that scrolls down.
  for (int y = 0; y < h; ++y) {
    std::uint8_t rgb[3];
    // Row brightness runs from 0.25 to just under 0.75 and shifts 4 rows a frame. With h = 384 and
    // index 10, row 0 uses (40 / 384) -> 0.25 + 0.5 x 0.104 = 0.302.
    HueToRgb(format.hue, 0.25 + 0.5 * (((y + 4 * index) % h) / static_cast<double>(h)), rgb);
    for (int x = 0; x < w; ++x) std::copy(rgb, rgb + 3, &px[(static_cast<std::size_t>(y) * w + x) * 3]);
  }
  // Bars that move to the right.
  const std::uint8_t bar[3] = {230, 230, 230};
  for (int b = 0; b < 4; ++b) {
    // Four bars w/4 apart, each w/32 wide, move 6 pixels a frame and wrap at the right edge.
    const int x = (b * w / 4 + 6 * index) % w;
    FillRect(px, w, h, x, 0, x + w / 32, h, bar);
  }
  // A square that bounces.
  const int side = std::min(w, h) / 6;
  const int span = h - side;
  // A triangle wave over 2 * span. With h = 384, side = 64 and span = 320, index 50 gives pos =
  // 400, so y = 640 - 400 = 240, on the way back up.
  const int pos = (8 * index) % (2 * span);
  const int y = pos < span ? pos : 2 * span - pos;
  std::uint8_t square[3];
  HueToRgb(format.hue + 180, 1.0, square);
  FillRect(px, w, h, w / 8, y, w / 8 + side, y + side, square);
  // The frame number, three digits.
  const int size = std::min(w, h) / 8;
  const std::uint8_t ink[3] = {255, 255, 255};
  const std::uint8_t back[3] = {16, 16, 16};
  // The counter block sits 8 pixels in from the right and 16 from the bottom. For 512 x 384, size
  // = 48, so x0 = 512 - 192 - 24 - 8 = 288 and y0 = 384 - 96 - 16 = 272. Frame numbers above 999
  // wrap.
  const int x0 = w - 4 * size - size / 2 - 8, y0 = h - 2 * size - 16;
  FillRect(px, w, h, x0 - 8, y0 - 8, x0 + 4 * size + size / 2 + 8, y0 + 2 * size + 8, back);
  int n = index % 1000;
  for (int d = 2; d >= 0; --d) {
    DrawDigit(px, w, h, x0 + d * (size + size / 4) + size / 4, y0, size, n % 10, ink);
    n /= 10;
  }
  return px;
}

std::vector<std::uint8_t> SoundStream(const Format& format) {
  // Example: 90 frames give 90 x 48000 / 30 = 144000 samples. That is 563 blocks of 256 (rounded
  // up), so dataBytes is 563 x 1024 = 576512, and the last block runs a little past the movie's
  // length.
  const std::int64_t samples = static_cast<std::int64_t>(format.frames) * kSampleRate / kFramesPerSecond;
  const std::int64_t blocks = (samples + 255) / 256;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(blocks * 1024);
  std::vector<std::uint8_t> out = {'V', 'T', 'N', 'E'};
  out.reserve(kSoundHeaderBytes + dataBytes);
  PutLe32(out, kSampleRate);
  PutLe32(out, 2);
  PutLe32(out, 2);
  PutLe32(out, kSoundBlockBytes);
  PutLe32(out, dataBytes);
  // "VTNE" plus five u32s fill 24 bytes; the rest of the 40-byte header is zeros.
  out.resize(kSoundHeaderBytes, 0);
  const double step = 2 * M_PI * format.toneHz / kSampleRate;
  for (std::int64_t b = 0; b < blocks; ++b) {
    for (int channel = 0; channel < 2; ++channel) {
      for (int i = 0; i < 256; ++i) {
        // The sample index runs continuously across blocks, so the tone has no phase jump at block
        // boundaries. 8192 is a quarter of full 16-bit scale.
        const double v = std::sin(step * static_cast<double>(b * 256 + i)) * 8192.0;
        const auto s = static_cast<std::int16_t>(std::lround(channel == 0 ? v : -v));
        out.push_back(static_cast<std::uint8_t>(s & 0xFF));
        out.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
      }
    }
  }
  return out;
}

// libavcodec is opened when the first movie is encoded rather than linked: it brings
// some ninety shared libraries of codecs with it, and every program that can make a
// disc (every test program among them) would load them all at each start.
#define VANTRA_AV_STR2(x) #x
#define VANTRA_AV_STR(x) VANTRA_AV_STR2(x)
namespace {

// The functions the encoder calls, each with the library that holds it.
#define VANTRA_AV_FUNCTIONS(X)                                                              \
  X(codec, avcodec_find_encoder) X(codec, avcodec_alloc_context3) X(codec, avcodec_open2)   \
  X(codec, avcodec_send_frame) X(codec, avcodec_receive_packet) X(codec, avcodec_free_context) \
  X(codec, av_packet_alloc) X(codec, av_packet_unref) X(codec, av_packet_free)              \
  X(util, av_frame_alloc) X(util, av_frame_get_buffer) X(util, av_frame_make_writable)      \
  X(util, av_frame_free)

struct AvCodecApi {
#define VANTRA_AV_MEMBER(lib, name) decltype(&::name) name;
  VANTRA_AV_FUNCTIONS(VANTRA_AV_MEMBER)
#undef VANTRA_AV_MEMBER
};

const AvCodecApi& AvCodec() {
  // The function table is built once, on first use. If the lambda throws, the static stays
  // uninitialised and the next call tries the libraries again.
  static const AvCodecApi api = [] {
    // The sonames take the major versions of the headers compiled against, so the loaded libraries
    // match the declared signatures.
    const char* codecName = "libavcodec.so." VANTRA_AV_STR(LIBAVCODEC_VERSION_MAJOR);
    const char* utilName = "libavutil.so." VANTRA_AV_STR(LIBAVUTIL_VERSION_MAJOR);
    // libavutil is opened first and with RTLD_GLOBAL, so libavcodec can resolve its symbols from
    // it. The error names whichever library failed.
    void* util = dlopen(utilName, RTLD_NOW | RTLD_GLOBAL);
    void* codec = util ? dlopen(codecName, RTLD_NOW | RTLD_GLOBAL) : nullptr;
    if (!codec) {
      const char* why = dlerror();
      throw std::runtime_error(std::string("movie: cannot open ") + (util ? codecName : utilName) + ": " +
                               (why ? why : "not found"));
    }
    AvCodecApi a{};
    auto find = [](void* lib, const char* name, auto& fn) {
      // Each member's type is the exact function-pointer type from the headers, so the dlsym
      // result is cast to it. Any missing symbol throws.
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn) throw std::runtime_error(std::string("movie: libavcodec has no ") + name);
    };
#define VANTRA_AV_FIND(lib, name) find(lib, #name, a.name);
    VANTRA_AV_FUNCTIONS(VANTRA_AV_FIND)
#undef VANTRA_AV_FIND
    return a;
  }();
  return api;
}

}  // namespace

std::vector<CodedPicture> EncodeVideo(const Format& format) {
  CheckFormat(format);
  const AvCodecApi& av = AvCodec();
  const AVCodec* codec = av.avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
  if (!codec) throw std::runtime_error("movie: libavcodec has no MPEG-2 encoder");
  AVCodecContext* c = av.avcodec_alloc_context3(codec);
  AVFrame* frame = av.av_frame_alloc();
  AVPacket* packet = av.av_packet_alloc();
  std::vector<CodedPicture> pictures;
  // Frees everything allocated so far and throws, so no exit path leaks the context, frame or
  // packet.
  auto fail = [&](const char* what) {
    av.av_packet_free(&packet);
    av.av_frame_free(&frame);
    av.avcodec_free_context(&c);
    throw std::runtime_error(std::string("movie: ") + what);
  };
  if (!c || !frame || !packet) fail("out of memory");
  c->width = format.width;
  c->height = format.height;
  c->time_base = AVRational{1, kFramesPerSecond};
  c->framerate = AVRational{kFramesPerSecond, 1};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->gop_size = 15;
  c->max_b_frames = 2;
  c->thread_count = 1;
  // QSCALE with global_quality set to the quantiser in lambda units, and bit_rate 0, codes every
  // picture at the fixed quantiser rather than a target rate.
  c->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
  c->global_quality = FF_QP2LAMBDA * format.quantiser;
  c->bit_rate = 0;
  if (av.avcodec_open2(c, codec, nullptr) < 0) fail("the MPEG-2 encoder cannot be opened");
  frame->format = c->pix_fmt;
  frame->width = c->width;
  frame->height = c->height;
  if (av.av_frame_get_buffer(frame, 0) < 0) fail("no frame buffer");
  // Moves every packet the encoder has ready into pictures. EAGAIN means it needs more input; EOF
  // means it has been flushed.
  auto drain = [&] {
    for (;;) {
      const int r = av.avcodec_receive_packet(c, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      if (r < 0) fail("encoding failed");
      CodedPicture p;
      p.bytes.assign(packet->data, packet->data + packet->size);
      p.pts = packet->pts;
      p.dts = packet->dts;
      pictures.push_back(std::move(p));
      av.av_packet_unref(packet);
    }
  };
  for (int i = 0; i < format.frames; ++i) {
    if (av.av_frame_make_writable(frame) < 0) fail("frame not writable");
    const std::vector<std::uint8_t> rgb = GenerateFrame(format, i);
    // BT.601 with video levels, chroma averaged over 2 x 2.
    for (int y = 0; y < format.height; ++y) {
      for (int x = 0; x < format.width; ++x) {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * format.width + x) * 3];
        // Integer BT.601 luma. White (255, 255, 255) gives (220 x 255 + 128) / 256 + 16 = 219 + 16
        // = 235, and black gives 16.
        frame->data[0][y * frame->linesize[0] + x] =
            static_cast<std::uint8_t>((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) / 256 + 16);
      }
    }
    for (int y = 0; y < format.height / 2; ++y) {
      for (int x = 0; x < format.width / 2; ++x) {
        int r = 0, g = 0, b = 0;
        for (int k = 0; k < 4; ++k) {
          const std::uint8_t* p = &rgb[(static_cast<std::size_t>(2 * y + k / 2) * format.width + 2 * x + k % 2) * 3];
          r += p[0];
          g += p[1];
          b += p[2];
        }
        // r, g and b are sums of four pixels, so the divisor is 4 x 256 = 1024. For white, the
        // weights sum to 0 and both chroma values come to 128.
        frame->data[1][y * frame->linesize[1] + x] =
            static_cast<std::uint8_t>((-38 * r - 74 * g + 112 * b + 512) / 1024 + 128);
        frame->data[2][y * frame->linesize[2] + x] =
            static_cast<std::uint8_t>((112 * r - 94 * g - 18 * b + 512) / 1024 + 128);
      }
    }
    // pts counts frames in the 1/30 s time base, which is the unit CodedPicture stamps keep.
    frame->pts = i;
    if (av.avcodec_send_frame(c, frame) < 0) fail("the encoder refused a frame");
    drain();
  }
  // A null frame flushes the encoder, which then releases the pictures held back for B-picture
  // reordering.
  if (av.avcodec_send_frame(c, nullptr) < 0) fail("the encoder cannot be flushed");
  drain();
  av.av_packet_free(&packet);
  av.av_frame_free(&frame);
  av.avcodec_free_context(&c);
  return pictures;
}

std::vector<std::uint8_t> MuxPss(const std::vector<CodedPicture>& pictures, const std::vector<std::uint8_t>& sound,
                                 int pictureBytes) {
  Muxer m;
  m.sound = !sound.empty();
  std::int64_t firstDts = 0;
  // The smallest DTS, clamped to at most 0. Subtracting it maps the earliest decoding time to
  // kClockBase when the encoder's first DTS is not above 0.
  for (const CodedPicture& p : pictures) firstDts = std::min(firstDts, p.dts);
  // 48000 samples x 2 channels x 2 bytes / 30 = 6400 sound bytes per frame.
  const std::size_t bytesPerFrame = kSampleRate * 4 / kFramesPerSecond;
  // The sound due with picture i (decoding order): the header and the sound up to the
  // end of the picture's frame time, so that a moment's sound goes in with its picture.
  // mend: the sound of a moment went in only once 448 KB more video had been written,
  // which in a movie of less video than that put all the sound after all the pictures;
  // the player takes that tail at once and drops all but its first 0.4 s.
  auto soundDue = [&](std::size_t i) -> std::size_t {
    // Example: the picture decoded first has time 1, so everything up to 40 + 6400 = 6440 bytes of
    // the sound goes out before it.
    const auto time = static_cast<std::size_t>(pictures[i].dts - firstDts + 1);  // in 1/30 s
    return std::min(sound.size(), kSoundHeaderBytes + time * bytesPerFrame);
  };
  std::size_t soundAt = 0;
  auto writeSound = [&](std::size_t upTo) {
    while (soundAt < upTo) {
      const std::size_t played = soundAt > kSoundHeaderBytes ? soundAt - kSoundHeaderBytes : 0;
      // The stamp is taken from the sample bytes already sent. After 6400 bytes it is 6400 x 90000
      // / 192000 = 3000 ticks, one frame past kClockBase.
      const std::int64_t pts = kClockBase + static_cast<std::int64_t>(played * 90000 / (kSampleRate * 4));
      soundAt += m.Pack(Muxer::kPrivateStream1, sound.data() + soundAt, upTo - soundAt, pts, -1);
    }
  };
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const CodedPicture& p = pictures[i];
    std::vector<std::uint8_t> bytes = p.bytes;
    const bool last = i + 1 == pictures.size();
    const bool ends = bytes.size() >= 4 && bytes[bytes.size() - 4] == 0 && bytes[bytes.size() - 3] == 0 &&
                      bytes[bytes.size() - 2] == 1 && bytes[bytes.size() - 1] == 0xB7;
    // The last picture's sequence end code is taken off, so that it can follow the zero stuffing.
    if (last && ends) bytes.resize(bytes.size() - 4);
    // Stuffing: zero bytes before the next start code.
    if (bytes.size() < static_cast<std::size_t>(pictureBytes)) bytes.resize(static_cast<std::size_t>(pictureBytes), 0);
    // Put back after the stuffing, the end code stays the stream's final start code.
    if (last) bytes.insert(bytes.end(), {0x00, 0x00, 0x01, 0xB7});
    // One frame is 90000 / 30 = 3000 ticks.
    const std::int64_t pts = kClockBase + 3000 * (p.pts - firstDts);
    const std::int64_t dts = kClockBase + 3000 * (p.dts - firstDts);
    // The sound due by this picture is written before its first packet, so a moment's sound
    // travels alongside it.
    writeSound(soundDue(i));
    std::size_t at = 0;
    while (at < bytes.size()) {
      // Only the packet opening a picture carries its stamps; the rest of the picture follows in
      // unstamped packets.
      const std::size_t took = m.Pack(0xE0, bytes.data() + at, bytes.size() - at, at == 0 ? pts : -1, at == 0 ? dts : -1);
      at += took;
    }
  }
  // Sound left after the last picture's time, including the padding up to a whole block, goes out
  // before the end code.
  writeSound(sound.size());
  // Must come after all packs, since it may rewrite the padding of the last one.
  m.End();
  return m.out;
}

std::vector<std::uint8_t> MovieFile(const Format& format) {
  // Checked here as well as in EncodeVideo, so a bad format throws before the sound is made.
  CheckFormat(format);
  return MuxPss(EncodeVideo(format), SoundStream(format), format.pictureBytes);
}

const std::vector<DiscMovie>& DemoMovies() {
  // Fields in Format order: width, height, frames, hue, tone, quantiser, picture bytes. Built once
  // and shared by every caller.
  static const std::vector<DiscMovie> movies = {
      {"fife\\pelk.pss", Format{512, 384, 90, 200, 330.0, 3, kPlayerPictureBytes}},
      {"fife\\Vantra_Intro.pss", Format{512, 512, 90, 20, 440.0, 3, kPlayerPictureBytes}},
      {"fife\\Credits.pss", Format{512, 512, 90, 120, 550.0, 3, kPlayerPictureBytes}},
  };
  return movies;
}

void AddDemoMovies(iso::Tree& tree) {
  // Every call encodes each movie anew.
  for (const DiscMovie& m : DemoMovies()) tree.AddFile(m.path, MovieFile(m.format));
}

}  // namespace movie
