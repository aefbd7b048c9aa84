// The pack archive over packs built by the pack writer and over small hand-made damaged
// packs.
#include "core/files/pak_Archive.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <stdexcept>

#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "core/text/str_Path.h"
#include "tests/core/TestStreams.h"
#include "core/files/RaceNames.h"
#include "tools/wad/PackEdit.h"
#include "tools/wad/PackWriter.h"

namespace {

// The string's characters become the bytes, with no terminator.
std::vector<u8> Bytes(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

// Reads a little-endian 32-bit word. The top byte is cast before its shift so the high bit lands
// in the unsigned result.
u32 WordAt(const std::vector<u8>& v, std::size_t at) {
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<u32>(v[at + 3]) << 24);
}
// Writes value as a little-endian 32-bit word at the given offset; used to hand-build and damage
// pack headers.
void SetWord(std::vector<u8>& v, std::size_t at, u32 value) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<u8>(value >> (8 * i));
}

// A fixed seed gives the same bytes on every run. This noise does not compress, so the writer
// stores it raw.
std::vector<u8> Random(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<u8> v(n);
  for (u8& b : v) b = static_cast<u8>(rng());
  return v;
}

// Loads a file and hands back its bytes (size of them), or nothing.
std::optional<std::vector<u8>> LoadBytes(pak_Archive& archive, const char* name, int* blockSize = nullptr) {
  // size starts at -1, so the check below proves that Load writes 0 into size when it fails.
  int size = -1;
  void* block = archive.Load(name, &size);
  if (block == nullptr) {
    EXPECT_EQ(size, 0);
    return std::nullopt;
  }
  // Only size bytes are copied, because the block Load returns can be longer than the file (see
  // the raw rounding test).
  std::vector<u8> out(static_cast<u8*>(block), static_cast<u8*>(block) + size);
  if (blockSize != nullptr) *blockSize = size;
  Mem_Free(block);
  return out;
}

// Each test runs on the console heap, so Mem_Free matches the archive's allocations.
class pak_ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { UseConsoleHeap(); }

  // An archive over the pack; the stream stays observable.
  pak_Archive* Mount(const std::vector<u8>& pack, int span = 4096) {
    // Mounting again replaces the archive, and m_pStream then points at the newest stream. The
    // span sets how many bytes the test stream hands out per piece.
    m_pStream = new SpanStream(pack, span);
    m_pArchive = std::make_unique<pak_Archive>("test.wad", m_pStream);
    return m_pArchive.get();
  }

  SpanStream* m_pStream = nullptr;
  std::unique_ptr<pak_Archive> m_pArchive;
};

// The pack layout the tests rely on is an 8-byte header whose word at offset 4 is the entry count.
// It is followed by 16-byte entries of hash, data offset, size and stored size starting at offset
// 8.
TEST(pak_Writer, HashesAsTheGameDoesAndRefusesNamesItCouldNotTellApart) {
  for (const char* name : {"abc", "tracks\\monza.txt", "Tracks/Monza.TXT", "skins\\default\\model.mod", ""}) {
    EXPECT_EQ(wad::PathHash(name), Str_PathHash(name)) << name;
  }
  // Pins one known hash value, so the writer and the game cannot drift together unnoticed.
  EXPECT_EQ(wad::PathHash("abc"), 0x9783u);

  wad::PackWriter writer;
  writer.Add("tracks\\aaaq.txt", Bytes("one"));
  // Same hash, other name: the pack could not keep them apart.
  ASSERT_EQ(wad::PathHash("tracks\\aaaq.txt"), wad::PathHash("tracks\\aaba.txt"));
  // Entries are looked up by hash alone. A name with an existing hash, including the same name in
  // another case or with other slashes, must be refused. Names of 64 characters and empty names
  // are refused too, and the count stays at 1.
  EXPECT_THROW(writer.Add("tracks\\aaba.txt", Bytes("two")), std::invalid_argument);
  EXPECT_THROW(writer.Add("TRACKS/AAAQ.TXT", Bytes("again")), std::invalid_argument);
  EXPECT_THROW(writer.Add(std::string(64, 'x'), Bytes("long")), std::invalid_argument);
  EXPECT_THROW(writer.Add("", Bytes("none")), std::invalid_argument);
  EXPECT_EQ(writer.Count(), 1u);
}

