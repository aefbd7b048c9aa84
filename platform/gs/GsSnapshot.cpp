// The model's state as bytes (see SaveState in Gs.h). Little-endian fields in a fixed
// order behind a tag and a version; memory as 8 KB pages, each a flag byte (0 all
// zero, 1 the page follows).
#include "platform/gs/Gs.h"
#include "platform/gs/GsPages.h"
#include "platform/gs/GsState.h"

#include <cstring>

namespace host::gs {

namespace {

// Eight bytes with no terminating zero, written first and compared whole by LoadState, which
// refuses a state whose first eight bytes differ.
constexpr char kTag[8] = {'V', 'G', 'S', 'S', 'T', 'A', 'T', '1'};
constexpr std::size_t kPageBytes = 8192;
constexpr std::size_t kPages = kLocalMemorySize / kPageBytes;

class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : m_out(out) {}
  // Appends by growing the vector and copying into its new tail; the page flags SaveState pushes
  // onto the same vector stay in order, since the writer holds a reference to it.
  void Bytes(const void* p, std::size_t n) {
    const std::size_t at = m_out.size();
    m_out.resize(at + n);
    std::memcpy(m_out.data() + at, p, n);
  }
  void U64(std::uint64_t v) { Le(v, 8); }
  void U32(std::uint32_t v) { Le(v, 4); }
  void U16(std::uint16_t v) { Le(v, 2); }
  void F32(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    U32(w);
  }

 private:
  // Least significant byte first: U16(0x1234) appends 0x34 then 0x12.
  void Le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) m_out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t>& m_out;
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Bytes(void* p, std::size_t n) {
    // The cursor never passes m_size, so the subtraction is the count of bytes left and cannot
    // wrap; a short read copies nothing, leaves the cursor and clears m_ok for good.
    if (m_size - m_at < n) return m_ok = false;
    std::memcpy(p, m_data + m_at, n);
    m_at += n;
    return true;
  }
  std::uint64_t U64() { return Le(8); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Le(4)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Le(2)); }
  std::uint8_t U8() { return static_cast<std::uint8_t>(Le(1)); }
  float F32() {
    const std::uint32_t w = U32();
    float f;
    std::memcpy(&f, &w, 4);
    return f;
  }
  bool Skip(std::size_t n) {
    if (m_size - m_at < n) return m_ok = false;
    m_at += n;
    return true;
  }
  std::size_t Offset() const { return m_at; }
  bool ok() const { return m_ok; }
  bool AtEnd() const { return m_at == m_size; }

 private:
  std::uint64_t Le(int n) {
    std::uint8_t b[8] = {};
    // After a failed read the result is 0; bytes 0x34 0x12 assemble, from the last back, into
    // 0x1234.
    if (!Bytes(b, static_cast<std::size_t>(n))) return 0;
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[i];
    return v;
  }
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
  bool m_ok = true;
};

// 37 bytes per vertex; the signed fields go out as their 32-bit patterns, and LoadVertex reads the
// same order back.
void SaveVertex(Writer& w, const detail::Vertex& v) {
  w.U32(static_cast<std::uint32_t>(v.x));
  w.U32(static_cast<std::uint32_t>(v.y));
  w.U32(v.z);
  const std::uint8_t c[5] = {v.r, v.g, v.b, v.a, v.f};
  w.Bytes(c, 5);
  w.F32(v.s);
  w.F32(v.t);
  w.F32(v.q);
  w.U32(static_cast<std::uint32_t>(v.u));
  w.U32(static_cast<std::uint32_t>(v.v));
}

detail::Vertex LoadVertex(Reader& r) {
  detail::Vertex v;
  v.x = static_cast<std::int32_t>(r.U32());
  v.y = static_cast<std::int32_t>(r.U32());
  v.z = r.U32();
  v.r = r.U8(), v.g = r.U8(), v.b = r.U8(), v.a = r.U8(), v.f = r.U8();
  v.s = r.F32();
  v.t = r.F32();
  v.q = r.F32();
  v.u = static_cast<std::int32_t>(r.U32());
  v.v = static_cast<std::int32_t>(r.U32());
  return v;
}

// The privileged registers in their saved order.
template <typename S, typename F>
void EachPrivileged(S& s, F&& f) {
  // SaveState and LoadState both walk this one list, so its order is the saved order of the
  // privileged registers; changing it changes the format.
  for (std::uint64_t* p : {&s.pmode, &s.smode1, &s.smode2, &s.srfsh, &s.synch1, &s.synch2, &s.syncv, &s.dispfb[0],
                           &s.dispfb[1], &s.display[0], &s.display[1], &s.extbuf, &s.extdata, &s.extwrite,
                           &s.bgcolor, &s.csr, &s.imr, &s.busdir, &s.siglblid})
    f(*p);
}

}  // namespace

