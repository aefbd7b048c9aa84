// The GS/VIF packet builder: the one tool with which the game writes packets for the
// graphics hardware.
//
// A packet is a DMA packet that ends with a RET tag, so the render queue can CALL it.
// Inside it the builder writes blocks of GS register writes that VU1 forwards to the
// GS (entry 1914, or 1934 for the alternate form), VU1 vertex batches and PATH2 GIF
// data. A packet is built in one half of the builder's work buffer (directly, or
// through the uncached alias) or in the next 8 KB half of the scratchpad, from which
// DMA channel 8 copies it into the work buffer. It then stays there, valid while its
// half is not reused (the frame it was built in and the next), or is detached into a
// heap block of its own, released through Scene_FreeAfterFrame.
//
// Packet layout: an 8-byte DMA tag reserved by BeginTag (finally RET with QWC = the
// quadwords after the tag's own), whose upper 8 bytes are the first two VIF codes that
// follow; the VIF stream; zero words (VIF NOP) up to a quadword boundary.
//
// Register block (BeginGsRegs ... EndGsRegs): STCYCL 4/4, NOP, zero words up to two
// words before a quadword boundary, NOP, UNPACK V4-32 (unsigned, relative to the VU1
// double buffer, address 0, NUM = the block's quadwords); a GIF tag (NLOOP = the
// writes, EOP, one register A+D); the A+D writes; MSCAL 1914 (or 1934) and STCYCL 1/4.
// The block's data starts on a quadword boundary.
//
// 2-D coordinates are on the logical 512 x 512 screen: X = (x + 1792) x 16,
// Y = y x 8 + 30720 (12.4 fixed point, the 256-line buffer centred on 2048, 2048).
//
// Every write checks that it fits: the work buffer's current half (131072 bytes) or
// the scratchpad half (8192 bytes). A packet that would not fit stops the game on the
// fatal error screen before anything past the buffer is written.
#pragma once

#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"

struct gfx_TextureRecord;
struct sceDmaChan;

// Vertex records of the batch forms (colours are integers 0-255).
struct gfx_Vertex {  // plain
  Vec4 position;     // x, y, z read
  s32 r, g, b, a;
  float s, t;
};
struct gfx_VertexUvFirst {  // texture coordinates first
  Vec4 uv;                  // s, t read
  s32 r, g, b, a;
  float x, y, z;
};
struct gfx_VertexLit {
  Vec4 position;  // x, y, z read
  s32 r, g, b, a;
  Vec4 uv;        // s, t read
  float nx, ny, nz;
};

class gfx_PacketBuilder {
 public:
  static constexpr int kHalfSize = 131072;
  static constexpr int kScratchpadHalfSize = 8192;

  struct Packet {
    s32 size;
    void* address;
  };

  // The singleton, constructed on first use (its work buffer comes from the heap).
  static gfx_PacketBuilder* Get();
  // host: forgets the builder of the previous machine (its memory went with it).
  static void ForgetMachine();

  gfx_PacketBuilder(const gfx_PacketBuilder&) = delete;
  gfx_PacketBuilder& operator=(const gfx_PacketBuilder&) = delete;
  virtual ~gfx_PacketBuilder();

  // Work buffer.
  void SetWorkBufferSize(int size);
  // The write position moves to the start of the other half (each frame start).
  void SwapHalves();
  // Blended strip and triangle PRIMs with AA1 when antialias is non-zero.
  void SetVertexFormat(int antialias);

  // Packets.
  void Begin(int scratchpad, int uncached);
  void BeginTag();
  void EndTag();
  void End();
  Packet GetPacket() const;
  // Waits for the scratchpad copy first.
  Packet GetPacketSync();
  // A copy of the finished packet in a heap block of its own; the work-buffer space is
  // reused.
  void* Detach();
  void* DetachSync();
  void Reset();
  int GetSize() const;
  void AlignQword();
  void AddFlush();
  void AddFlushE();
  void AddFlushA();

  // Register blocks.
  void BeginGsRegs(int alternate);
  void EndGsRegs();
  void SetClamp(int wms, int wmt);
  void SetZTest(int method);
  void SetTest(int ate, int atst, int aref, int afail, int date, int datm, int zte, int ztst);
  void SetAlpha(int a, int b, int c, int d, u64 fix);
  void SetTexture(const gfx_TextureRecord* texture, int tfx, int filter);
  void AddTexFlush();
  void SetSpritePrim(int blend, int textured);
  void SetPrim(int type, int blend, int textured, int antialias);
  void AddSprite(int x0, int y0, int x1, int y1, u32 colour, int u0, int v0, int u1, int v1);
  void AddRect(int x0, int y0, int x1, int y1, u32 colour);
  void AddVertex2D(u32 colour, float x, float y);
  void EndPrim() {}
  void EndPolygon() {}

  // PATH2 points.
  void BeginDirect();
  void EndDirect();
  void BeginPoints(int count);
  // colour: A << 24 | R << 16 | G << 8 | B.
  void AddPoint(int x, int y, u32 colour);
  void EndPoints();

