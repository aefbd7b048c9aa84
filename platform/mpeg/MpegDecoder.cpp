/*
 * Wraps libmpeg2: Give hands it stream bytes, and Parse turns its states into Events.
 * NoteDecodeStart records the sizes each frame buffer is decoded with, keyed by the buffer's luma
 * address. When libmpeg2 offers a buffer for display, Parse copies that buffer's recorded Layout
 * and plane pointers into m_Frame and m_Planes. The two Convert methods then read only that
 * snapshot, through the BT.601 integer formula. Reset closes the libmpeg2 decoder and reopens it,
 * dropping all recorded layouts.
 */
#include "platform/mpeg/MpegDecoder.h"

#include <cstring>
#include <mutex>

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

namespace host::mpeg {

namespace {

// libmpeg2's acceleration choice applies to the whole process, so it is made once for every
// decoder.
std::once_flag g_accelOnce;

inline std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// BT.601, video levels to full range, 8 fractional bits.
inline void YuvToRgba(int y, int u, int v, std::uint8_t* out) {
  // The +128 rounds the final shift: y=235 with u=v=128 gives c=298*219+128=65390, and 65390>>8 =
  // 255 (white); y=16 gives c=128 and 0 (black).
  const int c = 298 * (y - 16) + 128;
  const int d = u - 128;
  const int e = v - 128;
  out[0] = Clamp((c + 409 * e) >> 8);
  out[1] = Clamp((c - 100 * d - 208 * e) >> 8);
  out[2] = Clamp((c + 516 * d) >> 8);
  out[3] = kPictureAlpha;
}

}  // namespace

Decoder::Decoder() {
  // The portable code only: the same pictures on every host.
  std::call_once(g_accelOnce, [] { mpeg2_accel(0); });
  Open();
}

Decoder::~Decoder() {
  if (m_Dec) mpeg2_close(m_Dec);
}

void Decoder::Open() {
  // mpeg2_init may return null, and every entry point checks m_Dec; layouts are keyed by the old
  // decoder's buffer addresses, so they are dropped.
  m_Dec = mpeg2_init();
  m_Layouts.clear();
  m_Chunk.clear();
  m_HaveFrame = false;
  m_Width = m_Height = 0;
  m_PendingEnd = false;
}

void Decoder::Reset() {
  if (m_Dec) mpeg2_close(m_Dec);
  Open();
}

void Decoder::Give(const std::uint8_t* data, std::size_t size) {
  if (!m_Dec || size == 0) return;
  // The bytes are copied because libmpeg2 reads them during later Parse calls; replacing the
  // previous chunk relies on NeedData meaning it was used up.
  m_Chunk.assign(data, data + size);
  mpeg2_buffer(m_Dec, m_Chunk.data(), m_Chunk.data() + m_Chunk.size());
}

// A picture's decoding starts in the buffer the decoder chose: that buffer now holds a
// picture of the current sequence's sizes.
void Decoder::NoteDecodeStart() {
  const mpeg2_info_t* info = mpeg2_info(m_Dec);
  const mpeg2_sequence_t* s = info->sequence;
  if (!s || !info->current_fbuf || !info->current_fbuf->buf[0]) return;
  Layout l;
  l.width = static_cast<int>(s->picture_width);
  l.height = static_cast<int>(s->picture_height);
  l.strides[0] = static_cast<int>(s->width);
  l.strides[1] = static_cast<int>(s->chroma_width);
  // For 4:2:0 at 720x480 the chroma is 360x240, giving shifts 1 and 1; 4:2:2 keeps full chroma
  // height, so the y shift is 0.
  l.chromaShift[0] = s->chroma_width < s->width ? 1 : 0;
  l.chromaShift[1] = s->chroma_height < s->height ? 1 : 0;
  l.planeBytes[0] = static_cast<std::size_t>(s->width) * s->height;
  l.planeBytes[1] = static_cast<std::size_t>(s->chroma_width) * s->chroma_height;
  // A buffer reused for a later picture has its entry replaced with that picture's sizes.
  m_Layouts[info->current_fbuf->buf[0]] = l;
}

Decoder::Event Decoder::Parse() {
  if (!m_Dec) return Event::Invalid;
  // The End that arrived with the last Frame is handed out on the following call.
  if (m_PendingEnd) {
    m_PendingEnd = false;
    return Event::End;
  }
  for (;;) {
    const mpeg2_info_t* info = mpeg2_info(m_Dec);
    const mpeg2_state_t state = mpeg2_parse(m_Dec);
    auto frameReady = [&] {
      if (!info->display_fbuf) return false;
      const auto it = m_Layouts.find(info->display_fbuf->buf[0]);
      // A buffer never decoded into (a damaged stream's missing reference) is not shown.
      if (it == m_Layouts.end() || !info->display_fbuf->buf[1] || !info->display_fbuf->buf[2]) return false;
      // The layout is copied, so the picture shown keeps its own sizes even if a later sequence
      // changes them.
      m_Frame = it->second;
      for (int i = 0; i < 3; ++i) m_Planes[i] = info->display_fbuf->buf[i];
      m_HaveFrame = true;
      m_Width = m_Frame.width;
      m_Height = m_Frame.height;
      return true;
    };
    switch (state) {
      case STATE_BUFFER:
        return Event::NeedData;
      case STATE_SEQUENCE:
      case STATE_SEQUENCE_MODIFIED:
        // The sizes are reported as soon as the header arrives, before any picture, so callers can
        // size their output in advance.
        m_Width = static_cast<int>(info->sequence->picture_width);
        m_Height = static_cast<int>(info->sequence->picture_height);
        return Event::Sequence;
      case STATE_PICTURE:
        NoteDecodeStart();
        return Event::Picture;
      case STATE_SLICE_1ST:
        NoteDecodeStart();
        break;
      case STATE_SLICE:
        if (frameReady()) return Event::Frame;
        break;  // the first reference picture: shown once the next one is decoded
      case STATE_END:
      case STATE_INVALID_END:
        if (frameReady()) {
          m_PendingEnd = true;
          return Event::Frame;
        }
        return Event::End;
      case STATE_INVALID:
        return Event::Invalid;
      default:
        break;  // the states in between (GOP, second field, repeated sequence)
    }
  }
}

void Decoder::PixelAt(int x, int y, std::uint8_t* rgba) const {
  const Layout& f = m_Frame;
  const int cx = x >> f.chromaShift[0];
  const int cy = y >> f.chromaShift[1];
  YuvToRgba(m_Planes[0][static_cast<std::size_t>(y) * f.strides[0] + x],
            m_Planes[1][static_cast<std::size_t>(cy) * f.strides[1] + cx],
            m_Planes[2][static_cast<std::size_t>(cy) * f.strides[1] + cx], rgba);
}

bool Decoder::ConvertMacroblocks(std::uint8_t* out, std::size_t capacity) const {
  if (!m_HaveFrame) return false;
  const Layout& f = m_Frame;
  const int mbw = (f.width + 15) / 16;
  const int mbh = (f.height + 15) / 16;
  // For example, 720x480 gives 45 x 30 macroblocks, 1350 x 1024 = 1,382,400 bytes.
  if (static_cast<std::size_t>(mbw) * mbh * kMacroblockBytes > capacity) return false;
  std::uint8_t* p = out;
  // Columns form the outer loop and rows the inner one, giving the column-by-column order in which
  // one macroblock column is a 16-pixel-wide picture.
  for (int mx = 0; mx < mbw; ++mx) {
    for (int my = 0; my < mbh; ++my) {
      for (int row = 0; row < 16; ++row) {
        const int y = my * 16 + row;
        const int cy = y >> f.chromaShift[1];
        const std::uint8_t* luma = m_Planes[0] + static_cast<std::size_t>(y) * f.strides[0] + mx * 16;
        const std::uint8_t* cb = m_Planes[1] + static_cast<std::size_t>(cy) * f.strides[1];
        const std::uint8_t* cr = m_Planes[2] + static_cast<std::size_t>(cy) * f.strides[1];
        for (int col = 0; col < 16; ++col) {
          const int cx = (mx * 16 + col) >> f.chromaShift[0];
          YuvToRgba(luma[col], cb[cx], cr[cx], p);
          p += 4;
        }
      }
    }
  }
  return true;
}

std::vector<std::uint8_t> Decoder::ConvertRows() const {
  std::vector<std::uint8_t> rows;
  if (!m_HaveFrame) return rows;
  const int w = m_Frame.width, h = m_Frame.height;
  // The rows are RGBA in row-major order, w x h x 4 bytes, with each pixel converted through
  // PixelAt by the same arithmetic as the macroblock path.
  rows.resize(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) PixelAt(x, y, &rows[(static_cast<std::size_t>(y) * w + x) * 4]);
  }
  return rows;
}

}  // namespace host::mpeg