TEST_F(pak_ArchiveTest, FindsEntriesByAnyCaseAndSlashAndRoundTripsTheirBytes) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "grid " + std::to_string(i % 22) + " 0.5 1.25\r\n";
  const std::vector<u8> random = Random(20000, 5);
  wad::PackWriter writer;
  writer.Add("tracks\\monza.txt", Bytes(text));
  writer.Add("skins\\noise.bin", random);
  writer.Add("empty.txt", {});
  const std::vector<u8> pack = writer.Build();
  // The text went in compressed, the noise raw.
  ASSERT_NE(WordAt(pack, 8 + 8), WordAt(pack, 8 + 12));
  ASSERT_EQ(WordAt(pack, 24 + 8), WordAt(pack, 24 + 12));

  pak_Archive* archive = Mount(pack, 1000);
  ASSERT_EQ(archive->EntryCount(), 3);
  for (const char* name : {"tracks\\monza.txt", "TRACKS/Monza.TXT", "Tracks\\MONZA.txt"}) {
    EXPECT_EQ(LoadBytes(*archive, name), Bytes(text)) << name;
  }
  EXPECT_EQ(LoadBytes(*archive, "skins/NOISE.bin"), random);
  // A name cut short by one letter is a different name and is not found.
  EXPECT_EQ(LoadBytes(*archive, "tracks\\monza.tx"), std::nullopt);
  // An empty file gives no block, as from the disc.
  EXPECT_EQ(LoadBytes(*archive, "empty.txt"), std::nullopt);

  io_Stream* stream = archive->Open("tracks/monza.txt");
  ASSERT_NE(stream, nullptr);
  // The stream reports the unpacked size, not the stored size.
  EXPECT_EQ(stream->Available(), static_cast<int>(text.size()));
  delete stream;
  EXPECT_EQ(archive->Open("missing.txt"), nullptr);
}

// Entries taken out of a finished pack (as the damaged-disc runs do) are gone for the
// game, entries given other data read as that data; the others, compressed or raw, read
// as written. A name the pack does not hold, and a pack whose directory does not fit,
// are refused.
TEST_F(pak_ArchiveTest, EntriesTakenOutAreGoneAndTheRestReadAsWritten) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "curve " + std::to_string(i % 7) + "\r\n";
  const std::vector<u8> random = Random(5000, 9);
  wad::PackWriter writer;
  writer.Add("tracks\\t\\t.sod", random);
  writer.Add("tracks\\t\\t.crv", Bytes(text));
  writer.Add("tracks\\t\\t.co2", Bytes("blob"), wad::PackWriter::Store::Raw);
  const std::vector<u8> pack = writer.Build();
  // Names to remove match in any case and with either slash. The remaining directory holds only
  // the curves entry.
  const std::vector<u8> edited = wad::RemoveEntries(pack, {"TRACKS/T/T.SOD", "tracks\\t\\t.co2"});
  pak_Archive* archive = Mount(edited);
  ASSERT_EQ(archive->EntryCount(), 1);
  EXPECT_EQ(LoadBytes(*archive, "tracks\\t\\t.sod"), std::nullopt);
  EXPECT_EQ(LoadBytes(*archive, "tracks\\t\\t.co2"), std::nullopt);
  EXPECT_EQ(LoadBytes(*archive, "tracks\\t\\t.crv"), Bytes(text));
  // Removing nothing gives back the identical bytes.
  EXPECT_EQ(wad::RemoveEntries(pack, {}), pack);
  // The compressed curves cut to their first line (stored raw), after the raw surface.
  const std::vector<u8> cut = Bytes("curve 0\r\n");
  // The edit removes .co2 and puts the cut text in place of .crv, so two entries are left.
  archive = Mount(wad::EditEntries(pack, {"tracks\\t\\t.co2"}, {{"Tracks/T/t.CRV", cut}}));
  ASSERT_EQ(archive->EntryCount(), 2);
  EXPECT_EQ(LoadBytes(*archive, "tracks\\t\\t.crv"), cut);
  EXPECT_EQ(LoadBytes(*archive, "tracks\\t\\t.sod"), random);
  // Editing a name the pack lacks is refused, and so is removing one already removed.
  EXPECT_THROW(wad::EditEntries(pack, {}, {{"tracks\\t\\t.txt", cut}}), std::invalid_argument);

  EXPECT_THROW(wad::RemoveEntries(edited, {"tracks\\t\\t.sod"}), std::invalid_argument);
  std::vector<u8> damaged = pack;
  // A count of 1000 entries would run the directory past the end of the pack.
  SetWord(damaged, 4, 1000);
  EXPECT_THROW(wad::RemoveEntries(damaged, {"tracks\\t\\t.crv"}), std::invalid_argument);
  damaged = pack;
  SetWord(damaged, 8 + 4, static_cast<u32>(pack.size()));  // the first entry's data past the end
  EXPECT_THROW(wad::RemoveEntries(damaged, {"tracks\\t\\t.crv"}), std::invalid_argument);
}

