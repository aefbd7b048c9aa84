/*
 * Binds models' display lists to their textures and VRAM slots. It reserves the slots after the
 * frame buffers and loads each model's textures. It then walks the DMA chain of VIF codes: texture
 * references become TEX0 and MIPTBP register writes, TEX1 placeholders are filled, UNPACK data is
 * pointed at VU addresses, colours are lit and the model's bounds are gathered. The walker follows
 * CNT, END, REF, one level of CALL and RET, checking each read against the list's size. A managed
 * model's list is split into one sub-list per texture plus one, each walked after its textures are
 * placed in successive slots; a second, lighter walk only re-applies alpha and GIF-tag bits.
 */
#include "render/texture/TextureManager.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/memory/mem_Heap.h"
#include "render/device/RenderDevice.h"
#include "render/texture/Texture.h"
#include "render/texture/TextureRegisters.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/texture/gfx_TextureRecord.h"

// Block address of each slot, 0 when the current mode did not reserve it; SetUpManagedModel treats
// 0 as no slot.
s32 g_TextureSlotAddress[kTextureSlotCount];
// The record currently uploaded into each slot, cleared by ReleaseSlot when that record lets go.
gfx_TextureRecord* g_TextureSlotOwner[kTextureSlotCount];

namespace {

// Start of the 1028 blocks reserved for the front end in mode 0; 0 in other modes.
s32 s_FrontEndBlock = 0;
// 256 x 256 lighting bytes read by the first walk, indexed by vertex z then x; kept by pointer,
// not copied, so the caller keeps the map alive.
const u8* s_LightingMap = nullptr;

// A quadword whose second 32-bit word equals this is a texture reference; its first word is the
// model's texture index, -1 for the render target.
constexpr u32 kTextureReferenceMark = 0x87654321;
// UNPACK immediate of a register block not yet bound; the first walk lowers it to 0xC000, the form
// the second walk steps over.
constexpr u32 kRegisterBlockImmediate = 0xC032;
// Highest TEX1 table entry a placeholder's QWC may pick; larger values are clamped.
constexpr int kTex1LastEntry = 264;

// Case-insensitive suffix test, e.g. "Fx/TV_Monitor.DMP" ends with "tv_monitor.dmp"; a suffix
// longer than the string never matches.
bool EndsWithNoCase(const char* s, const char* suffix) {
  const std::size_t n = std::strlen(s), m = std::strlen(suffix);
  if (m > n) return false;
  for (std::size_t i = 0; i < m; ++i) {
    if (std::tolower(static_cast<unsigned char>(s[n - m + i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  }
  return true;
}

u64 Load64(const u8* p) {
  u64 v;
  std::memcpy(&v, p, 8);
  return v;
}
void Store64(u8* p, u64 v) { std::memcpy(p, &v, 8); }
// Writes one A+D quadword: the register's data in the low 8 bytes, its register number in the high
// 8.
void Ad(u8* q, u64 data, u32 reg) {
  Store64(q, data);
  Store64(q + 8, reg);
}

// Sizes of UNPACK data in words per vector, by the format bits (vn << 2 | vl); 0 for
// the formats model lists never use.
int UnpackWords(u32 format) {
  switch (format) {
    case 0xc: return 4;  // V4-32
    case 0xe: return 1;  // V4-8
    case 0x4: return 2;  // V2-32
    case 0x8: return 3;  // V3-32
    default: return 0;
  }
}

const char* UnpackName(u32 format) {
  switch (format) {
    case 0x0: return "S_32";
    case 0x1: return "S_16";
    case 0x2: return "S_8";
    case 0x4: return "V2_32";
    case 0x5: return "V2_16";
    case 0x6: return "V2_8";
    case 0x8: return "V3_32";
    case 0x9: return "V3_16";
    case 0xa: return "V3_8";
    case 0xc: return "V4_32";
    case 0xd: return "V4_16";
    case 0xe: return "V4_8";
    case 0xf: return "V4_5";
    default: return "XX_XX";
  }
}

// The stream state after an UNPACK: the next stream the stage mode carries.
int NextStream(int s, int stageMode) {
  // With stage mode 1, stream 1 is followed by 3, since that mode has no stream 2; stream 5 wraps
  // to 1.
  ++s;
  if (stageMode == 1 && s == 2) ++s;
  if (stageMode == 2 && s == 3) ++s;
  return s == 6 ? 1 : s;
}

// The TEST_1 rewrite of the scanned A+D quadwords: the depth-test bits kept, alpha
// test GEQUAL 126 with failing pixels written to the frame buffer only.
void RewriteTests(u8* q, int count) {
  for (int i = 0; i < count; ++i, q += 16) {
    // The register number is the low byte of the quadword's upper half; other registers are left
    // as they are.
    if ((Load64(q + 8) & 0xff) != gfx::kGsTest_1) continue;
    u32 lo;
    std::memcpy(&lo, q, 4);
    // Only bits 16-18 of the old value survive; the rest of the low word is replaced.
    lo = (lo & 0x70000) | 0x17EB;
    std::memcpy(q, &lo, 4);
  }
}

bool IsTextureReference(const u8* q) {
  u32 w1;
  std::memcpy(&w1, q + 4, 4);
  return w1 == kTextureReferenceMark;
}

// DMA addresses in the list are 32-bit console addresses, used here as host pointers.
u8* ConsolePointer(u32 address) { return reinterpret_cast<u8*>(static_cast<std::uintptr_t>(address)); }

// One walk over a list: the first (binding) or the second (alpha and GIF-tag bits
// only). All reads and writes stay inside [m_pBegin, m_pEnd).
class ListWalker {
 public:
  // A negative byte count gives an empty range, so the walk fails at its first tag.
  ListWalker(u8* list, int bytes) : m_pBegin(list), m_pEnd(list + (bytes > 0 ? bytes : 0)) {}

  // true for the binding walk, which rewrites references, placeholders, program addresses and
  // vertex data; false for the second walk.
  bool first = true;
  tm_ModelRecord* model = nullptr;
  // Passed on to TextureManager_SetTexture to choose the TCC bit.
  int type = 2;
  int dump = 0;
  int alphaOverride = 0;
  int alphaValue = 255;
  int stageMode = 0;
  // ORed into the second word of each stream-1 GIF tag.
  u32 gifTagBits = 0;

  bool Walk();

 private:
  // Written as a subtraction so that a large byte count cannot push the pointer out of range
  // before the comparison.
  bool Inside(const u8* p, long long bytes) const {
    return p >= m_pBegin && bytes >= 0 && bytes <= m_pEnd - p;
  }
  bool Corrupt(const char* what, const void* at) {
    std::printf("%p: %s\n", at, what);
    return false;
  }
  bool WalkCodes(u8* words, int count);
  bool Unpack(u32* code, u8* data, int vectors);
  bool SetReference(u8* q, u8* limit);
  bool CompleteTex1();

  u8* m_pBegin;
  u8* m_pEnd;
  // The single return address of a CALL; null when not inside a called sub-list.
  u8* m_pSaved = nullptr;
  // The REF tag with address 0 seen last, still waiting to become a TEX1 transfer.
  u8* m_pLastTex1 = nullptr;
  u8* m_pLastBlock = nullptr;  // data of the last register block
  int m_LastBlockQwords = 0;
  // Level count of the texture bound last; it becomes TEX1's MXL and picks the TEX1 table.
  int m_LevelCount = 0;
  // Colours of the last stream-2 UNPACK, lit by the positions of the stream-4 UNPACK that follows.
  u32* m_pColours = nullptr;
  int m_ColourCount = 0;
  // Which of the five vertex streams the next non-register UNPACK carries.
  int m_Stream = 1;
  // Running bounds of the negated positions, seeded from the model's current bounds.
  float m_Min[3] = {0, 0, 0};
  float m_Max[3] = {0, 0, 0};
};

bool ListWalker::CompleteTex1() {
  // The pending placeholder takes the level count as it stands now, that of the last texture bound
  // before the next placeholder or the list's end; its QWC picks the entry, e.g. QWC 300 is
  // clamped to 264.
  if (!m_pLastTex1) return true;
  const u64 tag = Load64(m_pLastTex1);
  int e = static_cast<int>(tag & 0xffff);
  if (e > kTex1LastEntry) e = kTex1LastEntry;
  const u64* entry = TextureManager_Tex1Entry(m_LevelCount, e);
  if (!entry) return Corrupt("TEX1 placeholder without the TEX1 tables", m_pLastTex1);
  // The placeholder becomes a REF of two quadwords at the table entry, and its second half a VIF
  // code pair whose upper word is DIRECT of 2 quadwords, so the entry reaches the GS.
  Store64(m_pLastTex1, gfx::DmaTag(gfx::kDmaRef, 2, gfx::DmaAddress(entry)));
  Store64(m_pLastTex1 + 8, static_cast<u64>(gfx::kVifDirect | 2) << 32);
  m_pLastTex1 = nullptr;
  return true;
}

bool ListWalker::SetReference(u8* q, u8* limit) {
  // The reference is replaced by three register writes, which must lie inside the
  // block that carries it.
  if (q + 48 > limit) return Corrupt("texture reference without room for its registers", q);
  // SetTexture overwrites the reference quadword and the two after it.
  return TextureManager_SetTexture(reinterpret_cast<u64*>(q), model, type, &m_LevelCount, dump) != 0;
}

bool ListWalker::Unpack(u32* code, u8* data, int vectors) {
  const u32 format = (*code >> 24) & 0xf;
  const u32 imm = *code & 0xffff;
  // A register block is bound once: the first walk matches only 0xC032 and rewrites it, and the
  // second walk matches only the rewritten 0xC000.
  if (format == 0xc && (imm == kRegisterBlockImmediate || (!first && imm == 0xC000))) {
    if (!first) return true;  // the second walk steps over register blocks
    *code = (*code & 0xffff0000) | 0xC000;
    // Remembered so that a later MSCAL with immediate 2 can write TEX1 into this block's second
    // quadword.
    m_pLastBlock = data;
    m_LastBlockQwords = vectors;
    u8* limit = data + 16 * vectors;
    // The reference is looked for in quadword 1, else quadword 2; quadword 0 is left alone.
    if (vectors >= 2 && IsTextureReference(data + 16)) {
      if (!SetReference(data + 16, limit)) return false;
    } else if (vectors >= 3 && IsTextureReference(data + 32)) {
      if (!SetReference(data + 32, limit)) return false;
    }
    // Every quadword after the first is checked for TEST_1, including those SetReference just
    // wrote.
    if (vectors >= 2) RewriteTests(data + 16, vectors - 1);
    return true;
  }
  const int s = m_Stream;
  // Sets the UNPACK's VU destination, the low 10 bits of its immediate.
  const auto destination = [code](u32 address) { *code = (*code & ~0x3ffu) | address; };
  if (format == 0xc && s == 1) {
    for (int i = 0; i < vectors; ++i) {
      u32* w = reinterpret_cast<u32*>(data + 16 * i);
      // gifTagBits goes into bits 32-63 of each tag; bits 15-22 of that word are then copied into
      // the tag's fourth word.
      w[1] |= gifTagBits;
      w[3] = (w[1] >> 15) & 0xff;
    }
  } else if (format == 0xe && s == 2) {
    if (first) destination(2);
    if (alphaOverride)
      for (int i = 0; i < vectors; ++i) data[4 * i + 3] = static_cast<u8>(alphaValue);
    m_pColours = reinterpret_cast<u32*>(data);
    m_ColourCount = vectors;
  } else if (format == 0x4 && s == 3) {
    if (first) destination(3);
  } else if (format == 0x8 && s == 4) {
    if (first) {
      destination(1);
      for (int i = 0; i < vectors; ++i) {
        float* v = reinterpret_cast<float*>(data + 12 * i);
        for (int k = 0; k < 3; ++k) {
          v[k] = -v[k];
          if (v[k] < m_Min[k]) m_Min[k] = v[k];
          if (v[k] > m_Max[k]) m_Max[k] = v[k];
        }
        if (s_LightingMap && m_pColours && i < m_ColourCount) {
          // The map is read at row z, column x of the negated position, each truncated to int and
          // kept to its low 8 bits, e.g. x 300.7 and z -1 read row 255, column 44.
          const int m = s_LightingMap[(static_cast<int>(v[2]) & 255) * 256 + (static_cast<int>(v[0]) & 255)];
          u8* c = reinterpret_cast<u8*>(m_pColours + i);
          for (int k = 0; k < 3; ++k) {
            // Each channel is halved, then gets the map's share: c 200 with m 128 gives 100 + 100
            // = 200; with m 255 it gives 100 + 199, clamped to 255; with m 0 it gives just 100.
            const int lit = c[k] / 2 + c[k] * m / 256;
            c[k] = static_cast<u8>(lit > 255 ? 255 : lit);
          }
        }
      }
    }
  } else if (format == 0x8 && s == 5) {
    if (first) destination(4);
  }
  // Colours serve one position stream only, so a later stream 4 without new colours is left unlit.
  if (format == 0x8 && s == 4) m_pColours = nullptr;
  // The stream advances on every UNPACK that is not a register block, whatever its format.
  m_Stream = NextStream(s, stageMode);
  return true;
}

bool ListWalker::WalkCodes(u8* words, int count) {
  int i = 0;
  while (i < count) {
    u32* code = reinterpret_cast<u32*>(words + 4 * i);
    // VIF code fields: the command in bits 24-30 (interrupt bit dropped), NUM in 16-23, IMMEDIATE
    // in 0-15.
    const u32 cmd = (*code >> 24) & 0x7f;
    const u32 num = (*code >> 16) & 0xff;
    const u32 imm = *code & 0xffff;
    if (dump) std::printf("%p: %08x\n", static_cast<void*>(code), *code);
    // The number of 32-bit words the code and its data fill, the code included.
    long long take = 1;
    switch (cmd) {
      case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
      case 0x10: case 0x11: case 0x13: case 0x15: break;
      case 0x20: take = 2; break;
      case 0x30: case 0x31: take = 5; break;
      // MPG carries NUM 64-bit instructions of two words each, NUM 0 meaning 256.
      case 0x4a: take = 1 + 2LL * (num == 0 ? 256 : num); break;
      // DIRECTHL carries IMMEDIATE quadwords, 0 meaning 65536.
      case 0x51: take = 1 + 4LL * (imm == 0 ? 65536 : imm); break;
      case 0x17: m_Stream = 1; break;
      case 0x14: {
        if (!first) {
          m_Stream = 1;
          break;
        }
        // The microprogram addresses that immediates 1-4 are replaced by. After the first walk the
        // immediate holds the address itself, which the check below rejects.
        static constexpr u32 kPrograms[5] = {0, 1914, 1934, 1569, 1701};
        if (imm < 1 || imm > 4) {
          // 1914 and the others are what a bound list holds; anything else is corrupt.
          std::printf("Unknown VIFCode: %p\n", reinterpret_cast<void*>(static_cast<std::uintptr_t>(*code)));
          return false;
        }
        *code = (*code & 0x7fff0000) | kPrograms[imm];
        // Immediate 1 forgets the last register block, so a later immediate 2 writes no TEX1 into
        // it.
        if (imm == 1) {
          m_pLastBlock = nullptr;
        } else if (imm == 2 && m_pLastBlock && m_LastBlockQwords >= 2) {
          u8* q = m_pLastBlock + 16;
          u32 k;
          std::memcpy(&k, q, 4);
          // The block's first word moves whole to the upper half, where the GS reads its
          // low 12 bits as K.
          Ad(q,
             u64{k} << 32 | gfx::GsTex1({.mxl = static_cast<u32>(m_LevelCount), .mmag = gfx::kGsMagLinear,
                                         .mmin = gfx::kGsMinLinearMipLinear}),
             gfx::kGsTex1_1);
        } else if (imm >= 3) {
          // Immediates 3 and 4 restart the vertex streams, as the second walk does for every
          // MSCAL.
          m_Stream = 1;
        }
        break;
      }
      case 0x50: {
        // DIRECT carries IMMEDIATE quadwords, 0 meaning 65536; the size is checked before its data
        // is touched.
        const long long n = imm == 0 ? 65536 : imm;
        take = 1 + 4 * n;
        if (take > count - i) return Corrupt("DIRECT data past its tag", code);
        if (first) {
          u8* data = words + 4 * (i + 1);
          u8* limit = data + 16 * n;
          if (n >= 2 && IsTextureReference(data + 16) && !SetReference(data + 16, limit)) return false;
          // Quadword 0 is spared unless it is the only one.
          if (n >= 2)
            RewriteTests(data + 16, static_cast<int>(n - 1));
          else
            RewriteTests(data, 1);
        }
        break;
      }
      default: {
        // UNPACK codes have command bits 5 and 6 set; any other code reaching here is unknown.
        if ((cmd & 0x60) != 0x60) {
          std::printf("Unknown VIFCode: %p\n", reinterpret_cast<void*>(static_cast<std::uintptr_t>(*code)));
          return false;
        }
        const u32 format = cmd & 0xf;
        const int vectors = num == 0 ? 256 : static_cast<int>(num);
        const int per = UnpackWords(format);
        if (per == 0) {
          std::printf("VIFCODE_UNPACK(%s): Dest ADDR: %p Size: %d\n", UnpackName(format),
                      reinterpret_cast<void*>(static_cast<std::uintptr_t>(imm & 0x3ff)), vectors);
          std::printf("Unsupported Type!\n");
          return false;
        }
        // E.g. V3-32 with NUM 10 takes 1 + 3 x 10 = 31 words.
        take = 1 + static_cast<long long>(per) * vectors;
        if (take > count - i) return Corrupt("UNPACK data past its tag", code);
        if (!Unpack(code, words + 4 * (i + 1), vectors)) return false;
        break;
      }
    }
    if (take > count - i) return Corrupt("VIF data past its tag", code);
    i += static_cast<int>(take);
  }
  return true;
}

bool ListWalker::Walk() {
  // Seeds come from corner 5 (all minima) and corner 2 (all maxima), in the order SetBounds writes
  // them.
  if (first && model) {
    m_Min[0] = model->bounds[5].x, m_Min[1] = model->bounds[5].y, m_Min[2] = model->bounds[5].z;
    m_Max[0] = model->bounds[2].x, m_Max[1] = model->bounds[2].y, m_Max[2] = model->bounds[2].z;
  }
  u8* pos = m_pBegin;
  for (;;) {
    if (!Inside(pos, 16)) return Corrupt("list ends without END or RET", pos);
    const u64 tag = Load64(pos);
    // DMA tag fields: QWC in bits 0-15, ID in 28-30, ADDR in 32-62.
    const u32 qwc = static_cast<u32>(tag & 0xffff);
    const u32 id = static_cast<u32>(tag >> 28) & 7;
    const u32 address = static_cast<u32>(tag >> 32) & 0x7fffffff;
    if (dump) std::printf("%p:(%p)\n", static_cast<void*>(pos), reinterpret_cast<void*>(static_cast<std::uintptr_t>(tag)));
    u8* next = pos + 16 + 16 * static_cast<std::size_t>(qwc);
    int walkQwc = static_cast<int>(qwc);
    bool stop = false;
    switch (id) {
      case gfx::kDmaCnt: break;
      case gfx::kDmaEnd: stop = true; break;
      case gfx::kDmaRef:
        // A REF to address 0 is a TEX1 placeholder; only one is pending at a time, so the one
        // before is completed first.
        if (address == 0 && first) {
          if (!CompleteTex1()) return false;
          m_pLastTex1 = pos;
        }
        // A REF's data lies elsewhere, so only the two VIF codes in the tag itself are walked, and
        // the next tag follows at once.
        walkQwc = 0;
        next = pos + 16;
        break;
      case gfx::kDmaCall:
        // mend: a second CALL overwrote the one saved return address, so the walk lost
        // its way back; a nested CALL now fails the walk.
        if (m_pSaved) return Corrupt("nested CALL", pos);
        m_pSaved = next;
        // The CALL target must lie inside the list, or the bound check at the next tag fails.
        next = ConsolePointer(address);
        break;
      case gfx::kDmaRet:
        if (m_pSaved) {
          next = m_pSaved;
          m_pSaved = nullptr;
        } else {
          if (dump) std::printf("End Of Chain!\n");
          stop = true;
        }
        break;
      default:
        std::printf("%p:(%p) ", static_cast<void*>(pos), reinterpret_cast<void*>(static_cast<std::uintptr_t>(tag)));
        std::printf("Unsupported DMA Mode!\n");
        return false;
    }
    // A tag's upper 8 bytes hold two VIF codes, walked with its QWC quadwords: QWC 3 gives 14
    // words, a REF 2.
    const long long words = static_cast<long long>(walkQwc) * 4 + 2;
    if (!Inside(pos + 8, words * 4)) return Corrupt("tag data past the list", pos);
    if (!WalkCodes(pos + 8, static_cast<int>(words))) return false;
    // END, and a RET with no saved return, still have their codes walked before the walk stops.
    if (stop) break;
    pos = next;
  }
  // The last placeholder is completed here, and the bounds this list grew go back into the model.
  if (first) {
    if (!CompleteTex1()) return false;
    if (model)
      TextureManager_SetBounds(model, Vec4{m_Min[0], m_Min[1], m_Min[2], 1}, Vec4{m_Max[0], m_Max[1], m_Max[2], 1});
  }
  return true;
}

void ResetBounds(tm_ModelRecord* model) {
  // Minima start at the largest value and maxima at the smallest, so the first walked vertex sets
  // both.
  const float lo = 2147483648.0f, hi = -2147483648.0f;
  TextureManager_SetBounds(model, Vec4{lo, lo, lo, 1}, Vec4{hi, hi, hi, 1});
}

// The bytes of the sub-list at list: its tags up to and including its RET (a REF tag
// is one quadword, any other one plus its QWC). -1 when it runs past the end.
int SubListBytes(const u8* list, int bytes) {
  // E.g. a CNT of QWC 3 (64 bytes) then a RET of QWC 0 (16 bytes) give 80. A REF counts as one
  // quadword whatever its QWC, so placeholders rewritten by CompleteTex1 do not change the size.
  int at = 0;
  while (at + 16 <= bytes) {
    const u64 tag = Load64(list + at);
    const u32 id = static_cast<u32>(tag >> 28) & 7;
    at += id == gfx::kDmaRef ? 16 : 16 + 16 * static_cast<int>(tag & 0xffff);
    if (id == gfx::kDmaRet) return at <= bytes ? at : -1;
  }
  return -1;
}

}  // namespace

// ---- Slots ----------------------------------------------------------------------------

int TextureManager_ResetVram(int mode) {
  // Mode 0 starts the slots at block 8256, any other mode at 6208; in both, the 6144 blocks from 0
  // become the six shared pages.
  Vram_Reset(mode != 0 ? 6208 : 8256, 6144);
  for (int i = 0; i < kTextureSlotCount; ++i) {
    // Mode 1 reserves every slot, other modes only slots 0-7. In mode 0, slots 0-7 take 8 x 91 =
    // 728 blocks, 8256-8983, and the front end's blocks start at 8984.
    g_TextureSlotAddress[i] = (mode == 1 || i < 8) ? Vram_Alloc(TextureManager_SlotBlocks(i)) : 0;
    g_TextureSlotOwner[i] = nullptr;
  }
  s_FrontEndBlock = mode == 0 ? Vram_Alloc(1028) : 0;
  return 1;
}

s32 TextureManager_GetFrontEndBlock() { return s_FrontEndBlock; }

void TextureManager_ForgetMachine() {
  // Addresses are cleared without freeing VRAM, matching Vram_ForgetMachine; the lighting map is
  // dropped as well.
  for (int i = 0; i < kTextureSlotCount; ++i) {
    g_TextureSlotAddress[i] = 0;
    g_TextureSlotOwner[i] = nullptr;
  }
  s_FrontEndBlock = 0;
  s_LightingMap = nullptr;
}

s32 TextureManager_SlotBlocks(int slot) {
  if (slot < 0 || slot >= kTextureSlotCount) return 0;
  // Slots 0-91 hold 91 blocks, later ones 27; an index outside the table has none.
  return slot < 92 ? 91 : 27;
}

void TextureManager_ReleaseSlot(gfx_TextureRecord* record) {
  // mend: only managed records gave up their slot, so an embedded texture uploaded
  // into its slot at once stayed the slot's owner after it was freed, and a later
  // record at the same address was taken to be in VRAM already; every owner gives up.
  if (record->slot < 0 || record->slot >= kTextureSlotCount) return;
  // The slot's address stays reserved; the owner is cleared only when it is this record.
  if (g_TextureSlotOwner[record->slot] == record) g_TextureSlotOwner[record->slot] = nullptr;
}

// Every first walk from now on uses this map, until it is replaced or forgotten.
void TextureManager_SetLightingMap(const u8* map) { s_LightingMap = map; }

// ---- Binding --------------------------------------------------------------------------

int TextureManager_SetTexture(u64* reference, tm_ModelRecord* model, int type, int* levelCountOut, int dump) {
  // reference is three quadwords; its first word holds the texture index, which the three register
  // writes overwrite.
  u8* q = reinterpret_cast<u8*>(reference);
  s32 index;
  std::memcpy(&index, q, 4);
  // Index -1 binds the render target: a 128 x 32 32-bit texture (TW 7, TH 5) of buffer width 128,
  // followed by a texture flush, with no mip levels.
  if (index == -1) {
    const u32 tbp = static_cast<u32>(RenderDevice_GetTargetTextureBase());
    Ad(q, gfx::GsTex0({.tbp0 = tbp, .tbw = 2, .psm = gfx::kGsPsmCt32, .tw = 7, .th = 5}), gfx::kGsTex0_1);
    Ad(q + 16, 0, gfx::kGsTexflush);
    Ad(q + 32, 0, gfx::kGsMiptbp2_1);
    if (levelCountOut) *levelCountOut = 0;
    return 1;
  }
  // mend: an index outside the model's textures read past the texture array; it now
  // fails the binding.
  if (!model || index < 0 || index >= model->textureCount || !model->textures || !model->textures[index]) {
    std::printf("Set Texture: texture index %d outside the model's %d textures\n", index, model ? model->textureCount : 0);
    return 0;
  }
  const gfx_TextureRecord* t = model->textures[index];
  if (dump) std::printf("Set Texture: %s, nMipMaps %d\n", t->name, t->levelCount);
  if (levelCountOut) *levelCountOut = t->levelCount;
  // The suffix test ignores case and any path. The monitor's TEX0 is written with base 0 and no
  // mip addresses, and the reference is handed to TextureManager_AddMonitorTexture.
  if (EndsWithNoCase(t->name, "tv_monitor.dmp")) {
    Ad(q, gfx::GsTex0({.tbw = 8, .psm = gfx::kGsPsmCt32, .tw = 9, .th = 8}), gfx::kGsTex0_1);
    Ad(q + 16, 0, gfx::kGsMiptbp1_1);
    Ad(q + 32, 0, gfx::kGsMiptbp2_1);
    TextureManager_AddMonitorTexture(reference);
    return 1;
  }
  const bool page = t->width == 256 && t->height == 256;
  // Type 1 keeps texture alpha; type 2 keeps it only for names containing "alpha"
  // (case-sensitive); any other type drops it.
  const u32 tcc = type == 1 ? 1 : type == 2 ? (std::strstr(t->name, "alpha") ? 1 : 0) : 0;
  // A 256 x 256 texture is stored as PSMT8H, with buffer width 4.
  const u32 tbw = page ? 4 : static_cast<u32>((t->width + 63) / 64);
  // Other sizes take width / 64 rounded up as TBW, e.g. 100 gives 2, and plain PSMT8.
  const u32 psm = page ? gfx::kGsPsmT8h : gfx::kGsPsmT8;
  Ad(q,
     gfx::GsTex0({.tbp0 = static_cast<u32>(t->vramAddress), .tbw = tbw, .psm = psm,
                  .tw = static_cast<u32>(t->log2Width), .th = static_cast<u32>(t->log2Height), .tcc = tcc,
                  .cbp = static_cast<u32>(t->paletteAddress), .cld = 2}),
     gfx::kGsTex0_1);
  // Level k starts where level k-1's 8-bit blocks end. For 128 x 64 at block 1000, level 0 takes
  // (32 x 64 + 63) / 64 = 32 blocks, so level 1 starts at 1032, and its 8 blocks put level 2 at
  // 1040. All six levels are set whatever levelCount is.
  u32 base[7], width[7];
  base[0] = static_cast<u32>(t->vramAddress);
  for (int k = 1; k <= 6; ++k) {
    base[k] = base[k - 1] + static_cast<u32>(Texture_LevelBlocks(t->width >> (k - 1), t->height >> (k - 1)));
    width[k] = static_cast<u32>(((t->width >> k) + 63) / 64);
  }
  Ad(q + 16,
     gfx::GsMiptbp({.tbp1 = base[1], .tbw1 = width[1], .tbp2 = base[2], .tbw2 = width[2], .tbp3 = base[3],
                    .tbw3 = width[3]}),
     gfx::kGsMiptbp1_1);
  Ad(q + 32,
     gfx::GsMiptbp({.tbp1 = base[4], .tbw1 = width[4], .tbp2 = base[5], .tbw2 = width[5], .tbp3 = base[6],
                    .tbw3 = width[6]}),
     gfx::kGsMiptbp2_1);
  return 1;
}

// The binding walk over listBytes of list, using the model's GIF-tag bits; 1 on success. A failed
// walk has already rewritten what came before the fault.
int Track_ParseDmaList(void* list, tm_ModelRecord* model, int type, int dump, int alphaOverride, int alphaValue,
                       int stageMode, int listBytes) {
  ListWalker walker(static_cast<u8*>(list), listBytes);
  walker.model = model;
  walker.type = type;
  walker.dump = dump;
  walker.alphaOverride = alphaOverride;
  walker.alphaValue = alphaValue;
  walker.stageMode = stageMode;
  walker.gifTagBits = model ? model->gifTagBits : 0;
  return walker.Walk() ? 1 : 0;
}

// The second walk: with no model, it binds no references, fills no placeholders and sets no
// bounds, and it steps over register blocks bound before.
int TextureManager_ParseDmaList2(void* list, int alphaOverride, int alphaValue, u32 gifTagBits, int stageMode,
                                 int listBytes) {
  ListWalker walker(static_cast<u8*>(list), listBytes);
  walker.first = false;
  walker.alphaOverride = alphaOverride;
  walker.alphaValue = alphaValue;
  walker.gifTagBits = gifTagBits;
  walker.stageMode = stageMode;
  return walker.Walk() ? 1 : 0;
}

int TextureManager_LoadModelTextures(const char* const* textureNames, int nameCount, tm_ModelRecord* model,
                                     int managed) {
  // Zero-filled with at least one entry, so a load that fails part way leaves nulls that
  // ReleaseModel skips; each name found adds one reference.
  model->textures = new gfx_TextureRecord*[nameCount > 0 ? nameCount : 1]();
  for (int i = 0; i < nameCount; ++i) {
    model->textures[i] = Texture_FindOrCreate(textureNames[i], 0, managed);
    if (!model->textures[i]) {
      std::printf("TextureManager_LoadModelTextures: Failed To Create Texture!\n");
      return 0;
    }
  }
  return 1;
}

int TextureManager_SetUpManagedModel(void* list, tm_ModelRecord* model, int alphaOverride, int alphaValue,
                                     int stageMode, int* slotCounter, int listBytes) {
  for (int i = 0; i < model->textureCount; ++i) {
    gfx_TextureRecord* t = model->textures[i];
    // Textures already placed are skipped, since slot addresses are never 0 and so give a non-zero
    // palette address; a texture shared between models takes one slot, and slotCounter carries on
    // across models.
    if (!t->managed || t->paletteAddress != 0) continue;
    // mend: the slot counter ran on past the slot table unchecked; a model needing more
    // slots than there are (or than are reserved) now fails its binding.
    if (!slotCounter || *slotCounter < 0 || *slotCounter >= kTextureSlotCount ||
        g_TextureSlotAddress[*slotCounter] == 0) {
      std::printf("TextureManager_SetUpManagedModel: no VRAM slot %d for %s\n", slotCounter ? *slotCounter : -1,
                  t->name);
      return 0;
    }
    Texture_PlaceInSlot(t, (*slotCounter)++);
  }
  // One sub-list for each texture plus one, laid end to end; each is walked, then measured to find
  // where the next starts.
  model->dmaLists = new void*[model->textureCount + 1]();
  u8* at = static_cast<u8*>(list);
  int left = listBytes;
  for (int j = 0; j <= model->textureCount; ++j) {
    model->dmaLists[j] = at;
    // Each sub-list's walk is bounded by the bytes left, not by the sub-list's own size.
    if (!Track_ParseDmaList(at, model, 2, 0, alphaOverride, alphaValue, stageMode, left)) {
      // A failing first sub-list is not dumped here, since SetUpModel dumps the whole list on
      // failure.
      if (j > 0) {
        std::printf("TextureManager_SetUpManagedModel: Track_ParseDmaList Failed!\n");
        Track_ParseDmaList(at, model, 2, 1, alphaOverride, alphaValue, stageMode, left);
      }
      return 0;
    }
    const int bytes = SubListBytes(at, left);
    if (bytes < 0) return 0;
    at += bytes;
    left -= bytes;
  }
  return 1;
}

int TextureManager_SetUpModel(tm_ModelRecord* model, void* list, const char* const* textureNames, int nameCount,
                              u32 gifTagBits, int managed, int alphaOverride, int alphaValue, int stageMode,
                              int* slotCounter, int listBytes) {
  // Bounds are reset before any walk, so they cover this model's vertices only.
  model->textureCount = nameCount;
  model->managed = managed;
  model->gifTagBits = gifTagBits;
  ResetBounds(model);
  // On any failure below, the loaded textures stay referenced by the model until ReleaseModel
  // gives them back.
  if (!TextureManager_LoadModelTextures(textureNames, nameCount, model, managed)) {
    std::printf("TextureManager_SetUpModel: TextureManager_LoadModelTextures Failed!\n");
    return 0;
  }
  if (managed) {
    if (!TextureManager_SetUpManagedModel(list, model, alphaOverride, alphaValue, stageMode, slotCounter, listBytes)) {
      std::printf("TextureManager_SetUpModel: List @ %p corrupt!\n", list);
      Track_ParseDmaList(list, model, 2, 1, alphaOverride, alphaValue, stageMode, listBytes);
      return 0;
    }
    return 1;
  }
  if (!Track_ParseDmaList(list, model, 2, 0, alphaOverride, alphaValue, stageMode, listBytes)) {
    std::printf("TextureManager_SetUpModel: Track_ParseDmaList Failedon list @ %p!\n", list);
    Track_ParseDmaList(list, model, 2, 1, alphaOverride, alphaValue, stageMode, listBytes);
    return 0;
  }
  // An unmanaged model keeps its whole list as its only entry.
  model->dmaLists = new void*[1];
  model->dmaLists[0] = list;
  return 1;
}

void TextureManager_ReleaseModel(tm_ModelRecord* model) {
  // Only the array of sub-list pointers is freed; they point into the caller's list. A null array
  // is fine here.
  delete[] model->dmaLists;
  model->dmaLists = nullptr;
  if (model->textures) {
    // Each texture gives back the reference LoadModelTextures took; null entries from a failed
    // load are skipped.
    for (int i = 0; i < model->textureCount; ++i)
      if (model->textures[i]) Texture_Release(model->textures[i]);
    delete[] model->textures;
    model->textures = nullptr;
  }
}

void TextureManager_SetBounds(tm_ModelRecord* model, const Vec4& min, const Vec4& max) {
  const float x0 = min.x, y0 = min.y, z0 = min.z, x1 = max.x, y1 = max.y, z1 = max.z;
  // Corner order matters: Walk reads corner 5 as the minima and corner 2 as the maxima.
  const Vec4 corners[8] = {{x0, y1, z0, 1}, {x0, y1, z1, 1}, {x1, y1, z1, 1}, {x1, y1, z0, 1},
                           {x1, y0, z0, 1}, {x0, y0, z0, 1}, {x0, y0, z1, 1}, {x1, y0, z1, 1}};
  for (int i = 0; i < 8; ++i) model->bounds[i] = corners[i];
}

void TextureManager_ReleaseModels(int count, tm_ModelRecord* models) {
  // models must come from new[]; each one is released before the array is freed.
  if (!models) return;
  for (int i = 0; i < count; ++i) TextureManager_ReleaseModel(&models[i]);
  delete[] models;
}
