// Surfaces and surface sets: the sharing of surfaces between sets, the ".sur" reader's
// refusals, and surface scripts.
#include "server/physics/SurfaceSet.h"

#include <gtest/gtest.h>

#include "core/console/con_Console.h"
#include "core/files/io_MemoryStream.h"
#include "server/physics/Surface.h"
#include "server/physics/SurfaceCache.h"
#include "server/physics/SurfaceSetCache.h"
#include "server/race/Server_StartUp.h"
#include "tests/core/TestDisc.h"
#include "tools/track/SurfaceSetWriter.h"

namespace {

bool ReadEntries(const std::vector<std::uint8_t>& bytes, int& version, std::vector<std::string>& names) {
  io_MemoryStream stream(const_cast<std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), false);
  return SurfaceSet::ReadEntries(&stream, "test", version, names);
}

TEST(SurfaceSet, ReadsNamesAndStopsAtADamagedEntry) {
  int version = 0;
  std::vector<std::string> names;
  ASSERT_TRUE(ReadEntries(track::SurfaceSetBytes({"tarmac.txt", std::string(31, 'k')}), version, names));
  EXPECT_EQ(version, 11);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1], std::string(31, 'k'));

  names.clear();
  ASSERT_TRUE(ReadEntries(track::SurfaceSetBytes({}, 10), version, names));
  EXPECT_EQ(version, 10);
  EXPECT_TRUE(names.empty());

  // A name of 32 bytes ends the reading; the one before it stays.
  names.clear();
  EXPECT_FALSE(ReadEntries(track::SurfaceSetBytes({"grass.txt", std::string(32, 'x'), "kerb.txt"}), version, names));
  EXPECT_EQ(names, std::vector<std::string>{"grass.txt"});

  // A count beyond the entries, a negative length, a length past the end, too short.
  std::vector<std::uint8_t> counted = track::SurfaceSetBytes({"grass.txt"});
  counted[4] = 3;
  std::vector<std::uint8_t> negative = track::SurfaceSetBytes({"grass.txt"});
  negative[8] = 0xFF, negative[9] = 0xFF, negative[10] = 0xFF, negative[11] = 0xFF;
  std::vector<std::uint8_t> cut = track::SurfaceSetBytes({"grass.txt"});
  cut.resize(cut.size() - 2);
  for (const auto& bytes : {counted, negative, cut, std::vector<std::uint8_t>(6, 0)}) {
    names.clear();
    EXPECT_FALSE(ReadEntries(bytes, version, names));
    EXPECT_LE(names.size(), 1u);
  }
}

TEST(SurfaceSet, SetsShareSurfacesThroughTheCacheAndReadTheirScripts) {
  iso::Tree disc;
  disc.AddFile("tracks/a/a.sur", track::SurfaceSetBytes({"tarmac.txt", "grass.txt"}));
  disc.AddFile("tracks/a/b.sur", track::SurfaceSetBytes({"TARMAC.TXT"}));
  disc.AddFile("tracks/a/old.sur", track::SurfaceSetBytes({"grass.txt"}, 7));
  disc.AddFile("tracks/a/empty.sur", track::SurfaceSetBytes({}));
  disc.AddFile("tracks/a/tarmac.txt", track::SurfaceScript("tracks\\a\\tarmac.txt", 1.25f));
  const host::RunResult r = RunWithDisc(disc, [] {
    Server_StartUp();
    con_Console::Get()->Init();
    SurfaceSetCache* sets = SurfaceSetCache::Get();
    SurfaceSet* a = sets->Acquire("tracks\\a\\a");
    SurfaceSet* b = sets->Acquire("tracks\\a\\b");
    ASSERT_EQ(a->Count(), 2);
    ASSERT_EQ(b->Count(), 1);
    // Names are compared without regard to case: one tarmac, used by both sets.
    EXPECT_EQ(a->At(0), b->At(0));
    EXPECT_EQ(SurfaceCache::Get().UseCount(a->At(0)), 2);
    EXPECT_STREQ(a->At(0)->Group(), "tarmac");
    EXPECT_FLOAT_EQ(a->At(0)->StaticFriction(), 1.25f);
    // No script: the default.
    EXPECT_FLOAT_EQ(a->At(1)->StaticFriction(), 1.0f);

    // A wrong version is reported and the set is read all the same; a missing file and a
    // count of 0 give empty sets.
    EXPECT_EQ(sets->Acquire("tracks\\a\\old")->Count(), 1);
    EXPECT_EQ(sets->Acquire("tracks\\a\\missing")->Count(), 0);
    EXPECT_EQ(sets->Acquire("tracks\\a\\empty")->Count(), 0);

    // Releasing one set leaves the shared surface alive with one use.
    Surface* tarmac = a->At(0);
    sets->Release(a);
    EXPECT_EQ(SurfaceCache::Get().UseCount(tarmac), 1);
    EXPECT_FLOAT_EQ(b->At(0)->StaticFriction(), 1.25f);
    sets->Clear();
    EXPECT_TRUE(SurfaceCache::Get().IsEmpty());
    SurfaceSetCache::Destroy();
    SurfaceCache::Destroy();
    Surface::DestroyNames();
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
