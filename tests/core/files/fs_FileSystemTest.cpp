// The file system over the disc and the pack archive mounted in front of it: lookups
// through both sources, the first-source names, listings and added sources.
#include "core/files/fs_FileSystem.h"

#include <gtest/gtest.h>

#include "core/files/io_Stream.h"
#include "tests/core/TestDisc.h"
#include "tools/wad/PackWriter.h"

namespace {

// What a stream or a load gives, as text; "-" when nothing.
std::string Contents(io_Stream* s) {
  if (s == nullptr) return "-";
  std::string out(static_cast<std::size_t>(s->Available()), '\0');
  s->Read(out.data(), static_cast<int>(out.size()));
  delete s;
  return out;
}
std::string Loaded(const char* name) {
  int size = 0;
  void* block = fs_FileSystem::Get().Load(name, &size);
  if (block == nullptr) return "-";
  std::string out(static_cast<const char*>(block), static_cast<std::size_t>(size));
  Mem_Free(block);
  return out;
}
std::string Opened(const char* name) { return Contents(fs_FileSystem::Get().Open(name)); }

std::vector<std::string> Listed(const char* directory) {
  std::vector<char*> names;
  fs_FileSystem::Get().List(directory, "*", names);
  std::vector<std::string> out(names.begin(), names.end());
  for (char* n : names) Mem_Free(n);
  return out;
}

iso::Tree Disc() {
  iso::Tree tree;
  tree.AddFile("tracks/monza.txt", "disc monza");
  tree.AddFile("tracks/spa.txt", "disc spa");
  tree.AddFile("skins/default/model.mod", "disc model");
  tree.AddFile("tracks/grids/monza.pos", "disc grid");
  tree.AddFile("tracks/defaultstrategy.txt", "disc strategy");
  tree.AddFile("fife/menu.txt", "disc fife");

  wad::PackWriter pack;
  pack.Add("tracks\\spa.txt", Text("packed spa"));
  pack.Add("skins\\other.txt", Text("packed skin"));
  pack.Add("big\\noise.bin", Pattern(50000), wad::PackWriter::Store::Raw);
  std::string table;
  for (int i = 0; i < 3000; ++i) table += "lap " + std::to_string(i % 70) + " 1:2" + std::to_string(i % 10) + ".5\n";
  pack.Add("big\\table.txt", Text(table));
  tree.AddFile("vantra_2001.wad", pack.Build());

  wad::PackWriter extra;
  extra.Add("tracks\\spa.txt", Text("extra spa"));
  tree.AddFile("extra.wad", extra.Build());
  return tree;
}

TEST(fs_FileSystem, FindsFilesInThePackFirstThenOnTheDisc) {
  EXPECT_EQ(RunWithDisc(Disc(), [] {
    fs_FileSystem& fs = fs_FileSystem::Get();
    // The disc alone: every file by any case and slash.
    EXPECT_EQ(Opened("skins\\default\\model.mod"), "disc model");
    EXPECT_EQ(Opened("Tracks/Spa.TXT"), "disc spa");
    EXPECT_EQ(Opened("tracks\\nowhere.txt"), "-");

    fs.AddArchive("vantra_2001.wad");
    struct Case {
      const char* name;
      const char* opened;
    } cases[] = {
        {"tracks\\spa.txt", "packed spa"},  // in both: the pack wins
        {"TRACKS/SPA.TXT", "packed spa"},
        {"tracks\\monza.txt", "disc monza"},  // not packed: the disc
        {"Tracks/Monza.txt", "disc monza"},
        {"skins\\other.txt", "packed skin"},
        // Asked of the first source only: the pack lacks them, so they are not found.
        {"skins\\default\\model.mod", "-"},
        {"SKINS/default/model.mod", "-"},
        {"fife\\menu.txt", "-"},
        {"tracks\\grids\\monza.pos", "-"},
        {"TRACKS\\GRIDS\\monza.pos", "-"},
        {"tracks\\defaultstrategy.txt", "-"},
        // Not those names as written: every source is asked.
        {"tracks/grids/monza.pos", "disc grid"},
        {"Tracks\\DefaultStrategy.txt", "disc strategy"},
    };
    for (const Case& c : cases) EXPECT_EQ(Opened(c.name), c.opened) << c.name;

    // Loads ask every source whatever the name.
    EXPECT_EQ(Loaded("skins\\default\\model.mod"), "disc model");
    EXPECT_EQ(Loaded("tracks/spa.txt"), "packed spa");
    EXPECT_EQ(Loaded("tracks\\nowhere.txt"), "-");

    io_Stream* joined = fs.OpenWithExtension("tracks\\monza", ".txt");
    EXPECT_EQ(Contents(joined), "disc monza");
    EXPECT_EQ(fs.OpenWithExtension(std::string(420, 'a').c_str(), ".txt"), nullptr);
    fs_FileSystem::Destroy();
  }).status, 0);
}

TEST(fs_FileSystem, PackedFilesComeOutOfTheDiscBuffersAndAreCounted) {
  EXPECT_EQ(RunWithDisc(Disc(), [] {
    fs_FileSystem& fs = fs_FileSystem::Get();
    fs.AddArchive("VANTRA_2001.WAD");
    std::string table;
    for (int i = 0; i < 3000; ++i) table += "lap " + std::to_string(i % 70) + " 1:2" + std::to_string(i % 10) + ".5\n";
    const int before = cd_BytesRead;
    // Out of directory order and back, so both seeks and straight runs happen.
    EXPECT_EQ(Loaded("big\\table.txt"), table);
    EXPECT_EQ(cd_BytesRead - before, static_cast<int>(table.size()));
    const std::vector<u8> noise = Pattern(50000);
    EXPECT_EQ(Loaded("big\\noise.bin"), std::string(noise.begin(), noise.end()));
    EXPECT_EQ(cd_BytesRead - before, static_cast<int>(table.size()) + 50000);  // a multiple of 8
    EXPECT_EQ(Loaded("big\\table.txt"), table);
    EXPECT_EQ(Loaded("tracks\\spa.txt"), "packed spa");
    fs_FileSystem::Destroy();
  }).status, 0);
}

TEST(fs_FileSystem, ListsWhatThePackListsOnceAndAddsSourcesWhereTheyBelong) {
  EXPECT_EQ(RunWithDisc(Disc(), [] {
    EXPECT_TRUE(Listed("Drivers").empty()) << "the disc lists nothing";
    char cmd[] = "source_wad";
    char pack[] = "vantra_2001.wad";
    char extra[] = "extra.wad";
    char* one[] = {cmd, pack};
    fs_FileSystem::Cmd_SourceWad(2, one);
    EXPECT_EQ(Listed("Drivers").size(), 22u);
    EXPECT_EQ(Listed("teams").size(), 11u);
    EXPECT_EQ(Listed("TRACKS\\").front(), "sanmarin");
    EXPECT_TRUE(Listed("tracks").empty());

    // A second pack lists the same names: each stays once, in its first place.
    char* second[] = {cmd, extra};
    fs_FileSystem::Cmd_SourceWad(2, second);
    EXPECT_EQ(Listed("Drivers").size(), 22u);
    // The pack added last stands in front of the one mounted first.
    EXPECT_EQ(Opened("tracks\\spa.txt"), "extra spa");
    char* wrongCount[] = {cmd, pack, extra};
    fs_FileSystem::Cmd_SourceWad(3, wrongCount);
    fs_FileSystem::Cmd_SourceWad(1, one);

    // A directory source with a root: its files by their names below the root.
    EXPECT_EQ(Opened("monza.txt"), "-");
    char dirCmd[] = "source_dir";
    char root[] = "tracks\\";
    char* dir[] = {dirCmd, root};
    fs_FileSystem::Cmd_SourceDir(2, dir);
    EXPECT_EQ(Opened("monza.txt"), "disc monza");
    EXPECT_EQ(Loaded("grids\\monza.pos"), "disc grid");

    // A pack that is not there gives a source without entries.
    fs_FileSystem::Get().AddArchive("missing.wad");
    EXPECT_EQ(Opened("tracks\\spa.txt"), "extra spa");
    fs_FileSystem::Destroy();
  }).status, 0);
}

}  // namespace