// Seven entries of 40+3i bytes each. After mounting, the stream already stands at entry 0's data.
TEST_F(pak_ArchiveTest, LoadsInDirectoryOrderWithoutSeeksOfTheirOwn) {
  wad::PackWriter writer;
  for (int i = 0; i < 7; ++i) {
    std::string body = "entry " + std::to_string(i) + std::string(static_cast<std::size_t>(40 + i * 3), 'a' + i);
    writer.Add("f" + std::to_string(i), Bytes(body));
  }
  const std::vector<u8> pack = writer.Build();
  Mount(pack);
  auto offset = [&](int i) { return static_cast<int>(WordAt(pack, 8 + 16 * i + 4)); };
  EXPECT_EQ(m_pStream->Position(), offset(0));

  int seeks = m_pStream->Seeks();
  ASSERT_TRUE(LoadBytes(*m_pArchive, "f3"));
  // Loading f3 from entry 0's position takes one seek there and one seek on to entry 4 afterwards.
  // f4 and f5 then start in place and need only the seek on, leaving the stream at the next
  // entry's data.
  EXPECT_EQ(m_pStream->Seeks() - seeks, 2) << "to entry 3, then on to entry 4";
  for (int i : {4, 5}) {
    seeks = m_pStream->Seeks();
    ASSERT_TRUE(LoadBytes(*m_pArchive, ("f" + std::to_string(i)).c_str()));
    EXPECT_EQ(m_pStream->Seeks() - seeks, 1) << "only on to the next entry";
    EXPECT_EQ(m_pStream->Position(), offset(i + 1));
  }
}

// A raw block is read in multiples of 8 bytes. The 13-byte entry fills 16, taking "XYZ" from the
// following entry, while size still reports 13. The 5-byte last entry is padded to 8 with zeros.
TEST_F(pak_ArchiveTest, RawBlocksAreRoundedUpWithTheBytesThatFollow) {
  wad::PackWriter writer;
  writer.Add("thirteen", Bytes("0123456789abc"), wad::PackWriter::Store::Raw);
  writer.Add("next", Bytes("XYZW"), wad::PackWriter::Store::Raw);
  writer.Add("last", Bytes("tail!"), wad::PackWriter::Store::Raw);
  Mount(writer.Build());
  int size = 0;
  u8* block = static_cast<u8*>(m_pArchive->Load("thirteen", &size));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 13);
  EXPECT_EQ(std::string(block, block + 16), "0123456789abcXYZ");
  Mem_Free(block);
  // The last entry's rounding would run past the pack: zeros there.
  block = static_cast<u8*>(m_pArchive->Load("last", &size));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(block, block + 8), std::string("tail!\0\0\0", 8));
  Mem_Free(block);
}

TEST_F(pak_ArchiveTest, TheFirstOfTwoEntriesWithOneHashServesBoth) {
  // Packs written elsewhere may hold a hash twice (this writer refuses to).
  std::vector<u8> pack(8 + 32);
  SetWord(pack, 4, 2);
  const u32 h = Str_PathHash("tracks\\aaaq.txt");
  SetWord(pack, 8, h);
  SetWord(pack, 12, 40);
  SetWord(pack, 16, 3);
  SetWord(pack, 20, 3);
  SetWord(pack, 24, h);
  SetWord(pack, 28, 43);
  SetWord(pack, 32, 3);
  SetWord(pack, 36, 3);
  for (char c : std::string("oneTWO")) pack.push_back(static_cast<u8>(c));
  Mount(pack);
  // "aaba" shares the hash of "aaaq", so both names find the first entry, "one". The second entry,
  // "TWO", is never served.
  EXPECT_EQ(LoadBytes(*m_pArchive, "tracks\\aaba.txt"), Bytes("one"));
  EXPECT_EQ(LoadBytes(*m_pArchive, "tracks\\aaaq.txt"), Bytes("one"));
}

// List answers from fixed name tables, not from the pack's entries. Circuits need a trailing
// backslash in any case, so "tracks" and "tracks/" list nothing. "teams" and "Drivers" match
// without a slash, and "skins" has no table.
TEST_F(pak_ArchiveTest, ListsTheNameTablesForItsThreeDirectories) {
  wad::PackWriter writer;
  writer.Add("a", Bytes("a"));
  Mount(writer.Build());
  struct Case {
    const char* directory;
    std::vector<std::string> expected;
  };
  std::vector<std::string> circuits(names::kCircuits, names::kCircuits + names::kCircuitCount);
  std::vector<std::string> teams(names::kTeams, names::kTeams + names::kTeamCount);
  std::vector<std::string> drivers;
  for (const names::Driver& d : names::kDrivers) drivers.push_back(d.name);
  const Case cases[] = {
      {"tracks\\", circuits}, {"TRACKS\\", circuits}, {"tracks", {}},   {"tracks/", {}},
      {"teams", teams},       {"Drivers", drivers},   {"DRIVERS", drivers}, {"skins", {}},
  };
  for (const Case& c : cases) {
    std::vector<char*> names;
    m_pArchive->List(c.directory, "*", names);
    std::vector<std::string> got(names.begin(), names.end());
    for (char* n : names) Mem_Free(n);
    EXPECT_EQ(got, c.expected) << c.directory;
  }
  EXPECT_EQ(circuits.size(), 17u);
  EXPECT_EQ(teams.size(), 11u);
  EXPECT_EQ(drivers.size(), 22u);
  EXPECT_STREQ(names::kCircuits[11], "monza");

  // An archive without entries lists nothing.
  pak_Archive empty("none.wad", nullptr);
  std::vector<char*> names;
  empty.List("Drivers", "*", names);
  EXPECT_TRUE(names.empty());
}

