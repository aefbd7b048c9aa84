#include "platform/gif/Gif.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/gif/GifCapture.h"
#include "platform/gs/Gs.h"
#include "platform/gs/GsPacked.h"
#include "platform/gs/GsRegisters.h"

#include "platform/devices/DeviceFault.h"
#include "platform/hwreg/HwRegisters.h"

namespace host::gif {

extern std::vector<CaptureWrite>* g_captureWrites;  // GifCapture.cpp

namespace {

constexpr std::uint32_t kOne = 0x3f800000;  // 1.0f: Q after a tag
// Queued quadwords are sent from a copy of at most this many at a time.
constexpr std::size_t kChunkQwords = 64;

struct PathState {
  std::vector<std::uint64_t> queue;  // waiting quadwords, two words each
  std::size_t head = 0;              // first unsent word of the queue
  bool inPacket = false;             // a packet has started and its EOP tag is not done
  bool inTag = false;                // data of the current tag is still to come
  GifTag tag{};
  std::uint32_t remaining = 0;  // data items of the current tag still to come
  std::uint32_t index = 0;      // data items of the current tag done
  std::uint32_t reg = 0;        // index % nreg: the register descriptor of the next item
  std::uint32_t q = kOne;

  bool HasQueued() const { return head < queue.size(); }
};

struct GifState {
  PathState paths[4];
  int owner = 0;  // the path that holds the GIF (0: none)
  bool pumping = false;
  bool path3Masked = false;
  std::uint32_t ctrl = 0;
  std::uint32_t mode = 0;
  std::uint32_t lastTag[4]{};
  std::uint32_t p3Tag = 0;
  Output* output = nullptr;
};

GifState g;

// The console's quadwords are little-endian: word i of a quadword at byte 8 * i.
std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Where the register writes go. The GS model is called directly (a call per write, no
// dispatch through Output), and what it is sent is recorded while a frame capture runs.
struct GsSink {
  void Register(std::uint8_t address, std::uint64_t value) const {
    // An address past the registers writes nothing (the GS reports it), so it is not kept.
    if (g_captureWrites && address < gs::kRegCount) g_captureWrites->push_back({address, value});
    gs::WriteRegister(address, value);
  }
  void Image(const std::uint8_t* bytes, std::size_t words) const {
    if (g_captureWrites) {
      for (std::size_t k = 0; k < words; ++k) g_captureWrites->push_back({kCaptureImageData, Load64(bytes + 8 * k)});
    }
    gs::WriteHwregWords(bytes, words);
  }
};

// The output a test has set.
struct OutputSink {
  Output* out;
  void Register(std::uint8_t address, std::uint64_t value) const { out->WriteRegister(address, value); }
  void Image(const std::uint8_t* bytes, std::size_t words) const {
    for (std::size_t k = 0; k < words; ++k) out->WriteHwreg(Load64(bytes + 8 * k));
  }
};

template <class Sink>
void WritePacked(const Sink& out, PathState& p, std::uint32_t desc, std::uint64_t lo, std::uint64_t hi) {
  if (desc == 0xb) ReportUnhandledOnce("GIF PACKED descriptor 0xB (reserved)");
  gs::PackedItem(desc, lo, hi, p.q, [&out](std::uint8_t address, std::uint64_t value) { out.Register(address, value); });
}

void EndOfTag(int path, PathState& p) {
  p.inTag = false;
  if (p.tag.eop) {
    p.inPacket = false;
    if (g.owner == path) g.owner = 0;
  }
}

// A tag quadword of a path that holds the GIF (or takes it with this tag).
template <class Sink>
void StartTag(const Sink& out, int path, PathState& p, std::uint64_t lo, std::uint64_t hi) {
  p.tag = GifTag::Decode(lo, hi);
  p.inTag = true;
  p.inPacket = true;
  g.owner = path;
  p.q = kOne;
  p.index = 0;
  p.reg = 0;
  g.lastTag[0] = static_cast<std::uint32_t>(lo);
  g.lastTag[1] = static_cast<std::uint32_t>(lo >> 32);
  g.lastTag[2] = static_cast<std::uint32_t>(hi);
  g.lastTag[3] = static_cast<std::uint32_t>(hi >> 32);
  if (path == kPath3) g.p3Tag = static_cast<std::uint32_t>(lo & 0xffff);
  switch (p.tag.flg) {
    case kFlgPacked:
      if (p.tag.pre) out.Register(0x00, p.tag.prim);
      p.remaining = p.tag.nloop * p.tag.nreg;
      break;
    case kFlgReglist: p.remaining = p.tag.nloop * p.tag.nreg; break;
    default: p.remaining = p.tag.nloop; break;
  }
  if (p.remaining == 0) EndOfTag(path, p);
}

// Sends quadwords of a path that holds the GIF, or is granted it at its next tag, until
// they run out or its packet ends; returns the quadwords taken. The data items of a tag
// go in runs, without looking at the arbitration between them.
template <class Sink>
std::size_t Send(const Sink& out, int path, const std::uint8_t* data, std::size_t quadwords) {
  PathState& p = g.paths[path];
  std::size_t i = 0;
  while (i < quadwords) {
    const std::uint8_t* q = data + 16 * i;
    if (!p.inTag) {
      ++i;
      StartTag(out, path, p, Load64(q), Load64(q + 8));
      if (!p.inPacket) break;
      continue;
    }
    std::size_t take;
    switch (p.tag.flg) {
      case kFlgPacked: {
        take = std::min<std::size_t>(p.remaining, quadwords - i);
        const std::uint64_t regs = p.tag.regs;
        const std::uint32_t nreg = p.tag.nreg;
        std::uint32_t reg = p.reg;
        if constexpr (std::is_same_v<Sink, GsSink>) {
          // To the GS model's front thread whole where it has one (and no capture wants
          // each write).
          if (!g_captureWrites && gs::WritePackedItems(regs, nreg, reg, p.q, q, take)) {
            p.reg = static_cast<std::uint32_t>((reg + take) % nreg);
            p.index += static_cast<std::uint32_t>(take);
            p.remaining -= static_cast<std::uint32_t>(take);
            break;
          }
        }
        std::size_t k = 0;
        if (nreg == 3 && (regs & 0xfff) == 0x412) {
          // ST, RGBAQ, XYZF2: the vertex the VU1 programs send. Up to a vertex's start
          // item by item, then whole vertices with their descriptors known here.
          for (; k < take && reg != 0; ++k, q += 16) {
            WritePacked(out, p, static_cast<std::uint32_t>(regs >> (4 * reg)) & 0xf, Load64(q), Load64(q + 8));
            if (++reg == nreg) reg = 0;
          }
          for (; k + 3 <= take; k += 3, q += 48) {
            WritePacked(out, p, 0x2, Load64(q), Load64(q + 8));
            WritePacked(out, p, 0x1, Load64(q + 16), Load64(q + 24));
            WritePacked(out, p, 0x4, Load64(q + 32), Load64(q + 40));
          }
        }
        for (; k < take; ++k, q += 16) {
          WritePacked(out, p, static_cast<std::uint32_t>(regs >> (4 * reg)) & 0xf, Load64(q), Load64(q + 8));
          if (++reg == nreg) reg = 0;
        }
        p.reg = reg;
        p.index += static_cast<std::uint32_t>(take);
        p.remaining -= static_cast<std::uint32_t>(take);
        break;
      }
      case kFlgReglist:
        take = 1;
        for (int half = 0; half < 2; ++half) {
          if (p.remaining == 0) break;  // the odd last half is padding
          const std::uint32_t desc = static_cast<std::uint32_t>(p.tag.regs >> (4 * p.reg)) & 0xf;
          if (desc < 0xe) out.Register(static_cast<std::uint8_t>(desc), Load64(q + 8 * half));
          ++p.index;
          if (++p.reg == p.tag.nreg) p.reg = 0;
          --p.remaining;
        }
        break;
      default:
        take = std::min<std::size_t>(p.remaining, quadwords - i);
        out.Image(q, 2 * take);
        p.remaining -= static_cast<std::uint32_t>(take);
        break;
    }
    i += take;
    if (p.remaining == 0) {
      EndOfTag(path, p);
      if (!p.inPacket) break;
    }
  }
  return i;
}

bool MayStart(int path) {
  if (g.ctrl & 0x8) return false;  // paused
  return !(path == kPath3 && g.path3Masked);
}

// True when the path's next quadword goes now: it holds the GIF, or the GIF is free and
// no path before it in priority waits to start.
bool Granted(int path) {
  if (g.ctrl & 0x8) return false;
  if (g.owner != 0) return g.owner == path;
  if (!MayStart(path)) return false;
  for (int other = kPath1; other < path; ++other) {
    if (g.paths[other].HasQueued() && MayStart(other)) return false;
  }
  return true;
}

template <class Sink>
void PumpWith(const Sink& out) {
  if (g.pumping) return;
  g.pumping = true;
  std::uint64_t chunk[2 * kChunkQwords];
  for (;;) {
    int path = g.owner;
    if (path == 0) {
      for (int candidate = kPath1; candidate <= kPath3; ++candidate) {
        if (g.paths[candidate].HasQueued() && MayStart(candidate)) {
          path = candidate;
          break;
        }
      }
      if (path == 0) break;
    }
    PathState& p = g.paths[path];
    if (!p.HasQueued() || (g.ctrl & 0x8)) break;
    // Send this path's quadwords until they run out or its packet ends; from a copy, as
    // the queue may grow while they are sent.
    const std::size_t n = std::min(kChunkQwords, (p.queue.size() - p.head) / 2);
    std::memcpy(chunk, p.queue.data() + p.head, 16 * n);
    const std::size_t sent = Send(out, path, reinterpret_cast<const std::uint8_t*>(chunk), n);
    p.head += 2 * sent;
    if (!p.HasQueued()) {
      p.queue.clear();
      p.head = 0;
    }
  }
  g.pumping = false;
}

void Pump() {
  if (g.output != nullptr) {
    PumpWith(OutputSink{g.output});
  } else {
    PumpWith(GsSink{});
    gs::ReleaseWrites();
  }
}

// New quadwords of a path: sent straight from the caller's memory while the path has
// the GIF and nothing of its own waits; what cannot go now waits in the path's queue.
template <class Sink>
void FeedWith(const Sink& out, int path, const std::uint8_t* data, std::size_t quadwords) {
  PathState& p = g.paths[path];
  const bool waiting = p.HasQueued();
  if (!g.pumping && !waiting) {
    g.pumping = true;
    while (quadwords > 0 && !p.HasQueued() && Granted(path)) {
      const std::size_t sent = Send(out, path, data, quadwords);
      data += 16 * sent;
      quadwords -= sent;
    }
    g.pumping = false;
  }
  if (quadwords > 0) {
    // After what waited before; before what was queued while these were being sent.
    const std::size_t at = waiting ? p.queue.size() : p.head;
    p.queue.insert(p.queue.begin() + static_cast<std::ptrdiff_t>(at), 2 * quadwords, 0);
    std::memcpy(p.queue.data() + at, data, 16 * quadwords);
  }
  PumpWith(out);
}

void FeedBytes(int path, const std::uint8_t* data, std::size_t quadwords) {
  if (path < kPath1 || path > kPath3) host::DeviceFault("GIF: no path %d", path);
  if (g.output != nullptr) {
    FeedWith(OutputSink{g.output}, path, data, quadwords);
  } else {
    FeedWith(GsSink{}, path, data, quadwords);
    gs::ReleaseWrites();
  }
}

}  // namespace

void SetOutput(Output* output) { g.output = output; }

void Feed(int path, const std::uint64_t* data, std::size_t quadwords) {
  FeedBytes(path, reinterpret_cast<const std::uint8_t*>(data), quadwords);
}

// Two 32-bit words, lowest first, are the 64-bit word they make on a little-endian host.
static_assert(std::endian::native == std::endian::little);
void FeedWords(int path, const std::uint32_t* words, std::size_t quadwords) {
  FeedBytes(path, reinterpret_cast<const std::uint8_t*>(words), quadwords);
}

bool PathIdle(int path) { return !g.paths[path].inPacket && !g.paths[path].HasQueued(); }

bool Idle() { return PathIdle(kPath1) && PathIdle(kPath2) && PathIdle(kPath3); }

void SetPath3Mask(bool masked) {
  g.path3Masked = masked;
  if (!masked) Pump();
}

void WriteRegister32(std::uint32_t address, std::uint32_t value) {
  switch (address) {
    case GIF_CTRL:
      if (value & 1) {
        Output* output = g.output;
        Reset();
        g.output = output;
      }
      g.ctrl = value & 0x8;
      if (!(g.ctrl & 0x8)) Pump();
      break;
    case GIF_MODE: g.mode = value & 0x5; break;
    default: ReportUnhandledOnce("GIF register write at a read-only or unknown address"); break;
  }
}

std::uint32_t ReadRegister32(std::uint32_t address) {
  const PathState& owner = g.paths[g.owner];
  switch (address) {
    case GIF_CTRL: return g.ctrl;
    case GIF_MODE: return g.mode;
    case GIF_STAT: {
      std::uint32_t stat = (g.mode & 1) | (g.path3Masked ? 2u : 0u) | (g.mode & 4) | (g.ctrl & 8);
      if (g.paths[kPath3].HasQueued() && g.owner != kPath3) stat |= 1u << 6;
      if (g.paths[kPath2].HasQueued() && g.owner != kPath2) stat |= 1u << 7;
      if (g.paths[kPath1].HasQueued() && g.owner != kPath1) stat |= 1u << 8;
      if (g.owner != 0) stat |= 1u << 9 | static_cast<std::uint32_t>(g.owner) << 10;
      return stat;
    }
    case GIF_TAG0: return g.lastTag[0];
    case GIF_TAG1: return g.lastTag[1];
    case GIF_TAG2: return g.lastTag[2];
    case GIF_TAG3: return g.lastTag[3];
    case GIF_CNT: return g.owner ? (owner.tag.nloop - owner.index / owner.tag.nreg) & 0x7fff : 0;
    case GIF_P3CNT: {
      const PathState& p3 = g.paths[kPath3];
      return p3.inTag ? (p3.tag.nloop - p3.index / p3.tag.nreg) & 0x7fff : 0;
    }
    case GIF_P3TAG: return g.p3Tag;
    default: ReportUnhandledOnce("GIF register read at an unknown address"); return 0;
  }
}

void Reset() {
  Output* output = g.output;
  g = GifState{};
  g.output = output;
}

}  // namespace host::gif
