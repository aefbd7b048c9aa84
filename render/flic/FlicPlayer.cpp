#include "render/flic/FlicPlayer.h"

#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/maths/math_Float.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/texture/TextureManager.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "render/texture/gfx_TextureRecord.h"
#include "soundclient/snd_Interface.h"

namespace {

enum ChunkType {
  kChunkColour256 = 4,
  kChunkDeltaFlc = 7,
  kChunkColour64 = 11,
  kChunkDeltaFli = 12,
  kChunkBlack = 13,
  kChunkByteRun = 15,
  kChunkCopy = 16,
};

constexpr u32 kSpriteColour = 0x807f7f7f;  // (127, 127, 127), alpha 0x80

u16 U16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
u32 U32(const u8* p) { return static_cast<u32>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<u32>(p[3]) << 24; }

// A reader over a chunk's data that never reads past it: past the end it gives 0 and
// marks itself exhausted, which ends every decoding loop.
struct ChunkReader {
  const u8* p;
  const u8* end;
  bool Exhausted() const { return p >= end; }
  int Byte() { return p < end ? *p++ : (p = end, 0); }
  int Signed() { return static_cast<s8>(static_cast<u8>(Byte())); }
  int Word() {
    const int lo = Byte();
    return lo | Byte() << 8;
  }
};

// The frame buffer with every write bounded by its rows and columns.
struct Pixels {
  u8* buffer;
  int width, height;
  void Put(int row, int x, int value) const {
    if (row >= 0 && row < height && x >= 0 && x < width) buffer[row * width + x] = static_cast<u8>(value);
  }
};

}  // namespace

FlicPlayer::FlicPlayer(const char* path) {
  snd_Interface::Get()->BeginMovie();
  Open(path);
  BuildPackets();
}

FlicPlayer::FlicPlayer(io_Stream* stream) {
  snd_Interface::Get()->BeginMovie();
  OpenStream(stream);
  BuildPackets();
}

FlicPlayer::~FlicPlayer() {
  Close();
  for (void*& packet : m_pPackets) {
    Scene_FreeAfterFrame(packet);
    packet = nullptr;
  }
  snd_Interface::Get()->EndMovie();
}

void FlicPlayer::Close() {
  delete m_pStream;
  m_pStream = nullptr;
  for (gfx_Texture*& t : m_pTextures) {
    if (t) gfx_TextureCache::Get()->Release(t);
    t = nullptr;
  }
  if (!m_SingleTexture) Scene_FreeAfterFrame(m_pFrameBuffer);
  m_pFrameBuffer = nullptr;
  delete[] m_FrameData.data;
  m_FrameData = FlicFrameBuffer{};
}

int FlicPlayer::Open(const char* path) {
  io_Stream* stream = fs_FileSystem::Get().Open(path);
  if (!stream) std::printf("FlicPlayer: %s is missing\n", path);
  return OpenStream(stream);
}

