/*
 * Builds DMA packets for the graphics hardware in one half of a two-half heap work buffer, or in
 * an 8 KB scratchpad half that DMA channel 8 then copies into that buffer. Begin chooses where
 * writing goes and sets the cursor and limit. Word, Quad and Ad check room through Room before
 * each store, so Overflow stops the game before a write passes the limit. Tag, register-block and
 * point helpers reserve words that their End call fills in, so each must be closed before End
 * records the packet's size and address. GetPacket, Detach and Reset then read or release it,
 * waiting for a scratchpad copy that may still be running.
 */
#include "render/queue/gfx_PacketBuilder.h"

#include <cstdint>
#include <cstring>

#include "core/system/FatalErrorScreen.h"
#include "platform/dma/libdma.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/mem/ConsoleMemory.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/texture/gfx_TextureRecord.h"
#include "render/queue/gfx_VertexFormat.h"

namespace {

// Get creates this on its first call; ForgetMachine only clears it and deletes nothing.
gfx_PacketBuilder* s_Builder = nullptr;

// End sets this channel's source address through D8_SADR and sends the packet from the scratchpad
// into the work buffer.
constexpr int kScratchpadCopyChannel = 8;

// memcpy lets a 64-bit value be stored where packet words are u32 and p need not be 8-byte
// aligned.
inline void Store64(void* p, u64 v) { std::memcpy(p, &v, 8); }

// Sets the alias bit; Cached clears it again, so Cached(Uncached(p)) gives back p when p had the
// bit clear.
inline u8* Uncached(u8* p) {
  return reinterpret_cast<u8*>(reinterpret_cast<std::uintptr_t>(p) | host::kUncachedAlias);
}
inline u8* Cached(u8* p) {
  return reinterpret_cast<u8*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{host::kUncachedAlias});
}

// MXL is levelCount - 1, so a one-level texture gets 0. A non-zero filter selects linear
// magnification and linear-mipmap-linear minification; zero leaves both fields 0.
u64 Tex1(const gfx_TextureRecord* t, int filter, int alternate) {
  return gfx::GsTex1({.mxl = static_cast<u32>(t->levelCount - 1),
                      .mmag = filter ? gfx::kGsMagLinear : 0u,
                      .mmin = filter ? gfx::kGsMinLinearMipLinear : 0u,
                      .k16 = alternate ? 4 * 16 : -4 * 16});  // K = +4.0 or -4.0
}

// Only an exact 256 x 256 texture counts; SetTexture then uses TBW 4 and PSMT8H instead of a
// width-derived TBW and PSMT8.
bool IsSharedPageSize(const gfx_TextureRecord* t) { return t->width == 256 && t->height == 256; }

// Shared by SetTest and PacketBuilder_WriteTest, so a patched TEST write encodes the same as a
// built one.
u64 TestValue(int ate, int atst, int aref, int afail, int date, int datm, int zte, int ztst) {
  return gfx::GsTest({.ate = static_cast<u32>(ate), .atst = static_cast<u32>(atst), .aref = static_cast<u32>(aref),
                      .afail = static_cast<u32>(afail), .date = static_cast<u32>(date), .datm = static_cast<u32>(datm),
                      .zte = static_cast<u32>(zte), .ztst = static_cast<u32>(ztst)});
}

u64 AlphaValue(int a, int b, int c, int d, u64 fix) {
  return gfx::GsAlpha({.a = static_cast<u32>(a), .b = static_cast<u32>(b), .c = static_cast<u32>(c),
                       .d = static_cast<u32>(d), .fix = static_cast<u32>(fix)});
}

}  // namespace

gfx_PacketBuilder* gfx_PacketBuilder::Get() {
  if (!s_Builder) s_Builder = new gfx_PacketBuilder;
  return s_Builder;
}

// The next Get builds a fresh builder with a new work buffer.
void gfx_PacketBuilder::ForgetMachine() { s_Builder = nullptr; }

