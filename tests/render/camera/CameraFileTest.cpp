// The camera definition reader: a table of small files (good ones, and names, types and
// lengths it must refuse without reading past anything), loading by name through the
// file system, and the cache of loaded files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/io_MemoryStream.h"
#include "render/camera/cam_CameraFile.h"
#include "tests/render/camera/CameraTestMachine.h"
#include "tools/camera/CameraFileWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a type 2 record holding a name, a point in first[0..2] and an integer value; the loading
// test reads these back as GetPoint() and GetValue().
camera::CameraRecord Point(const std::string& name, float x, float y, float z, int value) {
  camera::CameraRecord r;
  r.type = 2;
  r.name = name;
  r.first[0] = x;
  r.first[1] = y;
  r.first[2] = z;
  r.value = value;
  return r;
}

// Builds a type 3 record whose first point is (1, 2, 3) and whose second is (-1, -2, -3), so a
// mix-up of the two shows: GetFirst().z must be 3 and GetSecond().x must be -1.
camera::CameraRecord Span(const std::string& name) {
  camera::CameraRecord r;
  r.type = 3;
  r.name = name;
  for (int i = 0; i < 3; ++i) {
    r.first[i] = static_cast<float>(i + 1);
    r.second[i] = static_cast<float>(-(i + 1));
  }
  return r;
}

// Lays out each 32-bit word least significant byte first, so Words({20}) gives 14 00 00 00 and
// Words({-4}) gives fc ff ff ff.
Bytes Words(std::initializer_list<std::int32_t> words) {
  Bytes out;
  for (std::int32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(w) >> (8 * i)));
  return out;
}

// Marks "use the number of records" as the default count; no case passes INT32_MIN as a real
// count.
constexpr std::int32_t kTheirCount = INT32_MIN;

// The writer's file of the records, then tail, with N set to count (by default the
// number of records).
Bytes File(const std::vector<camera::CameraRecord>& records, const Bytes& tail = {},
           std::int32_t count = kTheirCount) {
  Bytes out = camera::CameraFileBytes(records);
  out.insert(out.end(), tail.begin(), tail.end());
  const Bytes n = Words({count == kTheirCount ? static_cast<std::int32_t>(records.size()) : count});
  // Bytes 4 to 7 of the file hold N. Patching them after the tail is appended lets a case claim
  // more records (5) or fewer (-3) than the file stores, or count a hand-built record in the tail.
  std::memcpy(out.data() + 4, n.data(), 4);
  return out;
}

// Takes a by value and appends b, so a tail such as Words({2, 20}) + Text(...) + Bytes(16) can be
// built in one expression.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Collects the name of each loaded record in array order; this is what every case compares.
std::vector<std::string> Names(const cam_CameraFile& file) {
  std::vector<std::string> names;
  for (int i = 0; i < file.Count(); ++i) names.push_back(file.GetRecord(i)->GetName());
  return names;
}

