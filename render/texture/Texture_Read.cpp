// Reading texture files (dumps, mip files, embedded dumps, blank textures) and building
// their upload packets.
#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/files/io_SubStream.h"
#include "core/memory/mem_Heap.h"
#include "render/texture/Texture.h"
#include "render/texture/TextureManager.h"
#include "render/texture/Texture_local.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/texture/gfx_TextureRecord.h"
#include "render/scene/scn_DeferredRelease.h"

namespace {

constexpr int kPaletteBytes = 1024;      // 256 entries of 32 bits
constexpr int kSmallHeader = 112;        // 7 quadwords before a level's pixels
constexpr int kLargeHeader = 272;        // 17 quadwords before a large level 0's pixels
constexpr s32 kLargeTexels = 262144;     // 512 x 512

// The palette read last (the blank textures' starting palette).
alignas(16) u8 s_Palette[kPaletteBytes];
int s_MipSkip = 0;

static_assert(kSmallHeader == kTexturePalettePacketHeader && kPaletteBytes == kTexturePaletteBytes &&
                  kLargeTexels == kTextureLargeTexels,
              "the palette packet follows the layout Texture.h gives");

// Rounds up to a multiple of 128, e.g. 200 to 256; 128 stays 128. This keeps every part of a
// single-block texture 128-byte aligned.
int RoundUp128(int n) { return (n + 127) & ~127; }

// Floor of log2: 256 gives 8, 100 gives 6, and 0 or a negative value gives -1.
s32 FloorLog2(s32 v) {
  s32 r = -1;
  while (v > 0) {
    v >>= 1;
    ++r;
  }
  return r;
}

// Writes quadword quad of p with lo in its first 8 bytes and hi in its last 8. memcpy makes no
// assumption about p's alignment.
void Put(u8* p, int quad, u64 lo, u64 hi) {
  std::memcpy(p + 16 * quad, &lo, 8);
  std::memcpy(p + 16 * quad + 8, &hi, 8);
}

u64 BitBltBuf(s32 dbp, s32 dbw, u32 psm) {
  return gfx::GsBitbltbuf({.dbp = static_cast<u32>(dbp), .dbw = static_cast<u32>(dbw), .dpsm = psm});
}

// The VIF DIRECT code goes in the upper 32 bits. Only the low 16 bits of qwords are kept as the
// count.
u64 VifDirect(u32 qwords) { return static_cast<u64>(gfx::kVifDirect | (qwords & 0xffff)) << 32; }

struct LevelHeader {
  s16 width, height, bitsPerPixel, packed;
};

// The sizes of a level are checked before anything is computed from them: only 8-bit
// levels of 1 to 1024 pixels a side, whose pixel bytes fill whole quadwords (32 bytes
// for a large level 0, sent in two halves) within a GIF tag's loop count; a packed
// level needs even sides (a large one a height divisible by 4).
bool SizesUsable(const LevelHeader& h) {
  return h.bitsPerPixel == 8 && h.width >= 1 && h.width <= kTextureMaxSide && h.height >= 1 &&
         h.height <= kTextureMaxSide;
}

// Example: a 1024 x 1024 level 0 is large and gives n / 32 = 32768, past 0x7fff, so it is refused.
// 1024 x 512 gives 16384 and passes. A small 128 x 128 level gives n / 16 = 1024.
bool LevelUsable(const LevelHeader& h, bool large) {
  if (!SizesUsable(h)) return false;
  const s32 n = h.width * h.height;
  if (large) {
    if (n % 32 != 0 || n / 32 > 0x7fff) return false;
    if (h.packed && (h.width % 2 != 0 || h.height % 4 != 0)) return false;
  } else {
    if (n % 16 != 0 || n / 16 > 0x7fff) return false;
    if (h.packed && (h.width % 2 != 0 || h.height % 2 != 0)) return false;
  }
  return true;
}

// mend: a level's width, height and bits per pixel were trusted, so a bad header gave a
// negative or huge pixel count and a palette size shifted past its type; such a level
// now ends the texture (with no level kept, the texture fails to load).
void ReportBadLevel(const char* name, int level, const LevelHeader& h) {
  std::printf("Texture: %s level %d: unusable size %d x %d, %d bits\n", name, level, h.width, h.height, h.bitsPerPixel);
}

// Bytes after the pixels: a later level adds only its 112-byte header. Level 0 also holds the
// 112-byte palette packet header and the 1024 palette bytes after its pixels, so a 64 x 64 level 0
// is 112 + 4096 + 112 + 1024 = 5344. A large level 0 uses the 272-byte header instead.
s32 PacketSize(s32 n, bool levelZero, bool large) {
  if (!levelZero) return n + kSmallHeader;
  return n + kPaletteBytes + (large ? 384 : 224);
}

void CopyHeader(gfx_TextureLevel* level, const LevelHeader& h) {
  level->width = h.width;
  level->height = h.height;
  level->bitsPerPixel = h.bitsPerPixel;
  level->packed = h.packed;
}

void SetDimensions(gfx_TextureRecord* record, const LevelHeader& h) {
  record->width = h.width;
  record->height = h.height;
  record->bitsPerPixel = h.bitsPerPixel;
  record->log2Width = FloorLog2(h.width);
  record->log2Height = FloorLog2(h.height);
}

// 512 x 512 and up count as large. Callers apply this only to level 0.
bool IsLarge(const gfx_TextureLevel* level0) { return level0->width * level0->height >= kLargeTexels; }

// The A+D block of an image transfer (GIF tag, BITBLTBUF, TRXPOS, TRXREG, TRXDIR) at
// quadwords first .. first + 4 and the IMAGE tag after it.
void PutTransfer(u8* packet, int first, s32 w, s32 h, u32 imageQwords) {
  // BITBLTBUF and TRXPOS stay 0 here. SetLevelAddresses fills BITBLTBUF once the VRAM address is
  // known.
  Put(packet, first, gfx::GifTag(4, false, false, 0, 1), gfx::kGifRegsAd);
  Put(packet, first + 1, 0, gfx::kGsBitbltbuf);
  Put(packet, first + 2, 0, gfx::kGsTrxpos);
  Put(packet, first + 3, gfx::GsTrxreg(static_cast<u32>(w), static_cast<u32>(h)), gfx::kGsTrxreg);
  Put(packet, first + 4, 0, gfx::kGsTrxdir);
  Put(packet, first + 5, gfx::GifTag(imageQwords, false, false, 0, 0, 2), 0);
}

void FillLevelPacket(gfx_TextureLevel* level, bool large) {
  const s32 w = level->width, h = level->height;
  const s32 n = w * h;
  u8* p = level->packet;
  // The large layout has two 8-quadword halves, each a CNT tag with its 6 transfer quadwords, then
  // a REF to half the pixels. The RET sits at quadword 16, and the pixels start at 272 bytes
  // (quadword 17). The second half's BITBLTBUF lands at quadword 10.
  if (large) {
    const u32 half = static_cast<u32>(n / 32);
    const s32 tw = level->packed ? w / 2 : w;
    // A packed level is sent as 32-bit texels, four pixels per word. Each half of a packed 512 x
    // 512 level is 256 x 128 words; an unpacked half is 512 x 256.
    const s32 th = level->packed ? h / 4 : h / 2;
    for (int k = 0; k < 2; ++k) {
      const int q = 8 * k;
      Put(p, q, gfx::DmaTag(gfx::kDmaCnt, 6, 0), VifDirect(6));
      PutTransfer(p, q + 1, tw, th, half);
      Put(p, q + 7, gfx::DmaTag(gfx::kDmaRef, half, gfx::DmaAddress(level->pixels + k * (n / 2))), VifDirect(half));
    }
    Put(p, 16, gfx::DmaTag(gfx::kDmaRet, 0, 0), 0);
  } else {
    const u32 qwords = static_cast<u32>(n / 16);
    // The small layout keeps everything inline: one RET tag, 6 transfer quadwords, then the pixels
    // at quadword 7 (112 bytes), which is why kSmallHeader is 112.
    Put(p, 0, gfx::DmaTag(gfx::kDmaRet, qwords + 6, 0), VifDirect(qwords + 6));
    PutTransfer(p, 1, level->packed ? w / 2 : w, level->packed ? h / 2 : h, qwords);
  }
}

void FillPalettePacket(gfx_TextureLevel* level0) {
  u8* p = level0->palettePacket;
  const u32 qwords = kPaletteBytes / 16;
  Put(p, 0, gfx::DmaTag(gfx::kDmaRet, qwords + 6, 0), VifDirect(qwords + 6));
  // The 1024-byte palette goes up as a 16 x 16 block of 32-bit entries (64 quadwords), in the same
  // inline layout as a small level.
  PutTransfer(p, 1, 16, 16, qwords);
}

// Deferred blocks go to Scene_FreeAfterFrame instead of being freed at once.
void FreeBlock(void* block, bool deferred) {
  if (!block) return;
  if (deferred)
    Scene_FreeAfterFrame(block);
  else
    Mem_Free(block);
}

// A level read from a dump, before the single block is made.
struct PendingLevel {
  LevelHeader header;
  u8* pixels;
};

bool SkipBytes(io_Stream* stream, int n) {
  // It seeks only after the stream is known to hold n more bytes, so a short stream is left where
  // it was.
  if (stream->Available() < n) return false;
  stream->Seek(n, 1);
  return true;
}

}  // namespace

