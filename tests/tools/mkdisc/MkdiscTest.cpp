#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/cd/IsoImage.h"
#include "tests/support/DiscImage.h"
#include "tests/tools/iso/StandardIsoTools.h"
#include "tools/fuzzcorpus/FuzzCorpus.h"

namespace {

// The mkdisc of this build: CTest names the build folder; run by hand, the test finds
// it from its own place in the build (tests/tools/mkdisc/).
std::string Mkdisc() {
  if (const char* build = std::getenv("VANTRA_BUILD_DIR")) return std::string(build) + "/tools/mkdisc/mkdisc";
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path() / "../../../tools/mkdisc/mkdisc").lexically_normal().string();
}

// The demo disc the game's tests run on, which CTest makes once with mkdisc --out; run
// by hand, the test makes its own in dir.
std::string DemoDiscImage(const isotest::TempDir& dir) {
  const std::string made = testsupport::MadeDemoDisc();
  if (!made.empty()) return made;
  const std::string image = dir / "demo.iso";
  EXPECT_EQ(isotest::Run(isotest::Quote(Mkdisc()) + " --out " + isotest::Quote(image)), 0);
  return image;
}

// The files of an image as our reader reads them, by the names isoinfo lists
// ("\IOP\SIO2MAN.IRX;1"), gathered into a tree: the demo disc's files without building
// the disc again.
iso::Tree ReadBack(const host::cd::IsoImage& disc, const std::vector<std::string>& listed) {
  iso::Tree tree;
  for (const std::string& name : listed) {
    const host::cd::DiscFile* found = disc.Find(name);
    if (!found) continue;
    std::vector<std::uint8_t> data((found->size + host::cd::kSectorSize - 1) / host::cd::kSectorSize *
                                   host::cd::kSectorSize);
    disc.ReadSectors(found->lsn, static_cast<std::uint32_t>(data.size() / host::cd::kSectorSize), data.data());
    data.resize(found->size);
    std::string path = name.substr(1, name.size() - 3);  // without the leading "\" and ";1"
    if (path.back() == '.') path.pop_back();
    tree.AddFile(path, std::move(data));
  }
  return tree;
}

// What the README's run command does: mkdisc --out FILE. The image it writes lists and
// extracts with the standard tools under the names the console searches for, and our
// reader finds the same files with the same bytes in it.
TEST(MkdiscTest, WritesTheDemoDiscThatStandardToolsRead) {
  isotest::TempDir dir;
  const std::string image = DemoDiscImage(dir);
  ASSERT_FALSE(HasFailure());

  const std::vector<std::string> listed = isotest::IsoinfoFiles(image);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "\\IOP\\SIO2MAN.IRX;1"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "\\IOP\\IOPRP23.IMG;1"), listed.end());
  // The game asks for "skins" names of the first source only, the pack: a skin on the
  // disc itself would never be found.
  for (const std::string& name : listed) EXPECT_NE(name.rfind("\\SKINS\\", 0), 0u) << name;

  ASSERT_TRUE(isotest::XorrisoExtract(image, dir / "out"));
  const auto extracted = isotest::FilesUnder(dir.path() / "out");
  EXPECT_EQ(extracted.size(), listed.size());
  std::string error;
  const auto disc = host::cd::IsoImage::Open(image, &error);
  ASSERT_NE(disc, nullptr) << error;
  EXPECT_EQ(disc->FileCount(), listed.size());
  const iso::Tree tree = ReadBack(*disc, listed);
  for (const std::string& name : listed) {
    const iso::Tree::File* file = tree.Find(name.substr(0, name.size() - 2));  // without ";1"
    ASSERT_NE(file, nullptr) << name;
    // A name without extension is listed with its dot ("FETEX.") and extracted without.
    std::string path = name.substr(1, name.size() - 3);
    if (path.back() == '.') path.pop_back();
    ASSERT_EQ(extracted.count(path), 1u) << name;
    EXPECT_EQ(extracted.at(path), file->data) << name;
  }
}

TEST(MkdiscTest, RefusesAMissingOrUnwritableOutput) {
  isotest::TempDir dir;
  EXPECT_EQ(isotest::Run(isotest::Quote(Mkdisc())), 2);
  EXPECT_EQ(isotest::Run(isotest::Quote(Mkdisc()) + " --frobnicate"), 2);
  EXPECT_EQ(isotest::Run(isotest::Quote(Mkdisc()) + " --out " + isotest::Quote(dir / "no/such/folder/demo.iso")), 1);
  EXPECT_EQ(isotest::Run(isotest::Quote(Mkdisc()) + " --out a.iso --fuzz-corpus " + isotest::Quote(dir.path())), 2);
}

// The fuzz targets' seeds in fuzz/corpus are what mkdisc --fuzz-corpus writes now, so
// they follow the formats as the writers change. (The corpus is written here as the
// tool writes it, from the files of the demo disc the tests share.)
TEST(MkdiscTest, TheFuzzSeedsAreWhatTheWritersMakeNow) {
  isotest::TempDir dir;
  const std::string image = DemoDiscImage(dir);
  ASSERT_FALSE(HasFailure());
  std::string error;
  const auto made = host::cd::IsoImage::Open(image, &error);
  ASSERT_NE(made, nullptr) << error;
  const iso::Tree disc = ReadBack(*made, isotest::IsoinfoFiles(image));
  mkdisc::WriteFuzzCorpus(disc, dir.path().string());
  const std::vector<mkdisc::FuzzSeed> seeds = mkdisc::FuzzSeeds(disc);
  ASSERT_FALSE(seeds.empty());
  for (const mkdisc::FuzzSeed& seed : seeds) {
    const std::string name = seed.target + "/" + seed.file;
    EXPECT_EQ(isotest::ReadFile(dir.path() / seed.target / seed.file), seed.bytes) << name;
    EXPECT_EQ(isotest::ReadFile(std::filesystem::path(VANTRA_FUZZ_CORPUS_DIR) / seed.target / seed.file), seed.bytes)
        << "fuzz/corpus/" << name << " is not what the writers make now: run mkdisc --fuzz-corpus fuzz/corpus";
  }
}

}  // namespace
