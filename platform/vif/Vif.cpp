#include "platform/vif/Vif.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/devices/DeviceFault.h"
#include "platform/ee/eekernel.h"
#include "platform/gif/Gif.h"
#include "platform/machine/Machine.h"
#include "platform/vu/Vu.h"

namespace host::vif {

namespace {

enum : std::uint32_t {
  kNop = 0x00, kStcycl = 0x01, kOffset = 0x02, kBase = 0x03, kItop = 0x04, kStmod = 0x05,
  kMskpath3 = 0x06, kMark = 0x07, kFlushe = 0x10, kFlush = 0x11, kFlusha = 0x13, kMscal = 0x14,
  kMscalf = 0x15, kMscnt = 0x17, kStmask = 0x20, kStrow = 0x30, kStcol = 0x31, kMpg = 0x4a,
  kDirect = 0x50, kDirecthl = 0x51,
};

// Register offsets from the VIF's base.
enum : std::uint32_t {
  kRegStat = 0x00, kRegFbrst = 0x10, kRegErr = 0x20, kRegMark = 0x30, kRegCycle = 0x40, kRegMode = 0x50,
  kRegNum = 0x60, kRegMask = 0x70, kRegCode = 0x80, kRegItops = 0x90, kRegBase = 0xa0, kRegOfst = 0xb0,
  kRegTops = 0xc0, kRegItop = 0xd0, kRegTop = 0xe0, kRegR0 = 0x100, kRegC0 = 0x140,
};

// Words of data an UNPACK code takes (from the cycle register).
std::size_t UnpackWords(std::uint32_t code, std::uint32_t cycle) {
  const std::uint32_t cmd = (code >> 24) & 0x7f;
  const std::uint32_t vn = (cmd >> 2) & 3, vl = cmd & 3;
  std::uint32_t num = (code >> 16) & 0xff;
  if (num == 0) num = 256;
  const std::uint32_t cl = cycle & 0xff;
  std::uint32_t wl = (cycle >> 8) & 0xff;
  if (wl == 0) wl = 256;
  const std::uint32_t vectors = cl >= wl ? num : cl * (num / wl) + std::min(num % wl, cl);
  const std::uint32_t bytesPerVector = vl == 3 ? 2 : (vn + 1) * (4u >> vl);
  return (vectors * bytesPerVector + 3) / 4;
}

// One UNPACK's parameters, for the unpacker of its format.
struct UnpackJob {
  const std::uint8_t* bytes = nullptr;
  std::size_t totalBytes = 0;
  std::uint32_t num = 0, addr = 0, cl = 0, wl = 0, mode = 0, mask = 0;
  bool masked = false, usn = false;
  std::uint32_t* row = nullptr;        // the row registers (mode 2 writes them)
  const std::uint32_t* col = nullptr;  // the column registers
};

// Element `at` (a byte offset) of an UNPACK's data in the format's element size, widened
// by sign or zero; past the data's end it reads 0.
template <std::uint32_t VL, bool Checked = true>
std::uint32_t Element(const UnpackJob& j, std::size_t at) {
  constexpr std::size_t kBytes = VL == 3 ? 2 : 4u >> VL;
  if (Checked && at + kBytes > j.totalBytes) return 0;
  if constexpr (kBytes == 4) {
    std::uint32_t w;
    std::memcpy(&w, j.bytes + at, 4);
    return w;
  } else if constexpr (kBytes == 2) {
    const std::uint16_t h = static_cast<std::uint16_t>(j.bytes[at] | j.bytes[at + 1] << 8);
    return j.usn ? h : static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(h)));
  } else {
    const std::uint8_t b = j.bytes[at];
    return j.usn ? b : static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(b)));
  }
}