bool Texture_LevelUsable(int width, int height, int bitsPerPixel, int packed, bool large) {
  // The sides are checked before they are narrowed to s16. A value such as 65537 could otherwise
  // wrap into range.
  if (width < 1 || width > kTextureMaxSide || height < 1 || height > kTextureMaxSide) return false;
  const LevelHeader h{static_cast<s16>(width), static_cast<s16>(height), static_cast<s16>(bitsPerPixel),
                      static_cast<s16>(packed)};
  return LevelUsable(h, large);
}

s32 Texture_LevelPacketBytes(s32 texels, bool levelZero, bool large) { return PacketSize(texels, levelZero, large); }

int Texture_LevelPixelOffset(bool large) { return large ? kLargeHeader : kSmallHeader; }

// Negative counts are stored as 0. Only Texture_ReadDump uses the count.
void Texture_SetMipSkip(int count) { s_MipSkip = count < 0 ? 0 : count; }

// Expected dump layout: a 1024-byte palette, then per level an 8-byte header, a 1024-byte palette
// when unpacked, and the pixels. Only the first palette is kept. The per-level palettes are
// skipped. The 4 starting blocks are the palette's.
int Texture_ReadDump(gfx_TextureRecord* record, io_Stream* stream) {
  record->singleBlock = 1;
  record->vramBlocks = 4;
  record->levels = nullptr;
  record->levelCount = 0;
  if (stream->Available() < kPaletteBytes) {
    std::printf("Texture: %s has no palette\n", record->name);
    return 0;
  }
  stream->Read(s_Palette, kPaletteBytes);
  int skip = s_MipSkip;
  PendingLevel pending[kTextureMaxLevels];
  int kept = 0;
  int fileLevel = 0;
  // The loop stops at the level limit, at less than a header left, on an unusable or truncated
  // level, or at the single-level rule below.
  while (kept < kTextureMaxLevels && stream->Available() >= 8) {
    LevelHeader h;
    stream->Read(&h, 8);
    const int index = fileLevel++;
    if (skip > 0) {
      if (!SizesUsable(h)) {
        ReportBadLevel(record->name, index, h);
        break;
      }
      // A skipped level needs only sane sizes. Its pixels are stepped over, with its palette too
      // when it is unpacked.
      if (!(h.packed == 0 ? SkipBytes(stream, kPaletteBytes) : true) || !SkipBytes(stream, h.width * h.height)) break;
      --skip;
      continue;
    }
    // Being large is judged on the first kept level, so with mip skip a smaller level can become
    // level 0.
    const bool large = kept == 0 && h.width * h.height >= kLargeTexels;
    if (!LevelUsable(h, large)) {
      ReportBadLevel(record->name, index, h);
      break;
    }
    const s32 n = h.width * h.height;
    if (h.packed == 0 && !SkipBytes(stream, kPaletteBytes)) break;
    // A truncated level ends the texture without a message. The levels kept so far are still used.
    if (stream->Available() < n) break;
    u8* pixels = static_cast<u8*>(Mem_Alloc(n));
    if (!pixels) break;
    stream->Read(pixels, n);
    pending[kept++] = {h, pixels};
    record->vramBlocks += Texture_LevelBlocks(h.width, h.height);
    const LevelHeader& first = pending[0].header;
    // The check is on the first kept level only. A level 0 under 9 pixels wide, or a 256 x 256
    // level 0 without noSharedPage, keeps the texture to that one level.
    if (first.width < 9 || (first.width == 256 && first.height == 256 && !record->noSharedPage)) break;
  }
  if (kept == 0) {
    std::printf("Texture: %s has no usable level\n", record->name);
    record->vramBlocks = 0;
    return 0;
  }
  SetDimensions(record, pending[0].header);
  const bool large = record->width * record->height >= kLargeTexels;

  // One block: the level array, then per level its header and its packet.
  const int arrayBytes = RoundUp128(kept * static_cast<int>(sizeof(gfx_TextureLevel*)));
  int total = arrayBytes;
  for (int i = 0; i < kept; ++i) {
    const s32 n = pending[i].header.width * pending[i].header.height;
    total += 128 + RoundUp128(PacketSize(n, i == 0, i == 0 && large));
  }
  u8* block = static_cast<u8*>(Mem_AllocAligned(total, 128));
  if (!block) {
    // On failure record->levels stays null and levelCount 0, as set on entry.
    for (int i = 0; i < kept; ++i) Mem_Free(pending[i].pixels);
    return 0;
  }
  // Zeroing leaves every BITBLTBUF and TRXPOS value at 0 until SetLevelAddresses runs.
  std::memset(block, 0, static_cast<std::size_t>(total));
  record->levels = reinterpret_cast<gfx_TextureLevel**>(block);
  record->levelCount = kept;
  u8* at = block + arrayBytes;
  for (int i = 0; i < kept; ++i) {
    const LevelHeader& h = pending[i].header;
    const s32 n = h.width * h.height;
    const bool bigOne = i == 0 && large;
    auto* level = reinterpret_cast<gfx_TextureLevel*>(at);
    CopyHeader(level, h);
    level->packetSize = PacketSize(n, i == 0, bigOne);
    level->packet = at + 128;
    level->pixels = level->packet + (bigOne ? kLargeHeader : kSmallHeader);
    std::memcpy(level->pixels, pending[i].pixels, static_cast<std::size_t>(n));
    Mem_Free(pending[i].pixels);
    if (i == 0) {
      // The palette packet follows level 0's pixels inside the same packet, covered by
      // PacketSize's extra 1024 + 112 bytes.
      level->palettePacket = level->pixels + n;
      level->paletteData = level->palettePacket + kSmallHeader;
      std::memcpy(level->paletteData, s_Palette, kPaletteBytes);
    }
    record->levels[i] = level;
    at += 128 + RoundUp128(level->packetSize);
  }
  // The chain build halves the palette alphas in place, so it runs once per loaded copy of the
  // data.
  Texture_BuildUploadChain(record);
  return 1;
}