std::vector<std::uint8_t> SaveState() {
  // Held sprites and queued drawing reach memory and the registers before they are read.
  detail::FinishDrawing();
  detail::State& s = detail::GetState();
  std::vector<std::uint8_t> out;
  Writer w(out);
  w.Bytes(kTag, sizeof kTag);
  for (std::uint64_t r : s.reg) w.U64(r);
  for (std::uint16_t e : s.clut) w.U16(e);
  w.U32(s.cbp0);
  w.U32(s.cbp1);
  w.U32(static_cast<std::uint32_t>(s.queued));
  for (int i = 0; i < s.queued; ++i) SaveVertex(w, s.queue[i]);
  EachPrivileged(s, [&w](std::uint64_t& v) { w.U64(v); });
  // A page of all zeros is saved as its flag alone.
  static const std::uint8_t zero[kPageBytes] = {};
  const std::uint8_t* mem = detail::Mem();
  for (std::size_t page = 0; page < kPages; ++page) {
    const std::uint8_t* p = mem + page * kPageBytes;
    const bool blank = std::memcmp(p, zero, kPageBytes) == 0;
    out.push_back(blank ? 0 : 1);
    if (!blank) w.Bytes(p, kPageBytes);
  }
  return out;
}

// Everything is read into the local State s and checked before the model changes, so a refusal
// leaves the model's registers and memory as they were.
bool LoadState(const std::uint8_t* data, std::size_t size, std::string* error) {
  detail::FinishDrawing();
  auto refuse = [error](const char* why) {
    if (error) *error = std::string("GS state: ") + why;
    return false;
  };
  Reader r(data, size);
  char tag[sizeof kTag];
  if (!r.Bytes(tag, sizeof tag) || std::memcmp(tag, kTag, sizeof kTag) != 0) return refuse("not a saved GS state");
  detail::State s;
  for (std::uint64_t& reg : s.reg) reg = r.U64();
  for (std::uint16_t& e : s.clut) e = r.U16();
  s.cbp0 = r.U32();
  s.cbp1 = r.U32();
  const std::uint32_t queued = r.U32();
  // One check covers every read above, since a failed read stays failed.
  if (!r.ok()) return refuse("cut short");
  if (queued > 2) return refuse("more than two queued vertices");
  s.queued = static_cast<int>(queued);
  for (int i = 0; i < s.queued; ++i) s.queue[i] = LoadVertex(r);
  // mend: a queued vertex lies where a kick could have put it (x and y within 16 bits of
  // the offset, u and v in 14 bits); from anywhere else the triangle set-up's 32-bit
  // differences of positions overflowed.
  for (int i = 0; i < s.queued; ++i) {
    const detail::Vertex& v = s.queue[i];
    if (v.x < -0xffff || v.x > 0xffff || v.y < -0xffff || v.y > 0xffff || v.u < 0 || v.u > 0x3fff || v.v < 0 ||
        v.v > 0x3fff)
      return refuse("a queued vertex out of range");
  }
  EachPrivileged(s, [&r](std::uint64_t& v) { v = r.U64(); });
  if (!r.ok()) return refuse("cut short");
  // The pages: checked whole before the model's memory is touched, then copied.
  const std::size_t pagesAt = r.Offset();
  // First pass: each flag is 0 or 1 and each page flagged 1 is present, so the copy below can walk
  // data unchecked.
  for (std::size_t page = 0; page < kPages; ++page) {
    const std::uint8_t flag = r.U8();
    if (!r.ok()) return refuse("cut short");
    if (flag > 1) return refuse("bad page flag");
    if (flag && !r.Skip(kPageBytes)) return refuse("cut short");
  }
  // The input must end exactly after the last page.
  if (!r.AtEnd()) return refuse("bytes after the memory");
  // Only the pages that change are marked as written (GsPages.h), after the transfer
  // that is dropped has marked its own.
  detail::CloseTransfer(detail::GetState());
  std::uint8_t* mem = detail::Mem();
  const std::uint8_t* at = data + pagesAt;
  static const std::uint8_t kZeroPage[kPageBytes] = {};
  for (std::size_t page = 0; page < kPages; ++page) {
    std::uint8_t* to = mem + page * kPageBytes;
    // Reads the flag and steps past it; with flag 1 the page's bytes follow, else the page is all
    // zeros.
    const std::uint8_t* from = *at++ ? at : kZeroPage;
    if (from != kZeroPage) at += kPageBytes;
    // Unchanged pages keep their last mark, so copies made from them stay valid.
    if (std::memcmp(to, from, kPageBytes) == 0) continue;
    std::memcpy(to, from, kPageBytes);
    detail::MarkPageWritten(static_cast<std::uint32_t>(page));
  }
  // Fresh stamps, so nothing the drawing code keeps under an earlier context or CLUT stamp is
  // reused with the loaded registers.
  s.contextStamp = detail::NewStamp();
  s.clutStamp = detail::NewStamp();
  // The transfer in s is the default one, so the loaded model has no open transfer.
  detail::GetState() = s;
  return true;
}

}  // namespace host::gs