// Both halves come from one allocation and writing starts in half A; ComputePrims fills the
// blended PRIMs from the current vertex format.
gfx_PacketBuilder::gfx_PacketBuilder() {
  m_pWorkBuffer = new u8[2 * kHalfSize];
  m_HalfSize = kHalfSize;
  m_pHalfA = m_pWorkBuffer;
  m_pHalfB = m_pWorkBuffer + kHalfSize;
  m_pWritePos = m_pHalfA;
  m_pHalfEnd = m_pHalfA + kHalfSize;
  ComputePrims();
  m_pScratchChannel = sceDmaGetChan(kScratchpadCopyChannel);
}

gfx_PacketBuilder::~gfx_PacketBuilder() { delete[] m_pWorkBuffer; }

// The wait comes first because a pending scratchpad copy may still be writing into the buffer
// deleted next. size is per half, so 2 * size bytes are allocated and writing restarts at half A.
void gfx_PacketBuilder::SetWorkBufferSize(int size) {
  WaitScratchpadCopy();
  delete[] m_pWorkBuffer;
  m_pWorkBuffer = new u8[2 * size];
  m_HalfSize = size;
  m_pHalfA = m_pWorkBuffer;
  m_pHalfB = m_pWorkBuffer + size;
  m_pWritePos = m_pHalfA;
  m_pHalfEnd = m_pHalfA + size;
}

void gfx_PacketBuilder::SwapHalves() {
  // The range test picks the half: a position inside A moves to B's start, any other position to
  // A's start.
  if (m_pWritePos >= m_pHalfA && m_pWritePos < m_pHalfA + m_HalfSize) {
    m_pWritePos = m_pHalfB;
    m_pHalfEnd = m_pHalfB + m_HalfSize;
  } else {
    m_pWritePos = m_pHalfA;
    m_pHalfEnd = m_pHalfA + m_HalfSize;
  }
}

void gfx_PacketBuilder::SetVertexFormat(int antialias) {
  // The attribute is stored as 0 or 1, and the PRIMs are recomputed because the blended ones
  // depend on it.
  VertexFormat_SetAttribute(kVertexFormatAntialias, antialias != 0 ? 1 : 0);
  ComputePrims();
}

void gfx_PacketBuilder::ComputePrims() {
  // Only the two blended PRIMs go through VertexFormat_ComposePrim; the plain strip, triangle and
  // sprite PRIMs are fixed values.
  m_PrimStripBlend = VertexFormat_ComposePrim(0x5c);
  m_PrimTrianglesBlend = VertexFormat_ComposePrim(0x5b);
  m_PrimStrip = 0x1c;
  m_PrimTriangles = 0x1b;
  m_PrimSprite = 0x156;
}

// mend: the builder did not check for room, so a packet larger than the rest of its
// half ran on into the other half (which the DMA may be reading) or past the scratchpad
// half; every write now checks first and stops on the fatal screen before it overruns.
void gfx_PacketBuilder::Overflow(int bytes) const {
  // The size shown is the area written, the scratchpad half or a work-buffer half. Overflow is
  // noreturn, so Room never stores after it.
  const bool scratchpad = m_Scratchpad != 0;
  FatalErrorScreen("Packet Buffer Full!\nStart: %p, Size: %x\nCurrent: %p, Needed: %x\n",
                   static_cast<void*>(m_pStart), scratchpad ? kScratchpadHalfSize : m_HalfSize,
                   static_cast<void*>(m_pCursor), bytes);
}

// For a scratchpad packet this is relative to the scratchpad half, but the copy lands at the same
// offsets from m_pPacketStart, so batch offsets hold for the copied packet too.
int gfx_PacketBuilder::CursorOffset() const { return static_cast<int>(reinterpret_cast<u8*>(m_pCursor) - m_pStart); }

void gfx_PacketBuilder::PadTo(int words) {
  // The cursor is word aligned; pad until (cursor / 4) mod 4 == 4 - words.
  while (((reinterpret_cast<std::uintptr_t>(m_pCursor) >> 2) & 3) != static_cast<unsigned>((4 - words) & 3))
    Word(0);
}