// A ".dmp" file wins. Otherwise the levels come from "<name>.clt0", ".clt1" and so on, each level
// with its own allocations (singleBlock 0). A missing or bad level 0 fails the texture. A later
// one only ends the level list.
int Texture_LoadFile(gfx_TextureRecord* record) {
  fs_FileSystem& files = fs_FileSystem::Get();
  if (io_Stream* dump = files.OpenWithExtension(record->name, ".dmp")) {
    const int ok = Texture_ReadDump(record, dump);
    delete dump;
    return ok;
  }
  record->vramBlocks = 4;
  record->singleBlock = 0;
  record->levels = nullptr;
  record->levelCount = 0;
  gfx_TextureLevel* levels[kTextureMaxLevels] = {};
  int count = 0;
  bool failed = false;
  // There is room for the name plus ".clt" and a level number. snprintf truncates anything longer.
  char name[sizeof(gfx_TextureRecord::name) + 8];
  for (int i = 0; i < kTextureMaxLevels; ++i) {
    std::snprintf(name, sizeof name, "%s.clt%d", record->name, i);
    io_Stream* stream = files.Open(name);
    if (!stream) break;
    LevelHeader h{};
    bool usable = stream->Available() >= 8;
    if (usable) stream->Read(&h, 8);
    const bool large = i == 0 && usable && h.width * h.height >= kLargeTexels;
    if (usable && !LevelUsable(h, large)) {
      // A large level 0 must split into two halves of whole quadwords.
      if (large && SizesUsable(h)) std::printf("Screwed up texture size???\n");
      else ReportBadLevel(record->name, i, h);
      usable = false;
    }
    const s32 n = usable ? h.width * h.height : 0;
    // A packed level 0 takes its palette from "<name>.col". Unpacked levels carry one inline after
    // their header.
    if (usable && i == 0) {
      SetDimensions(record, h);
      if (h.packed) {
        io_Stream* palette = files.OpenWithExtension(record->name, ".col");
        usable = palette && palette->Available() >= kPaletteBytes;
        if (usable) palette->Read(s_Palette, kPaletteBytes);
        else std::printf("Texture: %s has no palette file\n", record->name);
        delete palette;
      }
    }
    gfx_TextureLevel* level = nullptr;
    if (usable) {
      level = static_cast<gfx_TextureLevel*>(Mem_Alloc(sizeof(gfx_TextureLevel)));
      std::memset(static_cast<void*>(level), 0, sizeof(gfx_TextureLevel));
      CopyHeader(level, h);
      level->packetSize = PacketSize(n, i == 0, large);
      level->packet = static_cast<u8*>(Mem_AllocAligned(level->packetSize, 16));
      std::memset(level->packet, 0, static_cast<std::size_t>(level->packetSize));
      level->pixels = level->packet + (large ? kLargeHeader : kSmallHeader);
      if (i == 0) {
        level->palettePacket = level->pixels + n;
        level->paletteData = level->palettePacket + kSmallHeader;
        std::memcpy(level->paletteData, s_Palette, kPaletteBytes);
      }
      if (h.packed == 0) {
        usable = stream->Available() >= kPaletteBytes;
        // An unpacked level 0 reads its palette straight into its palette data, replacing the
        // s_Palette copy. Later levels read theirs into s_Palette, which then seeds the blank
        // textures.
        if (usable) stream->Read(i == 0 ? level->paletteData : s_Palette, kPaletteBytes);
      }
      usable = usable && stream->Available() >= n;
      if (usable) stream->Read(level->pixels, n);
    }
    delete stream;
    if (!usable) {
      if (level) {
        Mem_Free(level->packet);
        Mem_Free(level);
      }
      // Only a level-0 failure fails the load. A later one keeps levels 0 .. i-1.
      failed = i == 0;
      break;
    }
    levels[count++] = level;
    record->vramBlocks += Texture_LevelBlocks(h.width, h.height);
    // record->width is level 0's width, so only a 4-wide texture or a 256 x 256 one without
    // noSharedPage stops after one level.
    if (record->width == 4 || (record->width == 256 && record->height == 256 && !record->noSharedPage)) break;
  }
  if (count == 0 || failed) {
    record->vramBlocks = 0;
    return 0;
  }
  // The level structs stay separate blocks. Only their pointers are copied into this array.
  record->levels = static_cast<gfx_TextureLevel**>(Mem_Alloc(count * static_cast<int>(sizeof(gfx_TextureLevel*))));
  for (int i = 0; i < count; ++i) record->levels[i] = levels[i];
  record->levelCount = count;
  Texture_BuildUploadChain(record);
  return 1;
}

