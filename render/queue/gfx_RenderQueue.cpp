/*
 * Builds the frame's DMA chain for VIF1 in two alternating heap buffers. Every append goes through
 * Reserve, which checks for room and advances the shared cursor; the writer then fills the
 * returned quadwords with a DMA tag, two VIF codes and any data. Swap closes the current chain
 * with an END tag, makes the other buffer current and re-points the prologue's NEXT tag at the
 * closed chain. The program setters emit MSCAL pairs from a program table copied at static
 * initialisation and record the kind and variant, which later packet calls use to switch variants.
 * InitEnvironment must run after Allocate, so that the prologue's first tag gets a real chain
 * address.
 */
#include "render/queue/gfx_RenderQueue.h"

#include <bit>
#include <cstring>

#include "core/system/FatalErrorScreen.h"
#include "core/memory/mem_Heap.h"
#include "platform/ee/eekernel.h"
#include "platform/gslib/libgraph.h"
#include "platform/hwreg/HwRegisters.h"
#include "render/texture/TextureManager.h"
#include "render/queue/gfx_Dma.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureRecord.h"
#include "render/microcode/vu1_Microcode.h"
#include "render/scene/scn_DeferredRelease.h"

namespace {

// These are offsets of the second and third 16-entry groups of s_ProgramTable; each entry sits at
// group + 2 kind + variant.
constexpr int kSecondGroup = 16;  // main - 3: after a matrix upload
constexpr int kThirdGroup = 32;   // main - 8: after a lights-only upload or a bare selection

// The blends, tests and wrap modes the queue's state changes write. A blend is
// (A - B) x C + D over Cs (0), Cd (1) and 0 or FIX (2).
constexpr u64 kNormalBlend = gfx::GsAlpha({.b = 1, .d = 1});  // (Cs - Cd) x As + Cd
// Environment map: (Cs - Cd) x FIX + Cd.
constexpr u64 EnvironmentBlend(u32 fix) { return gfx::GsAlpha({.b = 1, .c = 2, .d = 1, .fix = fix}); }
// Specular: Cs x FIX + Cd.
constexpr u64 SpecularBlend(u32 fix) { return gfx::GsAlpha({.b = 2, .c = 2, .d = 1, .fix = fix}); }
constexpr u64 kRepeat = gfx::GsClamp({});
constexpr u64 kRepeatSClampT = gfx::GsClamp({.wmt = gfx::kGsClampClamp});
constexpr u64 kDepthGreater = gfx::GsTest({.zte = 1, .ztst = gfx::kGsZtstGreater});
// Alpha test NEVER, keeping the colour; depth GEQUAL.
constexpr u64 kNeverKeepColourDepthGequal =
    gfx::GsTest({.ate = 1, .atst = gfx::kGsAtstNever, .afail = gfx::kGsAfailFbOnly, .zte = 1, .ztst = gfx::kGsZtstGequal});

inline u32 Bits(float f) { return std::bit_cast<u32>(f); }

// memcpy stores the 64-bit value at any u32 position, as the low word then the high word in
// little-endian order.
inline void Store64(u32* p, u64 v) { std::memcpy(p, &v, 8); }

// Writes the matrix with its translation negated and w 1.0 (the model data's world
// convention).
u32* PutObjectMatrix(u32* w, const Matrix44& m) {
  // Writes 16 words, which is four quadwords. Rows 0-2 are copied whole, including column 3. Row 3
  // becomes (-tx, -ty, -tz, 1) whatever m[3][3] holds.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) *w++ = Bits(m.m[r][c]);
  *w++ = Bits(-m.m[3][0]);
  *w++ = Bits(-m.m[3][1]);
  *w++ = Bits(-m.m[3][2]);
  *w++ = Bits(1.0f);
  return w;
}

u32* PutMatrix(u32* w, const Matrix44& m) {
  std::memcpy(w, m.m, 64);
  return w + 16;
}

// An A+D quadword holds the data in its low 64 bits and the GS register number in its high 64
// bits.
u32* PutAd(u32* w, u64 data, u32 reg) {
  Store64(w, data);
  Store64(w + 2, reg);
  return w + 4;
}

// A NEXT tag's address is the quadword just past its qwc data quadwords, so DMA runs straight into
// the following append. With qwc 5, next is w + 24 words, six quadwords on. This relies on Reserve
// handing out contiguous memory. Any other id gets address 0.
u32* PutTag(u32* w, u32 id, u32 qwc, u32 vif0, u32 vif1) {
  const u32 next = id == gfx::kDmaNext ? gfx::DmaAddress(w + 4 * (qwc + 1)) : 0;
  Store64(w, gfx::DmaTag(id, qwc, next));
  w[2] = vif0;
  w[3] = vif1;
  return w + 4;
}

}  // namespace