// One A+D quadword: data in the low 8 bytes, the register number zero-extended into the high 8.
// Each call raises m_RegCount, which EndGsRegs turns into NLOOP.
void gfx_PacketBuilder::Ad(u64 data, u32 reg) {
  Room(16);
  u8* p = reinterpret_cast<u8*>(m_pCursor);
  Store64(p, data);
  Store64(p + 8, reg);
  m_pCursor += 4;
  ++m_RegCount;
}

// Like Ad, but m_RegCount is not counted.
void gfx_PacketBuilder::Quad(u64 lo, u64 hi) {
  Room(16);
  u8* p = reinterpret_cast<u8*>(m_pCursor);
  Store64(p, lo);
  Store64(p + 8, hi);
  m_pCursor += 4;
}

// ---- Packets --------------------------------------------------------------------------

void gfx_PacketBuilder::Begin(int scratchpad, int uncached) {
  m_BatchKind = 0;
  m_TagOpen = 0;
  m_Building = 1;
  m_Finished = 0;
  m_BatchStarted = 0;
  m_RegsOpen = 0;
  m_ColourOffset = m_TexCoordOffset = m_PositionOffset = m_NormalOffset = 0;
  m_Scratchpad = scratchpad;
  m_Uncached = uncached;
  while ((reinterpret_cast<std::uintptr_t>(m_pWritePos) & 15) != 0 && m_pWritePos < m_pHalfEnd) *m_pWritePos++ = 0;
  // The write position has just been zero-filled to a 16-byte boundary, or to the half's end, so
  // the packet start and the scratchpad copy's destination are quadword aligned.
  m_pPacketStart = m_pWritePos;
  if (scratchpad) {
    // Each scratchpad packet takes the other 8 KB half from the last one.
    m_ScratchpadHalf ^= 1;
    // The copy out of this half (two packets ago) must be over before it is reused;
    // End waits for each copy before it starts the next, so at most the other half's
    // copy can still run.
    const host::ee_addr half = host::kScratchpadBase + static_cast<host::ee_addr>(m_ScratchpadHalf) * kScratchpadHalfSize;
    m_pStart = static_cast<u8*>(host::EePointer(half, kScratchpadHalfSize));
    m_pLimit = m_pStart + kScratchpadHalfSize;
  } else if (uncached) {
    // The limit is aliased too, so Room compares pointers in the same view of the buffer.
    m_pStart = Uncached(m_pWritePos);
    m_pLimit = Uncached(m_pHalfEnd);
  } else {
    m_pStart = m_pWritePos;
    m_pLimit = m_pHalfEnd;
  }
  // Nothing is written yet, so a packet ended now has size 0.
  m_pCursor = reinterpret_cast<u32*>(m_pStart);
}

void gfx_PacketBuilder::BeginTag() {
  m_pTag = m_pCursor;
  Word(0);
  Word(0);
  m_TagOpen = 1;
}

void gfx_PacketBuilder::EndTag() {
  PadTo(0);
  // After padding, the words from the tag to the cursor, divided by 4, count the quadwords
  // including the tag's own. Example: the tag quadword plus 3 more gives 16 words, 4 quadwords,
  // QWC 3.
  const int qwc = static_cast<int>((m_pCursor - m_pTag) / 4) - 1;
  // Only the reserved 8 bytes are overwritten; the VIF codes in the tag quadword's upper half
  // stay.
  Store64(m_pTag, gfx::DmaTag(gfx::kDmaRet, static_cast<u32>(qwc), 0));
  m_TagOpen = 0;
}

void gfx_PacketBuilder::WaitScratchpadCopy() {
  // m_CopyPending is set only by End for a scratchpad packet, so otherwise this returns at once.
  if (!m_CopyPending) return;
  sceDmaSync(m_pScratchChannel, 0, 0);
  m_CopyPending = 0;
}

