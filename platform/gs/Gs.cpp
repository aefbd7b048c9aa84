#include "platform/gs/Gs.h"

#include "platform/gs/GsBands.h"
#include "platform/gs/GsFront.h"
#include "platform/gs/GsPacked.h"
#include "platform/gs/GsPages.h"
#include "platform/gs/GsState.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace host::gs {
namespace detail {
namespace {

// host: 64 bytes past the end, so that the drawing code may read a whole word (or a
// vector) at any address below 4 MB.
alignas(64) std::uint8_t g_memory[kLocalMemorySize + 64];
std::uint64_t g_stamps = 0;
EventHook g_hook;
DisplayHook g_displayHook;

// The GS's revision and id as CSR reports them (bits 16-23 and 24-31).
constexpr std::uint64_t kCsrRevision = 0x1B;
constexpr std::uint64_t kCsrId = 0x55;

float FloatBits(std::uint64_t bits) {
  auto w = static_cast<std::uint32_t>(bits);
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

// Attribute bits (IIP .. FIX) in force: from PRIM when PRMODECONT.AC is 1, else
// from PRMODE; the primitive type always comes from PRIM.
std::uint64_t Attributes(const State& s) {
  return (s.reg[kRegPrmodecont] & 1) ? s.reg[kRegPrim] : s.reg[kRegPrmode];
}

void SetEvent(State& s, std::uint64_t bits) {
  for (std::uint32_t bit = 0; bit < 5; ++bit) {
    std::uint64_t m = std::uint64_t{1} << bit;
    if (!(bits & m)) continue;
    bool newly = !(s.csr & m);
    s.csr |= m;
    if (newly && g_hook) g_hook(bit, !((s.imr >> (8 + bit)) & 1));
  }
}

// The vertices a primitive of each PRIM type takes (7: reserved, none drawn).
constexpr int kVerticesOf[8] = {1, 2, 2, 3, 3, 3, 2, 1};

// Out of line, one copy for each kind of vertex write: the attribute writes around it
// (WriteRegister) then need no stack frame.
template <bool withFog, bool drawKick>
[[gnu::noinline]] void VertexKick(State& s, std::uint64_t xyz) {
  const std::uint64_t attr = Attributes(s);
  const std::uint64_t offset = s.reg[kRegXyoffset1 + ((attr >> 9) & 1)];
  const int type = static_cast<int>(s.reg[kRegPrim] & 7);
  // mend: a loaded state may hold more queued vertices than its PRIM type keeps (a line
  // or sprite with two); the next kick then went past the queue's end, over the
  // registers after it, and the primitive never drew again. The surplus is dropped.
  if (s.queued >= kVerticesOf[type]) s.queued = kVerticesOf[type] - 1;
  // Made in place: the next free slot of the queue.
  Vertex& v = s.queue[s.queued++];
  v.x = static_cast<std::int32_t>(xyz & 0xffff) - static_cast<std::int32_t>(offset & 0xffff);
  v.y = static_cast<std::int32_t>((xyz >> 16) & 0xffff) - static_cast<std::int32_t>((offset >> 32) & 0xffff);
  if constexpr (withFog) {
    v.z = static_cast<std::uint32_t>((xyz >> 32) & 0xffffff);
    s.reg[kRegFog] = (xyz >> 56) << 56;
  } else {
    v.z = static_cast<std::uint32_t>(xyz >> 32);
  }
  v.f = static_cast<std::uint8_t>(s.reg[kRegFog] >> 56);
  const std::uint64_t rgbaq = s.reg[kRegRgbaq], st = s.reg[kRegSt], uv = s.reg[kRegUv];
  v.r = static_cast<std::uint8_t>(rgbaq);
  v.g = static_cast<std::uint8_t>(rgbaq >> 8);
  v.b = static_cast<std::uint8_t>(rgbaq >> 16);
  v.a = static_cast<std::uint8_t>(rgbaq >> 24);
  v.q = FloatBits(rgbaq >> 32);
  v.s = FloatBits(st);
  v.t = FloatBits(st >> 32);
  v.u = static_cast<std::int32_t>(uv & 0x3fff);
  v.v = static_cast<std::int32_t>((uv >> 16) & 0x3fff);

  switch (type) {
    case 0:  // point
      if (drawKick) DrawPrimitive(s, type, s.queue);
      s.queued = 0;
      break;
    case 1:  // line
    case 6:  // sprite
      if (s.queued == 2) {
        if (drawKick) DrawPrimitive(s, type, s.queue);
        s.queued = 0;
      }
      break;
    case 2:  // line strip: the last vertex starts the next line
      if (s.queued == 2) {
        if (drawKick) DrawPrimitive(s, type, s.queue);
        s.queue[0] = s.queue[1];
        s.queued = 1;
      }
      break;
    case 3:  // triangle
      if (s.queued == 3) {
        if (drawKick) DrawPrimitive(s, type, s.queue);
        s.queued = 0;
      }
      break;
    case 4:  // triangle strip: keep the last two
      if (s.queued == 3) {
        if (drawKick) DrawPrimitive(s, type, s.queue);
        s.queue[0] = s.queue[1];
        s.queue[1] = s.queue[2];
        s.queued = 2;
      }
      break;
    case 5:  // triangle fan: keep the first and the last
      if (s.queued == 3) {
        if (drawKick) DrawPrimitive(s, type, s.queue);
        s.queue[1] = s.queue[2];
        s.queued = 2;
      }
      break;
    default:  // reserved type: nothing is drawn
      ReportOnce("PRIM type 7", s.reg[kRegPrim]);
      s.queued = 0;
      break;
  }
}

std::uint64_t MergeId(std::uint64_t old, std::uint64_t data) {
  auto id = static_cast<std::uint32_t>(data);
  auto mask = static_cast<std::uint32_t>(data >> 32);
  return (old & ~mask) | (id & mask);
}

bool MachineVisible(std::uint8_t addr) { return addr == kRegSignal || addr == kRegFinish || addr == kRegLabel; }

// What the machine sees of a SIGNAL, FINISH or LABEL write: SIGLBLID and the CSR events
// (the event hook runs for an event newly set).
void MachineVisibleWrite(State& s, std::uint8_t addr, std::uint64_t data) {
  switch (addr) {
    case kRegSignal:
      s.siglblid = (s.siglblid & ~std::uint64_t{0xffffffff}) | MergeId(s.siglblid & 0xffffffff, data);
      SetEvent(s, kCsrSignal);
      return;
    case kRegFinish: SetEvent(s, kCsrFinish); return;
    case kRegLabel: s.siglblid = (s.siglblid & 0xffffffff) | MergeId(s.siglblid >> 32, data) << 32; return;
    default: return;
  }
}

}  // namespace

std::uint64_t NewStamp() { return ++g_stamps; }

State g_state;
std::uint8_t* Mem() { return g_memory; }

void ResetDrawing(State& s) {
  CloseTransfer(s);  // its pages marked before it is forgotten
  State fresh;
  // The display side and the event registers belong to the privileged bus.
  fresh.pmode = s.pmode;
  fresh.smode1 = s.smode1;
  fresh.smode2 = s.smode2;
  fresh.srfsh = s.srfsh;
  fresh.synch1 = s.synch1;
  fresh.synch2 = s.synch2;
  fresh.syncv = s.syncv;
  fresh.dispfb[0] = s.dispfb[0];
  fresh.dispfb[1] = s.dispfb[1];
  fresh.display[0] = s.display[0];
  fresh.display[1] = s.display[1];
  fresh.bgcolor = s.bgcolor;
  fresh.csr = s.csr & kCsrField;
  fresh.imr = s.imr;
  fresh.busdir = s.busdir;
  s = fresh;
}

void ReportOnce(const char* what, std::uint64_t value) {
  // Also from the drawing threads (a texture sampled in a mode the model does not draw).
  static std::mutex lock;
  static std::set<std::string> reported;
  const std::lock_guard<std::mutex> hold(lock);
  if (reported.insert(what).second) {
    std::fprintf(stderr, "gs: %s not modelled (value 0x%016llx)\n", what, static_cast<unsigned long long>(value));
  }
}

}  // namespace detail

using detail::Field;
using detail::GetState;
using detail::State;

void Reset() {
  detail::FinishDrawing();
  detail::CloseTransfer(detail::g_state);
  std::memset(detail::g_memory, 0, sizeof detail::g_memory);
  detail::MarkAllWritten();
  detail::g_state = State{};
}

std::uint8_t* LocalMemory() {
  // The caller may read anything drawn, and write anywhere, also where a transfer only
  // compares.
  detail::FinishDrawing();
  detail::StopMatchingTransfer(detail::g_state);
  detail::MarkAllWritten();
  return detail::g_memory;
}

namespace detail {
namespace {

[[gnu::noinline]] void WriteOtherRegister(State& s, std::uint8_t addr, std::uint64_t data);

// A vertex attribute written while sprites are held: they are drawn first.
[[gnu::noinline]] void DrawHeldThenStore(State& s, std::uint8_t addr, std::uint64_t data) {
  DrawHeldStack();
  s.reg[addr] = data;
}

}  // namespace
}  // namespace detail

namespace detail {

void TakeRegister(std::uint8_t addr, std::uint64_t data) {
  State& s = GetState();
  // Most of what a frame sends, taken before the general switch: the vertex attributes
  // RGBAQ, ST and UV (0x01-0x03) and the drawing kicks XYZF2 and XYZ2 (0x04, 0x05).
  if (static_cast<unsigned>(addr) - kRegRgbaq <= kRegUv - kRegRgbaq) {
    if (detail::g_spritesHeld) return detail::DrawHeldThenStore(s, addr, data);
    s.reg[addr] = data;
    return;
  }
  if (addr == kRegXyzf2) return detail::VertexKick<true, true>(s, data);
  if (addr == kRegXyz2) return detail::VertexKick<false, true>(s, data);
  detail::WriteOtherRegister(s, addr, data);
}

void TakeVertex(std::uint8_t addr, std::uint64_t data, unsigned attributes, std::uint64_t rgbaq, std::uint64_t st) {
  State& s = GetState();
  if (attributes != 0) {
    // As their own writes would: the held sprites are drawn at the first.
    if (detail::g_spritesHeld) detail::DrawHeldStack();
    if (attributes & 1) s.reg[kRegRgbaq] = rgbaq;
    if (attributes & 2) s.reg[kRegSt] = st;
  }
  TakeRegister(addr, data);
}

void TakeHeld() {
  DrawHeldSprites();
  PublishQueued();
}

void TakePacked(std::uint64_t regs, std::uint32_t nreg, std::uint32_t reg, std::uint32_t q, const std::uint8_t* items,
                std::size_t count) {
  for (std::size_t k = 0; k < count; ++k, items += 16) {
    std::uint64_t lo, hi;
    std::memcpy(&lo, items, 8);
    std::memcpy(&hi, items + 8, 8);
    PackedItem(static_cast<std::uint32_t>(regs >> (4 * reg)) & 0xf, lo, hi, q,
               [](std::uint8_t addr, std::uint64_t data) { TakeRegister(addr, data); });
    if (++reg == nreg) reg = 0;
  }
}

}  // namespace detail

bool WritePackedItems(std::uint64_t regs, std::uint32_t nreg, std::uint32_t reg, std::uint32_t& q,
                      const std::uint8_t* items, std::size_t count) {
  if (!detail::Fronted() || count == 0) return false;
  for (std::uint32_t k = 0; k < nreg; ++k) {
    const std::uint32_t desc = static_cast<std::uint32_t>(regs >> (4 * k)) & 0xf;
    if (desc == 0xb || desc == 0xe) return false;
  }
  if (!detail::FrontPacked(regs, nreg, reg, q, items, count)) return false;
  // The Q the items leave: that of their last ST.
  for (std::size_t k = count; k-- > 0 && k + nreg >= count;) {
    if ((static_cast<std::uint32_t>(regs >> (4 * ((reg + k) % nreg))) & 0xf) == 0x2) {
      std::memcpy(&q, items + 16 * k + 8, 4);
      break;
    }
  }
  return true;
}

void WriteRegister(std::uint8_t addr, std::uint64_t data) {
  if (!detail::Fronted()) return detail::TakeRegister(addr, data);
  if (!detail::MachineVisible(addr)) return detail::FrontRegister(addr, data);
  // The front thread draws the held sprites as the write would; the machine sees the
  // write's effects now, as it would with no front thread.
  detail::FrontHeld();
  detail::MachineVisibleWrite(GetState(), addr, data);
}

void ReleaseWrites() { detail::FrontRelease(); }

namespace detail {
namespace {

void WriteOtherRegister(State& s, std::uint8_t addr, std::uint64_t data) {
  // Vertex writes (XYZF2, XYZ2, XYZF3, XYZ3) keep held sprites held; others draw them.
  if ((addr & 0xf6) != kRegXyzf2) detail::DrawHeldSprites();
  if (addr >= kRegCount) {
    detail::ReportOnce("register address above 0x63", addr);
    return;
  }
  // One switch over the registers WriteRegister does not take itself (it takes RGBAQ,
  // ST, UV and the drawing kicks XYZF2 and XYZ2).
  switch (addr) {
    case kRegFog:
    case kRegXyoffset1:
    case kRegXyoffset2:
    case kRegTexflush:
    case kRegBitbltbuf:
    case kRegTrxpos:
    case kRegTrxreg:
      s.reg[addr] = data;  // read by vertex kicks and transfers, not by the drawing context
      return;
    case kRegXyzf3: detail::VertexKick<true, false>(s, data); return;
    case kRegXyz3: detail::VertexKick<false, false>(s, data); return;
    case kRegPrim:
      // A new strip of the same kind (only the type bits differ) keeps the context.
      if ((data ^ s.reg[kRegPrim]) >> 3) s.contextStamp = detail::NewStamp();
      s.reg[addr] = data;
      s.queued = 0;  // a new primitive starts its strip or fan afresh
      return;
    case kRegTex0_1:
    case kRegTex0_2:
      s.contextStamp = detail::NewStamp();
      s.reg[addr] = data;
      detail::MaybeLoadClut(s, data);
      return;
    case kRegTex2_1:
    case kRegTex2_2: {
      s.contextStamp = detail::NewStamp();
      // TEX2 replaces the palette fields of TEX0 (PSM and CBP .. CLD) and keeps the rest.
      const std::uint64_t keep = ~((std::uint64_t{0x3f} << 20) | (~std::uint64_t{0} << 37));
      std::uint64_t& tex0 = s.reg[addr == kRegTex2_1 ? kRegTex0_1 : kRegTex0_2];
      tex0 = (tex0 & keep) | (data & ~keep);
      s.reg[addr] = data;
      detail::MaybeLoadClut(s, tex0);
      return;
    }
    case kRegTrxdir:
      s.reg[addr] = data;
      detail::StartTransfer(s, data);
      return;
    case kRegHwreg: detail::TransferData(s, data); return;
    case kRegSignal:
    case kRegFinish:
    case kRegLabel: detail::MachineVisibleWrite(s, addr, data); return;
    default:
      // Every other register is read by the drawing context.
      s.contextStamp = detail::NewStamp();
      s.reg[addr] = data;
      return;
  }
}

}  // namespace
}  // namespace detail

// WriteHwreg and WriteHwregWords: beside the transfer they feed (GsTransfer.cpp).

std::uint64_t ReadPrivileged(std::uint32_t addr) {
  // A program that reads the GS's registers (FINISH, SIGNAL, the field) may go on to
  // read what was drawn.
  detail::FinishDrawing();
  const State& s = GetState();
  switch (addr) {
    case kPmode: return s.pmode;
    case kSmode1: return s.smode1;
    case kSmode2: return s.smode2;
    case kSrfsh: return s.srfsh;
    case kSynch1: return s.synch1;
    case kSynch2: return s.synch2;
    case kSyncv: return s.syncv;
    case kDispfb1: return s.dispfb[0];
    case kDisplay1: return s.display[0];
    case kDispfb2: return s.dispfb[1];
    case kDisplay2: return s.display[1];
    case kExtbuf: return s.extbuf;
    case kExtdata: return s.extdata;
    case kExtwrite: return s.extwrite;
    case kBgcolor: return s.bgcolor;
    case kCsr:
      // FIFO (bits 14-15) always reads empty: drawing completes at each write.
      return s.csr | std::uint64_t{1} << 14 | detail::kCsrRevision << 16 | detail::kCsrId << 24;
    case kImr: return s.imr;
    case kBusdir: return s.busdir;
    case kSiglblid: return s.siglblid;
    default: return 0;
  }
}

void WritePrivileged(std::uint32_t addr, std::uint64_t data) {
  if (detail::Fronted())
    detail::FrontHeld();
  else
    detail::TakeHeld();
  State& s = GetState();
  switch (addr) {
    case kPmode: s.pmode = data; return;
    case kSmode1: s.smode1 = data; return;
    case kSmode2: s.smode2 = data; return;
    case kSrfsh: s.srfsh = data; return;
    case kSynch1: s.synch1 = data; return;
    case kSynch2: s.synch2 = data; return;
    case kSyncv: s.syncv = data; return;
    case kDispfb1:
      s.dispfb[0] = data;
      if (detail::g_displayHook) detail::g_displayHook();
      return;
    case kDisplay1: s.display[0] = data; return;
    case kDispfb2: s.dispfb[1] = data; return;
    case kDisplay2: s.display[1] = data; return;
    case kExtbuf: s.extbuf = data; return;
    case kExtdata: s.extdata = data; return;
    case kExtwrite: s.extwrite = data; return;
    case kBgcolor: s.bgcolor = data; return;
    case kCsr:
      s.csr &= ~(data & 0x1f);  // writing 1 clears an event
      if (data & kCsrReset) {
        detail::FinishDrawing();
        detail::ResetDrawing(s);
      }
      return;
    case kImr: s.imr = data; return;
    case kBusdir: s.busdir = data; return;
    case kSiglblid: s.siglblid = data; return;
    default: return;
  }
}

void SetField(int field) {
  State& s = GetState();
  s.csr = field ? (s.csr | kCsrField) : (s.csr & ~kCsrField);
}

void RaiseEvent(std::uint32_t csrBits) { detail::SetEvent(GetState(), csrBits & 0x1f); }

void SetEventHook(EventHook hook) { detail::g_hook = std::move(hook); }

void SetDisplayHook(DisplayHook hook) { detail::g_displayHook = std::move(hook); }

int AutomaticDrawingThreads() {
  if (const char* fixed = std::getenv("VANTRA_GS_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(fixed, &end, 10);
    if (end != fixed && *end == '\0' && n >= 1 && n <= detail::kMaxDrawingThreads) return static_cast<int>(n);
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  // The caller keeps a processor of its own where there are three or more.
  return cpus <= 1 ? 1 : std::clamp(cpus - 1, 2, kAutomaticDrawingThreadsLimit);
}

void SetDrawingThreads(int threads) {
  detail::StartDrawingThreads(threads == 0 ? AutomaticDrawingThreads() : threads);
}

int DrawingThreads() { return detail::g_drawingThreads; }

void FinishDrawing() { detail::FinishDrawing(); }

}  // namespace host::gs
