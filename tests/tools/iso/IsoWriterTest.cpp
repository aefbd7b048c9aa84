/*
 * Tests the ISO directory tree's path rules and the image writer built on it. Paths go into an
 * iso::Tree with AddFile, which stores them upper-cased with backslashes, throws
 * std::invalid_argument on names it refuses, and leaves the tree unchanged when a path clashes.
 * Images are then written from the tree. The isoinfo and xorriso helpers in StandardIsoTools.h
 * list and extract them, so they are checked by readers other than ours. Further tests cover
 * identical bytes for the same tree, sector-aligned files, trailing zero padding and the volume id
 * check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/tools/iso/StandardIsoTools.h"
#include "tools/iso/IsoTree.h"
#include "tools/iso/IsoWriter.h"

namespace {

// Byte i is seed + 7i, plus one for each whole 2048 bytes before i, kept to 8 bits. The 7i term
// repeats every 256 bytes, and the i/2048 term shifts each sector by one. For seed 1, byte 0 is 1
// and byte 2048 is 2, so consecutive sectors of a file are not identical.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> data(n);
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 2048);
  return data;
}

// Both "/" and "\" separate folders, and letters are upper-cased. A trailing dot is dropped
// ("fetex." gives "FETEX"). Find also accepts a leading backslash.
TEST(IsoTreeTest, NamesAreKeptAsTheConsoleSeesThem) {
  iso::Tree tree;
  tree.AddFile("stream/comment/English\\comm.wad", std::string_view("x"));
  EXPECT_EQ(iso::Tree::DiscPath("/stream/comment/English/comm.wad"), "STREAM\\COMMENT\\ENGLISH\\COMM.WAD");
  EXPECT_NE(tree.Find("\\STREAM\\COMMENT\\ENGLISH\\COMM.WAD"), nullptr);
  EXPECT_EQ(iso::Tree::DiscPath("fife/FeData/fetex."), "FIFE\\FEDATA\\FETEX");
  EXPECT_EQ(iso::Tree::DiscPath("VANTRA_2001.WAD"), "VANTRA_2001.WAD");
}

// Each case must throw std::invalid_argument, and the message must contain the case's why
// fragment, so each limit is tied to its own message.
TEST(IsoTreeTest, RefusesPathsNoStandardReaderWouldShowUnchanged) {
  const struct {
    const char* path;
    const char* why;
  } cases[] = {
      {"", "no file name"},
      {"/", "no file name"},
      {"a//b.txt", "empty name"},
      {"dir/", "empty name"},
      {"a b.txt", "character other than"},
      {"a-b.txt", "character other than"},
      {"a.b.c", "more than one"},
      {".", "no file name"},
      {"..\\a.txt", "character other than"},
      {"c:\\a.txt", "character other than"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ_123.X", "longer than 30"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ_12345/A.X", "longer than 31"},
      {"d.x/a.txt", "character other than"},
      {"1/2/3/4/5/6/7/8/a.txt", "more than 8 folder levels"},
  };
  // A fresh tree for each case, so a path accepted by mistake cannot cause a clash in a later
  // case.
  for (const auto& c : cases) {
    iso::Tree tree;
    try {
      tree.AddFile(c.path, std::string_view("x"));
      ADD_FAILURE() << c.path << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << c.path << ": " << e.what();
    }
  }
  // The edges of the limits above: seven folder levels pass where eight fail, and this name, one
  // character shorter than the refused one, passes.
  iso::Tree deepest;
  EXPECT_NO_THROW(deepest.AddFile("1/2/3/4/5/6/7/a.txt", std::string_view("x")));
  EXPECT_NO_THROW(deepest.AddFile("ABCDEFGHIJKLMNOPQRSTUVWXYZ_12.X", std::string_view("x")));
}

// A clash is the same name again in another case or separator, a file under a file, or a file over
// a folder.
TEST(IsoTreeTest, ClashesAreRefusedAndLeaveTheTreeAsItWas) {
  iso::Tree tree;
  tree.AddFile("iop/sio2man.irx", std::string_view("first"));
  tree.AddFile("data/fetex", std::string_view("file"));
  EXPECT_THROW(tree.AddFile("IOP\\SIO2MAN.IRX", std::string_view("again")), std::invalid_argument);
  EXPECT_THROW(tree.AddFile("iop/sio2man.irx/x.bin", std::string_view("under a file")), std::invalid_argument);
  EXPECT_THROW(tree.AddFile("data/fetex/more/x.bin", std::string_view("under a file")), std::invalid_argument);
  EXPECT_THROW(tree.AddFile("iop", std::string_view("over a folder")), std::invalid_argument);
  const iso::Tree::File* file = tree.Find("iop/sio2man.irx");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::string(file->data.begin(), file->data.end()), "first");
  // The refused "data/fetex/more/x.bin" must not leave a half-built folder behind under DATA.
  EXPECT_EQ(tree.Root().folders.at("DATA")->folders.size(), 0u);
}

// The image as the standard tools read it: the names they list are the ones the
// console searches for, in directory order, and the files they extract are ours.
TEST(IsoWriterTest, StandardToolsListAndExtractTheImage) {
  iso::Tree tree;
  tree.AddFile("VANTRA_2001.WAD", Bytes(3 * 2048 + 5, 1));
  tree.AddFile("ROVER_CVARS.INI", std::string_view("sv_laps 3\n"));
  tree.AddFile("A", Bytes(2048, 2));          // no extension
  tree.AddFile("A_B.X", Bytes(1, 3));
  tree.AddFile("AB", Bytes(10, 4));
  tree.AddFile("A.B", Bytes(0, 0));           // empty
  tree.AddFile("stream/comment/English/comm.wad", Bytes(5 * 2048, 5));
  // Enough entries that the folder's directory takes several sectors.
  for (int i = 0; i < 120; ++i) {
    tree.AddFile("many/long_file_name_number_" + std::to_string(1000 + i) + ".bin", Bytes(100 + i, 6));
  }
  isotest::TempDir dir;
  const std::string image = dir / "test.iso";
  // Written with default options, because {} gives a default-constructed iso::WriteOptions.
  iso::WriteImageFile(tree, {}, image);

  const std::vector<std::string> listed = isotest::IsoinfoFiles(image);
  ASSERT_FALSE(listed.empty()) << "isoinfo could not read the image";
  std::vector<std::string> root;
  std::size_t many = 0;
  for (const std::string& name : listed) {
    if (name.rfind("\\MANY\\", 0) == 0) {
      ++many;
    } else if (name.find('\\', 1) == std::string::npos) {
      root.push_back(name);
    }
  }
  // Names without an extension are listed with their dot. The order follows the byte order of the
  // recorded names: "." (0x2E) < "B" < "_" (0x5F), and "A." comes before the longer "A.B".
  EXPECT_EQ(root, (std::vector<std::string>{"\\A.;1", "\\A.B;1", "\\AB.;1", "\\A_B.X;1", "\\ROVER_CVARS.INI;1",
                                            "\\VANTRA_2001.WAD;1"}));
  EXPECT_EQ(many, 120u);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "\\STREAM\\COMMENT\\ENGLISH\\COMM.WAD;1"), listed.end());

  ASSERT_TRUE(isotest::XorrisoExtract(image, dir / "out"));
  const auto extracted = isotest::FilesUnder(dir.path() / "out");
  // 127 = 6 root files (the empty A.B included) + 1 under STREAM + 120 under MANY.
  EXPECT_EQ(extracted.size(), 127u);
  for (const auto& [path, data] : extracted) {
    // FilesUnder keys have backslashes and no leading one, a form Find accepts.
    const iso::Tree::File* file = tree.Find(path);
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(data, file->data) << path;
  }
}

TEST(IsoWriterTest, SameTreeGivesTheSameBytesAndFilesStartOnSectors) {
  iso::Tree tree;
  tree.AddFile("b/one.bin", Bytes(2049, 1));
  tree.AddFile("a/two.bin", Bytes(2048, 2));
  tree.AddFile("three.bin", Bytes(1, 3));
  const std::vector<std::uint8_t> image = iso::ImageBytes(tree);
  // A second write from the same tree must give the same bytes.
  EXPECT_EQ(image, iso::ImageBytes(tree));
  ASSERT_EQ(image.size() % iso::kSectorSize, 0u);
  // Each file's bytes appear, from a sector boundary, followed by zeros to the next.
  for (const char* path : {"b/one.bin", "a/two.bin", "three.bin"}) {
    const std::vector<std::uint8_t>& data = tree.Find(path)->data;
    bool found = false;
    // Only sector-aligned offsets are tried. For b/one.bin (2049 bytes), end is at + 4096, so
    // bytes 2049 to 4095 after its start must be zero.
    for (std::size_t at = 0; at + data.size() <= image.size() && !found; at += iso::kSectorSize) {
      found = std::equal(data.begin(), data.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
      if (found) {
        const std::size_t end = at + (data.size() + iso::kSectorSize - 1) / iso::kSectorSize * iso::kSectorSize;
        for (std::size_t i = at + data.size(); i < end; ++i) ASSERT_EQ(image[i], 0) << path;
      }
    }
    EXPECT_TRUE(found) << path;
  }
  // The padding after the last file: 150 zero sectors by default.
  for (std::size_t i = image.size() - 150 * iso::kSectorSize; i < image.size(); ++i) ASSERT_EQ(image[i], 0);
}

TEST(IsoWriterTest, RefusesABadVolumeId) {
  iso::Tree tree;
  iso::WriteOptions options;
  // Lower-case letters and a space are refused when the image is built, not when the option is
  // set.
  options.volumeId = "vantra disc";
  EXPECT_THROW(iso::ImageBytes(tree, options), std::invalid_argument);
}

}  // namespace
