// The FLIC animation player: plays an FLI or FLC file as 8-bit indexed textures drawn
// as screen sprites, one frame per Step. The TV presentation plays "orvel\anim256.flc"
// through it, stepping it once a frame, and asks whether it has finished.
//
// File: a 128-byte header (little-endian: size u32 at 0, magic u16 at 4 (0xAF11 FLI,
// 0xAF12 FLC), frames at 6, width at 8, height at 10, depth at 12, speed at 16 (FLI: u16
// in 1/70 s, kept as 14 times the value in ms; FLC: u32 ms), FLC only: offsets of frames
// 1 and 2 at 80 and 84), then the frames: a 16-byte header {size u32, type u16, chunk
// count u16, 8 reserved bytes} and its chunks {size u32, type u16, data}. Chunks read:
// 4 and 11 colour (bytes kept as read for both: 11's 6-bit values are not scaled), 7 FLC
// delta (word runs), 12 FLI delta (byte runs), 13 black, 15 byte run, 16 copy; others
// are skipped.
//
// Two sizes play: "small" (width and height at most 128: one texture, whose pixels are
// the frame buffer, drawn over (0, 0)-(256, 256)) and 256 x 256 (four 128 x 128
// quadrant textures covering the logical 512 x 512 screen). Other sizes and magics are
// refused with a message: the player then draws nothing and reports finished.
//
// After the last frame the player holds it, fades it out when fading is on (40 steps
// from 128.0 at 3.2 a step) and reports finished. Main thread only.
#pragma once

#include "platform/ee/eetypes.h"

class gfx_Texture;
class io_Stream;

// The picture a frame decodes into: width x height bytes and 256 RGB triples.
struct FlicPicture {
  u8* pixels;
  int width;
  int height;
  u8* palette;
};

// The growing buffer a frame is read into.
struct FlicFrameBuffer {
  u8* data = nullptr;
  s32 size = 0;
};

// Decodes one chunk's data into the picture, every write bounded.
void Flic_DecodeChunk(FlicPicture& picture, int type, const u8* data, int size);
// Reads the next frame from the stream (header into frameHeader, the rest into buffer)
// and decodes its chunks: 1, or 0 when the frame does not fit the file (nothing
// decoded).
int Flic_ReadFrame(io_Stream* stream, u8* frameHeader, FlicFrameBuffer& buffer, FlicPicture& picture);

class FlicPlayer {
 public:
  static constexpr int kHeaderBytes = 128;
  static constexpr int kFrameHeaderBytes = 16;
  static constexpr u16 kMagicFli = 0xAF11;
  static constexpr u16 kMagicFlc = 0xAF12;
  static constexpr int kSmallSide = 128;
  static constexpr int kLargeSide = 256;
  static constexpr float kFadeStart = 128.0f;
  static constexpr float kFadeRate = 3.2f;

  // Calls the sound interface's BeginMovie, opens the file and builds the sprite packets.
  explicit FlicPlayer(const char* path);
  // The same over an open stream, which the player then owns (null: nothing plays).
  explicit FlicPlayer(io_Stream* stream);
  FlicPlayer(const FlicPlayer&) = delete;
  FlicPlayer& operator=(const FlicPlayer&) = delete;
  // Destroys the stream, releases the textures, hands the frame buffer and the packets
  // to the deferred release and calls the sound interface's EndMovie.
  ~FlicPlayer();

  // Opens the file, reads its header and makes the textures and frame buffer (cleared):
  // 1, or 0 when the file is missing or refused.
  int Open(const char* path);
  int OpenStream(io_Stream* stream);
  // Level 128.0; rate 3.2 when on, else 0.
  void SetFade(int on);
  // Decodes the next frame (or, after the last one, fades and finishes) and updates the
  // textures.
  void Step();
  // Queues the texture(s) and sprite packet(s).
  void Draw() const;
  int IsFinished() const { return m_Finished; }

  // State (tests and the TV presentation).
  int GetFrames() const { return m_Frames; }
  int GetFramesShown() const { return m_FramesShown; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  float GetFadeLevel() const { return m_FadeLevel; }
  int IsSingleTexture() const { return m_SingleTexture; }
  const u8* GetFrameBuffer() const { return m_pFrameBuffer; }
  // 256 RGB triples.
  const u8* GetPalette() const { return m_Palette; }
  gfx_Texture* GetTexture(int i) const { return m_pTextures[i]; }

 private:
  void Close();
  void BuildPackets();
  void UpdateTextures();

  // Header values.
  u32 m_Size = 0;
  u16 m_Magic = 0;
  s32 m_Frames = 0;
  s32 m_Width = 0;
  s32 m_Height = 0;
  s32 m_Depth = 0;
  u32 m_Speed = 0;
  u32 m_Frame1Offset = 0;
  u32 m_Frame2Offset = 0;
  s32 m_FrameBytes = 0;  // width x height
  u8 m_FrameHeader[kFrameHeaderBytes] = {};
  [[maybe_unused]] u32 m_ChunkSize = 0;
  [[maybe_unused]] u16 m_ChunkType = 0;
  u8 m_Palette[768] = {};
  u8* m_pFrameBuffer = nullptr;
  gfx_Texture* m_pTextures[4] = {};
  u8* m_pPixels[4] = {};
  u8* m_pCluts[4] = {};
  void* m_pPackets[5] = {};
  s32 m_SingleTexture = 0;
  s32 m_FramesShown = 0;
  s32 m_Finished = 0;
  s32 m_Fading = 0;
  float m_FadeLevel = kFadeStart;
  float m_FadeRate = 0.0f;
  io_Stream* m_pStream = nullptr;
  // The frame being decoded, read whole.
  FlicFrameBuffer m_FrameData;
};