s32 gfx_RenderQueue::s_ProgramTable[kProgramTableSize];
// A kind of -1 means no program is selected: CallProgramPacket then appends nothing and CallList
// uses a plain Call.
int gfx_RenderQueue::s_CurrentKind = -1;
int gfx_RenderQueue::s_CurrentVariant = 0;
void* gfx_RenderQueue::s_StatePackets[3];
const gfx_Texture* gfx_RenderQueue::s_CurrentTexture = nullptr;
gfx_View* gfx_RenderQueue::s_CurrentView = nullptr;
Vec4 gfx_RenderQueue::s_BoxCorners[8];
gfx_RenderQueue::Chain gfx_RenderQueue::s_Saved;
u8* gfx_RenderQueue::s_Buffers[2];
u8* gfx_RenderQueue::s_Cursor = nullptr;
int gfx_RenderQueue::s_Index = 0;
int gfx_RenderQueue::s_Size = 0;
u8* gfx_RenderQueue::s_Prologue = nullptr;

namespace {
// The program table is filled by the module's static initialisation.
const bool s_TableFilled = (gfx_RenderQueue::InitProgramTable(), true);
}  // namespace

// ---- Chain -------------------------------------------------------------------------------

u32* gfx_RenderQueue::Reserve(int qwords) {
  // The block fits if its end is at or before start + s_Size. With s_Size 0x1000 and the cursor at
  // start + 0xFF0, Reserve(1) fits exactly and Reserve(2) goes to the error screen. The returned
  // words are not cleared, so the caller must write all of them.
  u8* start = s_Buffers[s_Index];
  const int bytes = qwords * 16;
  // mend: the writers did not check for room, so a full chain ran over the end of its
  // buffer into the heap and the overflow was noticed only at the frame end; every
  // append now checks first and stops before writing past the buffer.
  if (s_Cursor + bytes > start + s_Size)
    FatalErrorScreen("Master DMA Buffer Full!\nHead: %p, Size: %x\nCurrent: %p, Used: %x\n", static_cast<void*>(start),
                     s_Size, static_cast<void*>(s_Cursor), static_cast<int>(s_Cursor + bytes - start));
  u32* w = reinterpret_cast<u32*>(s_Cursor);
  s_Cursor += bytes;
  return w;
}

void gfx_RenderQueue::EnsurePrologue() {
  // The prologue is allocated and zeroed once and kept afterwards. Allocate, Swap and
  // InitEnvironment each call this before touching it.
  if (!s_Prologue) {
    s_Prologue = static_cast<u8*>(Mem_AllocAligned(kPrologueQwords * 16, 16));
    std::memset(s_Prologue, 0, kPrologueQwords * 16);
  }
}

void gfx_RenderQueue::Allocate(int size) {
  EnsurePrologue();
  // Both buffers are replaced by new allocations. Any earlier buffers are not released here.
  for (u8*& buffer : s_Buffers) {
    // One quadword more than the chain may fill: room for the END tag of Swap.
    buffer = static_cast<u8*>(Mem_AllocAligned(size + 16, 256));
  }
  s_Size = size;
  s_Index = 0;
  s_Cursor = s_Buffers[0];
}

void gfx_RenderQueue::Free() {
  for (u8*& buffer : s_Buffers) {
    Mem_Free(buffer);
    buffer = nullptr;
  }
  // The prologue, s_Index and s_Size are left as they are.
  s_Cursor = nullptr;
}

