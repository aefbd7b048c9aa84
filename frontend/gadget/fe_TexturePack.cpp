/*
 * Turns the front end's texture pack, an image of texture-loader records each followed by its
 * level blocks, into live records in place. Walk moves over the entries from offset 0: CheckEntry
 * tests each against the file and the loader's layout and yields byte offsets, and LinkEntry, only
 * when a buffer is given, rewrites the pointers from those offsets, registers the record with the
 * loader and places it in its area. The linked buffer and its size stay in s_Buffer and s_Size, so
 * that unloading can find the records lying inside it and unlink them before the buffer is freed.
 */
#include "frontend/gadget/fe_TexturePack.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/memory/mem_Heap.h"
#include "frontend/gadget/fe_Texture.h"
#include "render/texture/Texture.h"
#include "render/texture/TextureManager.h"
#include "render/texture/gfx_TextureRecord.h"

// These tie the pack's fixed offsets to the loader's structures, so a change of either layout
// stops the build instead of misreading every pack.
static_assert(sizeof(gfx_TextureRecord) == kTexturePackRecordBytes, "a pack entry starts with one record");
static_assert(sizeof(gfx_TextureLevel) == kTexturePackLevelHeaderBytes, "each level block starts with its header");
static_assert(kTexturePackLevelHeaderBytes % 16 == 0, "a level's data follows its header on a quadword");