// Chain layout: quadword 0 CALLs the palette packet, then there is one CALL per level packet. Each
// packet ends in its own RET. A tail tag follows, RET for a managed record and END otherwise,
// carrying a GIF tag and TEXFLUSH. With 3 levels the CALLs fill quadwords 0-3 and the tail 4-6.
void Texture_BuildUploadChain(gfx_TextureRecord* record) {
  gfx_TextureLevel* level0 = record->levels[0];
  // The GS reads alpha 0x80 as 1.0: every palette alpha is halved.
  for (int i = 3; i < kPaletteBytes; i += 4) level0->paletteData[i] = static_cast<u8>(level0->paletteData[i] / 2);
  FillPalettePacket(level0);
  for (int i = 0; i < record->levelCount; ++i) {
    gfx_TextureLevel* level = record->levels[i];
    const bool large = i == 0 && IsLarge(level);
    if (large) {
      // This counts blocks from the level's start plus 4. For 512 x 512 it is (128 x 512 + 63) /
      // 128 + 4 = 516, and SetLevelAddresses subtracts the 4 again, putting the second half 512
      // blocks on (131072 bytes).
      level->secondHalfOffset = ((level->width + 3) / 4 * level->height + 63) / 128 + 4;
    }
    FillLevelPacket(level, large);
  }
  u8* chain = reinterpret_cast<u8*>(record->uploadChain);
  Put(chain, 0, gfx::DmaTag(gfx::kDmaCall, 0, gfx::DmaAddress(level0->palettePacket)), 0);
  for (int i = 0; i < record->levelCount; ++i)
    Put(chain, 1 + i, gfx::DmaTag(gfx::kDmaCall, 0, gfx::DmaAddress(record->levels[i]->packet)), 0);
  const int end = record->levelCount + 1;
  Put(chain, end, gfx::DmaTag(record->managed ? gfx::kDmaRet : gfx::kDmaEnd, 2, 0), VifDirect(2));
  Put(chain, end + 1, gfx::GifTag(1, true, false, 0, 1), gfx::kGifRegsAd);
  Put(chain, end + 2, 0, gfx::kGsTexflush);
}