void gfx_RenderQueue::Swap() {
  // The END tag goes into the quadword kept beyond the buffer's size.
  u32* w = reinterpret_cast<u32*>(s_Cursor);
  // The END tag is written without Reserve, so it lands in the spare quadword when the buffer is
  // exactly full.
  PutTag(w, gfx::kDmaEnd, 0, gfx::kVifNop, gfx::kVifNop);
  u8* closed = s_Buffers[s_Index];
  s_Index = 1 - s_Index;
  s_Cursor = s_Buffers[s_Index];
  // Writes the data cache back so the DMA reads the chain as written.
  FlushCache(0);
  EnsurePrologue();
  // Only the tag's low 64 bits are rewritten, leaving the prologue's VIF codes in place. QWC 35
  // covers the 31 constant rows plus four VIF-code quadwords before the jump to the closed chain.
  Store64(reinterpret_cast<u32*>(s_Prologue), gfx::DmaTag(gfx::kDmaNext, 35, gfx::DmaAddress(closed)));
}

// Only the chain pointers are saved. Program, texture and view state are not part of s_Saved, so
// RestoreCursor leaves them as they are while rewinding the cursor over any appends made since.
void gfx_RenderQueue::SaveCursor() { s_Saved = {{s_Buffers[0], s_Buffers[1]}, s_Cursor, s_Index, s_Size}; }

void gfx_RenderQueue::RestoreCursor() {
  s_Buffers[0] = s_Saved.buffers[0];
  s_Buffers[1] = s_Saved.buffers[1];
  s_Cursor = s_Saved.cursor;
  s_Index = s_Saved.index;
  s_Size = s_Saved.size;
}

void gfx_RenderQueue::Call(const void* packet) {
  u32* w = Reserve(1);
  // CALL pushes the address of the next chain quadword, so the chain continues there once the
  // called packet returns.
  Store64(w, gfx::DmaTag(gfx::kDmaCall, 0, gfx::DmaAddress(packet)));
  w[2] = gfx::kVifNop;
  w[3] = gfx::kVifNop;
}

// The FLUSH travels in the second VIF slot of an empty CNT tag. UploadCamera issues it before
// replacing the constant rows.
void gfx_RenderQueue::Flush() { PutTag(Reserve(1), gfx::kDmaCnt, 0, gfx::kVifNop, gfx::kVifFlush); }

void gfx_RenderQueue::Mark(u32 code) {
  // The NOP carries the interrupt bit, so the interrupt is raised right after the MARK code is
  // set.
  PutTag(Reserve(1), gfx::kDmaCnt, 0, gfx::VifMark(code), gfx::kVifNop | gfx::kVifInterrupt);
}

void gfx_RenderQueue::SetScissor(int x, int y, int w, int h) {
  // Clamping uses the unclamped sums. For example x = -10, w = 100 gives x0 0 and x1 90; y = 400,
  // h = 200 gives y0 200 and y1 256 (512 halved). The y values are halved after clamping.
  const u32 x0 = static_cast<u32>(x > 0 ? x : 0);
  const u32 x1 = static_cast<u32>(x + w < 512 ? x + w : 512);
  const u32 y0 = static_cast<u32>((y > 0 ? y : 0) / 2);
  const u32 y1 = static_cast<u32>((y + h < 512 ? y + h : 512) / 2);
  // The tag's QWC 3 covers the GIF tag, the SCISSOR write and the closing VIF-code quadword. The
  // unpack moves the first two of these.
  u32* p = PutTag(Reserve(4), gfx::kDmaCnt, 3, gfx::kVifStcycl44, gfx::VifUnpackV4_32(2, 0, true));
  p = PutAd(p, gfx::GifTag(1, true, false, 0, 1), gfx::kGifRegsAd);
  p = PutAd(p, gfx::GsScissor({.scax0 = x0, .scax1 = x1, .scay0 = y0, .scay1 = y1}), gfx::kGsScissor_1);
  p[0] = gfx::VifMscal(gfx::kVu1GsRegisterBlock);
  p[1] = gfx::kVifStcycl14;
  p[2] = gfx::kVifNop;
  p[3] = gfx::kVifNop;
}

