/*
 * Encodes a sequence of 8-bit palettised pictures as a FLIC animation in FLI or FLC form, and
 * reads back the chunk types of each frame. FlicFileBytes walks the pictures in order and compares
 * each with the one before: a colour chunk carries only the palette entries that changed, and the
 * pixels go as a black chunk or as whichever of a byte-run, delta or raw copy chunk comes out
 * smallest. Each chunk is built into its own vector by Chunk, the frame header is written around
 * them, and the 128-byte file header is filled in last, once the total size and the second frame's
 * offset are known. Bytes writes every value little-endian.
 */
#include "tools/flic/FlicWriter.h"

#include <cstring>
#include <stdexcept>

namespace flic {

namespace {

// The FLIC frame chunk type that opens each frame's 16-byte header.
constexpr std::uint16_t kFrameType = 0xF1FA;

// An append-only little-endian byte writer; Put32 overwrites four bytes already written, which is
// how header fields are patched after their values are known.
class Bytes {
 public:
  void U8(int v) { out.push_back(static_cast<std::uint8_t>(v)); }
  void U16(int v) {
    U8(v & 0xff);
    U8((v >> 8) & 0xff);
  }
  void U32(std::uint32_t v) {
    U16(static_cast<int>(v & 0xffff));
    U16(static_cast<int>(v >> 16));
  }
  void Append(const std::vector<std::uint8_t>& b) { out.insert(out.end(), b.begin(), b.end()); }
  void Put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::vector<std::uint8_t> out;
};

// A chunk of a type around its data, padded to an even size.
std::vector<std::uint8_t> Chunk(int type, const std::vector<std::uint8_t>& data) {
  Bytes b;
  // The size field counts the 6-byte header and the pad byte too, so 5 bytes of data give a chunk
  // size of 12.
  const std::size_t size = 6 + data.size() + (data.size() & 1);
  b.U32(static_cast<std::uint32_t>(size));
  b.U16(type);
  b.Append(data);
  if (data.size() & 1) b.U8(0);
  return b.out;
}

// ---- Colour ------------------------------------------------------------------------------

std::vector<std::uint8_t> ColourChunk(const std::array<std::uint8_t, 768>* previous,
                                      const std::array<std::uint8_t, 768>& palette, int type) {
  // With no previous palette every entry counts as changed, so the first frame always carries the
  // full palette.
  bool changed[256];
  bool any = false;
  for (int i = 0; i < 256; ++i) {
    changed[i] = !previous || std::memcmp(&palette[3 * i], &(*previous)[3 * i], 3) != 0;
    any = any || changed[i];
  }
  // An empty result tells FlicFileBytes to leave the colour chunk out of the frame.
  if (!any) return {};
  Bytes packets;
  int count = 0;
  auto entries = [&](int first, int n) {
    for (int i = first; i < first + n; ++i) {
      packets.U8(palette[3 * i]);
      packets.U8(palette[3 * i + 1]);
      packets.U8(palette[3 * i + 2]);
    }
  };
  bool all = true;
  for (bool c : changed) all = all && c;
  if (all) {
    // One packet of count 0: the whole palette from index 0.
    packets.U8(0);
    packets.U8(0);
    entries(0, 256);
    count = 1;
  } else {
    // index is the palette position just past the last packet written; each packet's first byte is
    // the number of entries skipped since then.
    int index = 0;
    int i = 0;
    while (i < 256) {
      if (!changed[i]) {
        ++i;
        continue;
      }
      // A run of changed entries is capped at 255 because a count byte of 0 means 256. If only
      // entries 10 to 12 changed, one packet goes out with skip 10, count 3 and nine colour bytes.
      int end = i;
      while (end < 256 && changed[end] && end - i < 255) ++end;
      packets.U8(i - index);
      packets.U8(end - i);
      entries(i, end - i);
      ++count;
      index = end;
      i = end;
    }
  }
  // The chunk data is the packet count followed by the packets.
  Bytes data;
  data.U16(count);
  data.Append(packets.out);
  return Chunk(type, data.out);
}

// ---- Pixels --------------------------------------------------------------------------------

// Byte runs of one row: a positive count repeats the next byte, a negative one copies.
void ByteRunRow(Bytes& out, const std::uint8_t* row, int width) {
  // Rows are encoded independently; each row starts with its own packet count byte.
  Bytes packets;
  int count = 0;
  int x = 0;
  while (x < width) {
    // A repeat is capped at 127 because its count byte is read as signed and must stay positive.
    int run = 1;
    while (x + run < width && row[x + run] == row[x] && run < 127) ++run;
    // A run of 3 or more, or any run that reaches the row's end, becomes a repeat; a 1- or 2-byte
    // tail is not worth a separate copy packet.
    if (run >= 3 || run == width - x) {
      packets.U8(run);
      packets.U8(row[x]);
      x += run;
    } else {
      int n = 0;
      while (x + n < width && n < 128) {
        // The literal gathers bytes until a run of three equal bytes begins or 128 bytes are taken
        // (count -128). At least one byte is always taken, because the run at x was already found
        // to be shorter than 3.
        int r = 1;
        while (x + n + r < width && row[x + n + r] == row[x + n] && r < 3) ++r;
        if (r >= 3) break;
        ++n;
      }
      // The negative count written as a byte: 5 literal bytes give 0xFB.
      packets.U8(-n & 0xff);
      for (int i = 0; i < n; ++i) packets.U8(row[x + i]);
      x += n;
    }
    ++count;
  }
  // A row needing more than 255 packets gets 0 here; the packets that follow are written in full
  // either way.
  out.U8(count > 255 ? 0 : count);  // the obsolete packet count
  out.Append(packets.out);
}

std::vector<std::uint8_t> ByteRun(const std::vector<std::uint8_t>& p, int width, int height) {
  Bytes b;
  for (int y = 0; y < height; ++y) ByteRunRow(b, &p[static_cast<std::size_t>(y) * width], width);
  return Chunk(kByteRun, b.out);
}

// The packets of one changed stretch [from, to) of units (bytes or pairs of bytes):
// repeats of at least `repeat` equal units, copies otherwise.
template <typename Unit>
int Stretch(Bytes& out, const Unit* units, int from, int to, int skip, int repeat, void (*put)(Bytes&, Unit)) {
  // Only the stretch's first packet carries the skip; the later ones skip 0, since they directly
  // follow the previous packet. Here the signs are the reverse of byte-run: a negative count
  // repeats one unit, a positive one copies that many.
  int packets = 0;
  int i = from;
  while (i < to) {
    // A repeat can hold 128 units (count -128), while a copy is capped at 127 below.
    int run = 1;
    while (i + run < to && units[i + run] == units[i] && run < 128) ++run;
    out.U8(packets == 0 ? skip : 0);
    if (run >= repeat) {
      out.U8(-run & 0xff);
      put(out, units[i]);
      i += run;
    } else {
      int n = 0;
      while (i + n < to && n < 127) {
        // A copy stops where a run of repeat equal units starts, so that run goes out as a repeat
        // packet; at least one unit is always copied.
        int r = 1;
        while (i + n + r < to && units[i + n + r] == units[i + n] && r < repeat) ++r;
        if (r >= repeat) break;
        ++n;
      }
      out.U8(n);
      for (int k = 0; k < n; ++k) put(out, units[i + k]);
      i += n;
    }
    ++packets;
  }
  return packets;
}

// The packets of one row of units: the changed stretches, each after its skip (in
// bytes, unitBytes per unit), a long skip bridged by copying one unchanged unit.
template <typename Unit>
int RowPackets(Bytes& out, const Unit* previous, const Unit* current, int units, int unitBytes, int repeat,
               void (*put)(Bytes&, Unit)) {
  // x is the decoder's position in units; each skip is measured from x, and x moves to the end of
  // each stretch written.
  int packets = 0;
  int x = 0;
  for (;;) {
    int p = x;
    while (p < units && previous[p] == current[p]) ++p;
    if (p == units) return packets;
    // A skip byte holds at most 255 bytes, which is 255 bytes or 127 words.
    const int maxSkip = 255 / unitBytes;
    // A longer gap is bridged by a packet that skips maxSkip units and copies the unchanged unit
    // after them. For bytes, a gap of 300 becomes a skip of 255 plus one copied byte, leaving x at
    // 256 and 44 bytes still to skip.
    while (p - x > maxSkip) {
      out.U8(maxSkip * unitBytes);
      out.U8(1);
      put(out, current[x + maxSkip]);
      ++packets;
      x += maxSkip + 1;
    }
    if (p < x) continue;
    // The stretch ends at two unchanged units in a row (a new packet costs no more).
    int e = p;
    while (e < units) {
      if (previous[e] == current[e] && (e + 1 >= units || previous[e + 1] == current[e + 1])) break;
      ++e;
    }
    // The skip is passed in bytes, so for words the unit gap is doubled.
    packets += Stretch(out, current, p, e, (p - x) * unitBytes, repeat, put);
    x = e;
  }
}

void PutByte(Bytes& out, std::uint8_t v) { out.U8(v); }
void PutWord(Bytes& out, std::uint16_t v) { out.U16(v); }

std::vector<std::uint8_t> DeltaFli(const std::vector<std::uint8_t>& prev, const std::vector<std::uint8_t>& cur,
                                   int width, int height) {
  // Only the rows from the first changed one to the last changed one are encoded; unchanged rows
  // between them still get a packet count of 0.
  int first = -1, last = -1;
  for (int y = 0; y < height; ++y) {
    if (std::memcmp(&prev[static_cast<std::size_t>(y) * width], &cur[static_cast<std::size_t>(y) * width],
                    static_cast<std::size_t>(width)) != 0) {
      if (first < 0) first = y;
      last = y;
    }
  }
  // Identical pictures give no delta chunk.
  if (first < 0) return {};
  Bytes b;
  // The chunk starts with the first encoded row and the number of rows, followed by one
  // packet-count byte and its packets per row.
  b.U16(first);
  b.U16(last - first + 1);
  for (int y = first; y <= last; ++y) {
    Bytes line;
    const std::size_t at = static_cast<std::size_t>(y) * width;
    const int packets = RowPackets<std::uint8_t>(line, &prev[at], &cur[at], width, 1, 3, PutByte);
    // The per-row packet count is one byte, so a row that would need more cannot be encoded and
    // throws.
    if (packets > 255) throw std::invalid_argument("an FLI delta line needs more than 255 packets");
    b.U8(packets);
    b.Append(line.out);
  }
  return Chunk(kDeltaFli, b.out);
}

std::vector<std::uint8_t> DeltaFlc(const std::vector<std::uint8_t>& prev, const std::vector<std::uint8_t>& cur,
                                   int width, int height) {
  // Rows are compared as whole little-endian 16-bit words (bytes 2j and 2j+1); with an odd width,
  // the last byte is handled on its own below.
  const int words = width / 2;
  Bytes body;
  int lines = 0;
  int row = 0;  // the decoder's current row
  std::vector<std::uint16_t> pw(static_cast<std::size_t>(words)), cw(static_cast<std::size_t>(words));
  for (int y = 0; y < height; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * width;
    if (std::memcmp(&prev[at], &cur[at], static_cast<std::size_t>(width)) == 0) continue;
    // Unchanged rows are skipped with words whose top two bits are 11, holding minus the row
    // count, so 20 rows give 0xFFEC; each word covers at most 16384 rows.
    for (int skip = y - row; skip > 0;) {
      const int n = skip > 16384 ? 16384 : skip;
      body.U16(-n & 0xffff);  // top bits 11: skip n rows
      skip -= n;
    }
    // With an odd width, a changed last byte goes first as a word with top bits 10 and the byte in
    // its low half.
    if ((width & 1) && prev[at + width - 1] != cur[at + width - 1])
      body.U16(0x8000 | cur[at + width - 1]);  // the last byte of an odd row
    for (int j = 0; j < words; ++j) {
      pw[static_cast<std::size_t>(j)] = static_cast<std::uint16_t>(prev[at + 2 * j] | prev[at + 2 * j + 1] << 8);
      cw[static_cast<std::size_t>(j)] = static_cast<std::uint16_t>(cur[at + 2 * j] | cur[at + 2 * j + 1] << 8);
    }
    Bytes line;
    // Words repeat from a run of 2, since a repeat packet carries one word against two copied
    // words.
    const int packets = RowPackets<std::uint16_t>(line, pw.data(), cw.data(), words, 2, 2, PutWord);
    // The packet count word must keep its top two bits 00 to be told apart from the skip and
    // last-byte words.
    if (packets >= 0x4000) throw std::invalid_argument("an FLC delta line needs too many packets");
    body.U16(packets);
    body.Append(line.out);
    ++lines;
    row = y + 1;
  }
  // lines counts only the rows that have a packet-count word, not the rows skipped.
  if (lines == 0) return {};
  Bytes b;
  b.U16(lines);
  b.Append(body.out);
  return Chunk(kDeltaFlc, b.out);
}

// The raw pixels, width times height bytes, row by row.
std::vector<std::uint8_t> Copy(const std::vector<std::uint8_t>& p) { return Chunk(kCopy, p); }

}  // namespace

std::vector<std::uint8_t> FlicFileBytes(int width, int height, const std::vector<Picture>& pictures,
                                        const Options& options) {
  // Every picture must have width times height pixels; palettes are fixed at 768 bytes by their
  // type.
  if (width < 1 || width > 65535 || height < 1 || height > 65535)
    throw std::invalid_argument("a FLIC picture is 1 to 65535 a side");
  if (pictures.empty() || pictures.size() > 65535) throw std::invalid_argument("a FLIC file has 1 to 65535 frames");
  if (options.colourChunk != kColour256 && options.colourChunk != kColour64)
    throw std::invalid_argument("the colour chunk is 4 or 11");
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (const Picture& p : pictures)
    if (p.pixels.size() != bytes) throw std::invalid_argument("a picture's size differs from the file's");
  const bool flc = options.format == Format::Flc;

  Bytes f;
  // The 128-byte file header is reserved as zeros and filled in after all frames are written.
  f.out.assign(128, 0);
  std::uint32_t frame2 = 0;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& cur = pictures[i];
    const Picture* prev = i > 0 ? &pictures[i - 1] : nullptr;
    std::vector<std::vector<std::uint8_t>> chunks;
    std::vector<std::uint8_t> colour = ColourChunk(prev ? &prev->palette : nullptr, cur.palette, options.colourChunk);
    if (!colour.empty()) chunks.push_back(std::move(colour));
    // The first frame always gets a pixel chunk; a later frame whose pixels match the one before
    // gets none, and may then have no chunks at all.
    if (!prev || prev->pixels != cur.pixels) {
      bool black = true;
      for (std::uint8_t v : cur.pixels) black = black && v == 0;
      if (black) {
        chunks.push_back(Chunk(kBlack, {}));
      } else {
        // Byte-run is the starting choice; a delta replaces it when no larger, so a tie goes to
        // the delta, and a copy replaces the result only when strictly smaller.
        std::vector<std::uint8_t> best = ByteRun(cur.pixels, width, height);
        if (prev) {
          std::vector<std::uint8_t> delta = flc ? DeltaFlc(prev->pixels, cur.pixels, width, height)
                                                : DeltaFli(prev->pixels, cur.pixels, width, height);
          if (delta.size() <= best.size()) best = std::move(delta);
        }
        std::vector<std::uint8_t> copy = Copy(cur.pixels);
        if (copy.size() < best.size()) best = std::move(copy);
        chunks.push_back(std::move(best));
      }
    }
    // The second frame's file offset goes into the FLC header; with a single picture it stays 0.
    if (i == 1) frame2 = static_cast<std::uint32_t>(f.out.size());
    // The frame header is 16 bytes: size, type, chunk count and 8 zero bytes, then the chunks it
    // counts.
    std::size_t size = 16;
    for (const auto& c : chunks) size += c.size();
    f.U32(static_cast<std::uint32_t>(size));
    f.U16(kFrameType);
    f.U16(static_cast<int>(chunks.size()));
    for (int k = 0; k < 8; ++k) f.U8(0);
    for (const auto& c : chunks) f.Append(c);
  }
  // The file size is written at offset 0, followed by the magic number, frame count, width, height
  // and depth of 8 bits per pixel.
  f.Put32(0, static_cast<std::uint32_t>(f.out.size()));
  auto put16 = [&f](std::size_t at, int v) {
    f.out[at] = static_cast<std::uint8_t>(v & 0xff);
    f.out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  put16(4, flc ? 0xAF12 : 0xAF11);
  put16(6, static_cast<int>(pictures.size()));
  put16(8, width);
  put16(10, height);
  put16(12, 8);
  if (flc) {
    put16(14, 3);
    // FLC stores the frame delay in milliseconds, and offsets 80 and 84 give the file offsets of
    // the first and second frames.
    f.Put32(16, static_cast<std::uint32_t>(options.milliseconds));
    put16(38, 1);  // aspect 1:1
    put16(40, 1);
    f.Put32(80, 128);
    f.Put32(84, frame2);
  } else {
    // FLI stores the delay in 1/70 second ticks, truncated, so 100 ms gives 7.
    put16(16, options.milliseconds * 70 / 1000);
  }
  return f.out;
}

// Parses a written file back into each frame's list of chunk types, using the frame count at
// offset 6 and the size fields to step from one frame and chunk to the next.
std::vector<std::vector<int>> FrameChunkTypes(const std::vector<std::uint8_t>& file) {
  auto u16 = [&file](std::size_t at) { return file[at] | file[at + 1] << 8; };
  auto u32 = [&](std::size_t at) { return static_cast<std::size_t>(u16(at)) | static_cast<std::size_t>(u16(at + 2)) << 16; };
  std::vector<std::vector<int>> out;
  std::size_t at = 128;
  const int frames = u16(6);
  // Parsing stops early when the data runs out, so a truncated file yields fewer frames.
  for (int i = 0; i < frames && at + 16 <= file.size(); ++i) {
    const std::size_t size = u32(at);
    const int chunks = u16(at + 6);
    std::vector<int> types;
    std::size_t c = at + 16;
    for (int k = 0; k < chunks && c + 6 <= file.size(); ++k) {
      types.push_back(u16(c + 4));
      c += u32(c);
    }
    out.push_back(types);
    at += size;
  }
  return out;
}

// A 256 by 256 animation of 72 frames in which each frame draws over the previous one. Frames 0 to
// 5 are black, 6 to 29 grow a disc, 30 to 53 sweep in a flag, and 54 to 71 change only the
// palette, so those frames carry a colour chunk with no pixel chunk.
std::vector<Picture> DemoAnimation() {
  constexpr int kSide = 256;
  constexpr int kFrames = 72;
  Picture base;
  base.pixels.assign(kSide * kSide, 0);
  // Palette: 0 black; 1-63 a red to yellow ramp; 64-126 a blue ramp; 128 white, 129 a
  // dark grey (the chequers).
  for (int i = 1; i < 64; ++i) {
    base.palette[3 * i] = static_cast<std::uint8_t>(160 + i * 95 / 63);
    base.palette[3 * i + 1] = static_cast<std::uint8_t>(i * 220 / 63);
    base.palette[3 * i + 2] = 24;
  }
  for (int i = 64; i < 127; ++i) {
    base.palette[3 * i] = 16;
    base.palette[3 * i + 1] = static_cast<std::uint8_t>(40 + (i - 64) * 2);
    base.palette[3 * i + 2] = static_cast<std::uint8_t>(120 + (i - 64) * 2);
  }
  base.palette[3 * 128] = base.palette[3 * 128 + 1] = base.palette[3 * 128 + 2] = 245;
  base.palette[3 * 129] = base.palette[3 * 129 + 1] = base.palette[3 * 129 + 2] = 36;

  std::vector<Picture> frames;
  Picture p = base;
  for (int f = 0; f < kFrames; ++f) {
    if (f >= 6 && f < 30) {
      // A disc of rings grows from the centre over a blue ground.
      const int radius = (f - 5) * 6;
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
          const int dx = x - 128, dy = y - 128;
          const int d2 = dx * dx + dy * dy;
          std::uint8_t& v = p.pixels[static_cast<std::size_t>(y * kSide + x)];
          if (d2 < radius * radius) {
            // d becomes the integer square root of d2, the whole-pixel distance from the centre.
            int d = 0;
            while ((d + 1) * (d + 1) <= d2) ++d;
            // Rings are 3 pixels wide and cycle through entries 1 to 63; the radius grows 6 a
            // frame, from 6 at frame 6 to 144 at frame 29.
            v = static_cast<std::uint8_t>(1 + (d / 3) % 63);
          } else if (f >= 12) {
            // From frame 12 on, everything outside the disc becomes bands of the blue ramp, each 4
            // rows high.
            v = static_cast<std::uint8_t>(64 + (y / 4) % 63);
          }
        }
      }
    } else if (f >= 30 && f < 54) {
      // A chequered flag sweeps in from the left, over half the picture.
      const int edge = (f - 29) * 5;
      // The edge grows 5 columns a frame, reaching 120 at frame 53; the squares are 32 pixels and
      // alternate between entries 128 and 129.
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < edge && x < kSide; ++x)
          p.pixels[static_cast<std::size_t>(y * kSide + x)] = ((x / 32 + y / 32) % 2) ? 128 : 129;
    } else if (f >= 54) {
      // The flag stays; the ramps turn through the palette.
      Picture q = p;
      // Entry i takes the base colour of entry 1 + (i - 1 + k) % 63 with k = f - 53, so at frame
      // 54 entry 1 shows base entry 2 and entry 63 wraps to base entry 1. Only entries 1 to 63
      // change, giving one colour packet with skip 1 and count 63.
      for (int i = 1; i < 64; ++i) {
        const int from = 1 + (i - 1 + (f - 53)) % 63;
        for (int c = 0; c < 3; ++c) q.palette[static_cast<std::size_t>(3 * i + c)] = base.palette[static_cast<std::size_t>(3 * from + c)];
      }
      p.palette = q.palette;
    }
    frames.push_back(p);
  }
  return frames;
}

// Encodes the demo animation at 256 by 256 with default options and adds it to the disc tree under
// "orvel\anim256.flc".
void AddDemoAnimation(iso::Tree& tree) {
  tree.AddFile("orvel\\anim256.flc", FlicFileBytes(256, 256, DemoAnimation(), Options{}));
}

}  // namespace flic