void gfx_PacketBuilder::End() {
  // GetSize is not padded here; the copy moves size / 16 whole quadwords, so a scratchpad packet
  // should already end on a quadword boundary, as EndTag leaves it.
  const int size = GetSize();
  if (m_Scratchpad) {
    // While writing, Room checks only the scratchpad half; the copy's destination in the work
    // buffer is checked here before the transfer starts.
    if (m_pWritePos + size > m_pHalfEnd) Overflow(size);
    // The previous copy must finish before SADR is reprogrammed and the channel is given a new
    // transfer.
    WaitScratchpadCopy();
    HwWrite32(D8_SADR, host::EeAddress(m_pStart) - host::kScratchpadBase);
    sceDmaSendN(m_pScratchChannel, m_pWritePos, size / 16);
    m_CopyPending = 1;
    m_pWritePos += size;
  } else if (m_Uncached) {
    // The cursor is an aliased pointer; clearing the alias bit gives the next write position in
    // the cached view.
    m_pWritePos = Cached(reinterpret_cast<u8*>(m_pCursor));
  } else {
    m_pWritePos = reinterpret_cast<u8*>(m_pCursor);
  }
  m_PacketSize = size;
  // The address is always the work-buffer start, even for a scratchpad packet whose bytes arrive
  // only when the copy is done; GetPacketSync waits for that.
  m_pPacket = m_pPacketStart;
  m_PacketFromScratchpad = m_Scratchpad;
  m_Building = 0;
  m_Finished = 1;
}

gfx_PacketBuilder::Packet gfx_PacketBuilder::GetPacket() const { return {m_PacketSize, m_pPacket}; }

gfx_PacketBuilder::Packet gfx_PacketBuilder::GetPacketSync() {
  if (m_PacketFromScratchpad) WaitScratchpadCopy();
  return GetPacket();
}

void* gfx_PacketBuilder::Detach() {
  // mend: a packet built in the scratchpad was copied from the work buffer at once,
  // possibly before the scratchpad copy had finished, so the detached block could hold
  // stale bytes; the copy is now always waited for.
  if (m_PacketFromScratchpad) WaitScratchpadCopy();
  // The size is rounded down to whole words; a size of 0 still allocates 16 bytes. Reset then
  // rewinds the write position so the packet's work-buffer space is reused.
  const int size = m_PacketSize & ~3;
  u8* block = new u8[size > 0 ? size : 16];
  std::memcpy(block, m_pPacket, static_cast<std::size_t>(size));
  Reset();
  return block;
}

void* gfx_PacketBuilder::DetachSync() {
  // Waits for any pending copy, even when the packet was not built in the scratchpad.
  WaitScratchpadCopy();
  return Detach();
}

void gfx_PacketBuilder::Reset() {
  if (m_PacketFromScratchpad) WaitScratchpadCopy();
  m_Finished = 0;
  // Rewinds to the last packet's start; before any Begin the pointer is null and the write
  // position stays.
  if (m_pPacketStart) m_pWritePos = m_pPacketStart;
  m_PacketSize = 0;
  m_pPacket = nullptr;
  m_PacketFromScratchpad = 0;
}

int gfx_PacketBuilder::GetSize() const { return CursorOffset(); }

void gfx_PacketBuilder::AlignQword() { PadTo(0); }

void gfx_PacketBuilder::AddFlush() { Word(gfx::kVifFlush); }
void gfx_PacketBuilder::AddFlushE() { Word(gfx::kVifFlushE); }
void gfx_PacketBuilder::AddFlushA() { Word(gfx::kVifFlushA); }

// ---- Register blocks ----------------------------------------------------------------

void gfx_PacketBuilder::BeginGsRegs(int alternate) {
  // With the cursor in slot 0: STCYCL in 0, NOP in 1, PadTo(2) adds nothing, NOP in 2, the UNPACK
  // in 3, so the GIF tag starts on the next quadword boundary.
  Word(gfx::kVifStcycl44);
  Word(gfx::kVifNop);
  PadTo(2);
  Word(gfx::kVifNop);
  m_pUnpack = m_pCursor;
  Word(0);  // the UNPACK, completed by EndGsRegs
  m_pGifTag = reinterpret_cast<u8*>(m_pCursor);
  // The tag's low half stays zero until EndGsRegs; the high half already names the A+D register.
  Quad(0, gfx::kGifRegsAd);
  // Cleared after the tag's Quad, so only the Ad writes that follow are counted.
  m_RegCount = 0;
  m_RegsOpen = 1;
  m_Alternate = alternate;
}