// The vector at byte offset `at`, spread over x, y, z, w as the format does.
// Unchecked (Checked false) only where the vector's bytes, and V3's w, lie in the data.
template <std::uint32_t VN, std::uint32_t VL, bool Checked = true>
void VectorAt(const UnpackJob& j, std::size_t at, std::uint32_t v[4]) {
  constexpr std::size_t kBytes = VL == 3 ? 2 : 4u >> VL;
  if constexpr (VL == 3) {  // V4-5: one 16-bit element, fixed layout
    const std::uint32_t d =
        !Checked || at + 2 <= j.totalBytes ? static_cast<std::uint32_t>(j.bytes[at] | j.bytes[at + 1] << 8) : 0;
    v[0] = (d & 0x1f) << 3;
    v[1] = ((d >> 5) & 0x1f) << 3;
    v[2] = ((d >> 10) & 0x1f) << 3;
    v[3] = (d >> 15) << 7;
  } else if constexpr (VN == 0) {
    v[0] = v[1] = v[2] = v[3] = Element<VL, Checked>(j, at);
  } else if constexpr (VN == 1) {
    v[0] = v[2] = Element<VL, Checked>(j, at);
    v[1] = v[3] = Element<VL, Checked>(j, at + kBytes);
  } else if constexpr (VN == 2) {
    v[0] = Element<VL, Checked>(j, at);
    v[1] = Element<VL, Checked>(j, at + kBytes);
    v[2] = Element<VL, Checked>(j, at + 2 * kBytes);
    v[3] = Element<VL, Checked>(j, at + 3 * kBytes);
  } else {
    for (std::uint32_t e = 0; e < 4; ++e) v[e] = Element<VL, Checked>(j, at + e * kBytes);
  }
}

// The UNPACK of one format (vn, vl): num vectors written from addr on in the cycle's
// write pattern (wl vectors written for every cl; with cl < wl the vectors past cl in
// each group take no data), through the mask and the addition modes.
template <std::uint32_t VN, std::uint32_t VL>
void UnpackAs(const UnpackJob& j, vu::VuUnit& vu) {
  constexpr std::size_t kStride = VL == 3 ? 2 : (4u >> VL) * (VN + 1);
  // Neither the mask nor an addition mode touches the vectors: they are stored as read.
  const bool plain = !j.masked && (VL == 3 || (j.mode != 1 && j.mode != 2));
  const bool skipping = j.cl >= j.wl;
  // Data memory wraps at its size (a power of two in both units).
  vu::Quad* memory = &vu.DataWrapped(0);
  const std::uint32_t qwords = vu.DataQwords();
  const bool pow2 = (qwords & (qwords - 1)) == 0;
  std::size_t cursor = 0;  // byte offset of the next element
  std::uint32_t pos = 0;   // t % wl
  std::uint32_t block = j.addr;  // with cl >= wl: addr + (t / wl) * cl
  std::uint32_t t = 0;
  if (plain && pow2 && skipping) {
    // The usual cases: every write takes a vector, stored as read; WL vectors go to
    // consecutive addresses, then CL - WL are skipped (none with CL = WL). The vectors
    // whose bytes (and V3's w) all lie in the data go without the checks, the rest below.
    constexpr std::size_t kReads = VL == 3 ? 2 : VN == 2 ? 4 * (4u >> VL) : kStride;
    const std::size_t whole = j.totalBytes >= kReads ? (j.totalBytes - kReads) / kStride + 1 : 0;
    const std::uint32_t fast = static_cast<std::uint32_t>(std::min<std::size_t>(whole, j.num));
    const std::uint32_t mask = qwords - 1;
    while (t < fast) {
      const std::uint32_t run = std::min(j.wl - pos, fast - t);
      const std::uint32_t first = block + pos;
      for (std::uint32_t k = 0; k < run; ++k) {
        std::uint32_t v[4];
        VectorAt<VN, VL, false>(j, cursor, v);
        cursor += kStride;
        vu::Quad& q = memory[(first + k) & mask];
        q.w[0] = v[0];
        q.w[1] = v[1];
        q.w[2] = v[2];
        q.w[3] = v[3];
      }
      t += run;
      pos += run;
      if (pos == j.wl) {
        pos = 0;
        block += j.cl;
      }
    }
  }
  for (; t < j.num; ++t) {
    const std::uint32_t dest = skipping ? block + pos : j.addr + t;
    std::uint32_t v[4];
    VectorAt<VN, VL>(j, cursor, v);
    if (skipping || pos < j.cl) cursor += kStride;
    vu::Quad& q = memory[pow2 ? dest & (qwords - 1) : dest % qwords];
    if (plain) {
      q.w[0] = v[0];
      q.w[1] = v[1];
      q.w[2] = v[2];
      q.w[3] = v[3];
    } else {
      const std::uint32_t row = std::min(pos, 3u);
      for (int e = 0; e < 4; ++e) {
        const std::uint32_t m = j.masked ? (j.mask >> (8 * row + 2 * e)) & 3 : 0;
        switch (m) {
          case 0: {
            std::uint32_t value = v[e];
            if (VL != 3 && (j.mode == 1 || j.mode == 2)) {
              value += j.row[e];
              if (j.mode == 2) j.row[e] = value;
            }
            q.w[e] = value;
            break;
          }
          case 1: q.w[e] = j.row[e]; break;
          case 2: q.w[e] = j.col[row]; break;
          default: break;  // write-protected
        }
      }
    }
    if (++pos == j.wl) {
      pos = 0;
      block += j.cl;
    }
  }
}

