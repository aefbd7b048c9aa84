// VU1 vertex batches: a GIF tag unpacked to VU1 address 0 of the current double
// buffer, then the vertices as streams that VIF1 interleaves by the write cycle, then
// MSCNT, which continues the program last started on the new buffer.
//
// VU1 layout per vertex (relative to the buffer): unlit (WL 1 / CL 3) 1 + 3i position
// (x, y, z, 1.0), 2 + 3i colour (R, G, B, A integers), 3 + 3i texture coordinates
// (s, t, 1.0, 0); lit (WL 1 / CL 4) the same plus 4 + 4i normal (nx, ny, nz, 1.0);
// sprite pairs (WL 4 / CL 4) 1 + 2i and 2 + 2i as the caller gives them. Masked
// unpacks take w (and the texture coordinates' z and w) from the row and column
// registers that every frame's prologue sets: row 1.0, column 0.
#include <bit>
#include <cassert>

#include "render/queue/gfx_HwCodes.h"
#include "render/queue/gfx_PacketBuilder.h"

namespace {

// The VU1 double buffer holds 200 quadwords.
[[maybe_unused]] constexpr int kVu1BufferQwords = 200;

constexpr u32 kMaskTexCoord = 0x90909090;  // z from the row (1.0), w from the column (0)
constexpr u32 kMaskPosition = 0x40404040;  // w from the row (1.0)

inline u32 Num(int count) { return static_cast<u32>(count & 0xff) << 16; }
inline u32 Bits(float f) { return std::bit_cast<u32>(f); }
inline u32 Colour(s32 r, s32 g, s32 b, s32 a) {
  return static_cast<u32>(a & 0xff) << 24 | static_cast<u32>(b & 0xff) << 16 | static_cast<u32>(g & 0xff) << 8 |
         static_cast<u32>(r & 0xff);
}

}  // namespace

void gfx_PacketBuilder::BeginStreamBatch(int count, int blend, int kind, u32 blendedPrim, u32 plainPrim) {
  assert(count > 0 && count < 256);
  const u32 prim = blend ? blendedPrim : plainPrim;
  m_BatchKind = kind;
  m_BatchCount = count;
  m_VerticesToCome = count;
  m_BatchStarted = 0;
  PadTo(1);
  Word(gfx::VifUnpackV4_32(1, 0, true));
  Quad(gfx::GifTag(static_cast<u32>(count), true, true, prim, 3), 0x412 | static_cast<u64>(prim & 0xff) << 32);
}

void gfx_PacketBuilder::BeginBatch(int count, int blend) {
  BeginStreamBatch(count, blend, 1, m_PrimStripBlend, m_PrimStrip);
}

void gfx_PacketBuilder::BeginBatch2(int count, int blend) {
  BeginStreamBatch(count, blend, 2, m_PrimTrianglesBlend, m_PrimTriangles);
}

void gfx_PacketBuilder::StartStreams(bool lit, bool full) {
  const int count = m_BatchCount;
  assert(1 + (lit ? 4 : 3) * count <= kVu1BufferQwords);
  Word(lit ? gfx::kVifStcycl14 : gfx::kVifStcycl13);
  if (full) Word(gfx::kVifNop);
  // Colours: V4-8 unsigned to address 2; the data starts on a quadword boundary.
  PadTo(1);
  Word(0x6e00c002 | Num(count));
  Room(count * 4);
  m_pColour = m_pCursor;
  m_ColourOffset = CursorOffset();
  m_pCursor += count;
  // Texture coordinates: V2-32 masked to address 3.
  Word(gfx::kVifStmask);
  Word(kMaskTexCoord);
  Word(0x74008003 | Num(count));
  Room(count * 8);
  m_pTexCoord = m_pCursor;
  m_TexCoordOffset = CursorOffset();
  m_pCursor += 2 * count;
  // Positions to address 1.
  if (full) {
    PadTo(1);
    Word(gfx::VifUnpackV4_32(static_cast<u32>(count), 1, true));
    Room(count * 16);
    m_pPosition = m_pCursor;
    m_PositionOffset = CursorOffset();
    m_pCursor += 4 * count;
  } else {
    Word(gfx::kVifStmask);
    Word(kMaskPosition);
    Word(0x78008001 | Num(count));
    Room(count * 12);
    m_pPosition = m_pCursor;
    m_PositionOffset = CursorOffset();
    m_pCursor += 3 * count;
  }
  // Normals to address 4; the masked form shares the positions' mask.
  if (lit) {
    if (full) {
      PadTo(1);
      Word(gfx::VifUnpackV4_32(static_cast<u32>(count), 4, true));
      Room(count * 16);
      m_pNormal = m_pCursor;
      m_NormalOffset = CursorOffset();
      m_pCursor += 4 * count;
    } else {
      Word(0x78008004 | Num(count));
      Room(count * 12);
      m_pNormal = m_pCursor;
      m_NormalOffset = CursorOffset();
      m_pCursor += 3 * count;
    }
  }
  m_BatchStarted = 1;
  m_VerticesToCome = count;
}