// ---- Programs ------------------------------------------------------------------------------

void gfx_RenderQueue::SelectProgram(int kind, int variant) {
  // This only records the state; nothing is appended to the chain.
  s_CurrentKind = kind;
  s_CurrentVariant = variant;
}

void gfx_RenderQueue::SetMicroProgram(int kind, int variant) {
  const int e = 2 * kind + variant;
  // The tag alone, with QWC 0, carries both calls. For kind 2 and variant 1, e is 5, so entries 37
  // and 5 are MSCALed in that order.
  PutTag(Reserve(1), gfx::kDmaNext, 0, gfx::VifMscal(s_ProgramTable[kThirdGroup + e]),
         gfx::VifMscal(s_ProgramTable[e]));
  SelectProgram(kind, variant);
}

void gfx_RenderQueue::SetTransform(const Matrix44& matrix, int kind, int variant) {
  const int e = 2 * kind + variant;
  // Six quadwords: the tag, four matrix rows unpacked to VU1 address 0, then a quadword of four
  // VIF codes. That last quadword is counted in QWC 5.
  u32* p = PutTag(Reserve(6), gfx::kDmaNext, 5, gfx::kVifStcycl44, gfx::VifUnpackV4_32(4, 0, false));
  p = PutObjectMatrix(p, matrix);
  p[0] = gfx::VifMscal(s_ProgramTable[kSecondGroup + e]);
  p[1] = gfx::VifMscal(s_ProgramTable[e]);
  p[2] = gfx::kVifStcycl13;
  p[3] = gfx::kVifNop;
  SelectProgram(kind, variant);
}

void gfx_RenderQueue::SetTransformAndLights(const Matrix44& matrix, const Matrix44& lightDirections,
                                            const Matrix44& lightColours, int kind, int variant) {
  const int e = 2 * kind + variant;
  // Twelve rows go to address 0: the object matrix in rows 0-3, light directions in 4-7 and light
  // colours in 8-11. The tag and the code quadword bring the total to 14.
  u32* p = PutTag(Reserve(14), gfx::kDmaNext, 13, gfx::kVifStcycl44, gfx::VifUnpackV4_32(12, 0, false));
  p = PutObjectMatrix(p, matrix);
  p = PutMatrix(p, lightDirections);
  p = PutMatrix(p, lightColours);
  p[0] = gfx::VifMscal(s_ProgramTable[kSecondGroup + e]);
  p[1] = gfx::VifMscal(s_ProgramTable[e]);
  p[2] = gfx::kVifStcycl14;
  p[3] = gfx::kVifNop;
  SelectProgram(kind, variant);
}

void gfx_RenderQueue::SetLights(const Matrix44& lightDirections, const Matrix44& lightColours, int kind, int variant) {
  const int e = 2 * kind + variant;
  // The unpack starts at address 4, so the object matrix in rows 0-3 is kept. With no matrix
  // upload, the third group's entry is used.
  u32* p = PutTag(Reserve(10), gfx::kDmaNext, 9, gfx::kVifStcycl44, gfx::VifUnpackV4_32(8, 4, false));
  p = PutMatrix(p, lightDirections);
  p = PutMatrix(p, lightColours);
  p[0] = gfx::VifMscal(s_ProgramTable[kThirdGroup + e]);
  p[1] = gfx::VifMscal(s_ProgramTable[e]);
  p[2] = gfx::kVifStcycl14;
  p[3] = gfx::kVifNop;
  SelectProgram(kind, variant);
}