  // VU1 vertex batches (render/queue/gfx_PacketBuilder_Batch.cpp).
  void BeginBatch(int count, int blend);
  void AddVertex(const gfx_Vertex& v);
  int AddVertexXyzw(const gfx_Vertex& v);
  void AddVertexLit(const gfx_VertexLit& v);
  int AddVertexLitXyzw(const gfx_VertexLit& v);
  void EndBatch();
  void BeginBatch2(int count, int blend);
  int AddVertex2(const gfx_VertexUvFirst& v);
  void EndBatch2();
  void BeginBatch3(int count);
  void AddVertexPair(const Vec4& first, const Vec4& second);
  void EndBatch3();
  // Offsets from the packet start of the last batch's streams.
  int GetColourOffset() const { return m_ColourOffset; }
  int GetTexCoordOffset() const { return m_TexCoordOffset; }
  int GetPositionOffset() const { return m_PositionOffset; }
  int GetNormalOffset() const { return m_NormalOffset; }

  // The open batch's kind (0 none, 1 strip, 2 triangles, 4 points, 5 pairs).
  int GetBatchKind() const { return m_BatchKind; }

 private:
  gfx_PacketBuilder();

  void Room(int bytes) {
    if (reinterpret_cast<u8*>(m_pCursor) + bytes > m_pLimit) Overflow(bytes);
  }
  [[noreturn]] void Overflow(int bytes) const;
  void Word(u32 w) {
    Room(4);
    *m_pCursor++ = w;
  }
  // Zero words until the cursor sits `words` words before a quadword boundary.
  void PadTo(int words);
  void Ad(u64 data, u32 reg);
  void Quad(u64 lo, u64 hi);
  void WaitScratchpadCopy();
  void FinishPacket();
  void ComputePrims();
  int CursorOffset() const;
  // Batches.
  void BeginStreamBatch(int count, int blend, int kind, u32 blendedPrim, u32 plainPrim);
  void StartStreams(bool lit, bool full);

  // Batch state.
  int m_BatchKind = 0;
  int m_TagOpen = 0;
  int m_Building = 0;
  int m_Finished = 0;
  int m_BatchCount = 0;
  int m_VerticesToCome = 0;
  int m_BatchStarted = 0;

  // Work buffer.
  u8* m_pWorkBuffer = nullptr;
  int m_HalfSize = kHalfSize;
  u8* m_pWritePos = nullptr;
  u8* m_pHalfA = nullptr;
  u8* m_pHalfB = nullptr;
  u8* m_pHalfEnd = nullptr;  // end of the half the write position lies in
  int m_ScratchpadHalf = 0;
  u8* m_pPacketStart = nullptr;  // where the finished packet is (work buffer)

  // Positions in the packet being written.
  u32* m_pTag = nullptr;
  u32* m_pColour = nullptr;
  u32* m_pTexCoord = nullptr;
  u32* m_pPosition = nullptr;
  u32* m_pNormal = nullptr;
  u32* m_pDirect = nullptr;

  // PRIM words.
  u32 m_PrimStripBlend = 0x5c;
  u32 m_PrimTrianglesBlend = 0x5b;
  u32 m_PrimStrip = 0x1c;
  u32 m_PrimTriangles = 0x1b;
  u32 m_PrimSprite = 0x156;

  int m_Scratchpad = 0;
  int m_Uncached = 0;
  int m_ColourOffset = 0;
  int m_TexCoordOffset = 0;
  int m_PositionOffset = 0;
  int m_NormalOffset = 0;
  u8* m_pStart = nullptr;  // where writing began
  u32* m_pCursor = nullptr;
  u8* m_pLimit = nullptr;  // writes must end at or before it
  sceDmaChan* m_pScratchChannel = nullptr;
  int m_CopyPending = 0;   // a scratchpad copy may still run

  s32 m_PacketSize = 0;
  void* m_pPacket = nullptr;
  int m_PacketFromScratchpad = 0;

  int m_RegsOpen = 0;
  int m_RegCount = 0;
  u32* m_pUnpack = nullptr;
  u8* m_pGifTag = nullptr;
  int m_Alternate = 0;

  int m_SpriteTextured = 0;
  int m_SpriteBlended = 0;
};

// Writers into an existing (detached) packet at out; textured chooses the sprite
// layout UV, RGBAQ, XYZ2, UV, XYZ2 over RGBAQ, XYZ2, XYZ2. Each returns the position
// after what it wrote.
u8* PacketBuilder_WriteColour(u8* out, u32 colour, int textured);
u8* PacketBuilder_WriteXyPair(u8* out, int x0, int y0, int x1, int y1, int textured);
u8* PacketBuilder_WriteClamp(u8* out, int wms, int wmt);
u8* PacketBuilder_WriteTest(u8* out, int ate, int atst, int aref, int afail, int date, int datm, int zte,
                            int ztst);
u8* PacketBuilder_WriteAlpha(u8* out, int a, int b, int c, int d, u64 fix);
