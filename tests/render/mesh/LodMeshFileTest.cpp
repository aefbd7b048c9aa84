// LOD mesh files: compiled lists bound by the walker, the file forms, the files the
// loader refuses (keeping nothing), and the cache shared through real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <vector>

#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "render/device/RenderDevice.h"
#include "render/mesh/LodMeshCache.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/mesh/LodMeshModel.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/texture/Texture.h"
#include "render/texture/TextureManager.h"
#include "tests/render/mesh/LodMeshTestMachine.h"
#include "tools/model/Loft.h"
#include "tools/model/VifWriter.h"
#include "tools/texture/TextureWriter.h"

namespace {

// A disc of small textures for models under "m\".
const iso::Tree& SmallDisc() {
  static const iso::Tree tree = [] {
    iso::Tree t;
    for (const char* name : {"m\\red", "m\\blue", "m\\abc", "m\\abcd", "m\\abcde"})
      texture::AddDump(t, name, texture::Solid(16, 16, 0xff2020c0));
    return t;
  }();
  return tree;
}

// A model's geometry: a tube (two batches and more) and a box, with or without textures.
model::Geometry Shape(std::vector<std::string> textures, float shift = 0.0f) {
  model::Geometry g;
  g.textures = std::move(textures);
  model::LoftStyle s;
  s.sides = 8;
  s.capLast = true;
  s.texture = g.textures.empty() ? -1 : 0;
  s.capTexture = s.texture;
  model::AddLoft(g, {{-1.0f + shift, 0.5f, 0.0f, 1.0f}, {2.0f + shift, 0.25f, 0.25f, 0.75f}}, s);
  const float lo[3] = {0.5f, -0.5f, -3.0f + shift}, hi[3] = {0.75f, 0.0f, -2.0f + shift};
  model::AddBox(g, lo, hi, g.textures.size() > 1 ? 1 : s.texture, 0.5f, 0.5f);
  return g;
}

// A stream over a copy of the bytes in console memory.
struct Bytes {
  explicit Bytes(const std::vector<std::uint8_t>& b) : size(static_cast<int>(b.size())) {
    data = static_cast<u8*>(Mem_Alloc(size > 0 ? size : 1));
    std::memcpy(data, b.data(), b.size());
  }
  ~Bytes() { Mem_Free(data); }
  LodMeshModel* Load(const char* path = "m\\test", int* failed = nullptr) {
    io_MemoryStream stream(data, size, false);
    return LodMeshModel::Load(&stream, path, failed);
  }
  u8* data;
  int size;
};

// A version 5 file: one section, two levels of two and one parts.
model::VifFile FiveFile() {
  model::VifFile f;
  f.version = 5;
  f.sections.push_back(model::CompileSection(Shape({}, 4.0f)));
  f.levels.push_back({{model::CompilePart(Shape({"red", "blue"})), model::CompilePart(Shape({}, 1.0f))}});
  f.levels.push_back({{model::CompilePart(Shape({"red"}, -1.0f))}});
  return f;
}

TEST(LodMeshFiles, CompiledListsBoundByTheWalkerGiveBackTheirBounds) {
  struct Case {
    const char* what;
    std::vector<std::string> textures;
    model::ListOptions options;
    int stageMode;
  };
  model::ListOptions managed, unmanaged;
  unmanaged.managed = false;
  unmanaged.normals = false;
  unmanaged.stageMode = model::kStageNoTextureCoordinates;
  model::ListOptions all = managed;
  all.stageMode = model::kStageAll;
  const std::vector<Case> cases = {
      {"managed, two textures", {"m\\red", "m\\blue"}, managed, 1},
      {"managed, no texture", {}, managed, 1},
      {"managed, every stream", {"m\\red"}, all, 0},
      {"unmanaged section", {}, unmanaged, 2},
  };
  const host::RunResult r = RunLodMeshMachine(
      [&cases] {
        for (const Case& c : cases) {
          SCOPED_TRACE(c.what);
          const model::Geometry g = Shape(c.textures);
          const std::vector<std::uint8_t> bytes = model::CompileList(g, c.options);
          ASSERT_EQ(bytes.size() % 16, 0u);
          u8* list = static_cast<u8*>(Mem_AllocAligned(static_cast<int>(bytes.size()), 16));
          std::memcpy(list, bytes.data(), bytes.size());
          std::vector<const char*> names;
          for (const std::string& n : g.textures) names.push_back(n.c_str());
          tm_ModelRecord record{};
          int slot = 0;
          ASSERT_EQ(TextureManager_SetUpModel(&record, list, names.data(), static_cast<int>(names.size()), 0,
                                              c.options.managed ? 1 : 0, 0, 255, c.stageMode, &slot,
                                              static_cast<int>(bytes.size())),
                    1);
          // The walker negates positions: its box is the negated box of the input.
          const auto box = model::Bounds(g);
          EXPECT_EQ(record.bounds[5].x, -box[1][0]);
          EXPECT_EQ(record.bounds[5].y, -box[1][1]);
          EXPECT_EQ(record.bounds[5].z, -box[1][2]);
          EXPECT_EQ(record.bounds[2].x, -box[0][0]);
          EXPECT_EQ(record.bounds[2].y, -box[0][1]);
          EXPECT_EQ(record.bounds[2].z, -box[0][2]);
          EXPECT_EQ(slot, static_cast<int>(c.options.managed ? names.size() : 0));
          // Every sub-list takes the second walk too (a private copy's blending).
          const int lists = c.options.managed ? record.textureCount + 1 : 1;
          for (int j = 0; j < lists; ++j) {
            u8* at = static_cast<u8*>(record.dmaLists[j]);
            EXPECT_EQ(TextureManager_ParseDmaList2(at, 1, 128, 0x280000, c.stageMode,
                                                   static_cast<int>(list + bytes.size() - at)),
                      1)
                << j;
          }
          TextureManager_ReleaseModel(&record);
          Mem_Free(list);
        }
      },
      true, &SmallDisc());
  ASSERT_EQ(r.status, 0) << r.text;
}

// A quad textured by the render device's default image (the mirror's picture) closes
// the last texture's sub-list: bound, its register block selects the off-screen target
// as 32-bit colour, and the first sub-list (the one the chrome passes redraw) never
// selects it. Lists that cannot hold it are refused.
TEST(LodMeshFiles, TheDefaultImageClosesTheLastSubList) {
  model::Geometry g = Shape({"m\\red", "m\\blue"});
  model::Vertex a, b, c;
  b.x = 1.0f, b.u = 1.0f;
  c.y = 1.0f, c.v = 1.0f;
  model::AddFlat(g, a, b, c, model::kDefaultImage);
  const std::vector<std::uint8_t> bytes = model::CompileList(g, model::ListOptions{});
  const host::RunResult r = RunLodMeshMachine(
      [&] {
        u8* list = static_cast<u8*>(Mem_AllocAligned(static_cast<int>(bytes.size()), 16));
        std::memcpy(list, bytes.data(), bytes.size());
        const char* names[2] = {"m\\red", "m\\blue"};
        tm_ModelRecord record{};
        int slot = 0;
        ASSERT_EQ(TextureManager_SetUpModel(&record, list, names, 2, 0, 1, 0, 255, 1, &slot,
                                            static_cast<int>(bytes.size())),
                  1);
        const u64 tex0 = gfx::GsTex0({.tbp0 = static_cast<u32>(RenderDevice_GetTargetTextureBase()), .tbw = 2,
                                      .psm = gfx::kGsPsmCt32, .tw = 7, .th = 5});
        // The A+D writes of TEX0_1 naming the default image, in sub-list j.
        auto selections = [&](int j) {
          int n = 0;
          for (const u8* q = static_cast<const u8*>(record.dmaLists[j]);
               q < static_cast<const u8*>(record.dmaLists[j + 1]); q += 16) {
            u64 data, address;
            std::memcpy(&data, q, 8);
            std::memcpy(&address, q + 8, 8);
            if (data == tex0 && address == gfx::kGsTex0_1) ++n;
          }
          return n;
        };
        EXPECT_EQ(selections(0), 0);
        EXPECT_EQ(selections(1), 1);
        TextureManager_ReleaseModel(&record);
        Mem_Free(list);
      },
      true, &SmallDisc());
  ASSERT_EQ(r.status, 0) << r.text;

  model::Geometry one = g;
  one.textures.pop_back();
  for (model::Triangle& t : one.triangles)
    if (t.texture == 1) t.texture = 0;
  EXPECT_THROW(model::CompileList(one, model::ListOptions{}), std::invalid_argument);
  model::ListOptions section;
  section.managed = false;
  section.normals = false;
  section.stageMode = model::kStageNoTextureCoordinates;
  EXPECT_THROW(model::CompileList(g, section), std::invalid_argument);
}

TEST(LodMeshFiles, VersionsFourFiveAndOthersLoad) {
  const host::RunResult r = RunLodMeshMachine(
      [] {
        // Version 4: one section (no count stored), one part per level.
        model::VifFile four;
        four.version = 4;
        four.sections.push_back(model::CompileSection(Shape({}, 4.0f)));
        four.levels.push_back({{model::CompilePart(Shape({"red"}))}});
        four.levels.push_back({{model::CompilePart(Shape({"blue"}, 1.0f))}});
        // Another version reads as the general form: a section count, one part a level.
        model::VifFile seven = four;
        seven.version = 7;
        seven.sections.push_back(model::CompileSection(Shape({}, -4.0f)));
        struct Case {
          const model::VifFile* file;
          int sections;
          std::vector<int> parts;
        };
        const model::VifFile five = FiveFile();
        for (const Case& c : {Case{&four, 1, {1, 1}}, Case{&five, 1, {2, 1}}, Case{&seven, 2, {1, 1}}}) {
          SCOPED_TRACE(c.file->version);
          Bytes bytes(model::VifFileBytes(*c.file));
          LodMeshModel* m = bytes.Load();
          ASSERT_NE(m, nullptr);
          EXPECT_EQ(m->GetSectionCount(), c.sections);
          ASSERT_EQ(m->GetLevelCount(), static_cast<int>(c.parts.size()));
          for (int i = 0; i < m->GetLevelCount(); ++i) EXPECT_EQ(m->GetLevel(i).partCount, c.parts[i]);
          // A missing level stands in the coarsest.
          EXPECT_EQ(&m->GetLevel(3), &m->GetLevel(m->GetLevelCount() - 1));
          // The level box holds its parts' boxes; the model's box its sections'.
          const LodMeshLevel& l0 = m->GetLevel(0);
          EXPECT_EQ(l0.bounds[5].x, l0.parts[0].bounds[5].x < l0.parts[l0.partCount - 1].bounds[5].x
                                        ? l0.parts[0].bounds[5].x
                                        : l0.parts[l0.partCount - 1].bounds[5].x);
          EXPECT_EQ(m->GetModelBounds()[2].z, m->GetSection(0).bounds[2].z > m->GetSection(c.sections - 1).bounds[2].z
                                                  ? m->GetSection(0).bounds[2].z
                                                  : m->GetSection(c.sections - 1).bounds[2].z);
          Vec4 lo, hi;
          m->GetBounds(lo, hi);
          float top = -3.4028235e38f;
          for (int i = 0; i < m->GetLevelCount(); ++i) top = std::max(top, m->GetLevel(i).bounds[2].z);
          EXPECT_EQ(hi.z, top);
          delete m;
        }
      },
      true, &SmallDisc());
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LodMeshFiles, PartNamesArePaddedToSixteenBytes) {
  // Names of 3, 4 and 5 characters: 8 + 4 + 5 + 6 = 23 bytes, then 9 of padding.
  model::VifFile f;
  f.version = 5;
  f.levels.push_back({{model::CompilePart(Shape({"abc", "abcd", "abcde"}))}});
  const std::vector<std::uint8_t> bytes = model::VifFileBytes(f);
  const std::size_t part = 16 + 16;  // header, level header
  for (std::size_t i = part + 23; i < part + 32; ++i) EXPECT_EQ(bytes[i], 0) << i;
  std::uint32_t tag;
  std::memcpy(&tag, &bytes[part + 32], 4);
  EXPECT_EQ(tag >> 28 & 7, 1u);  // the packet's first tag (CNT) right after the padding
  const host::RunResult r = RunLodMeshMachine(
      [&bytes] {
        Bytes b(bytes);
        LodMeshModel* m = b.Load();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetLevel(0).parts[0].textureCount, 3);
        delete m;
      },
      true, &SmallDisc());
  ASSERT_EQ(r.status, 0) << r.text;
}