using Unpacker = void (*)(const UnpackJob&, vu::VuUnit&);

template <std::size_t... I>
constexpr std::array<Unpacker, 16> MakeUnpackers(std::index_sequence<I...>) {
  return {&UnpackAs<static_cast<std::uint32_t>(I >> 2), static_cast<std::uint32_t>(I & 3)>...};
}

// By the UNPACK code's low four bits: vn << 2 | vl.
constexpr std::array<Unpacker, 16> kUnpackers = MakeUnpackers(std::make_index_sequence<16>{});

}  // namespace

Vif::Vif(int index) : m_index(index), m_base(index == 0 ? 0x10003800 : 0x10003c00) {}

void Vif::Push(const std::uint32_t* words, std::size_t count, unsigned phase) {
  if (!Accepting()) host::DeviceFault("VIF%d: data pushed while the VIF is stalled", m_index);
  m_in = words;
  m_inCount = count;
  m_inPos = 0;
  m_inPhase = phase & 3;
  Process();
  if (m_inPos < m_inCount) {
    // Stalled: keep the rest for the resume.
    m_held.assign(m_in + m_inPos, m_in + m_inCount);
    m_heldPhase = static_cast<unsigned>((m_inPhase + m_inPos) & 3);
  }
  m_in = nullptr;
  m_inCount = m_inPos = 0;
}

void Vif::Process() {
  while (m_inPos < m_inCount && !Stalled()) {
    const unsigned phase = static_cast<unsigned>((m_inPhase + m_inPos) & 3);
    if (!m_cmdActive) {
      const std::uint32_t code = m_in[m_inPos++];
      m_lastCode = code;
      if (!StartCommand(code, phase)) continue;  // executed at once, or waits for data
    }
    if (m_directLeft > 0) {
      // DIRECT data goes to PATH2 as it comes, in whole quadwords.
      const std::size_t take = std::min(m_directLeft, m_inCount - m_inPos) & ~std::size_t{3};
      if (take == 0) {
        // Less than a quadword here: collect it.
        const std::size_t part = std::min(m_directLeft, m_inCount - m_inPos);
        m_data.insert(m_data.end(), m_in + m_inPos, m_in + m_inPos + part);
        m_inPos += part;
        m_directLeft -= part;
        if (m_data.size() >= 4) {
          const std::uint64_t q[2] = {m_data[0] | std::uint64_t{m_data[1]} << 32,
                                      m_data[2] | std::uint64_t{m_data[3]} << 32};
          m_data.erase(m_data.begin(), m_data.begin() + 4);
          gif::Feed(gif::kPath2, q, 1);
        }
      } else if (!m_data.empty()) {
        // Finish a quadword begun in an earlier push.
        const std::size_t part = 4 - m_data.size();
        m_data.insert(m_data.end(), m_in + m_inPos, m_in + m_inPos + part);
        m_inPos += part;
        m_directLeft -= part;
        const std::uint64_t q[2] = {m_data[0] | std::uint64_t{m_data[1]} << 32,
                                    m_data[2] | std::uint64_t{m_data[3]} << 32};
        m_data.clear();
        gif::Feed(gif::kPath2, q, 1);
      } else {
        const std::uint32_t* words = m_in + m_inPos;
        m_inPos += take;
        m_directLeft -= take;
        gif::FeedWords(gif::kPath2, words, take / 4);
      }
      if (m_directLeft == 0) {
        m_cmdActive = false;
        if ((m_code & 0x80000000u) && !(m_err & 1)) {
          m_stat |= kInt | kVis;
          host::RaiseIntc(m_index == 0 ? INTC_VIF0 : INTC_VIF1);
        }
      }
      continue;
    }
    if (m_data.empty() && m_inCount - m_inPos >= m_needWords) {
      // The code's data is all in this push: it runs from there, without a copy.
      const std::uint32_t* words = m_in + m_inPos;
      m_inPos += m_needWords;
      Execute(words, m_needWords);
      continue;
    }
    const std::size_t take = std::min(m_needWords - m_data.size(), m_inCount - m_inPos);
    m_data.insert(m_data.end(), m_in + m_inPos, m_in + m_inPos + take);
    m_inPos += take;
    if (m_data.size() == m_needWords) Execute(m_data.data(), m_data.size());
  }
}

