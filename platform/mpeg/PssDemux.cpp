#include "platform/mpeg/PssDemux.h"

namespace host::mpeg {

namespace {

class Window {
 public:
  explicit Window(const RingWindow& w) : m_w(w) {}
  std::uint32_t Size() const { return m_w.size; }
  std::uint8_t operator[](std::uint32_t i) const { return m_w.ring[Offset(i)]; }
  std::uint32_t Be16(std::uint32_t i) const { return (*this)[i] << 8 | (*this)[i + 1]; }
  // Bytes [from, from + n) as at most two pieces.
  void Pieces(std::uint32_t from, std::uint32_t n, PesPacket* p) const {
    const std::uint32_t at = Offset(from);
    const std::uint32_t first = n < m_w.ringSize - at ? n : m_w.ringSize - at;
    p->piece[0] = m_w.ring + at;
    p->size[0] = first;
    p->piece[1] = n > first ? m_w.ring : nullptr;
    p->size[1] = n - first;
  }
  bool StartCodeAt(std::uint32_t i) const {
    return i + 4 <= Size() && (*this)[i] == 0 && (*this)[i + 1] == 0 && (*this)[i + 2] == 1;
  }

 private:
  std::uint32_t Offset(std::uint32_t i) const {
    const std::uint64_t at = static_cast<std::uint64_t>(m_w.start) + i;
    return static_cast<std::uint32_t>(at % m_w.ringSize);
  }
  RingWindow m_w;
};

// A 33-bit time stamp from the five bytes at i (marker bits not checked).
std::int64_t TimeStamp(const Window& w, std::uint32_t i) {
  return (static_cast<std::int64_t>(w[i] >> 1 & 7) << 30) | (static_cast<std::int64_t>(w[i + 1]) << 22) |
         (static_cast<std::int64_t>(w[i + 2] >> 1) << 15) | (static_cast<std::int64_t>(w[i + 3]) << 7) |
         (w[i + 4] >> 1);
}

void Report(const DemuxHandlers& h, const char* text) {
  if (h.error) h.error(text);
}

// Offers a PES packet of total bytes at pos to the handler. false when refused.
bool OfferPes(const Window& w, std::uint32_t pos, std::uint32_t total, const DemuxHandlers& h) {
  const int id = w[pos + 3];
  const std::uint32_t length = total - 6;
  if (length < 3 || (w[pos + 6] & 0xC0) != 0x80) {
    Report(h, "PES packet without an MPEG-2 header skipped");
    return true;
  }
  const int flags = w[pos + 7];
  const std::uint32_t headerLength = w[pos + 8];
  // mend: the header's own length is checked against the packet's before anything in
  // it is read; a header longer than its packet is refused, never read past.
  if (3 + headerLength > length) {
    Report(h, "PES header runs past its packet");
    return true;
  }
  PesPacket p;
  p.streamId = id;
  if ((flags & 0x80) && headerLength >= 5) p.pts = TimeStamp(w, pos + 9);
  if ((flags & 0xC0) == 0xC0 && headerLength >= 10) p.dts = TimeStamp(w, pos + 14);
  const std::uint32_t from = pos + 9 + headerLength;
  const std::uint32_t size = length - 3 - headerLength;
  if (id == kPrivateStream1) {
    if (size < 4) {
      Report(h, "private stream packet shorter than its prefix");
      return true;
    }
    p.subStream = w[from];
  }
  w.Pieces(from, size, &p);
  return !h.packet || h.packet(p);
}

}  // namespace

std::uint32_t DemuxPss(const RingWindow& data, bool final, const DemuxHandlers& h) {
  if (data.ring == nullptr || data.ringSize == 0 || data.size == 0 || data.size > data.ringSize) return 0;
  const Window w(data);
  const std::uint32_t size = w.Size();
  std::uint32_t pos = 0;
  bool reportedJunk = false;
  while (pos + 4 <= size) {
    if (!w.StartCodeAt(pos)) {
      std::uint32_t next = pos + 1;
      while (next + 4 <= size && !w.StartCodeAt(next)) ++next;
      if (!reportedJunk) Report(h, "damaged data skipped");
      reportedJunk = true;
      if (next + 4 > size && !final) return next;  // keep the last bytes: a start code may begin there
      pos = next;
      continue;
    }
    const int code = w[pos + 3];
    std::uint32_t total = 0;
    if (code == 0xBA) {
      if (pos + 5 > size) break;
      if ((w[pos + 4] & 0xC0) == 0x40) {
        if (pos + 14 > size) break;
        total = 14 + (w[pos + 13] & 7);
      } else if ((w[pos + 4] & 0xF0) == 0x20) {
        total = 12;
      } else {
        Report(h, "damaged pack header");
        pos += 4;
        continue;
      }
    } else if (code == 0xB9) {
      total = 4;
    } else if (code >= 0xBB) {
      if (pos + 6 > size) break;
      total = 6 + w.Be16(pos + 4);
    } else {
      // A start code of the elementary streams outside any packet.
      if (!reportedJunk) Report(h, "damaged data skipped");
      reportedJunk = true;
      pos += 4;
      continue;
    }
    // mend: a length that runs past the data is never followed: the element waits for
    // the rest of the stream, and at its end it is refused. One longer than the whole
    // ring could never arrive: it is damaged, and reading resumes after its start code.
    if (total > data.ringSize) {
      Report(h, "packet longer than the stream buffer");
      pos += 4;
      continue;
    }
    if (total > size - pos) break;
    const bool pes = (code >= 0xE0 && code <= 0xEF) || code == kPrivateStream1;
    if (pes && !OfferPes(w, pos, total, h)) return pos;
    pos += total;
  }
  if (final && pos < size) {
    Report(h, "packet runs past the end of the stream");
    pos = size;
  }
  return pos;
}

}  // namespace host::mpeg