// The tail tag becomes RET so the chain can be CALLed. This does nothing for a null record or one
// with no levels.
void Texture_SetUploadReturns(gfx_TextureRecord* record) {
  if (!record || !record->levels) return;
  u8* chain = reinterpret_cast<u8*>(record->uploadChain);
  Put(chain, record->levelCount + 1, gfx::DmaTag(gfx::kDmaRet, 2, 0), VifDirect(2));
}

// The palette's BITBLTBUF is quadword 2 of its packet, with width 1. Levels follow one another
// from firstLevel, each advanced by Texture_LevelBlocks.
void texture_detail::SetLevelAddresses(gfx_TextureRecord* record, s32 palette, s32 firstLevel, bool page) {
  if (!record->levels) return;
  gfx_TextureLevel* level0 = record->levels[0];
  if (level0 && level0->palettePacket) Put(level0->palettePacket, 2, BitBltBuf(palette, 1, gfx::kGsPsmCt32), gfx::kGsBitbltbuf);
  s32 dbp = firstLevel;
  for (int i = 0; i < record->levelCount; ++i) {
    gfx_TextureLevel* level = record->levels[i];
    if (!level) continue;
    const s32 w = level->width, h = level->height;
    // The buffer width is in 64-pixel units: 128 unpacked 8-bit pixels give 2, and a packed
    // 128-wide level (64 words) gives 1.
    const s32 dbw = level->packed ? (w / 2 + 63) / 64 : (w + 63) / 64;
    const u32 psm = level->packed ? gfx::kGsPsmCt32 : page ? gfx::kGsPsmT8h : gfx::kGsPsmT8;
    Put(level->packet, 2, BitBltBuf(dbp, dbw, psm), gfx::kGsBitbltbuf);
    if (i == 0 && IsLarge(level))
      Put(level->packet, 10, BitBltBuf(firstLevel - 4 + level->secondHalfOffset, dbw, psm), gfx::kGsBitbltbuf);
    dbp += Texture_LevelBlocks(w, h);
  }
}