void gfx_RenderQueue::SetTransformFixedBlend(const Matrix44& matrix, const Matrix44& second, int kind, int variant,
                                             u32 fix) {
  const int e = 2 * kind + variant;
  // The count is 15 = tag + 8 unpacked rows + code quadword + GIF tag + 3 A+D writes + closing
  // code quadword.
  u32* p = PutTag(Reserve(15), gfx::kDmaNext, 14, gfx::kVifStcycl44, gfx::VifUnpackV4_32(8, 0, false));
  p = PutObjectMatrix(p, matrix);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) *p++ = Bits(second.m[r][c]);
  *p++ = Bits(second.m[3][0]);
  *p++ = Bits(0.0f);
  *p++ = Bits(0.5f);
  *p++ = Bits(0.0f);
  p[0] = gfx::VifMscal(s_ProgramTable[kSecondGroup + e]);
  p[1] = gfx::VifMscal(s_ProgramTable[e]);
  p[2] = gfx::kVifNop;
  // This UNPACK, flagged like the scissor's, takes the next four quadwords: the GIF tag and the
  // ALPHA, CLAMP and TEST writes.
  p[3] = gfx::VifUnpackV4_32(4, 0, true);
  p += 4;
  p = PutAd(p, gfx::GifTag(3, true, false, 0, 1), gfx::kGifRegsAd);
  // Kind 3 gets the environment blend; every other kind gets the specular blend.
  p = PutAd(p, kind == 3 ? EnvironmentBlend(fix) : SpecularBlend(fix), gfx::kGsAlpha_1);
  p = PutAd(p, kRepeatSClampT, gfx::kGsClamp_1);
  p = PutAd(p, kNeverKeepColourDepthGequal, gfx::kGsTest_1);
  p[0] = gfx::VifMscal(gfx::kVu1GsRegisterBlock);
  p[1] = gfx::kVifStcycl13;
  p[2] = gfx::kVifNop;
  p[3] = gfx::kVifNop;
  SelectProgram(kind, variant);
}

void gfx_RenderQueue::SetBlendMode(u32 fix, int type) {
  // Type 3 emits only STCYCL 1/4 and changes no GS register.
  if (type == 3) {
    PutTag(Reserve(1), gfx::kDmaNext, 0, gfx::kVifStcycl14, gfx::kVifNop);
    return;
  }
  u32* p = PutTag(Reserve(6), gfx::kDmaNext, 5, gfx::kVifStcycl44, gfx::VifUnpackV4_32(4, 0, true));
  p = PutAd(p, gfx::GifTag(3, true, false, 0, 1), gfx::kGifRegsAd);
  // Type 0 is normal blending with repeat and depth GREATER. Type 1 is environment blending. Any
  // other type, such as 2 or 5, takes the specular blend. All non-zero types share
  // repeat-S/clamp-T and the NEVER/GEQUAL test.
  const u64 alpha = type == 0 ? kNormalBlend : type == 1 ? EnvironmentBlend(fix) : SpecularBlend(fix);
  p = PutAd(p, alpha, gfx::kGsAlpha_1);
  p = PutAd(p, type == 0 ? kRepeat : kRepeatSClampT, gfx::kGsClamp_1);
  p = PutAd(p, type == 0 ? kDepthGreater : kNeverKeepColourDepthGequal, gfx::kGsTest_1);
  p[0] = gfx::VifMscal(gfx::kVu1GsRegisterBlock);
  p[1] = gfx::kVifStcycl14;
  p[2] = gfx::kVifNop;
  p[3] = gfx::kVifNop;
}

// ---- Packets and textures ---------------------------------------------------------------------

void gfx_RenderQueue::CallProgramPacket(const void* packet, int variant) {
  if (s_CurrentKind < 0) return;
  u32* w = Reserve(1);
  Store64(w, gfx::DmaTag(gfx::kDmaCall, 0, gfx::DmaAddress(packet)));
  // On a variant change, both VIF slots carry the same main-entry MSCAL. With kind 1 and a switch
  // to variant 1, that is entry 3 twice. Otherwise both slots are NOPs.
  if (variant != s_CurrentVariant) {
    s_CurrentVariant = variant;
    const u32 mscal = gfx::VifMscal(s_ProgramTable[2 * s_CurrentKind + variant]);
    w[2] = mscal;
    w[3] = mscal;
  } else {
    w[2] = gfx::kVifNop;
    w[3] = gfx::kVifNop;
  }
}