void Vif::Invalid(const char* why) {
  if (m_err & 4) return;  // ERR.ME1: invalid codes are skipped
  host::DeviceFault("VIF%d: %s (VIF code 0x%08x)", m_index, why, m_lastCode);
}

// Returns true when the code waits for data words (then m_cmdActive is set).
bool Vif::StartCommand(std::uint32_t code, unsigned phase) {
  const std::uint32_t cmd = (code >> 24) & 0x7f;
  const std::uint32_t imm = code & 0xffff;
  const std::uint32_t num = (code >> 16) & 0xff;
  const bool vif1 = m_index == 1;
  m_code = code;
  m_data.clear();
  m_needWords = 0;
  switch (cmd) {
    case kNop: break;
    case kStcycl: m_cycle = imm; break;
    case kOffset:
      if (!vif1) { Invalid("OFFSET on VIF0"); break; }
      m_ofst = imm & 0x3ff;
      m_stat &= ~kDbf;
      m_tops = m_vifBase;
      break;
    case kBase:
      if (!vif1) { Invalid("BASE on VIF0"); break; }
      m_vifBase = imm & 0x3ff;
      break;
    case kItop: m_itops = imm & 0x3ff; break;
    case kStmod: m_mode = imm & 3; break;
    case kMskpath3:
      if (!vif1) { Invalid("MSKPATH3 on VIF0"); break; }
      gif::SetPath3Mask((imm & 0x8000) != 0);
      break;
    case kMark:
      m_mark = imm;
      m_stat |= kMrk;
      break;
    case kFlushe: case kFlush: case kFlusha: break;  // nothing runs in the background
    case kMscalf:
      if (!vif1) { Invalid("MSCALF on VIF0"); break; }
      [[fallthrough]];
    case kMscal:
    case kMscnt: {
      vu::VuUnit& vu = vif1 ? vu::Vu1() : vu::Vu0();
      DoubleBufferStep();
      vu.SetTopForStart(m_top, m_itop);
      if (cmd == kMscnt) vu.Continue();
      else vu.Start(imm);
      break;
    }
    case kStmask: m_needWords = 1; break;
    case kStrow: case kStcol: m_needWords = 4; break;
    case kMpg:
      if ((phase & 1) == 0) host::DeviceFault("VIF%d: MPG data does not start 8-byte aligned", m_index);
      m_needWords = 2 * (num == 0 ? 256 : num);
      break;
    case kDirect: case kDirecthl:
      if (!vif1) { Invalid("DIRECT on VIF0"); break; }
      if (phase != 3) host::DeviceFault("VIF1: DIRECT data does not start 16-byte aligned");
      m_directLeft = 4 * static_cast<std::size_t>(imm == 0 ? 65536 : imm);
      m_cmdActive = true;
      return true;
    default:
      if (cmd >= 0x60) {
        if ((cmd & 3) == 3 && ((cmd >> 2) & 3) != 3) { Invalid("UNPACK of a 5-bit format other than V4-5"); break; }
        m_needWords = UnpackWords(code, m_cycle);
        break;
      }
      Invalid("invalid VIF code");
      break;
  }
  if (m_needWords > 0) {
    m_cmdActive = true;
    return true;
  }
  // One-word code done: the interrupt bit stalls before the next code.
  if ((code & 0x80000000u) && !(m_err & 1)) {
    m_stat |= kInt | kVis;
    host::RaiseIntc(m_index == 0 ? INTC_VIF0 : INTC_VIF1);
  }
  return false;
}

void Vif::Execute(const std::uint32_t* data, std::size_t words) {
  const std::uint32_t cmd = (m_code >> 24) & 0x7f;
  m_cmdActive = false;
  switch (cmd) {
    case kStmask: m_mask = data[0]; break;
    case kStrow: std::copy_n(data, 4, m_row); break;
    case kStcol: std::copy_n(data, 4, m_col); break;
    case kMpg: {
      vu::VuUnit& vu = m_index == 1 ? vu::Vu1() : vu::Vu0();
      std::vector<std::uint64_t> code(words / 2);
      for (std::size_t i = 0; i < code.size(); ++i) code[i] = data[2 * i] | std::uint64_t{data[2 * i + 1]} << 32;
      vu.WriteMicro(m_code & 0xffff, code.data(), static_cast<std::uint32_t>(code.size()));
      break;
    }
    default: Unpack(data, words); break;
  }
  m_data.clear();
  if ((m_code & 0x80000000u) && !(m_err & 1)) {
    m_stat |= kInt | kVis;
    host::RaiseIntc(m_index == 0 ? INTC_VIF0 : INTC_VIF1);
  }
}