// A single-block record owns only the array block, which holds the levels and packets too.
// Otherwise each packet and level struct is freed before the array. Clearing levels makes a second
// call do nothing.
void texture_detail::FreeLevels(gfx_TextureRecord* record, bool deferred) {
  if (!record->levels) return;
  if (!record->singleBlock) {
    for (s32 i = 0; i < record->levelCount; ++i) {
      if (!record->levels[i]) continue;
      FreeBlock(record->levels[i]->packet, deferred);
      FreeBlock(record->levels[i], deferred);
    }
  }
  FreeBlock(record->levels, deferred);
  record->levels = nullptr;
}

// Makes a one-level unpacked texture in one block. Its pixels are zeroed and its palette is the
// one read last.
bool texture_detail::InitBlank(gfx_TextureRecord* record, int width, int height) {
  LevelHeader h{static_cast<s16>(width), static_cast<s16>(height), 8, 0};
  const bool large = width > 0 && height > 0 && width * height >= kLargeTexels;
  if (width < 1 || height < 1 || width > kTextureMaxSide || height > kTextureMaxSide || !LevelUsable(h, large)) {
    ReportBadLevel(record->name, 0, h);
    return false;
  }
  const s32 n = width * height;
  const int arrayBytes = RoundUp128(static_cast<int>(sizeof(gfx_TextureLevel*)));
  const s32 packetSize = PacketSize(n, true, large);
  const int total = arrayBytes + 128 + RoundUp128(packetSize);
  u8* block = static_cast<u8*>(Mem_AllocAligned(total, 128));
  if (!block) return false;
  std::memset(block, 0, static_cast<std::size_t>(total));
  record->singleBlock = 1;
  record->levels = reinterpret_cast<gfx_TextureLevel**>(block);
  record->levelCount = 1;
  SetDimensions(record, h);
  // The 4 blocks are the palette's, as in the readers.
  record->vramBlocks = 4 + Texture_LevelBlocks(width, height);
  auto* level = reinterpret_cast<gfx_TextureLevel*>(block + arrayBytes);
  CopyHeader(level, h);
  level->packetSize = packetSize;
  level->packet = block + arrayBytes + 128;
  level->pixels = level->packet + (large ? kLargeHeader : kSmallHeader);
  level->palettePacket = level->pixels + n;
  level->paletteData = level->palettePacket + kSmallHeader;
  std::memcpy(level->paletteData, s_Palette, kPaletteBytes);
  record->levels[0] = level;
  Texture_BuildUploadChain(record);
  return true;
}