// Each case lists the names of the records read before the reader stops. A bad record ends the
// read without failing the run, and the records before it stay loaded, so most bad cases still
// expect {"pit"}.
TEST(CameraFile, ReadsGoodFilesAndStopsCleanlyAtWhatItCannotRead) {
  const std::string nineteen(19, 'n');
  const Bytes pitAndSpan = File({Point("pit", 1, 2, 3, 7), Span("gantry")});
  const struct {
    const char* what;
    Bytes bytes;
    std::vector<std::string> names;
  } cases[] = {
      {"no records", File({}), {}},
      {"a point and a span", pitAndSpan, {"pit", "gantry"}},
      {"a name of 19 bytes", File({Point(nineteen, 0, 0, 0, 0)}), {nineteen}},
      {"an empty name", File({Point("", 0, 0, 0, 0)}), {""}},
      {"a name of 20 bytes", File({Point("pit", 0, 0, 0, 0)}, Words({2, 20}) + Text(std::string(20, 'a')) + Bytes(16), 2),
       {"pit"}},
      {"a negative name length", File({Point("pit", 0, 0, 0, 0)}, Words({3, -4}) + Bytes(24), 2), {"pit"}},
      {"an unknown type before a good record",
       File({Point("pit", 0, 0, 0, 0)}, Words({7, 3}) + Text("odd") + Words({2, 3}) + Text("cam") + Bytes(16), 3),
       {"pit"}},
      {"more records counted than stored", File({Point("pit", 0, 0, 0, 0)}, {}, 5), {"pit"}},
      {"a file that ends inside a record", Bytes(pitAndSpan.begin(), pitAndSpan.end() - 4), {"pit"}},
      {"a file shorter than its header", Words({0}) + Bytes(2), {}},
      {"a negative count", File({Point("pit", 0, 0, 0, 0)}, {}, -3), {}},
  };
  const host::RunResult r = RunCameraMachine([&cases] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // The stream takes a non-const pointer, so each case reads from a mutable copy of its const
      // bytes.
      Bytes copy = c.bytes;
      io_MemoryStream stream(copy.data(), static_cast<int>(copy.size()), false);
      cam_CameraFile file;
      file.Read(&stream, "test");
      EXPECT_EQ(Names(file), c.names);
    }
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(CameraFile, FindsByExactNameAndCollectsByType) {
  iso::Tree disc;
  // The disc holds the file under a .cam name, while Load below is given the name without the
  // extension.
  disc.AddFile("cameras\\monza.cam", File({Point("pit", 1.5f, -2.0f, 3.25f, 42), Span("gantry")}));
  const host::RunResult r = RunCameraMachine(
      [] {
        cam_CameraFile file;
        file.Load("cameras\\monza");
        ASSERT_EQ(file.Count(), 2);

        // FindByName returns the stored record itself, here the first in the array, and matches
        // case exactly, so "PIT" finds nothing.
        auto* pit = static_cast<cam_CameraRecordType2*>(file.FindByName("pit"));
        ASSERT_EQ(pit, file.GetRecord(0));
        EXPECT_EQ(pit->GetType(), 2);
        EXPECT_EQ(pit->GetPoint().x, 1.5f);
        EXPECT_EQ(pit->GetPoint().y, -2.0f);
        EXPECT_EQ(pit->GetPoint().z, 3.25f);
        // The file holds only three coordinates, yet the point reads back with w equal to 1.
        EXPECT_EQ(pit->GetPoint().w, 1.0f);
        EXPECT_EQ(pit->GetValue(), 42);
        EXPECT_EQ(file.FindByName("PIT"), nullptr);

        std::vector<cam_CameraRecord*> spans;
        file.CollectByType(3, spans);
        ASSERT_EQ(spans.size(), 1u);
        auto* gantry = static_cast<cam_CameraRecordType3*>(spans[0]);
        EXPECT_STREQ(gantry->GetName(), "gantry");
        EXPECT_EQ(gantry->GetFirst().z, 3.0f);
        EXPECT_EQ(gantry->GetSecond().x, -1.0f);
        // Span never sets value, so the record reads back as 0.
        EXPECT_EQ(gantry->GetValue(), 0);

        // Loading again starts from an empty array; a missing file leaves it empty.
        file.Load("cameras\\monza");
        EXPECT_EQ(file.Count(), 2);
        file.Load("cameras\\nowhere");
        EXPECT_EQ(file.Count(), 0);

        // The name field keeps 19 characters and a terminator, so only the first 19 of the 27
        // characters survive.
        const cam_CameraRecordType2 made("a name longer than nineteen", Vec3{1, 2, 3}, 5);
        EXPECT_STREQ(made.GetName(), "a name longer than ");
        EXPECT_EQ(made.GetPoint().w, 1.0f);
      },
      &disc);
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(CameraFile, CacheSharesLoadedFilesByName) {
  iso::Tree disc;
  disc.AddFile("cameras\\monza.cam", File({Point("pit", 0, 0, 0, 0)}));
  const host::RunResult r = RunCameraMachine(
      [] {
        // The cache matches names regardless of case. The second Acquire below returns the same
        // file and raises its use count to 2 without loading it again.
        cam_CameraFileCache* cache = cam_CameraFileCache::Get();
        cam_CameraFile* first = cache->Acquire("cameras\\monza");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->Count(), 1);
        EXPECT_EQ(cache->Acquire("CAMERAS\\Monza"), first);
        EXPECT_EQ(cache->EntryAt(0).useCount, 2);
        // A missing file still gets an entry, holding an empty file, so Acquire returns non-null
        // here and the cache holds two entries.
        cam_CameraFile* missing = cache->Acquire("cameras\\nowhere");
        ASSERT_NE(missing, nullptr);
        EXPECT_EQ(missing->Count(), 0);
        // Release lowers the use count. The entry goes only when the count reaches zero: the first
        // release leaves two entries, the second leaves just the empty file's entry.
        cache->Release(first);
        EXPECT_EQ(cache->Count(), 2);
        cache->Release(first);
        EXPECT_EQ(cache->Count(), 1);
        cam_CameraFileCache::Destroy();
      },
      &disc);
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(CameraFile, WriterRefusesWhatTheReaderCannotRead) {
  // The writer throws invalid_argument for a 20-byte name and for type 4. The reader stops at the
  // same 20-byte name in the first test.
  EXPECT_THROW(camera::CameraFileBytes({Point(std::string(20, 'a'), 0, 0, 0, 0)}), std::invalid_argument);
  camera::CameraRecord odd = Point("odd", 0, 0, 0, 0);
  odd.type = 4;
  EXPECT_THROW(camera::CameraFileBytes({odd}), std::invalid_argument);
}

}  // namespace