int FlicPlayer::OpenStream(io_Stream* stream) {
  Close();
  m_Fading = 0;
  m_FadeLevel = kFadeStart;
  m_FadeRate = 0.0f;
  m_FramesShown = 0;
  m_Finished = 0;
  m_Frames = 0;
  std::memset(m_Palette, 0, sizeof m_Palette);
  m_pStream = stream;
  // A file that does not play draws nothing and reports finished at once.
  auto refuse = [this](const char* why) {
    std::printf("FlicPlayer: %s\n", why);
    delete m_pStream;
    m_pStream = nullptr;
    m_Frames = 0;
    m_Finished = 1;
    return 0;
  };
  if (!m_pStream) return refuse("no file");
  u8 h[kHeaderBytes];
  if (m_pStream->Available() < kHeaderBytes) return refuse("the file is shorter than its header");
  m_pStream->Read(h, kHeaderBytes);
  m_Size = U32(h);
  m_Magic = U16(h + 4);
  m_Frames = U16(h + 6);
  m_Width = U16(h + 8);
  m_Height = U16(h + 10);
  m_Depth = U16(h + 12);
  m_Speed = m_Magic == kMagicFli ? 14u * U16(h + 16) : U32(h + 16);
  m_Frame1Offset = m_Magic == kMagicFlc ? U32(h + 80) : 0;
  m_Frame2Offset = m_Magic == kMagicFlc ? U32(h + 84) : 0;
  // Only the two FLIC magics play; other magics of the family (with other frame
  // layouts) and the sizes without a texture layout are refused.
  if (m_Magic != kMagicFli && m_Magic != kMagicFlc) return refuse("not an FLI or FLC file");
  const bool small = m_Width >= 1 && m_Height >= 1 && m_Width <= kSmallSide && m_Height <= kSmallSide;
  const bool large = m_Width == kLargeSide && m_Height == kLargeSide;
  if (!small && !large) return refuse("only sizes up to 128 x 128 and 256 x 256 play");
  if (m_Magic == kMagicFlc) {
    // The frame-1 offset counts from the file's start, which is where the stream began.
    const int end = m_pStream->Available() + kHeaderBytes;
    if (m_Frame1Offset < static_cast<u32>(kHeaderBytes) || m_Frame1Offset > static_cast<u32>(end))
      return refuse("the first frame lies outside the file");
    m_pStream->Seek(static_cast<int>(m_Frame1Offset) - kHeaderBytes, 1);
  }
  m_FrameBytes = m_Width * m_Height;
  m_SingleTexture = small ? 1 : 0;
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  if (small) {
    m_pTextures[0] = cache->CreateDynamic(m_Width, m_Height);
    if (!m_pTextures[0]) return refuse("no texture of the animation's size");
    gfx_TextureLevel* level = m_pTextures[0]->GetRecord()->levels[0];
    m_pPixels[0] = m_pFrameBuffer = level->pixels;
    m_pCluts[0] = level->paletteData;
  } else {
    for (int i = 0; i < 4; ++i) {
      m_pTextures[i] = cache->CreateDynamic(kSmallSide, kSmallSide);
      if (!m_pTextures[i]) return refuse("no quadrant textures");
      gfx_TextureLevel* level = m_pTextures[i]->GetRecord()->levels[0];
      m_pPixels[i] = level->pixels;
      m_pCluts[i] = level->paletteData;
    }
    m_pFrameBuffer = new u8[static_cast<std::size_t>(m_FrameBytes)];
  }
  std::memset(m_pFrameBuffer, 0, static_cast<std::size_t>(m_FrameBytes));
  UpdateTextures();
  return 1;
}

void FlicPlayer::SetFade(int on) {
  m_Fading = on ? 1 : 0;
  m_FadeLevel = kFadeStart;
  m_FadeRate = on ? kFadeRate : 0.0f;
}

void FlicPlayer::BuildPackets() {
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  auto begin = [b] {
    b->Begin(0, 0);
    b->BeginTag();
    b->BeginGsRegs(0);
  };
  auto end = [b] {
    b->EndGsRegs();
    b->EndTag();
    b->End();
    return b->Detach();
  };
  // Alpha test off, depth test on and always passing; (Cs - Cd) x As + Cd.
  auto state = [b](int clamp) {
    b->SetTest(0, 0, 1, 1, 0, 0, 1, 1);
    b->SetClamp(clamp, clamp);
    b->SetAlpha(0, 1, 0, 1, 0);
  };
  begin();
  state(0);
  b->SetSpritePrim(1, 1);
  b->AddSprite(0, 0, 256, 256, kSpriteColour, 0, 0, 128, 128);
  b->SetClamp(0, 0);
  m_pPackets[0] = end();
  begin();
  state(1);
  b->SetSpritePrim(1, 1);
  b->AddSprite(0, 0, 256, 256, kSpriteColour, 0, 0, 127, 128);
  m_pPackets[1] = end();
  begin();
  b->SetSpritePrim(1, 1);
  b->AddSprite(256, 0, 512, 256, kSpriteColour, 0, 0, 127, 128);
  m_pPackets[2] = end();
  begin();
  b->SetSpritePrim(1, 1);
  b->AddSprite(0, 256, 256, 512, kSpriteColour, 0, 0, 127, 128);
  m_pPackets[3] = end();
  begin();
  b->SetSpritePrim(1, 1);
  b->AddSprite(256, 256, 512, 512, kSpriteColour, 0, 0, 127, 128);
  b->SetClamp(0, 0);
  m_pPackets[4] = end();
}

