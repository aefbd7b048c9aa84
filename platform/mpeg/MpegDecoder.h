// The picture decoder under the movie library: an MPEG-1/MPEG-2 video elementary stream
// in, pictures out as the image unit's colour conversion gives them, 32-bit colour in
// 16 x 16 macroblocks. Debian's libmpeg2 does the decoding; this class feeds it and
// converts. It stands alone (no kernel, no device) so that tests, the benchmark and the
// fuzz target drive it directly.
//
// Colour conversion: ITU-R BT.601 with video levels (Y 16-235, Cb and Cr 16-240) to
// full-range RGB, in integer arithmetic with rounding, clamped to 0-255, chroma taken
// from the nearest sample (no filtering), as the image unit converts. Alpha is 0x80
// (opaque for the GS). A macroblock is 16 rows of 16 pixels, R, G, B, A bytes; the
// macroblocks follow each other column by column (top to bottom, then left to right),
// so that one column of macroblocks is a 16-pixel-wide picture of its own.
//
// The decoder uses libmpeg2's portable code only (no processor-specific inverse
// transforms), so the pictures are the same on every host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct mpeg2dec_s;

namespace host::mpeg {

inline constexpr int kMacroblockBytes = 16 * 16 * 4;
inline constexpr std::uint8_t kPictureAlpha = 0x80;

class Decoder {
 public:
  enum class Event {
    NeedData,  // give more of the stream (Give), or the end code
    Sequence,  // a sequence header: the picture size is known
    Picture,   // a picture header has been read (its time stamp is looked up now)
    Frame,     // a picture is ready to convert
    End,       // the sequence end code: the last picture, if any, came with it
    Invalid,   // damaged data; decoding goes on
  };

  Decoder();
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Forgets the stream and any picture in the making.
  void Reset();

  // The next event. A Frame comes before the Picture or End that revealed it.
  Event Parse();
  // After NeedData: size bytes of the stream (copied).
  void Give(const std::uint8_t* data, std::size_t size);

  // The size of the picture last made ready by Frame (after Sequence: the sequence's),
  // in pixels and macroblocks.
  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  int MacroblockCount() const { return ((m_Width + 15) / 16) * ((m_Height + 15) / 16); }

  // After Frame: true when the sequence end came with this picture (End follows).
  bool EndPending() const { return m_PendingEnd; }
  // After Frame: converts the picture into out (MacroblockCount() x 1024 bytes). false
  // when capacity is too small (nothing written).
  bool ConvertMacroblocks(std::uint8_t* out, std::size_t capacity) const;
  // After Frame: the picture as rows of RGBA pixels (Width() x Height()), the same
  // colours (tests).
  std::vector<std::uint8_t> ConvertRows() const;

 private:
  // The sizes a picture was decoded with, kept per buffer: a stream may change its
  // sequence at any point, and a picture on show must be read with its own sizes.
  struct Layout {
    int width = 0, height = 0;    // the picture
    int strides[2] = {0, 0};      // luma, chroma
    int chromaShift[2] = {1, 1};  // x, y
    std::size_t planeBytes[2] = {0, 0};
  };
  void PixelAt(int x, int y, std::uint8_t* rgba) const;
  void Open();
  void NoteDecodeStart();
  mpeg2dec_s* m_Dec = nullptr;
  std::vector<std::uint8_t> m_Chunk;
  std::unordered_map<const std::uint8_t*, Layout> m_Layouts;
  const std::uint8_t* m_Planes[3] = {nullptr, nullptr, nullptr};
  Layout m_Frame;
  bool m_HaveFrame = false;
  int m_Width = 0;
  int m_Height = 0;
  bool m_PendingEnd = false;
};

}  // namespace host::mpeg