namespace {

// Every record's name must start with this; the compare leaves out the terminator (sizeof - 1).
constexpr char kNamePrefix[] = "fife/textures/";
// Room of the wide and general areas in the units Texture_LevelBlocks counts; CheckEntry compares
// each entry's total with the one its level-0 width picks.
constexpr int kWideAreaBlocks = 1028;
constexpr int kGeneralAreaBlocks = 91;  // texture slot 0

// The linked pack; non-null means loaded, and s_Size bounds the address range Unload treats as
// pack records.
u8* s_Buffer = nullptr;
int s_Size = 0;

// Reads a stored 8-byte pointer field as a plain number by memcpy, so the tool's values are
// compared, never followed.
std::uint64_t Pointer(const void* field) {
  std::uint64_t v;
  std::memcpy(&v, field, 8);
  return v;
}

// Counts halvings: 512 gives 9, 300 gives 8, and 0 or a negative value gives -1.
s32 FloorLog2(s32 v) {
  s32 r = -1;
  while (v > 0) {
    v >>= 1;
    ++r;
  }
  return r;
}

// Offsets from the start of the image, good for both the checked data and the linked buffer, which
// hold the same bytes.
struct LevelPlace {
  int header;  // byte offset of the level header
  int data;    // byte offset of its data
};

// What a check hands to LinkEntry, so linking reads no count or offset from the pack again.
struct Entry {
  int levelCount;
  LevelPlace levels[kTextureMaxLevels];
  int next;  // where the next entry starts
};

// Checks the entry at `at`: every size and count before it is used, every stored
// pointer against the place the loader's layout gives it. Null when it is usable.
const char* CheckEntry(const u8* data, int size, int at, Entry* entry) {
  // mend: the pack's counts, sizes and pointers were trusted: a level count, a size or
  // a pointer from the file decided where the loader wrote, so a damaged pack wrote
  // outside its buffer; each is now checked against the file and the loader's layout,
  // and a damaged entry ends the pack.
  if (size - at < kTexturePackRecordBytes) return "a record runs past the end of the file";
  const u8* record = data + at;
  // The terminator must lie inside the name field, so the prefix compare and later look-ups by
  // name stop inside the record.
  const u8* name = record + offsetof(gfx_TextureRecord, name);
  if (!std::memchr(name, 0, sizeof(gfx_TextureRecord::name))) return "a name has no end";
  if (std::strncmp(reinterpret_cast<const char*>(name), kNamePrefix, sizeof kNamePrefix - 1) != 0)
    return "a name is not a front-end texture's";
  s32 levelCount;
  std::memcpy(&levelCount, record + offsetof(gfx_TextureRecord, levelCount), 4);
  if (levelCount < 1 || levelCount > kTextureMaxLevels) return "a level count is outside 1-6";
  entry->levelCount = levelCount;
  int p = at + kTexturePackRecordBytes;
  s32 blocks = 0;
  int width0 = 0;
  for (int i = 0; i < levelCount; ++i) {
    if (size - p < kTexturePackLevelHeaderBytes) return "a level header runs past the end of the file";
    gfx_TextureLevel h;
    std::memcpy(static_cast<void*>(&h), data + p, sizeof h);
    // Only level 0 can be large, by its texel count; the flag changes which sizes are usable, the
    // packet size and the pixel offset.
    const bool large = i == 0 && static_cast<s32>(h.width) * h.height >= kTextureLargeTexels;
    if (!Texture_LevelUsable(h.width, h.height, h.bitsPerPixel, h.packed, large)) return "a level has an unusable size";
    const s32 texels = static_cast<s32>(h.width) * h.height;
    const s32 bytes = Texture_LevelPacketBytes(texels, i == 0, large);
    // The stored packet size must equal the loader's own figure, so the walk never moves by a size
    // it did not compute.
    if (h.packetSize != bytes) return "a level's packet size does not match its size";
    const int start = p + kTexturePackLevelHeaderBytes;
    // Written as a subtraction so that start + bytes cannot overflow for a value near the end of
    // int's range.
    if (size - start < bytes) return "a level's data runs past the end of the file";
    // The tool's packet pointer is the base; the pixels must lie exactly the loader's pixel offset
    // past it.
    const std::uint64_t old = Pointer(&h.packet);
    const std::uint64_t pixels = old + static_cast<std::uint64_t>(Texture_LevelPixelOffset(large));
    if (Pointer(&h.pixels) != pixels) return "a level's pixel pointer is not where its data puts it";
    if (i == 0) {
      // The palette packet follows the pixels at one byte per texel, and the palette data follows
      // that packet's header.
      const std::uint64_t palette = pixels + static_cast<std::uint64_t>(texels);
      if (Pointer(&h.palettePacket) != palette || Pointer(&h.paletteData) != palette + kTexturePalettePacketHeader)
        return "the palette's pointers are not where the data puts them";
      // Kept so the area can be chosen after the loop: 512 selects the wide area.
      width0 = h.width;
    } else if (Pointer(&h.palettePacket) != 0 || Pointer(&h.paletteData) != 0) {
      return "a level after the first carries a palette";
    }
    entry->levels[i] = {p, start};
    blocks += Texture_LevelBlocks(h.width, h.height);
    p = start + bytes;
  }
  // The 4 matches the blocks LinkEntry starts vramBlocks with, so the check and the linked record
  // count the same total.
  const int area = width0 == 512 ? kWideAreaBlocks : kGeneralAreaBlocks;
  if (blocks + 4 > area) return "a picture does not fit its video-memory area";
  // The next entry starts on the next 16-byte boundary: an end at 1000 gives 1008.
  entry->next = (p + 15) & ~15;
  return nullptr;
}

// Makes a checked entry live: its pointers are rebuilt from the offsets (the stored bytes are
// dropped) and vramBlocks is summed as CheckEntry summed it. The record is filled in completely
// before it is linked into the loader's list, its upload chain is built from its finished levels,
// and only then is it placed in its area.
void LinkEntry(u8* buffer, const Entry& entry, int at) {
  auto* record = reinterpret_cast<gfx_TextureRecord*>(buffer + at);
  // The level table is a separate heap block; fe_UnloadTexturePack frees it before the pack
  // itself.
  auto** table = static_cast<gfx_TextureLevel**>(Mem_Alloc(entry.levelCount * static_cast<int>(sizeof(gfx_TextureLevel*))));
  record->vramBlocks = 4;
  for (int i = 0; i < entry.levelCount; ++i) {
    auto* level = reinterpret_cast<gfx_TextureLevel*>(buffer + entry.levels[i].header);
    const bool large = i == 0 && static_cast<s32>(level->width) * level->height >= kTextureLargeTexels;
    u8* data = buffer + entry.levels[i].data;
    level->packet = data;
    level->pixels = data + Texture_LevelPixelOffset(large);
    if (i == 0) {
      level->palettePacket = level->pixels + static_cast<s32>(level->width) * level->height;
      level->paletteData = level->palettePacket + kTexturePalettePacketHeader;
    }
    table[i] = level;
    record->vramBlocks += Texture_LevelBlocks(level->width, level->height);
  }
  record->levels = table;
  record->levelCount = entry.levelCount;
  record->width = table[0]->width;
  record->height = table[0]->height;
  record->bitsPerPixel = table[0]->bitsPerPixel;
  record->log2Width = FloorLog2(record->width);
  record->log2Height = FloorLog2(record->height);
  record->noSharedPage = 1;
  record->managed = 1;
  record->singleBlock = 1;
  record->slot = -1;
  // This count is never released, so the record cannot be freed while it lies inside the pack's
  // buffer.
  record->refCount = kTexturePackRefCount;
  Texture_LinkRecord(record);
  Texture_BuildUploadChain(record);
  fe_ReplaceTexture(record);
}

// With a null buffer it only checks. Each entry spans at least one 512-byte record, so the walk
// always moves on; it stops at the end of the data or at the first fault, and the count is the
// number of entries before that fault.
int Walk(u8* buffer, const u8* data, int size, const char** fault) {
  int at = 0, count = 0;
  *fault = nullptr;
  while (at < size) {
    Entry entry{};
    if (const char* f = CheckEntry(data, size, at, &entry)) {
      *fault = f;
      break;
    }
    if (buffer) LinkEntry(buffer, entry, at);
    ++count;
    at = entry.next;
  }
  return count;
}

}  // namespace