void FlicPlayer::Step() {
  if (m_FramesShown < m_Frames && m_pStream && m_pStream->Available() > 0) {
    FlicPicture picture{m_pFrameBuffer, m_Width, m_Height, m_Palette};
    // A frame that does not fit the file ends the animation on the picture shown.
    if (!Flic_ReadFrame(m_pStream, m_FrameHeader, m_FrameData, picture)) m_Frames = m_FramesShown;
    ++m_FramesShown;
  } else if (!m_Fading || m_FadeLevel <= 0.01f) {
    m_Finished = 1;
  }
  if (m_pFrameBuffer) UpdateTextures();
}

int Flic_ReadFrame(io_Stream* stream, u8* frameHeader, FlicFrameBuffer& buffer, FlicPicture& picture) {
  // mend: frame and chunk sizes were trusted and every decoder wrote where the file
  // said; a frame is now read whole within the file, each chunk within its frame, and
  // every row, column, run and palette write is bounded.
  if (stream->Available() < FlicPlayer::kFrameHeaderBytes) return 0;
  stream->Read(frameHeader, FlicPlayer::kFrameHeaderBytes);
  const u32 size = U32(frameHeader);
  const int chunks = U16(frameHeader + 6);
  if (size < static_cast<u32>(FlicPlayer::kFrameHeaderBytes) ||
      size - FlicPlayer::kFrameHeaderBytes > static_cast<u32>(stream->Available())) {
    std::printf("FlicPlayer: a frame does not fit the file\n");
    return 0;
  }
  const int bytes = static_cast<int>(size) - FlicPlayer::kFrameHeaderBytes;
  if (bytes > buffer.size) {
    delete[] buffer.data;
    buffer.data = new u8[static_cast<std::size_t>(bytes)];
    buffer.size = bytes;
  }
  stream->Read(buffer.data, bytes);
  int at = 0;
  for (int c = 0; c < chunks && bytes - at >= 6; ++c) {
    const u32 chunkSize = U32(buffer.data + at);
    const int type = U16(buffer.data + at + 4);
    if (chunkSize < 6 || chunkSize > static_cast<u32>(bytes - at)) break;
    Flic_DecodeChunk(picture, type, buffer.data + at + 6, static_cast<int>(chunkSize) - 6);
    at += static_cast<int>(chunkSize);
    // A colour or FLI delta chunk of odd length is followed by a pad byte.
    const bool padded = type == kChunkColour256 || type == kChunkColour64 || type == kChunkDeltaFli;
    if (padded && (chunkSize & 1) && at < bytes) ++at;
  }
  return 1;
}