std::size_t FindWord(const std::vector<std::uint8_t>& b, std::size_t from, std::uint32_t word) {
  for (std::size_t i = from; i + 4 <= b.size(); i += 4) {
    std::uint32_t w;
    std::memcpy(&w, &b[i], 4);
    if (w == word) return i;
  }
  return b.size();
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); }

int Chunks() { return Mem_GlobalHeap().AllocatedChunks() + Mem_SmallHeap().AllocatedChunks(); }

TEST(LodMeshFiles, BadFilesAreRefusedAndNothingIsKept) {
  const model::VifFile five = FiveFile();
  const std::vector<std::uint8_t> good = model::VifFileBytes(five);
  const std::size_t sectionSize = 16;                          // the section's P
  const std::size_t level0 = 32 + five.sections[0].size();     // level 0's part count
  const std::size_t part0 = level0 + 16;                       // its first part's P
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    int level;  // the level reported
  };
  const std::vector<Case> cases = {
      {"cut in the header", [](auto& b) { b.resize(6); }, 0},
      {"no levels", [](auto& b) { Put32(b, 4, 0); }, 0},
      {"more levels than the file holds", [](auto& b) { Put32(b, 4, 0x7fffffff); }, 0},
      {"more sections than the file holds", [](auto& b) { Put32(b, 8, 100000); }, 0},
      {"a section packet past the file", [&](auto& b) { Put32(b, sectionSize, 1u << 30); }, 0},
      {"a section packet of part of a quadword", [&](auto& b) { Put32(b, sectionSize, 40); }, 0},
      {"a negative part count", [&](auto& b) { Put32(b, level0, 0xffffffff); }, 0},
      {"a part count past the file", [&](auto& b) { Put32(b, level0, 1u << 29); }, 0},
      {"a name count past the file", [&](auto& b) { Put32(b, part0 + 4, 1u << 30); }, 0},
      {"a part packet past the file", [&](auto& b) { Put32(b, part0, 1u << 30); }, 0},
      {"cut inside level 1", [](auto& b) { b.resize(b.size() - 20); }, 1},
      {"a name that runs past the file",
       [&](auto& b) {
         b.resize(part0 + 8);
         Put32(b, part0 + 4, 1);
         b.insert(b.end(), 20, 'a');
       },
       0},
      {"a missing texture", [&](auto& b) { b[part0 + 8] = 'x'; }, 0},
      {"a section that does not bind",  // its MSCAL 4 made MSCAL 5
       [&](auto& b) { Put32(b, FindWord(b, 32, 0x14000004), 0x14000005); }, 0},
      {"a part of level 1 that does not bind",
       [&](auto& b) { Put32(b, FindWord(b, b.size() - 200, 0x14000004), 0x14000005); }, 1},
  };
  const host::RunResult r = RunLodMeshMachine(
      [&] {
        {  // Warm up the file system and the texture loader.
          Bytes b(good);
          delete b.Load();
        }
        for (const Case& c : cases) {
          SCOPED_TRACE(c.what);
          std::vector<std::uint8_t> bytes = good;
          c.damage(bytes);
          Bytes b(bytes);
          int level = -1;
          // Nothing but the checks' own records is allocated between the two counts.
          Scene_FlushFreeList();
          const int before = Chunks();
          LodMeshModel* m = b.Load("m\\test", &level);
          Scene_FlushFreeList();
          const int after = Chunks();
          EXPECT_EQ(m, nullptr);
          EXPECT_EQ(level, c.level);
          EXPECT_EQ(after, before);
          EXPECT_EQ(Texture_FirstRecord(), nullptr);
        }
        // The folder and the stored name make 199 characters at most: "m\\" and 198 more
        // are refused before any texture is asked for.
        model::VifFile f;
        f.version = 5;
        f.levels.push_back({{model::CompilePart(Shape({std::string(198, 'a')}))}});
        Bytes b(model::VifFileBytes(f));
        EXPECT_EQ(b.Load(), nullptr);
      },
      true, &SmallDisc());
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LodMeshFiles, TheCacheSharesModelsThroughRealFiles) {
  const host::RunResult r = RunLodMeshMachine([] {
    const std::string nose = model::CarModelStem(kTestTeam) + "_nose";
    std::string upper = nose;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    LodMeshCache* cache = LodMeshCache::Get();
    LodMeshModel* a = cache->Acquire(nose.c_str());
    LodMeshModel* b = cache->Acquire(upper.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    ASSERT_EQ(cache->Count(), 1);
    EXPECT_EQ(cache->EntryAt(0).useCount, 2);
    EXPECT_EQ(a->GetLevelCount(), 4);
    cache->Release(a);
    EXPECT_EQ(cache->Count(), 1);
    cache->Release(b);
    EXPECT_EQ(cache->Count(), 0);
    // A prop of a version 4 file: one level.
    LodMeshModel* tyres = cache->Acquire(model::kProps[1]);
    ASSERT_NE(tyres, nullptr);
    EXPECT_EQ(tyres->GetLevelCount(), 1);
    cache->Release(tyres);
  });
  ASSERT_EQ(r.status, 0) << r.text;

  // A missing file is fatal, shared or a private copy.
  for (int privateCopy : {0, 1}) {
    const host::RunResult missing = RunLodMeshMachine([privateCopy] {
      LodMeshInstance instance("props\\nothing", privateCopy);
      ADD_FAILURE() << "an instance without a model";
    });
    EXPECT_EQ(missing.status, 3) << privateCopy;
    EXPECT_NE(missing.text.find("Error: couldn't load props\\nothing"), std::string::npos) << missing.text;
  }
}

}  // namespace