// Each case damages one word of a good pack, and the archive must then refuse every entry, not
// just the damaged one. 0x10000001 times 16 overflows 32 bits to 16. A first offset of 0xFFFFFFF0
// wraps when the size is added to it. A compressed size above eight times its stored bytes is
// refused.
TEST_F(pak_ArchiveTest, DamagedPacksAreRefusedWhole) {
  wad::PackWriter writer;
  writer.Add("good.txt", Bytes(std::string(300, 'g')));
  writer.Add("raw.bin", Random(40, 1));
  const std::vector<u8> good = writer.Build();
  ASSERT_NE(WordAt(good, 8 + 8), WordAt(good, 8 + 12)) << "the first entry must be compressed";

  struct Case {
    const char* what;
    std::vector<u8> pack;
  };
  auto with = [&](std::size_t at, u32 value) {
    std::vector<u8> p = good;
    SetWord(p, at, value);
    return p;
  };
  const Case cases[] = {
      {"shorter than the header", {0, 0, 0, 0, 1, 0}},
      {"count beyond the file", with(4, static_cast<u32>((good.size() - 8) / 16 + 1))},
      {"count that overflows", with(4, 0x10000001)},
      {"offset past the end", with(8 + 16 + 4, static_cast<u32>(good.size()))},
      {"stored size past the end", with(8 + 16 + 12, 41)},
      {"offset that wraps", with(8 + 4, 0xFFFFFFF0u)},
      {"size more than the stored bytes can give", with(8 + 8, WordAt(good, 8 + 12) * 8 + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A span of 7 makes header and directory reads cross piece boundaries.
    pak_Archive* archive = Mount(c.pack, 7);
    EXPECT_EQ(archive->EntryCount(), 0);
    EXPECT_EQ(LoadBytes(*archive, "good.txt"), std::nullopt);
  }
  EXPECT_EQ(Mount(good)->EntryCount(), 2);
}

// a.txt decodes to exactly 303 bytes. Declaring 302 makes the decoder overrun its output, and 304
// leaves it short. 303 with one stored byte fewer cuts off its input. Each time b.txt must still
// load, so a failed entry does not throw off the stream's position.
TEST_F(pak_ArchiveTest, DamagedCompressedEntriesAreRefusedAndTheNextStillLoads) {
  wad::PackWriter writer;
  writer.Add("a.txt", Bytes(std::string(300, 'a') + "end"));
  writer.Add("b.txt", Bytes(std::string(300, 'b')));
  std::vector<u8> pack = writer.Build();
  const u32 stored = WordAt(pack, 8 + 12);
  struct Case {
    const char* what;
    u32 sizeField;
    u32 storedField;
  } cases[] = {
      {"decodes past its size", 302, stored},
      {"decodes short of its size", 304, stored},
      {"decodes past its stored bytes", 303, stored - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u8> damaged = pack;
    SetWord(damaged, 8 + 8, c.sizeField);
    SetWord(damaged, 8 + 12, c.storedField);
    Mount(damaged, 16);
    EXPECT_EQ(LoadBytes(*m_pArchive, "a.txt"), std::nullopt);
    EXPECT_EQ(LoadBytes(*m_pArchive, "b.txt"), Bytes(std::string(300, 'b')));
  }
  // A pack read through a stream that cannot map (a pack inside a pack): raw entries
  // load, compressed ones are refused.
  wad::PackWriter mixed;
  mixed.Add("raw", Bytes("raw!"), wad::PackWriter::Store::Raw);
  mixed.Add("packed", Bytes(std::string(100, 'p')));
  std::vector<u8> inner = mixed.Build();
  // The memory stream is not read in place (Map gives 0). Raw entries still load through Read, but
  // compressed ones are refused.
  pak_Archive nested("nested.wad", new io_MemoryStream(inner.data(), static_cast<int>(inner.size()), false));
  EXPECT_EQ(LoadBytes(nested, "raw"), Bytes("raw!"));
  EXPECT_EQ(LoadBytes(nested, "packed"), std::nullopt);
}

}  // namespace