void Flic_DecodeChunk(FlicPicture& picture, int type, const u8* data, int size) {
  ChunkReader r{data, data + size};
  const Pixels px{picture.pixels, picture.width, picture.height};
  u8* palette = picture.palette;
  const int frameBytes = picture.width * picture.height;
  switch (type) {
    case kChunkColour256:
    case kChunkColour64: {
      // Both colour chunks keep their bytes as read.
      const int packets = r.Word();
      int index = 0;
      for (int p = 0; p < packets && !r.Exhausted(); ++p) {
        const int skip = r.Byte();
        int count = r.Byte();
        if (count == 0) {
          count = 256;
          index = 0;
        } else {
          index += skip;
        }
        for (int i = 0; i < count && !r.Exhausted(); ++i, ++index) {
          const int red = r.Byte(), green = r.Byte(), blue = r.Byte();
          if (index < 256) {
            palette[3 * index] = static_cast<u8>(red);
            palette[3 * index + 1] = static_cast<u8>(green);
            palette[3 * index + 2] = static_cast<u8>(blue);
          }
        }
      }
      break;
    }
    case kChunkDeltaFlc: {
      int lines = r.Word();
      int row = 0;
      while (lines > 0 && !r.Exhausted()) {
        const int word = r.Word();
        if ((word & 0xC000) == 0xC000) {
          row += -static_cast<s16>(word);  // a row skip does not use up a line
          continue;
        }
        if ((word & 0xC000) == 0x8000) {
          px.Put(row, picture.width - 1, word & 0xff);
          continue;
        }
        int x = 0;
        for (int p = 0; p < word && !r.Exhausted(); ++p) {
          x += r.Byte();
          const int c = r.Signed();
          if (c > 0) {
            for (int i = 0; i < 2 * c; ++i) px.Put(row, x++, r.Byte());
          } else {
            const int pair = r.Word();
            for (int i = 0; i < -c; ++i) {
              px.Put(row, x++, pair & 0xff);
              px.Put(row, x++, pair >> 8);
            }
          }
        }
        ++row;
        --lines;
      }
      break;
    }
    case kChunkDeltaFli: {
      const int first = r.Word();
      const int lines = r.Word();
      for (int line = 0; line < lines && !r.Exhausted(); ++line) {
        const int row = first + line;
        const int packets = r.Byte();
        int x = 0;
        for (int p = 0; p < packets && !r.Exhausted(); ++p) {
          x += r.Byte();
          const int c = r.Signed();
          if (c > 0) {
            for (int i = 0; i < c; ++i) px.Put(row, x++, r.Byte());
          } else {
            const int value = r.Byte();
            for (int i = 0; i < -c; ++i) px.Put(row, x++, value);
          }
        }
      }
      break;
    }
    case kChunkBlack:
      std::memset(picture.pixels, 0, static_cast<std::size_t>(frameBytes));
      break;
    case kChunkByteRun:
      for (int row = 0; row < picture.height && !r.Exhausted(); ++row) {
        r.Byte();  // the packet count, not used
        int x = 0;
        while (x < picture.width && !r.Exhausted()) {
          const int c = r.Signed();
          if (c > 0) {
            const int value = r.Byte();
            for (int i = 0; i < c; ++i) px.Put(row, x++, value);
          } else {
            for (int i = 0; i < -c; ++i) px.Put(row, x++, r.Byte());
          }
        }
      }
      break;
    case kChunkCopy: {
      const int n = size < frameBytes ? size : frameBytes;
      std::memcpy(picture.pixels, data, static_cast<std::size_t>(n));
      break;
    }
    default:
      break;  // skipped by its size
  }
}

void FlicPlayer::UpdateTextures() {
  if (m_Fading && m_FramesShown >= m_Frames - 1) {
    m_FadeLevel -= m_FadeRate;
    if (m_FadeLevel < 0.0f) m_FadeLevel = 0.0f;
  }
  const u8 alpha = static_cast<u8>(Float_ToInt(m_FadeLevel));
  const int textures = m_SingleTexture ? 1 : 4;
  for (int t = 0; t < textures; ++t) {
    u8* clut = m_pCluts[t];
    for (int c = 0; c < 256; ++c) {
      // The GS stores the palette with index bits 3 and 4 exchanged.
      const int bits = c & 0x18;
      const int source = bits == 0x08 || bits == 0x10 ? c ^ 0x18 : c;
      clut[4 * c] = m_Palette[3 * source];
      clut[4 * c + 1] = m_Palette[3 * source + 1];
      clut[4 * c + 2] = m_Palette[3 * source + 2];
      clut[4 * c + 3] = alpha;
    }
  }
  if (m_SingleTexture) {
    // mend: the small form rewrote its texture in place without giving up its VRAM slot,
    // so once uploaded the texture never reached VRAM again; it now releases its slot
    // like the quadrant textures, and Draw selects it afresh.
    TextureManager_ReleaseSlot(m_pTextures[0]->GetRecord());
    return;
  }
  const int half = kSmallSide;
  for (int t = 0; t < 4; ++t) {
    const u8* source = m_pFrameBuffer + (t >> 1) * half * m_Width + (t & 1) * half;
    u8* target = m_pPixels[t];
    for (int y = 0; y < half; ++y) std::memcpy(target + y * half, source + y * m_Width, half);
    TextureManager_ReleaseSlot(m_pTextures[t]->GetRecord());
  }
}

void FlicPlayer::Draw() const {
  if (!m_pFrameBuffer) return;
  if (m_SingleTexture) {
    // The texture changed since it was last selected: the render queue's current
    // texture is cleared, so the selection uploads it again.
    gfx_RenderQueue::SetTexture(nullptr);
    gfx_RenderQueue::SetTexture(m_pTextures[0]);
    gfx_RenderQueue::Call(m_pPackets[0]);
    return;
  }
  for (int i = 0; i < 4; ++i) {
    gfx_RenderQueue::SetTexture(m_pTextures[i]);
    gfx_RenderQueue::Call(m_pPackets[1 + i]);
  }
}
