// Texture files of every form read, placed and uploaded to the VRAM blocks their
// placement gives them; the levels kept; bad files refused; the VRAM allocator's end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TextureTestMachine.h"
#include "core/files/io_MemoryStream.h"
#include "render/texture/Texture.h"
#include "render/texture/TextureManager.h"
#include "render/texture/gfx_TextureRecord.h"

namespace {

// The GS pixel formats PSMT8 and PSMT8H, passed to DifferingTexels.
constexpr std::uint32_t kT8 = 0x13, kT8h = 0x1b;

// The buffer width in units of 64 texels, rounded up: 32 and 64 give 1, 256 gives 4, 512 gives 8.
std::uint32_t Tbw(int width) { return static_cast<std::uint32_t>((width + 63) / 64); }

TEST(TextureFiles, EachFormUploadsToTheBlocksOfItsPlacement) {
  const texture::Texture dump = PatternTexture(64, 64, 3);
  const texture::Texture mips = PatternTexture(32, 32, 2);
  texture::Texture packed = PatternTexture(64, 64, 2, true);
  // Level 1 is unpacked while level 0 stays packed, so one file set mixes both forms.
  packed.levels[1].packed = false;
  const texture::Texture page = PatternTexture(256, 256, 2);
  const texture::Texture large = PatternTexture(512, 512, 1);
  iso::Tree disc;
  texture::AddDump(disc, "t\\dump", dump);
  texture::AddMipFiles(disc, "t\\mips", mips);
  texture::AddMipFiles(disc, "t\\packed", packed);
  texture::AddDump(disc, "t\\page", page);
  texture::AddDump(disc, "t\\large", large);
  const host::RunResult r = RunTextureMachine(disc, [&] {
    // Resident textures in normal VRAM: palette at the base, levels 4 blocks later.
    for (const auto& [name, t] : {std::pair{"t\\dump", &dump}, {"t\\mips", &mips}, {"t\\packed", &packed}}) {
      SCOPED_TRACE(name);
      gfx_TextureRecord* rec = Texture_Create(name, 0, 0);
      ASSERT_NE(rec, nullptr);
      ASSERT_EQ(rec->levelCount, static_cast<s32>(t->levels.size()));
      EXPECT_EQ(rec->paletteAddress, 0);
      EXPECT_EQ(rec->levels, nullptr);  // packets freed once uploaded
      EXPECT_EQ(DifferingPaletteEntries(t->palette, static_cast<std::uint32_t>(rec->vramAddress)), 0);
      // Levels are laid end to end from 4 blocks past the base, each advancing by
      // Texture_LevelBlocks, so vramBlocks must count those 4 blocks plus every level.
      s32 block = rec->vramAddress + 4;
      for (const texture::Level& l : t->levels) {
        EXPECT_EQ(DifferingTexels(l, kT8, static_cast<std::uint32_t>(block), Tbw(l.width)), 0) << l.width;
        block += Texture_LevelBlocks(l.width, l.height);
      }
      EXPECT_EQ(rec->vramBlocks, block - rec->vramAddress);
    }
    // A 256 x 256 texture in the first shared page, one level, palette from Vram_Alloc.
    const s32 next = Vram_NextFreeBlock();
    gfx_TextureRecord* p = Texture_Create("t\\page", 0, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->managed, 0);
    EXPECT_EQ(p->levelCount, 1);
    EXPECT_EQ(p->vramAddress, 0);
    EXPECT_EQ(p->paletteAddress, next);
    // In the shared page the texels are PSMT8H at block 0 with a buffer width of 4 (256 / 64).
    EXPECT_EQ(DifferingTexels(page.levels[0], kT8h, 0, 4), 0);
    EXPECT_EQ(DifferingPaletteEntries(page.palette, static_cast<std::uint32_t>(next)), 0);
    // A 512 x 512 level 0 is sent in two halves (front-end VRAM has the room).
    TextureManager_ResetVram(0);
    gfx_TextureRecord* big = Texture_Create("t\\large", 0, 0);
    ASSERT_NE(big, nullptr);
    // Buffer width 8, from 512 / 64.
    EXPECT_EQ(DifferingTexels(large.levels[0], kT8, static_cast<std::uint32_t>(big->vramAddress + 4), 8), 0);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(TextureFiles, LevelsKeptFollowTheFirstLevelAndTheMipSkip) {
  iso::Tree disc;
  texture::AddDump(disc, "k\\page", PatternTexture(256, 256, 3));
  texture::AddDump(disc, "k\\eight", PatternTexture(8, 8, 2));
  texture::AddMipFiles(disc, "k\\four", PatternTexture(4, 4, 2));
  texture::AddMipFiles(disc, "k\\eightmips", PatternTexture(8, 8, 2));
  texture::AddDump(disc, "k\\six", PatternTexture(128, 128, 6));
  const host::RunResult r = RunTextureMachine(disc, [] {
    struct Case {
      const char* name;
      int noSharedPage;
      int skip;
      s32 levels;
      s32 width;
    };
    const Case cases[] = {
        {"k\\page", 1, 0, 3, 256},     // no shared page: every level
        {"k\\eight", 1, 0, 1, 8},      // a dump 8 wide keeps one level
        {"k\\four", 1, 0, 1, 4},       // mip files 4 wide keep one level
        {"k\\eightmips", 1, 0, 2, 8},  // ... but 8 wide keep both
        {"k\\six", 1, 2, 4, 32},       // mip skip 2: the third level becomes level 0
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The skip is set per case and put back to 0 at the end of the loop, so no case or later
      // code sees another case's skip. For example, k\six with skip 2 keeps 6 - 2 = 4 levels and a
      // width of 128 >> 2 = 32.
      Texture_SetMipSkip(c.skip);
      gfx_TextureRecord* rec = Texture_Create(c.name, c.noSharedPage, 1);
      ASSERT_NE(rec, nullptr);
      EXPECT_EQ(rec->levelCount, c.levels);
      EXPECT_EQ(rec->width, c.width);
      // The log2 width must match: for width 32, ctz gives 5.
      EXPECT_EQ(rec->log2Width, __builtin_ctz(static_cast<unsigned>(c.width)));
      Texture_SetMipSkip(0);
    }
    // Managed textures are not placed until a slot is chosen; their chain ends in RET,
    // their palette alpha is halved (255 -> 127).
    gfx_TextureRecord* m = Texture_FindOrCreate("k\\six", 0, 1);
    EXPECT_EQ(m->paletteAddress, 0);
    // Each chain entry is 16 bytes (four u32 words). The entry at index levelCount + 1 is the one
    // after the level entries, and bits 28-30 of its first word hold the DMA tag ID, where 6 is
    // RET.
    EXPECT_EQ((reinterpret_cast<const u32*>(m->uploadChain)[4 * (m->levelCount + 1)] >> 28) & 7, 6u);
    // PatternTexture gives every palette alpha 0xff, and the managed copy stores it halved as 127.
    EXPECT_EQ(m->levels[0]->paletteData[3], 127);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(TextureFiles, FindOrCreateSharesByExactName) {
  iso::Tree disc;
  texture::AddDump(disc, "a\\tex", PatternTexture(32, 32, 1));
  const host::RunResult r = RunTextureMachine(disc, [] {
    gfx_TextureRecord* a = Texture_FindOrCreate("a\\tex", 0, 1);
    gfx_TextureRecord* b = Texture_FindOrCreate("a\\tex", 0, 1);
    // The lookup matches names exactly, so a different case does not return the existing record.
    gfx_TextureRecord* c = Texture_FindOrCreate("A\\TEX", 0, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_NE(c, a);
    // The count drops from 2 to 1, so the record stays listed and the same pointer is found again.
    Texture_Release(a);
    EXPECT_EQ(Texture_FindOrCreate("a\\tex", 0, 1), a);
    EXPECT_EQ(Texture_FindOrCreate("missing", 0, 1), nullptr);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// A dump of one 16 x 16 level whose header words are replaced.
std::vector<std::uint8_t> DumpWithHeader(s16 width, s16 height, s16 bpp, std::size_t cut = 0) {
  // Width, height and bpp, three s16 words, are written over bytes 1024-1029; cut then removes
  // that many bytes from the end to make a truncated file.
  std::vector<std::uint8_t> bytes = texture::DumpBytes(PatternTexture(16, 16, 1));
  const s16 words[3] = {width, height, bpp};
  std::memcpy(bytes.data() + 1024, words, 6);
  bytes.resize(bytes.size() - cut);
  return bytes;
}

TEST(TextureFiles, UnusableFilesAreRefused) {
  iso::Tree disc;
  // Each file fails one check: bpp 4 or 40, a zero or negative width, 4096 square, one byte short,
  // too short for a palette (1000 bytes), or no level after 1024 bytes.
  disc.AddFile("bad\\bpp4.dmp", DumpWithHeader(16, 16, 4));
  disc.AddFile("bad\\bpp40.dmp", DumpWithHeader(16, 16, 40));
  disc.AddFile("bad\\zero.dmp", DumpWithHeader(0, 16, 8));
  disc.AddFile("bad\\negative.dmp", DumpWithHeader(-16, 16, 8));
  disc.AddFile("bad\\huge.dmp", DumpWithHeader(4096, 4096, 8));
  disc.AddFile("bad\\short.dmp", DumpWithHeader(16, 16, 8, 1));
  disc.AddFile("bad\\nopalette.dmp", std::vector<std::uint8_t>(1000, 0));
  disc.AddFile("bad\\nolevel.dmp", std::vector<std::uint8_t>(1024, 0));
  // Level 0 sound, level 1 claims 8 bits of 2000 x 2000: level 0 is kept alone.
  std::vector<std::uint8_t> second = texture::DumpBytes(PatternTexture(16, 16, 2));
  const s16 big = 2000;
  // 2000 is written into the second level's width word while level 0 stays intact, so the load
  // keeps only level 0.
  std::memcpy(second.data() + 1024 + 8 + 1024 + 256, &big, 2);
  disc.AddFile("bad\\second.dmp", second);
  texture::Texture packedOnly = PatternTexture(16, 16, 1, true);
  // A packed-only texture is written as the first mip file alone, with nothing else beside it.
  disc.AddFile("bad\\nocol.clt0", texture::MipFileBytes(packedOnly, 0));
  const host::RunResult r = RunTextureMachine(disc, [] {
    for (const char* name : {"bad\\bpp4", "bad\\bpp40", "bad\\zero", "bad\\negative", "bad\\huge", "bad\\short",
                             "bad\\nopalette", "bad\\nolevel", "bad\\nocol"}) {
      EXPECT_EQ(Texture_Create(name, 0, 1), nullptr) << name;
    }
    // No refused file leaves a record behind in the list.
    EXPECT_EQ(Texture_FirstRecord(), nullptr);  // nothing failed is listed
    gfx_TextureRecord* secondRecord = Texture_Create("bad\\second", 0, 1);
    ASSERT_NE(secondRecord, nullptr);
    EXPECT_EQ(secondRecord->levelCount, 1);
    const std::string tooLong(256, 'x');
    // A 256-character name is refused before any file is read.
    EXPECT_EQ(Texture_Create(tooLong.c_str(), 0, 1), nullptr);
    EXPECT_EQ(Texture_CreateBlank("blank", 0, 16, 0, 1), nullptr);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(Vram, AnAllocationPastTheEndStopsTheGame) {
  const host::RunResult r = RunTextureMachine(iso::Tree{}, [] {
    // Race mode leaves 157 blocks after the slots.
    EXPECT_EQ(Vram_NextFreeBlock(), 16227);
    Vram_Alloc(157);
    Vram_Alloc(1);
    ADD_FAILURE() << "the allocation went past the end of VRAM";
  });
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.text.find("Out Of VRAM"), std::string::npos) << r.text;
}

TEST(Vram, ASeventhPageTextureShowsTheSixthAndNeverFreesItsPage) {
  iso::Tree disc;
  for (int i = 0; i < 7; ++i) texture::AddDump(disc, "p\\" + std::to_string(i), PatternTexture(256, 256, 1));
  const host::RunResult r = RunTextureMachine(disc, [] {
    TextureManager_ResetVram(0);
    gfx_TextureRecord* pages[7];
    for (int i = 0; i < 7; ++i) pages[i] = Texture_Create(("p\\" + std::to_string(i)).c_str(), 0, 1);
    // After ResetVram(0) the six shared pages start at multiples of 1024 blocks; the seventh
    // texture gets no page of its own and reuses the sixth's addresses.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pages[i]->vramAddress, 1024 * i);
    EXPECT_EQ(pages[6]->vramAddress, pages[5]->vramAddress);
    EXPECT_EQ(pages[6]->paletteAddress, pages[5]->paletteAddress);
    // The count is forced to 1 so a single release drops it. Releasing the seventh leaves page 5
    // with the sixth, and releasing the sixth frees it, so the next shared-page request gets 5 *
    // 1024.
    pages[6]->refCount = 1;
    Texture_Release(pages[6]);
    EXPECT_EQ(Vram_SharedPageOwner(5), pages[5]);
    pages[5]->refCount = 1;
    Texture_Release(pages[5]);
    EXPECT_EQ(Vram_SharedPageOwner(5), nullptr);
    EXPECT_EQ(Vram_AllocSharedPage(pages[0]), 5 * 1024);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// Entry layout: little-endian s32 managed, slot and name length, then the name bytes, the s32 dump
// size and the dump. nameLength overrides the real length so a bad length can be written.
std::vector<std::uint8_t> Embedded(s32 managed, s32 slot, const std::string& name, const std::vector<std::uint8_t>& dump,
                                   s32 nameLength = -1) {
  std::vector<std::uint8_t> out;
  const auto put = [&out](s32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put(managed);
  put(slot);
  put(nameLength >= 0 ? nameLength : static_cast<s32>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  put(static_cast<s32>(dump.size()));
  out.insert(out.end(), dump.begin(), dump.end());
  return out;
}

TEST(TextureFiles, AnEmbeddedTextureGoesToItsSlotAndBadEntriesAreRefused) {
  const texture::Texture t = PatternTexture(64, 64, 2);
  const std::vector<std::uint8_t> dump = texture::DumpBytes(t);
  const host::RunResult r = RunTextureMachine(iso::Tree{}, [&] {
    // The entry asks for slot 2 and the read is given 8, so the record lands in slot 10, as
    // checked below.
    std::vector<std::uint8_t> bytes = Embedded(0, 2, "track\\wall", dump);
    const std::vector<std::uint8_t> after = {1, 2, 3, 4};
    // Four trailing bytes follow the entry, so reading past its end would show up in Available().
    bytes.insert(bytes.end(), after.begin(), after.end());
    io_MemoryStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    gfx_TextureRecord* rec = Texture_ReadEmbedded(&stream, 8);
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(rec->name, "track\\wall");
    EXPECT_EQ(rec->slot, 10);
    EXPECT_EQ(g_TextureSlotOwner[10], rec);
    EXPECT_EQ(rec->paletteAddress, g_TextureSlotAddress[10]);
    EXPECT_EQ(stream.Available(), 4);  // the entry is read to its end
    EXPECT_EQ(DifferingPaletteEntries(t.palette, static_cast<std::uint32_t>(rec->paletteAddress)), 0);
    EXPECT_EQ(DifferingTexels(t.levels[0], kT8, static_cast<std::uint32_t>(rec->vramAddress), 1), 0);
    // Level 0 is 64 x 64 one-byte texels, which is 4096 bytes or 16 blocks of 256 bytes, so level
    // 1 starts 16 blocks on.
    EXPECT_EQ(DifferingTexels(t.levels[1], kT8, static_cast<std::uint32_t>(rec->vramAddress + 16), 1), 0);
    Texture_Release(rec);
    EXPECT_EQ(g_TextureSlotOwner[10], nullptr);  // an unmanaged owner gives up its slot too

    const std::vector<std::uint8_t> bad[] = {
        Embedded(0, 145, "x", dump),        // 8 + 145 is past the table
        Embedded(0, -9, "x", dump),         // before it
        Embedded(0, 0, "x", dump, 300),     // a name longer than 255
        Embedded(1, 100, "x", texture::DumpBytes(PatternTexture(128, 128, 2))),  // too big for a 27-block slot
    };
    // Every bad entry must return null, and none of them may add a record, as the check after the
    // loop shows.
    for (const std::vector<std::uint8_t>& b : bad) {
      io_MemoryStream s(const_cast<std::uint8_t*>(b.data()), static_cast<int>(b.size()), false);
      EXPECT_EQ(Texture_ReadEmbedded(&s, 8), nullptr);
    }
    EXPECT_EQ(Texture_FirstRecord(), nullptr);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

}  // namespace