void gfx_RenderQueue::CallList(const gfx_PacketList& list, int variant) {
  // EnsureResident may append a CALL of the texture record ahead of the packet that draws with it.
  // A list with count 3 and all set gives: texture 0, packet 0, texture 1, packet 1, texture 2,
  // packet 2, then packets[3].
  EnsureResident(list.textures[0]);
  // With no program selected the packet is CALLed without a program change.
  if (s_CurrentKind < 0)
    Call(list.packets[0]);
  else
    CallProgramPacket(list.packets[0], variant);
  if (list.all) {
    for (s32 i = 1; i < list.count; ++i) {
      EnsureResident(list.textures[i]);
      Call(list.packets[i]);
    }
  }
  // mend: the closing CALL went to packet [max(count, 1)] even for a list without
  // textures, whose one packet is also its closing one, so it read a pointer past the
  // list's packets and CALLed whatever it held; such a list ends with its packet 0.
  if (list.count > 0) Call(list.packets[list.count > 1 ? list.count : 1]);
}

void gfx_RenderQueue::EnsureResident(gfx_TextureRecord* texture) {
  // Nothing is emitted for a null, unmanaged or out-of-range record, nor when the record already
  // owns its slot.
  if (!texture || !texture->managed || texture->slot < 0 || texture->slot >= kTextureSlotCount) return;
  if (g_TextureSlotOwner[texture->slot] == texture) return;
  // The owner table changes when the CALL is appended, not when the DMA runs. A later request for
  // the same record in this chain therefore appends nothing.
  g_TextureSlotOwner[texture->slot] = texture;
  Call(texture);
}

void gfx_RenderQueue::SetTexture(const gfx_Texture* handle) {
  // A repeated handle, including a repeated null, does nothing. A null handle clears the current
  // texture and emits nothing.
  if (handle == s_CurrentTexture) return;
  s_CurrentTexture = handle;
  if (!handle) return;
  gfx_TextureRecord* record = handle->GetRecord();
  if (record->managed && record->slot >= 0 && record->slot < kTextureSlotCount &&
      g_TextureSlotOwner[record->slot] != record) {
    // The upload comes before Select and only when the record is not already the slot's owner.
    // Select runs for every newly set non-null handle.
    handle->Upload();
    g_TextureSlotOwner[record->slot] = record;
  }
  handle->Select();
}

void gfx_RenderQueue::InitProgramTable() {
  // The static_assert makes the two table sizes match at compile time.
  static_assert(kProgramTableSize == sizeof vu1_ProgramTable / sizeof vu1_ProgramTable[0]);
  for (int i = 0; i < kProgramTableSize; ++i) s_ProgramTable[i] = vu1_ProgramTable[i];
  s_CurrentKind = -1;
  s_CurrentVariant = 0;
  // Packets are dropped here without release. Clearing texture and view makes the next SetTexture
  // or SetView take full effect.
  s_StatePackets[0] = s_StatePackets[1] = s_StatePackets[2] = nullptr;
  s_CurrentTexture = nullptr;
  s_CurrentView = nullptr;
}

void gfx_RenderQueue::InitStatePackets() {
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  // 2: default: repeat, normal blend, alpha test off (AREF 1, frame buffer only),
  // depth test GREATER.
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  b->SetClamp(0, 0);
  b->SetAlpha(0, 1, 0, 1, 0);
  b->SetTest(0, 0, 1, 1, 0, 0, 1, 3);
  b->EndGsRegs();
  b->EndTag();
  b->End();
  // Each Begin-to-Detach sequence finishes before the next Begin, so one builder makes all three
  // packets, in the order 2, 1, 0.
  s_StatePackets[2] = b->Detach();
  // 1: depth-greater.
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  b->SetZTest(3);
  b->EndGsRegs();
  b->EndTag();
  b->End();
  s_StatePackets[1] = b->Detach();
  // 0: blend-and-always.
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  b->SetAlpha(0, 1, 0, 1, 0);
  b->SetZTest(1);
  b->EndGsRegs();
  b->EndTag();
  b->End();
  s_StatePackets[0] = b->Detach();
}