void gfx_PacketBuilder::EndGsRegs() {
  *m_pUnpack = gfx::VifUnpackV4_32(static_cast<u32>(m_RegCount + 1), 0, true, true);
  Store64(m_pGifTag, gfx::GifTag(static_cast<u32>(m_RegCount), true, false, 0, 1));
  Word(gfx::VifMscal(m_Alternate ? gfx::kVu1GsRegisterBlockAlt : gfx::kVu1GsRegisterBlock));
  Word(gfx::kVifStcycl14);
  m_RegsOpen = 0;
}

void gfx_PacketBuilder::SetClamp(int wms, int wmt) {
  Ad(gfx::GsClamp({.wms = static_cast<u32>(wms), .wmt = static_cast<u32>(wmt)}), gfx::kGsClamp_1);
}

// The other TEST fields are left zero, so the alpha and destination tests are off.
void gfx_PacketBuilder::SetZTest(int method) {
  Ad(gfx::GsTest({.zte = 1, .ztst = static_cast<u32>(method)}), gfx::kGsTest_1);
}

void gfx_PacketBuilder::SetTest(int ate, int atst, int aref, int afail, int date, int datm, int zte, int ztst) {
  Ad(TestValue(ate, atst, aref, afail, date, datm, zte, ztst), gfx::kGsTest_1);
}

void gfx_PacketBuilder::SetAlpha(int a, int b, int c, int d, u64 fix) {
  // Four A+D writes in the same order as PacketBuilder_WriteAlpha, so patching a built block lines
  // up with it.
  Ad(AlphaValue(a, b, c, d, fix), gfx::kGsAlpha_1);
  Ad(0, gfx::kGsPabe);
  Ad(fix, gfx::kGsTexa);
  Ad(0, gfx::kGsFba_1);
}

void gfx_PacketBuilder::SetTexture(const gfx_TextureRecord* t, int tfx, int filter) {
  const bool page = IsSharedPageSize(t);
  // TBW is the width in 64-pixel units rounded up: width 100 gives 2.
  const u32 tbw = page ? 4 : static_cast<u32>((t->width + 63) / 64);
  const u32 psm = page ? gfx::kGsPsmT8h : gfx::kGsPsmT8;  // PSMT8H for a 256 x 256 texture
  // Uses m_Alternate from the latest BeginGsRegs.
  Ad(Tex1(t, filter, m_Alternate), gfx::kGsTex1_1);
  Ad(gfx::GsTex0({.tbp0 = static_cast<u32>(t->vramAddress), .tbw = tbw, .psm = psm,
                  .tw = static_cast<u32>(t->log2Width), .th = static_cast<u32>(t->log2Height), .tcc = 1,
                  .tfx = static_cast<u32>(tfx), .cbp = static_cast<u32>(t->paletteAddress), .cld = 2}),
     gfx::kGsTex0_1);
  // Levels 1-6 follow level 0 one after the other, each its 8-bit size in blocks.
  // mend: a level's size was truncated to whole blocks, so levels smaller than a block
  // (8 x 8 and below) got a size of 0 and the next level's base pointed into them,
  // while the upload places every level rounded up to whole blocks; the size is now
  // rounded up the same way, so sampling reads where the pixels were put.
  u32 base[7];
  u32 width[7];
  base[0] = static_cast<u32>(t->vramAddress);
  for (int k = 1; k <= 6; ++k) {
    const int w = t->width >> (k - 1);
    const int h = t->height >> (k - 1);
    // Example for 64 x 64: level 0 takes ((64 + 3) / 4) * 64 = 1024, (1024 + 63) / 64 = 16 blocks,
    // so base[1] = base[0] + 16; a 2 x 2 level takes (1 * 2 + 63) / 64 = 1. All six levels are
    // computed whatever levelCount is.
    base[k] = base[k - 1] + static_cast<u32>((((w + 3) / 4) * h + 63) / 64);
    // 64 >> 1 = 32 gives a level-1 TBW of 1.
    width[k] = static_cast<u32>(((t->width >> k) + 63) / 64);
  }
  Ad(gfx::GsMiptbp({.tbp1 = base[1], .tbw1 = width[1], .tbp2 = base[2], .tbw2 = width[2], .tbp3 = base[3],
                    .tbw3 = width[3]}),
     gfx::kGsMiptbp1_1);
  Ad(gfx::GsMiptbp({.tbp1 = base[4], .tbw1 = width[4], .tbp2 = base[5], .tbw2 = width[5], .tbp3 = base[6],
                    .tbw3 = width[6]}),
     gfx::kGsMiptbp2_1);
  Ad(1, gfx::kGsTexflush);
}