// Check only: nothing is written or linked.
int fe_CheckTexturePack(const u8* data, int size, const char** fault) { return Walk(nullptr, data, size, fault); }

int fe_LinkTexturePack(u8* buffer, int size) {
  // Entry offsets are 16-byte aligned from the start of the image, so the image itself is moved to
  // a 16-byte-aligned block when needed; the original block is taken over and freed.
  if (reinterpret_cast<std::uintptr_t>(buffer) % 16 != 0) {
    u8* aligned = static_cast<u8*>(Mem_AllocAligned(size > 0 ? size : 16, 16));
    std::memcpy(aligned, buffer, static_cast<std::size_t>(size));
    Mem_Free(buffer);
    buffer = aligned;
  }
  // Stored before the walk, so even a partly linked pack is found and unloaded.
  s_Buffer = buffer;
  s_Size = size;
  const char* fault = nullptr;
  const int count = Walk(buffer, buffer, size, &fault);
  // The entries linked before the fault stay in use.
  if (fault) std::printf("Front end: texture pack damaged after %d textures: %s\n", count, fault);
  return count;
}

int fe_LoadTexturePack() {
  // Already loaded for this entry into the front end: nothing is read again.
  if (s_Buffer) return 1;
  int size = 0;
  u8* buffer = static_cast<u8*>(fe_OpenFile("FeData\\fetex", &size));
  if (!buffer) {
    std::printf("Front end: texture pack FeData\\fetex is missing\n");
    return 0;
  }
  // The link count is not used: a damaged pack still counts as loaded.
  fe_LinkTexturePack(buffer, size);
  return 1;
}

void fe_UnloadTexturePack() {
  if (!s_Buffer) return;
  // mend: the pack's records stayed linked in the texture loader's list after the pack
  // was freed, so the next look-up by name walked through freed memory; they now leave
  // the list with their level tables.
  for (gfx_TextureRecord* r = Texture_FirstRecord(); r;) {
    // Taken before the record may be unlinked, since unlinking changes its links.
    gfx_TextureRecord* next = Texture_NextRecord(r);
    const u8* at = reinterpret_cast<const u8*>(r);
    // Pack records are told apart from others only by lying inside the pack's bytes.
    if (at >= s_Buffer && at < s_Buffer + s_Size) {
      Mem_Free(r->levels);
      r->levels = nullptr;
      TextureManager_ReleaseSlot(r);
      Texture_UnlinkRecord(r);
    }
    r = next;
  }
  // Area occupants may be pack records that are about to be freed.
  fe_ForgetTextureAreas();
  Mem_Free(s_Buffer);
  s_Buffer = nullptr;
  s_Size = 0;
}

int fe_TexturePackLoaded() { return s_Buffer != nullptr; }

// Drops the pack without freeing it or touching the loader's list.
void fe_ForgetTexturePack() {
  s_Buffer = nullptr;
  s_Size = 0;
}
