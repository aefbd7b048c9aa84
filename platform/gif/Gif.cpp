#include "platform/gif/Gif.h"

#include <vector>

#include "platform/devices/DeviceFault.h"
#include "platform/hwreg/HwRegisters.h"

namespace host::gif {

// The GS model's side; defined with the GS binding (GifGsOutput.cpp).
Output& GsOutput();

namespace {

constexpr std::uint32_t kOne = 0x3f800000;  // 1.0f: Q after a tag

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

Output& Out() { return g.output ? *g.output : GsOutput(); }

void WritePacked(PathState& p, std::uint32_t desc, std::uint64_t lo, std::uint64_t hi) {
  const std::uint32_t w0 = static_cast<std::uint32_t>(lo), w1 = static_cast<std::uint32_t>(lo >> 32);
  const std::uint32_t w2 = static_cast<std::uint32_t>(hi), w3 = static_cast<std::uint32_t>(hi >> 32);
  Output& out = Out();
  switch (desc) {
    case 0x0: out.WriteRegister(0x00, lo & 0x7ff); break;  // PRIM
    case 0x1:                                              // RGBAQ with the current Q
      out.WriteRegister(0x01, (w0 & 0xff) | (w1 & 0xff) << 8 | (w2 & 0xff) << 16 |
                                  std::uint64_t{w3 & 0xff} << 24 | std::uint64_t{p.q} << 32);
      break;
    case 0x2:  // ST; Q waits for the next RGBAQ
      out.WriteRegister(0x02, lo);
      p.q = w2;
      break;
    case 0x3: out.WriteRegister(0x03, (w0 & 0x3fff) | (w1 & 0x3fff) << 16); break;  // UV
    case 0x4: {                                                                   // XYZF2
      const std::uint64_t v = (w0 & 0xffff) | (w1 & 0xffff) << 16 | std::uint64_t{(w2 >> 4) & 0xffffff} << 32 |
                              std::uint64_t{(w3 >> 4) & 0xff} << 56;
      out.WriteRegister((w3 & 0x8000) ? 0x0c : 0x04, v);
      break;
    }
    case 0x5: {  // XYZ2
      const std::uint64_t v = (w0 & 0xffff) | (w1 & 0xffff) << 16 | std::uint64_t{w2} << 32;
      out.WriteRegister((w3 & 0x8000) ? 0x0d : 0x05, v);
      break;
    }
    case 0x6: case 0x7: case 0x8: case 0x9:  // TEX0_1/2, CLAMP_1/2
      out.WriteRegister(static_cast<std::uint8_t>(desc), lo);
      break;
    case 0xa: out.WriteRegister(0x0a, std::uint64_t{(w3 >> 4) & 0xff} << 56); break;  // FOG
    case 0xb: ReportUnhandledOnce("GIF PACKED descriptor 0xB (reserved)"); break;
    case 0xc: case 0xd: out.WriteRegister(static_cast<std::uint8_t>(desc), lo); break;  // XYZF3, XYZ3
    case 0xe: out.WriteRegister(static_cast<std::uint8_t>(w2 & 0xff), lo); break;     // A+D
    default: break;                                                                   // NOP
  }
}

void EndOfTag(int path, PathState& p) {
  p.inTag = false;
  if (p.tag.eop) {
    p.inPacket = false;
    if (g.owner == path) g.owner = 0;
  }
}

// One quadword of a path that holds the GIF.
void Process(int path, std::uint64_t lo, std::uint64_t hi) {
  PathState& p = g.paths[path];
  if (!p.inTag) {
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
        if (p.tag.pre) Out().WriteRegister(0x00, p.tag.prim);
        p.remaining = p.tag.nloop * p.tag.nreg;
        break;
      case kFlgReglist: p.remaining = p.tag.nloop * p.tag.nreg; break;
      default: p.remaining = p.tag.nloop; break;
    }
    if (p.remaining == 0) EndOfTag(path, p);
    return;
  }
  switch (p.tag.flg) {
    case kFlgPacked: {
      const std::uint32_t desc = static_cast<std::uint32_t>(p.tag.regs >> (4 * p.reg)) & 0xf;
      WritePacked(p, desc, lo, hi);
      ++p.index;
      if (++p.reg == p.tag.nreg) p.reg = 0;
      --p.remaining;
      break;
    }
    case kFlgReglist:
      for (std::uint64_t word : {lo, hi}) {
        if (p.remaining == 0) break;  // the odd last half is padding
        const std::uint32_t desc = static_cast<std::uint32_t>(p.tag.regs >> (4 * p.reg)) & 0xf;
        if (desc < 0xe) Out().WriteRegister(static_cast<std::uint8_t>(desc), word);
        ++p.index;
        if (++p.reg == p.tag.nreg) p.reg = 0;
        --p.remaining;
      }
      break;
    default:
      Out().WriteHwreg(lo);
      Out().WriteHwreg(hi);
      --p.remaining;
      break;
  }
  if (p.remaining == 0) EndOfTag(path, p);
}

bool MayStart(int path) {
  if (g.ctrl & 0x8) return false;  // paused
  return !(path == kPath3 && g.path3Masked);
}

void Pump() {
  if (g.pumping) return;
  g.pumping = true;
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
    // Send this path's quadwords until they run out or its packet ends.
    while (p.HasQueued()) {
      const std::uint64_t lo = p.queue[p.head], hi = p.queue[p.head + 1];
      p.head += 2;
      Process(path, lo, hi);
      if (!p.inPacket) break;
    }
    if (!p.HasQueued()) {
      p.queue.clear();
      p.head = 0;
    }
  }
  g.pumping = false;
}

}  // namespace

void SetOutput(Output* output) { g.output = output; }

void Feed(int path, const std::uint64_t* data, std::size_t quadwords) {
  if (path < kPath1 || path > kPath3) host::DeviceFault("GIF: no path %d", path);
  PathState& p = g.paths[path];
  p.queue.insert(p.queue.end(), data, data + 2 * quadwords);
  Pump();
}

void FeedWords(int path, const std::uint32_t* words, std::size_t quadwords) {
  if (path < kPath1 || path > kPath3) host::DeviceFault("GIF: no path %d", path);
  PathState& p = g.paths[path];
  const std::size_t at = p.queue.size();
  p.queue.resize(at + 2 * quadwords);
  std::uint64_t* out = p.queue.data() + at;
  for (std::size_t i = 0; i < 2 * quadwords; ++i) out[i] = words[2 * i] | std::uint64_t{words[2 * i + 1]} << 32;
  Pump();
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