void Vif::DoubleBufferStep() {
  if (m_index == 1) {
    m_top = m_tops;
    if (m_stat & kDbf) {
      m_tops = m_vifBase;
      m_stat &= ~kDbf;
    } else {
      m_tops = (m_vifBase + m_ofst) & 0x3ff;
      m_stat |= kDbf;
    }
  }
  m_itop = m_itops;
}

void Vif::Unpack(const std::uint32_t* data, std::size_t words) {
  const std::uint32_t cmd = (m_code >> 24) & 0x7f;
  UnpackJob job;
  job.bytes = reinterpret_cast<const std::uint8_t*>(data);
  job.totalBytes = words * 4;
  job.masked = (cmd >> 4) & 1;
  job.num = (m_code >> 16) & 0xff;
  if (job.num == 0) job.num = 256;
  const std::uint32_t imm = m_code & 0xffff;
  job.addr = imm & 0x3ff;
  job.usn = imm & 0x4000;
  if (m_index == 1 && (imm & 0x8000)) job.addr += m_tops;
  job.cl = m_cycle & 0xff;
  job.wl = (m_cycle >> 8) & 0xff;
  if (job.wl == 0) job.wl = 256;
  job.mode = m_mode;
  job.mask = m_mask;
  job.row = m_row;
  job.col = m_col;
  kUnpackers[cmd & 0xf](job, m_index == 1 ? vu::Vu1() : vu::Vu0());
}

void Vif::WriteRegister32(std::uint32_t address, std::uint32_t value) {
  switch (address - m_base) {
    case kRegFbrst:
      if (value & 1) Reset();
      if (value & 2) m_stat |= kVfs;
      if (value & 4) m_stat |= kVss;
      if ((value & 8) && Stalled()) {
        m_stat &= ~(kVss | kVfs | kVis | kInt | kEr1);
        // Go on with what was held back, then let the DMA channel continue.
        if (!m_held.empty()) {
          std::vector<std::uint32_t> held;
          held.swap(m_held);
          Push(held.data(), held.size(), m_heldPhase);
        }
        if (Accepting() && m_onResume) m_onResume();
      }
      break;
    case kRegErr: m_err = value & 7; break;
    case kRegMark:
      m_mark = value & 0xffff;
      m_stat &= ~kMrk;
      break;
    default: ReportUnhandledOnce("VIF register write to a read-only register"); break;
  }
}

std::uint32_t Vif::ReadRegister32(std::uint32_t address) const {
  const std::uint32_t offset = address - m_base;
  if (offset >= kRegR0 && offset < kRegR0 + 0x40) return m_row[(offset - kRegR0) / 0x10];
  if (offset >= kRegC0 && offset < kRegC0 + 0x40) return m_col[(offset - kRegC0) / 0x10];
  switch (offset) {
    case kRegStat: {
      std::uint32_t stat = m_stat;
      if (m_cmdActive) stat |= 1;  // waiting for data
      const std::uint32_t fqc = std::min<std::uint32_t>(static_cast<std::uint32_t>(m_held.size() + 3) / 4, 16);
      return stat | fqc << 24;
    }
    case kRegErr: return m_err;
    case kRegMark: return m_mark;
    case kRegCycle: return m_cycle;
    case kRegMode: return m_mode;
    case kRegNum: return static_cast<std::uint32_t>(m_cmdActive ? (m_code >> 16) & 0xff : 0);
    case kRegMask: return m_mask;
    case kRegCode: return m_lastCode;
    case kRegItops: return m_itops;
    case kRegItop: return m_itop;
    case kRegBase: return m_vifBase;
    case kRegOfst: return m_ofst;
    case kRegTops: return m_tops;
    case kRegTop: return m_top;
    default: ReportUnhandledOnce("VIF register read at an unknown address"); return 0;
  }
}

void Vif::Reset() {
  std::function<void()> onResume = std::move(m_onResume);
  *this = Vif(m_index);
  m_onResume = std::move(onResume);
}

Vif& Vif0() {
  static Vif vif(0);
  return vif;
}

Vif& Vif1() {
  static Vif vif(1);
  return vif;
}

void ResetVifs() {
  Vif0().Reset();
  Vif1().Reset();
}

}  // namespace host::vif