void gfx_PacketBuilder::AddTexFlush() { Ad(0, gfx::kGsTexflush); }

void gfx_PacketBuilder::SetSpritePrim(int blend, int textured) {
  // Only bit 0 of blend and of textured is used; both flags are kept for AddSprite.
  Ad(6u | static_cast<u64>(blend & 1) << 6 | static_cast<u64>(textured & 1) << 4 | 0x100u, gfx::kGsPrim);
  m_SpriteBlended = blend;
  m_SpriteTextured = textured;
}

void gfx_PacketBuilder::SetPrim(int type, int blend, int textured, int antialias) {
  static constexpr u64 kTypes[3] = {5, 4, 3};  // fan, strip, triangles
  m_SpriteBlended = blend;
  m_SpriteTextured = textured;
  // An out-of-range type writes PRIM 0, but the flags above are still recorded.
  if (type < 0 || type > 2) {
    Ad(0, gfx::kGsPrim);
    return;
  }
  Ad(kTypes[type] | static_cast<u64>(blend & 1) << 6 | static_cast<u64>(textured & 1) << 4 |
         static_cast<u64>(antialias & 1) << 7 | 0x100u,
     gfx::kGsPrim);
}

void gfx_PacketBuilder::AddSprite(int x0, int y0, int x1, int y1, u32 colour, int u0, int v0, int u1, int v1) {
  // Textured sprites take five A+D writes, otherwise three; PacketBuilder_WriteColour and
  // PacketBuilder_WriteXyPair step over this layout.
  const bool textured = m_SpriteTextured != 0;
  // u is scaled by 16 plus 8, v by 16 alone, both kept to 14 bits: u0 = v0 = 10 gives 168 and 160.
  if (textured) Ad(static_cast<u64>((u0 * 16 + 8) & 0x3fff) | static_cast<u64>((v0 * 16) & 0x3fff) << 16, gfx::kGsUv);
  Ad(colour, gfx::kGsRgbaq);
  Ad(gfx::ScreenXyz(x0, y0), gfx::kGsXyz2);
  if (textured) Ad(static_cast<u64>((u1 * 16 + 8) & 0x3fff) | static_cast<u64>((v1 * 16) & 0x3fff) << 16, gfx::kGsUv);
  Ad(gfx::ScreenXyz(x1, y1), gfx::kGsXyz2);
}

void gfx_PacketBuilder::AddRect(int x0, int y0, int x1, int y1, u32 colour) {
  Ad(colour, gfx::kGsRgbaq);
  Ad(gfx::ScreenXyz(x0, y0), gfx::kGsXyz2);
  Ad(gfx::ScreenXyz(x1, y1), gfx::kGsXyz2);
}

void gfx_PacketBuilder::AddVertex2D(u32 colour, float x, float y) {
  // The casts truncate toward zero and only the low 16 bits are kept: x = 0 gives 28672, y = 0
  // gives 30720.
  const u32 gx = static_cast<u32>(static_cast<int>((x + 1792.0f) * 16.0f));
  const u32 gy = static_cast<u32>(static_cast<int>((y + 3840.0f) * 8.0f));
  Ad(colour, gfx::kGsRgbaq);
  Ad(static_cast<u64>(gx & 0xffff) | static_cast<u64>(gy & 0xffff) << 16, gfx::kGsXyz2);
}