void gfx_PacketBuilder::AddVertex(const gfx_Vertex& v) {
  if (!m_BatchStarted) StartStreams(false, false);
  *m_pColour++ = Colour(v.r, v.g, v.b, v.a);
  *m_pTexCoord++ = Bits(v.s);
  *m_pTexCoord++ = Bits(v.t);
  *m_pPosition++ = Bits(v.position.x);
  *m_pPosition++ = Bits(v.position.y);
  *m_pPosition++ = Bits(v.position.z);
  if (--m_VerticesToCome == 0) m_BatchStarted = 0;
}

int gfx_PacketBuilder::AddVertexXyzw(const gfx_Vertex& v) {
  if (!m_BatchStarted) StartStreams(false, true);
  const int offset = static_cast<int>(reinterpret_cast<u8*>(m_pPosition) - m_pStart);
  *m_pColour++ = Colour(v.r, v.g, v.b, v.a);
  *m_pTexCoord++ = Bits(v.s);
  *m_pTexCoord++ = Bits(v.t);
  *m_pPosition++ = Bits(v.position.x);
  *m_pPosition++ = Bits(v.position.y);
  *m_pPosition++ = Bits(v.position.z);
  *m_pPosition++ = Bits(1.0f);
  if (--m_VerticesToCome == 0) m_BatchStarted = 0;
  return offset;
}

void gfx_PacketBuilder::AddVertexLit(const gfx_VertexLit& v) {
  if (!m_BatchStarted) StartStreams(true, false);
  *m_pColour++ = Colour(v.r, v.g, v.b, v.a);
  *m_pTexCoord++ = Bits(v.uv.x);
  *m_pTexCoord++ = Bits(v.uv.y);
  *m_pPosition++ = Bits(v.position.x);
  *m_pPosition++ = Bits(v.position.y);
  *m_pPosition++ = Bits(v.position.z);
  *m_pNormal++ = Bits(v.nx);
  *m_pNormal++ = Bits(v.ny);
  *m_pNormal++ = Bits(v.nz);
  if (--m_VerticesToCome == 0) m_BatchStarted = 0;
}

int gfx_PacketBuilder::AddVertexLitXyzw(const gfx_VertexLit& v) {
  if (!m_BatchStarted) StartStreams(true, true);
  const int offset = static_cast<int>(reinterpret_cast<u8*>(m_pPosition) - m_pStart);
  *m_pColour++ = Colour(v.r, v.g, v.b, v.a);
  *m_pTexCoord++ = Bits(v.uv.x);
  *m_pTexCoord++ = Bits(v.uv.y);
  *m_pPosition++ = Bits(v.position.x);
  *m_pPosition++ = Bits(v.position.y);
  *m_pPosition++ = Bits(v.position.z);
  *m_pPosition++ = Bits(1.0f);
  *m_pNormal++ = Bits(v.nx);
  *m_pNormal++ = Bits(v.ny);
  *m_pNormal++ = Bits(v.nz);
  *m_pNormal++ = Bits(1.0f);
  if (--m_VerticesToCome == 0) m_BatchStarted = 0;
  return offset;
}

int gfx_PacketBuilder::AddVertex2(const gfx_VertexUvFirst& v) {
  if (!m_BatchStarted) StartStreams(false, false);
  const int offset = static_cast<int>(reinterpret_cast<u8*>(m_pPosition) - m_pStart);
  *m_pColour++ = Colour(v.r, v.g, v.b, v.a);
  *m_pTexCoord++ = Bits(v.uv.x);
  *m_pTexCoord++ = Bits(v.uv.y);
  *m_pPosition++ = Bits(v.x);
  *m_pPosition++ = Bits(v.y);
  *m_pPosition++ = Bits(v.z);
  if (--m_VerticesToCome == 0) m_BatchStarted = 0;
  return offset;
}

void gfx_PacketBuilder::EndBatch() {
  Word(gfx::kVifMscnt);
  m_BatchKind = 0;
}

void gfx_PacketBuilder::EndBatch2() { EndBatch(); }

void gfx_PacketBuilder::BeginBatch3(int count) {
  assert(count > 0 && 1 + 2 * count <= kVu1BufferQwords);
  m_BatchKind = 5;
  m_BatchCount = count;
  m_VerticesToCome = count;
  m_BatchStarted = 0;
  Word(gfx::kVifStcycl44);
  PadTo(1);
  Word(gfx::VifUnpackV4_32(1, 0, true, true));
  Quad(gfx::GifTag(static_cast<u32>(count), true, true, m_PrimSprite, 5), 0x43431 | u64{0x56} << 32);
}

void gfx_PacketBuilder::AddVertexPair(const Vec4& first, const Vec4& second) {
  if (!m_BatchStarted) {
    Word(gfx::kVifNop);
    PadTo(1);
    Word(gfx::VifUnpackV4_32(static_cast<u32>(2 * m_BatchCount), 1, true));
    m_PositionOffset = CursorOffset();
    m_BatchStarted = 1;
    m_VerticesToCome = m_BatchCount;
  }
  Quad(u64{Bits(first.x)} | u64{Bits(first.y)} << 32, u64{Bits(first.z)} | u64{Bits(first.w)} << 32);
  Quad(u64{Bits(second.x)} | u64{Bits(second.y)} << 32, u64{Bits(second.z)} | u64{Bits(second.w)} << 32);
  if (--m_VerticesToCome == 0) m_BatchStarted = 0;
}

void gfx_PacketBuilder::EndBatch3() { EndBatch(); }
