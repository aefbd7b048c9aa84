/*
 * Runs the DMA controller's channels over one static state, g. A CHCR write with STR set goes
 * through Start, which queues a machine event that calls Step. Step moves pending tag words to the
 * VIF, sends the current block with SendData, then either ends the channel with Finish or reads
 * the next chain tag with ReadTag; it returns early whenever the VIF cannot take more, and the
 * VIF's resume handler queues it again. Channels 3 and 4 are never queued: the image unit drives
 * them through the callbacks Reset installs, so Reset must run before any transfer.
 */
#include "platform/dma/Dmac.h"

#include <cstring>
#include <string>

#include "platform/devices/DeviceFault.h"
#include "platform/gif/Gif.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/ipu/Ipu.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/vif/Vif.h"

namespace host::dma {

namespace {

// Tag IDs as read from bits 28-30 of a tag's low word; kTagNames is indexed by the same value for
// reports.
enum TagId : std::uint32_t { kRefe = 0, kCnt = 1, kNext = 2, kRef = 3, kRefs = 4, kCall = 5, kRet = 6, kEnd = 7 };
const char* const kTagNames[8] = {"REFE", "CNT", "NEXT", "REF", "REFS", "CALL", "RET", "END"};

// CHCR bits: DIR (required for channel 1), TTE (tag transfer, VIF channels only), TIE (lets a
// tag's IRQ bit end the chain) and STR (the channel runs).
constexpr std::uint32_t kChcrDir = 1u << 0;
constexpr std::uint32_t kChcrTte = 1u << 6;
constexpr std::uint32_t kChcrTie = 1u << 7;
constexpr std::uint32_t kChcrStr = 1u << 8;

// One channel's registers plus the progress of its run, which survives between scheduled events.
struct Channel {
  std::uint32_t chcr = 0, madr = 0, qwc = 0, tadr = 0, asr[2]{}, sadr = 0;
  bool running = false;
  // True from ScheduleRun until its event starts, so a channel never has two events queued.
  bool scheduled = false;
  bool tagEnds = false;       // the last tag read ends the transfer after its data
  bool tagWordsPending = false;
  // The upper 64 bits of the last tag, held here until the VIF accepts them.
  std::uint32_t tagWords[2]{};
  std::uint32_t chainStart = 0;
  std::uint32_t tagAddress = 0;  // of the last tag read (for reports)
  // haveTag stays false until the first ReadTag after a start, so Where reports a normal transfer
  // from MADR until then.
  std::uint64_t tagLow = 0;
  bool haveTag = false;
};

struct DmacState {
  Channel ch[kChannels];
  // Bit 0 is the enable: Step and the image unit's paths move nothing while it is clear.
  std::uint32_t ctrl = 1;
  std::uint32_t stat = 0;
  std::uint32_t pcr = 0, sqwc = 0, rbsr = 0, rbor = 0;
};

DmacState g;

const char* ChannelName(int c) {
  switch (c) {
    case 0: return "VIF0";
    case 1: return "VIF1";
    case 2: return "GIF";
    case 3: return "from IPU";
    case 4: return "to IPU";
    case 8: return "from scratchpad";
    case 9: return "to scratchpad";
    default: return "unused";
  }
}

// Bits 28-31 and the low byte are dropped, so any register of a channel maps to it: 0x1000b430
// becomes 0x000b400, channel 4.
int ChannelOf(std::uint32_t address) {
  switch (address & 0xfffff00) {
    case 0x0008000: return 0;
    case 0x0009000: return 1;
    case 0x000a000: return 2;
    case 0x000b000: return 3;
    case 0x000b400: return 4;
    case 0x000c000: return 5;
    case 0x000c400: return 6;
    case 0x000c800: return 7;
    case 0x000d000: return 8;
    case 0x000d400: return 9;
    default: return -1;
  }
}

std::string Where(int c) {
  const Channel& ch = g.ch[c];
  char text[200];
  if (ch.haveTag) {
    // The tag fields come from tagLow: ID from bits 28-30, QWC from the low 16 bits, ADDR from
    // bits 32-62. Reports start with "DMA channel", which Step's rethrow relies on.
    std::snprintf(text, sizeof text, "DMA channel %d (%s), chain started at 0x%08x, tag at 0x%08x (%s, QWC %u, ADDR 0x%08x)",
                  c, ChannelName(c), ch.chainStart, ch.tagAddress, kTagNames[(ch.tagLow >> 28) & 7],
                  static_cast<unsigned>(ch.tagLow & 0xffff), static_cast<unsigned>((ch.tagLow >> 32) & 0x7fffffff));
  } else {
    std::snprintf(text, sizeof text, "DMA channel %d (%s), normal transfer from 0x%08x", c, ChannelName(c), ch.madr);
  }
  return text;
}

// The host pointer of [address, address + bytes); the SPR flag (bit 31) selects the
// scratchpad.
void* Resolve(int c, std::uint32_t address, std::uint32_t bytes, const char* what) {
  void* p = nullptr;
  // Only the low 14 bits are a scratchpad offset, checked against kScratchpadSize: 0x80000100 with
  // 64 bytes asks for offset 0x100.
  if (address & 0x80000000u) {
    const std::uint32_t offset = address & 0x3fff;
    if (offset + bytes <= kScratchpadSize) p = EePointer(kScratchpadBase + offset, bytes);
  } else {
    p = EePointer(address, bytes);
  }
  if (p == nullptr) {
    host::DeviceFault("%s: %s at 0x%08x (%u bytes) lies outside console memory", Where(c).c_str(), what, address,
                      bytes);
  }
  return p;
}

void* Scratchpad(int c, std::uint32_t sadr, std::uint32_t bytes) {
  // SADR is quadword-aligned and must not run past the scratchpad's end; this range does not wrap.
  const std::uint32_t offset = sadr & 0x3ff0;
  if (offset + bytes > kScratchpadSize) {
    host::DeviceFault("%s: scratchpad range 0x%04x + %u bytes runs past the scratchpad", Where(c).c_str(), offset,
                      bytes);
  }
  return EePointer(kScratchpadBase + offset, bytes);
}

void Finish(int c) {
  Channel& ch = g.ch[c];
  // Running and STR are cleared before the interrupt is raised, so a handler reading CHCR or
  // calling ChannelBusy already sees the channel ended.
  ch.running = false;
  ch.chcr &= ~kChcrStr;
  g.stat |= 1u << c;
  host::RaiseDmac(c);
}

void ScheduleRun(int c);

// Null for the non-VIF channels, which Step uses to skip its VIF drain check.
vif::Vif* VifOf(int c) {
  if (c == 0) return &vif::Vif0();
  if (c == 1) return &vif::Vif1();
  return nullptr;
}

// Sends the channel's current data (MADR, QWC); false when the peripheral cannot take
// it now.
bool SendData(int c) {
  Channel& ch = g.ch[c];
  // QWC is at most 0xffff, so bytes is at most 0xffff0 and fits 32 bits.
  const std::uint32_t bytes = ch.qwc * 16;
  switch (c) {
    // The whole remaining block goes in one push; when the VIF refuses, nothing moves and MADR and
    // QWC stay as they were.
    case 0: case 1: {
      vif::Vif& vif = *VifOf(c);
      if (!vif.Accepting()) return false;
      const auto* words = static_cast<const std::uint32_t*>(Resolve(c, ch.madr, bytes, "data"));
      ch.madr += bytes;
      ch.qwc = 0;
      vif.Push(words, bytes / 4, 0);
      return true;
    }
    case 2: {
      const auto* data = static_cast<const std::uint64_t*>(Resolve(c, ch.madr, bytes, "data"));
      // The count is kept before QWC is cleared; the GIF takes it in quadwords.
      const std::uint32_t count = ch.qwc;
      ch.madr += bytes;
      ch.qwc = 0;
      gif::Feed(gif::kPath3, data, count);
      return true;
    }
    case 4: {  // memory to the image unit's input FIFO, as much as it has room for
      const int room = ipu::InputRoom();
      if (room <= 0) return false;
      // Sends only what fits: QWC 10 with room 4 pushes 4, leaves QWC 6 and returns false, so the
      // run stops until the unit reads its FIFO empty again.
      const std::uint32_t n = ch.qwc < static_cast<std::uint32_t>(room) ? ch.qwc : static_cast<std::uint32_t>(room);
      ipu::PushInput(static_cast<const std::uint8_t*>(Resolve(c, ch.madr, n * 16, "data")), static_cast<int>(n));
      ch.madr += n * 16;
      ch.qwc -= n;
      return ch.qwc == 0;
    }
    case 8: {  // scratchpad to memory
      void* to = Resolve(c, ch.madr, bytes, "destination");
      std::memmove(to, Scratchpad(c, ch.sadr, bytes), bytes);
      ch.madr += bytes;
      // SADR advances and wraps with the same mask: 0x3f00 + 0x100 bytes gives 0.
      ch.sadr = (ch.sadr + bytes) & 0x3ff0;
      ch.qwc = 0;
      return true;
    }
    case 9: {  // memory to scratchpad
      const void* from = Resolve(c, ch.madr, bytes, "data");
      std::memmove(Scratchpad(c, ch.sadr, bytes), from, bytes);
      ch.madr += bytes;
      ch.sadr = (ch.sadr + bytes) & 0x3ff0;
      ch.qwc = 0;
      return true;
    }
    // Channels 5 to 7: the data is dropped by zeroing QWC, so the channel still ends.
    default:
      ReportUnhandledOnce("DMA channel " + std::to_string(c) + " (not used by the program)");
      ch.qwc = 0;
      return true;
  }
}

void ReadTag(int c) {
  Channel& ch = g.ch[c];
  const auto* tag = static_cast<const std::uint64_t*>(Resolve(c, ch.tadr, 16, "tag"));
  const std::uint64_t lo = tag[0], hi = tag[1];
  ch.haveTag = true;
  ch.tagAddress = ch.tadr;
  ch.tagLow = lo;
  const std::uint32_t qwc = static_cast<std::uint32_t>(lo & 0xffff);
  const std::uint32_t id = static_cast<std::uint32_t>((lo >> 28) & 7);
  const bool irq = (lo >> 31) & 1;
  // Bits 32-62 with the low four cleared, and bit 63 moved to bit 31, the scratchpad flag Resolve
  // tests.
  const std::uint32_t addr = static_cast<std::uint32_t>((lo >> 32) & 0x7ffffff0) | static_cast<std::uint32_t>(lo >> 63) << 31;
  // The tag's upper 16 bits replace CHCR's upper half, so CHCR reads back the last tag's ID and
  // IRQ.
  ch.chcr = (ch.chcr & 0xffff) | static_cast<std::uint32_t>(lo & 0xffff0000);
  std::uint32_t asp = (ch.chcr >> 4) & 3;
  const std::uint32_t after = ch.tadr + 16;
  ch.qwc = qwc;
  bool ends = false;
  switch (id) {
    case kRefe: ch.madr = addr; ch.tadr = after; ends = true; break;
    // CNT: the data follows the tag and the next tag follows the data; a tag at 0x1000 with QWC 3
    // gives MADR 0x1010 and TADR 0x1040.
    case kCnt: ch.madr = after; ch.tadr = after + qwc * 16; break;
    case kNext: ch.madr = after; ch.tadr = addr; break;
    // REF and REFS: the data is at ADDR, the next tag directly after this one.
    case kRef: case kRefs: ch.madr = addr; ch.tadr = after; break;
    // CALL runs the data after the tag, pushes the address past it into ASR0 then ASR1, and goes
    // on at ADDR; RET pops it, or ends the chain when the stack is empty.
    case kCall:
      if (asp >= 2) host::DeviceFault("%s: a third nested CALL (the call stack holds two)", Where(c).c_str());
      ch.madr = after;
      ch.asr[asp] = after + qwc * 16;
      ++asp;
      ch.tadr = addr;
      break;
    case kRet:
      ch.madr = after;
      if (asp > 0) {
        --asp;
        ch.tadr = ch.asr[asp];
      } else {
        ends = true;
      }
      break;
    // Only END reaches here, as the 3-bit ID covers 0 to 7.
    default: ch.madr = after; ends = true; break;  // END
  }
  // The stack depth goes back into CHCR bits 4-5 for the next tag and for reads.
  ch.chcr = (ch.chcr & ~0x30u) | asp << 4;
  if (irq && (ch.chcr & kChcrTie)) ends = true;
  ch.tagEnds = ends;
  // Tag words are queued before this tag's data, and Step sends them first.
  if ((ch.chcr & kChcrTte) && (c == 0 || c == 1)) {
    ch.tagWords[0] = static_cast<std::uint32_t>(hi);
    ch.tagWords[1] = static_cast<std::uint32_t>(hi >> 32);
    ch.tagWordsPending = true;
  }
}

void Step(int c) {
  Channel& ch = g.ch[c];
  try {
    // Each turn sends tag words, then data, then ends or reads the next tag; clearing D_CTRL's
    // enable stops the loop, and re-enabling it queues the channel again.
    while (ch.running && (g.ctrl & 1)) {
      if (ch.tagWordsPending) {
        vif::Vif& vif = *VifOf(c);
        if (!vif.Accepting()) return;
        ch.tagWordsPending = false;
        vif.Push(ch.tagWords, 2, 2);
        continue;
      }
      if (ch.qwc > 0) {
        if (!SendData(c)) return;
        continue;
      }
      // Normal mode (MOD 0) ends after its single block.
      const bool chain = ((ch.chcr >> 2) & 3) == 1;
      if (!chain || ch.tagEnds) {
        vif::Vif* vif = VifOf(c);
        // The end waits until the VIF accepts again, so the interrupt comes after the VIF has
        // taken the data.
        if (vif && !vif->Accepting()) return;  // the VIF still holds data
        Finish(c);
        return;
      }
      ReadTag(c);
    }
  } catch (const DeviceFaultError& fault) {
    const std::string text = fault.what();
    // Faults already naming a channel pass as they are; any other fault gets this channel's
    // position appended.
    if (text.rfind("DMA channel", 0) == 0) throw;
    throw DeviceFaultError(text + "; in " + Where(c));
  }
}

// Channel 4 at the image unit's demand: runs until the FIFO is full or the channel ends.
void RunToIpu() {
  Channel& ch = g.ch[4];
  // As Step without tag words or the VIF check; the enable is tested once, on entry.
  if (!ch.running || !(g.ctrl & 1)) return;
  try {
    while (ch.running) {
      if (ch.qwc > 0) {
        if (!SendData(4)) return;
        continue;
      }
      const bool chain = ((ch.chcr >> 2) & 3) == 1;
      if (!chain || ch.tagEnds) {
        Finish(4);
        return;
      }
      ReadTag(4);
    }
  } catch (const DeviceFaultError& fault) {
    const std::string text = fault.what();
    if (text.rfind("DMA channel", 0) == 0) throw;
    throw DeviceFaultError(text + "; in " + Where(4));
  }
}

// Channel 3: the image unit's output into memory at MADR, up to the channel's count.
std::size_t TakeFromIpu(const std::uint8_t* data, std::size_t bytes) {
  Channel& ch = g.ch[3];
  if (!ch.running || !(g.ctrl & 1)) return 0;
  const std::size_t room = static_cast<std::size_t>(ch.qwc) * 16;
  // Rounded down to whole quadwords: 40 bytes with QWC 5 (room 80) takes 32, and the unit keeps
  // the other 8.
  const std::size_t n = (bytes < room ? bytes : room) & ~std::size_t{15};
  if (n > 0) {
    std::memcpy(Resolve(3, ch.madr, static_cast<std::uint32_t>(n), "destination"), data, n);
    ch.madr += static_cast<std::uint32_t>(n);
    ch.qwc -= static_cast<std::uint32_t>(n / 16);
  }
  // A channel started with QWC 0 ends at the unit's first output.
  if (ch.qwc == 0) Finish(3);
  return n;
}

void ScheduleRun(int c) {
  Channel& ch = g.ch[c];
  if (c == 3 || c == 4) return;  // run at the image unit's demand
  if (ch.scheduled) return;
  ch.scheduled = true;
  // The event clears scheduled before running Step, so a stall inside Step can be queued again.
  host::ScheduleEvent(host::Cpu::Ee, host::Now(), [c] {
    g.ch[c].scheduled = false;
    CatchDeviceFault([c] { Step(c); });
  });
}

void Start(int c) {
  Channel& ch = g.ch[c];
  const std::uint32_t mode = (ch.chcr >> 2) & 3;
  // Unsupported starts: MOD above 1, channel 1 without DIR, or chain mode on 3, 8 or 9. They are
  // reported and turned into normal mode with nothing to send, so a stepped channel ends at its
  // first run.
  if (mode > 1 || (c == 1 && !(ch.chcr & kChcrDir)) || (mode == 1 && (c >= 8 || c == 3))) {
    char text[120];
    std::snprintf(text, sizeof text, "DMA channel %d started in a mode the program does not use (CHCR 0x%x)", c,
                  ch.chcr);
    ReportUnhandledOnce(text);
    ch.running = true;
    ch.qwc = 0;
    ch.tagEnds = true;
    ch.chcr &= ~(3u << 2);
  } else {
    ch.running = true;
    ch.haveTag = false;
    ch.tagWordsPending = false;
    ch.chainStart = ch.tadr;
    // A chain started with QWC > 0 sends MADR's data first, under the tag in CHCR.
    const std::uint32_t id = ch.chcr >> 28 & 7;
    // A chain started with QWC > 0 ends after that block when CHCR's tag is REFE or END; otherwise
    // it goes on at TADR.
    ch.tagEnds = mode == 1 && ch.qwc > 0 && (id == kRefe || id == kEnd);
    if (mode == 1 && ch.qwc == 0) ch.chcr &= ~0x30u;  // a fresh chain starts with an empty call stack
  }
  ScheduleRun(c);
}

}  // namespace

void WriteRegister32(std::uint32_t address, std::uint32_t value) {
  switch (address) {
    case D_CTRL:
      g.ctrl = value;
      // Re-enabling queues every running channel; ScheduleRun skips 3 and 4.
      if (value & 1) {
        for (int c = 0; c < kChannels; ++c) {
          if (g.ch[c].running) ScheduleRun(c);
        }
      }
      return;
    case D_STAT:
      // 1 clears the channel flags and bits 13-15 and toggles the masks: writing 0x00010002 clears
      // channel 1's flag and toggles the mask in bit 16.
      g.stat &= ~(value & 0xe3ff);
      g.stat ^= value & 0x63ff0000;
      return;
    case D_PCR: g.pcr = value; return;
    case D_SQWC: g.sqwc = value; return;
    case D_RBSR: g.rbsr = value; return;
    case D_RBOR: g.rbor = value; return;
    default: break;
  }
  const int c = ChannelOf(address);
  if (c < 0) {
    ReportUnhandledOnce("DMA controller register write at an unknown address");
    return;
  }
  Channel& ch = g.ch[c];
  switch (address & 0xff) {
    case 0x00:
      // While running, a write with STR set is ignored; one with STR clear suspends. A queued
      // event then finds running false, and a later start goes through Start from the current
      // MADR, QWC and TADR.
      if (ch.running) {
        if (!(value & kChcrStr)) {  // clearing STR suspends the channel
          ch.running = false;
          ch.chcr = value;
        }
        return;
      }
      ch.chcr = value;
      if (value & kChcrStr) Start(c);
      return;
    // Addresses are forced to quadwords, QWC to 16 bits and SADR into the scratchpad.
    case 0x10: ch.madr = value & 0xfffffff0u; return;
    case 0x20: ch.qwc = value & 0xffff; return;
    case 0x30: ch.tadr = value & 0xfffffff0u; return;
    case 0x40: ch.asr[0] = value & 0xfffffff0u; return;
    case 0x50: ch.asr[1] = value & 0xfffffff0u; return;
    case 0x80: ch.sadr = value & 0x3ff0; return;
    default: ReportUnhandledOnce("DMA channel register write at an unknown address"); return;
  }
}

std::uint32_t ReadRegister32(std::uint32_t address) {
  switch (address) {
    case D_CTRL: return g.ctrl;
    case D_STAT: return g.stat;
    case D_PCR: return g.pcr;
    case D_SQWC: return g.sqwc;
    case D_RBSR: return g.rbsr;
    case D_RBOR: return g.rbor;
    default: break;
  }
  const int c = ChannelOf(address);
  if (c < 0) {
    ReportUnhandledOnce("DMA controller register read at an unknown address");
    return 0;
  }
  const Channel& ch = g.ch[c];
  switch (address & 0xff) {
    // STR reads from running, so it stays 1 until Finish.
    case 0x00: return ch.chcr | (ch.running ? kChcrStr : 0);
    case 0x10: return ch.madr;
    case 0x20: return ch.qwc;
    case 0x30: return ch.tadr;
    case 0x40: return ch.asr[0];
    case 0x50: return ch.asr[1];
    case 0x80: return ch.sadr;
    default: return 0;
  }
}

// Numbers outside 0..9 are never busy.
bool ChannelBusy(int channel) { return channel >= 0 && channel < kChannels && g.ch[channel].running; }

void Reset() {
  // Replaces all channel state, including the scheduled flags.
  g = DmacState{};
  // host: the console's kernel leaves DMA enabled when the program starts.
  g.ctrl = 1;
  for (int c = 0; c < 2; ++c) {
    // The VIF's resume queues its channel again after a stall.
    VifOf(c)->SetResumeHandler([c] {
      if (g.ch[c].running) ScheduleRun(c);
    });
  }
  ipu::Reset();
  // The image unit's FIFO refill and output run channels 4 and 3; a fault caught in the sink
  // leaves taken at 0.
  ipu::SetInputRefill([] { CatchDeviceFault([] { RunToIpu(); }); });
  ipu::SetOutputSink([](const std::uint8_t* data, std::size_t bytes) {
    std::size_t taken = 0;
    CatchDeviceFault([&] { taken = TakeFromIpu(data, bytes); });
    return taken;
  });
}

}  // namespace host::dma