// ---- PATH2 points -----------------------------------------------------------------------

void gfx_PacketBuilder::BeginDirect() {
  Word(gfx::kVifNop);
  // DIRECT goes in the last word of a quadword, so the GIF data after it starts aligned.
  PadTo(1);
  m_pDirect = m_pCursor;
  Word(gfx::kVifDirect);
}

void gfx_PacketBuilder::EndDirect() {
  // Counts quadwords from the word after DIRECT to the cursor, which should be on a boundary: a
  // tag and two points give 5. Only the low 16 bits enter the code.
  const u32 qwords = static_cast<u32>((m_pCursor - (m_pDirect + 1)) / 4);
  *m_pDirect = gfx::kVifDirect | (qwords & 0xffff);
}

void gfx_PacketBuilder::BeginPoints(int count) {
  m_BatchKind = 4;
  // Two registers per loop, so each AddPoint writes two quadwords.
  Quad(gfx::GifTag(static_cast<u32>(count), true, true, 0, 2), 0x51);  // registers RGBAQ, XYZ2
}

void gfx_PacketBuilder::AddPoint(int x, int y, u32 colour) {
  // Each channel takes a 32-bit lane: R and G in the first 8 bytes, B and A in the second.
  const u64 r = (colour >> 16) & 0xff, g = (colour >> 8) & 0xff, b = colour & 0xff, a = colour >> 24;
  Quad(r | g << 32, b | a << 32);
  // Same offsets as AddVertex2D: (0, 0) gives X 28672 and Y 30720; the upper 8 bytes are zero.
  Quad(static_cast<u64>(static_cast<u32>((x + 1792) << 4)) | static_cast<u64>(static_cast<u32>((y + 3840) << 3)) << 32,
       0);
}

void gfx_PacketBuilder::EndPoints() { m_BatchKind = 0; }

// ---- Writers into existing packets -------------------------------------------------------

namespace {
// Same layout as Ad, but without a room check or register count.
u8* WriteAd(u8* out, u64 data, u32 reg) {
  Store64(out, data);
  Store64(out + 8, reg);
  return out + 16;
}
}  // namespace

u8* PacketBuilder_WriteColour(u8* out, u32 colour, int textured) {
  // A textured sprite has a UV quadword before RGBAQ, which is skipped.
  if (textured) out += 16;
  return WriteAd(out, colour, gfx::kGsRgbaq);
}

u8* PacketBuilder_WriteXyPair(u8* out, int x0, int y0, int x1, int y1, int textured) {
  // Only the low 8 data bytes of each XYZ2 quadword are stored, leaving the register field; out
  // must point at the first XYZ2, and a textured layout skips the UV quadword between the two.
  Store64(out, gfx::ScreenXyz(x0, y0));
  out += textured ? 32 : 16;
  Store64(out, gfx::ScreenXyz(x1, y1));
  return out + 16;
}

u8* PacketBuilder_WriteClamp(u8* out, int wms, int wmt) {
  return WriteAd(out, gfx::GsClamp({.wms = static_cast<u32>(wms), .wmt = static_cast<u32>(wmt)}), gfx::kGsClamp_1);
}

u8* PacketBuilder_WriteTest(u8* out, int ate, int atst, int aref, int afail, int date, int datm, int zte, int ztst) {
  return WriteAd(out, TestValue(ate, atst, aref, afail, date, datm, zte, ztst), gfx::kGsTest_1);
}

u8* PacketBuilder_WriteAlpha(u8* out, int a, int b, int c, int d, u64 fix) {
  out = WriteAd(out, AlphaValue(a, b, c, d, fix), gfx::kGsAlpha_1);
  out = WriteAd(out, 0, gfx::kGsPabe);
  out = WriteAd(out, fix, gfx::kGsTexa);
  return WriteAd(out, 0, gfx::kGsFba_1);
}