// Entry layout: three s32 (managed flag, slot relative to slotBase, name length), the name, an s32
// data size, then a dump of that size.
gfx_TextureRecord* Texture_ReadEmbedded(io_Stream* stream, int slotBase) {
  s32 head[3];
  if (stream->Available() < 12) return nullptr;
  stream->Read(head, 12);
  const s32 managed = head[0], fileSlot = head[1], nameLength = head[2];
  // mend: the name length, the slot and the size came from the file unchecked: a name
  // over 255 characters overran the record's name, and a slot past the table wrote
  // outside the slot tables; a bad entry is now refused.
  if (nameLength < 0 || nameLength > 255 || stream->Available() < nameLength + 4) {
    std::printf("Texture: embedded texture with a bad name length %d\n", nameLength);
    return nullptr;
  }
  gfx_TextureRecord* record = static_cast<gfx_TextureRecord*>(Mem_AllocAligned(sizeof(gfx_TextureRecord), 16));
  std::memset(static_cast<void*>(record), 0, sizeof(gfx_TextureRecord));
  stream->Read(record->name, nameLength);
  s32 size = 0;
  stream->Read(&size, 4);
  const long long slot = static_cast<long long>(slotBase) + fileSlot;
  // The slot must lie in the table and be reserved (nonzero address) for the current VRAM mode.
  const bool slotOk = slot >= 0 && slot < kTextureSlotCount && g_TextureSlotAddress[slot] != 0;
  if (size < 0 || size > stream->Available() || !slotOk) {
    std::printf("Texture: embedded texture %s: bad size %d or slot %lld\n", record->name, size, slot);
    Mem_Free(record);
    return nullptr;
  }
  record->managed = managed != 0 ? 1 : 0;
  record->refCount = 1;
  record->slot = static_cast<s32>(slot);
  // The record is linked before the dump is read, so each failure path below unlinks it again.
  Texture_LinkRecord(record);
  // The substream keeps ReadDump within this entry's size bytes. Seeking it to its end leaves the
  // outer stream at the next entry, whatever the dump read.
  io_SubStream data(stream, size);
  const int read = Texture_ReadDump(record, &data);
  data.Seek(0, 2);
  // The levels must fit the slot's blocks: 91 in slots 0-91, 27 in slots 92-152.
  if (!read || record->vramBlocks > TextureManager_SlotBlocks(record->slot)) {
    if (read) std::printf("Texture: embedded texture %s does not fit slot %d\n", record->name, record->slot);
    texture_detail::UnlinkRecord(record);
    texture_detail::FreeLevels(record, false);
    Mem_Free(record);
    return nullptr;
  }
  record->paletteAddress = g_TextureSlotAddress[record->slot];
  // The pixels start 4 blocks after the slot's palette block, as in the slot layout.
  record->vramAddress = record->paletteAddress + 4;
  texture_detail::SetLevelAddresses(record, record->paletteAddress, record->vramAddress,
                                    record->width == 256 && record->height == 256);
  // An unmanaged texture is uploaded into its slot once and owns it. Its CPU copy is then freed
  // while the record stays. A managed one keeps its levels for later uploads.
  if (!record->managed) {
    g_TextureSlotOwner[record->slot] = record;
    texture_detail::UploadEmbedded(record);
    texture_detail::FreeLevels(record, false);
  }
  return record;
}