void gfx_RenderQueue::ReleaseStatePackets() {
  for (void*& packet : s_StatePackets) {
    Scene_FreeAfterFrame(packet);
    packet = nullptr;
  }
  // With the texture cleared, the next SetTexture of any non-null handle selects it again.
  s_CurrentTexture = nullptr;
  s_CurrentView = nullptr;
}

void gfx_RenderQueue::InitEnvironment() {
  EnsurePrologue();
  u32* w = reinterpret_cast<u32*>(s_Prologue);
  std::memset(w, 0, kPrologueQwords * 16);
  const u8* chain = s_Buffers[s_Index];
  // The whole prologue is rebuilt from zero. Without buffers the NEXT address is 0 until Swap
  // re-points it. Rows 4-23 and row 25 stay zero from the memset.
  Store64(w, gfx::DmaTag(gfx::kDmaNext, 35, chain ? gfx::DmaAddress(chain) : 0));
  w[2] = gfx::kVifStcycl44;
  w[3] = gfx::VifUnpackV4_32(kConstantRows, 0, false);
  u32* block = w + 4;
  // Rows 0-3: the default object matrix; 4-23 zero until the first view.
  PutMatrix(block, Matrix44::kIdentity);
  // 24 rows of four words each put row at constant row 24.
  u32* row = block + 24 * 4;
  row[0] = row[1] = row[2] = row[3] = 127;                                           // 24
  row += 4;                                                                            // 25: 0
  row += 4;
  row[0] = Bits(-1.0f), row[1] = Bits(1.0f), row[2] = 0, row[3] = 0;                 // 26
  row += 4;
  row[0] = 1024, row[1] = 1024, row[2] = Bits(4095.0f), row[3] = Bits(10.0f);        // 27
  row += 4;
  Store64(row, gfx::GifTag(0, true, true, 0x81, 2));                                 // 28
  Store64(row + 2, 0x41);
  row += 4;
  row[0] = row[1] = row[2] = row[3] = 128;                                           // 29
  row += 4;
  row[0] = row[1] = row[2] = Bits(0.1f), row[3] = Bits(1.0f);                        // 30
  // The four VIF-code quadwords follow the 31 rows. Together with the tag, that makes
  // kPrologueQwords, 36.
  u32* v = block + kConstantRows * 4;
  v[0] = gfx::kVifBase | 639;
  v[1] = gfx::kVifOffset | 200;
  v[2] = gfx::kVifNop;
  v[3] = gfx::kVifStrow;
  v[4] = v[5] = v[6] = v[7] = Bits(1.0f);
  v[8] = gfx::kVifStcol;
  v[9] = v[10] = v[11] = v[12] = 0;
  v[13] = v[14] = v[15] = gfx::kVifNop;

  // The GIF tag table, VU1 addresses 31-286: entry i a fan tag of PRIM (i & 0xf8) | 5.
  u32* table = static_cast<u32*>(Mem_AllocAligned(257 * 16, 16));
  PutTag(table, gfx::kDmaEnd, 256, gfx::kVifFlushE, gfx::VifUnpackV4_32(256, 31, false));
  for (u32 i = 0; i < 256; ++i) {
    u32* q = table + 4 * (i + 1);
    Store64(q, gfx::GifTag(0, true, true, (i & 0xf8) | 5, 3));
    Store64(q + 2, 0);
  }
  FlushCache(0);
  Dma_StartChannel1(table);
  // Waits for the transfer before the table is freed.
  sceGsSyncPath(0, 0);
  Mem_Free(table);
}

// The buffer and prologue pointers are dropped without Mem_Free; the program table is copied again
// and s_Saved is reset.
void gfx_RenderQueue::ForgetMachine() {
  InitProgramTable();
  s_Buffers[0] = s_Buffers[1] = nullptr;
  s_Cursor = nullptr;
  s_Index = 0;
  s_Size = 0;
  s_Prologue = nullptr;
  s_Saved = Chain{};
}
