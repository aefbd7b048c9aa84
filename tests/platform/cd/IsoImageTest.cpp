/*
 * Checks IsoImage, the parser of ISO 9660 disc images: path lookup in the console's name form,
 * sector reads bounded by the image's end, opening image files, refusing malformed images with a
 * message that names the fault, joining multi-extent files, and images made by xorriso. The
 * fixture builds an image in memory from an iso::Tree, so every expected file's bytes come from
 * that same tree. Helpers walk raw directory records to find the fields a test corrupts, and
 * Contents reads a file back the way the drive would, as whole sectors cut to the file's size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cd/IsoImage.h"
#include "tests/tools/iso/StandardIsoTools.h"
#include "tools/iso/IsoTree.h"
#include "tools/iso/IsoWriter.h"

namespace {

using host::cd::DiscFile;
using host::cd::IsoImage;
using host::cd::kSectorSize;

// A repeatable pattern; the i / 2048 term shifts each sector, so the same offset in two different
// sectors holds different bytes.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> data(n);
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(seed + i * 13 + i / 2048);
  return data;
}

std::unique_ptr<IsoImage> Load(std::vector<std::uint8_t> bytes, std::string* error) {
  return IsoImage::FromBytes(std::move(bytes), error);
}

// The byte offset of the record named id in the directory sector at dir.
std::size_t RecordOf(const std::vector<std::uint8_t>& image, std::size_t dir, const std::string& id) {
  // Each directory record begins with its own length, which steps to the next record; a zero
  // length byte ends the records of the sector. Byte 32 holds the identifier's length and the
  // identifier starts at byte 33.
  for (std::size_t at = dir; image[at] != 0; at += image[at]) {
    if (std::string(reinterpret_cast<const char*>(&image[at + 33]), image[at + 32]) == id) return at;
  }
  // On a miss the directory's first record is returned, so a corruption still lands inside the
  // image.
  ADD_FAILURE() << id << " not in the directory";
  return dir;
}

// The byte offset just past the last record of the directory sector at dir.
std::size_t EndOfRecords(const std::vector<std::uint8_t>& image, std::size_t dir) {
  std::size_t at = dir;
  while (image[at] != 0) at += image[at];
  return at;
}

// The bytes of a file as the drive reads them: its sectors, cut to its size.
std::vector<std::uint8_t> Contents(const IsoImage& image, const DiscFile& file) {
  // Rounded up to whole sectors: a 6161-byte file (3 sectors and 17 bytes) reads 4 sectors, 8192
  // bytes, and is then cut back to 6161; an empty file reads no sectors.
  std::vector<std::uint8_t> data((file.size + kSectorSize - 1) / kSectorSize * kSectorSize);
  EXPECT_EQ(image.ReadSectors(file.lsn, static_cast<std::uint32_t>(data.size() / kSectorSize), data.data()),
            IsoImage::ReadResult::kOk);
  data.resize(file.size);
  return data;
}

class IsoImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.AddFile("iop/sio2man.irx", Bytes(100, 1));
    // Three sectors and 17 bytes, so its last sector is only partly used.
    tree_.AddFile("VANTRA_2001.WAD", Bytes(3 * kSectorSize + 17, 2));
    tree_.AddFile("ROVER_CVARS.INI", std::string_view("sv_laps 3\n"));
    tree_.AddFile("fife/FeData/fetex", Bytes(kSectorSize, 3));
    tree_.AddFile("stream/comment/English/comm.wad", Bytes(2 * kSectorSize, 4));
    // A zero-size file, to check a record with no data.
    tree_.AddFile("empty.bin", std::vector<std::uint8_t>());
    std::string error;
    // The image bytes go straight to FromBytes; no file is written for these tests.
    image_ = Load(iso::ImageBytes(tree_), &error);
    ASSERT_NE(image_, nullptr) << error;
  }
  iso::Tree tree_;
  std::unique_ptr<IsoImage> image_;
};

TEST_F(IsoImageTest, SearchFindsConsoleNamesWhateverTheCaseAndSlashes) {
  const struct {
    const char* query;
    const char* file;  // the tree's path, null for a miss
  } cases[] = {
      {"\\IOP\\SIO2MAN.IRX;1", "iop/sio2man.irx"},
      {"\\iop\\sio2man.irx;1", "iop/sio2man.irx"},
      {"/iop/Sio2Man.Irx;1", "iop/sio2man.irx"},
      {"IOP\\SIO2MAN.IRX", "iop/sio2man.irx"},
      {"\\VANTRA_2001.WAD;1", "VANTRA_2001.WAD"},
      {"\\rover_cvars.ini;1", "ROVER_CVARS.INI"},
      {"\\FIFE\\FEDATA\\FETEX;1", "fife/FeData/fetex"},
      {"\\FIFE\\FEDATA\\FETEX.;1", "fife/FeData/fetex"},
      {"\\STREAM\\COMMENT\\ENGLISH\\COMM.WAD;1", "stream/comment/English/comm.wad"},
      {"\\EMPTY.BIN;1", "empty.bin"},
      // Misses: absent names, wrong versions, folders, and every way out of the image.
      {"\\IOP\\SIO2MAN.IRX;2", nullptr},
      {"\\IOP\\SIO2MAN.IRX;", nullptr},
      {"\\IOP\\SIO2MAN.IRX;x", nullptr},
      {"\\IOP\\PADMAN.IRX;1", nullptr},
      {"\\SIO2MAN.IRX;1", nullptr},
      {"\\IOP", nullptr},
      {"\\IOP\\", nullptr},
      {"\\\\IOP\\SIO2MAN.IRX;1", nullptr},
      {"\\IOP\\..\\VANTRA_2001.WAD;1", nullptr},
      {"\\.\\VANTRA_2001.WAD;1", nullptr},
      {"..\\VANTRA_2001.WAD;1", nullptr},
      {"cdrom0:\\IOP\\SIO2MAN.IRX;1", nullptr},
      {"C:\\VANTRA_2001.WAD", nullptr},
      {"/etc/passwd", nullptr},
      {"", nullptr},
      {"\\", nullptr},
  };
  for (const auto& c : cases) {
    // Each hit is checked for the file's exact size and bytes, which shows the right record
    // matched, not merely some record.
    const DiscFile* found = image_->Find(c.query);
    if (!c.file) {
      EXPECT_EQ(found, nullptr) << c.query;
      continue;
    }
    ASSERT_NE(found, nullptr) << c.query;
    const iso::Tree::File* file = tree_.Find(c.file);
    EXPECT_EQ(found->size, file->data.size()) << c.query;
    EXPECT_EQ(Contents(*image_, *found), file->data) << c.query;
  }
  const DiscFile* wad = image_->Find("\\VANTRA_2001.WAD;1");
  // Found names keep their version suffix.
  EXPECT_STREQ(wad->name.c_str(), "VANTRA_2001.WAD;1");
  // ISO 9660 records the year as a count from 1900.
  EXPECT_EQ(wad->date[0], 101);  // 2001
  EXPECT_EQ(wad->date[1], 10);
  EXPECT_EQ(wad->date[2], 1);
}

TEST_F(IsoImageTest, ReadsStopAtTheLastSectorOfTheImage) {
  // The image's final sector, the edge for the past-end reads below.
  const std::uint32_t last = image_->SectorCount() - 1;
  std::vector<std::uint8_t> buffer(3 * kSectorSize, 0xee);
  EXPECT_EQ(image_->ReadSectors(last, 1, buffer.data()), IsoImage::ReadResult::kOk);
  std::fill(buffer.begin(), buffer.end(), 0xee);
  // A read that runs past the end is refused whole: all three sectors come back zeroed, even the
  // one that exists.
  EXPECT_EQ(image_->ReadSectors(last, 3, buffer.data()), IsoImage::ReadResult::kPastEnd);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0; }));
  std::fill(buffer.begin(), buffer.end(), 0xee);
  // A start lsn that would wrap once the count is added still counts as past the end.
  EXPECT_EQ(image_->ReadSectors(0xffffffffu, 3, buffer.data()), IsoImage::ReadResult::kPastEnd);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0; }));
  // A read across a file's end goes on into whatever follows it on the disc.
  const DiscFile* wad = image_->Find("\\VANTRA_2001.WAD;1");
  std::vector<std::uint8_t> across(8 * kSectorSize);
  // The file fills four sectors; the other four are whatever follows it on the disc, and the read
  // is still accepted.
  EXPECT_EQ(image_->ReadSectors(wad->lsn, 8, across.data()), IsoImage::ReadResult::kOk);
  EXPECT_TRUE(std::equal(tree_.Find("VANTRA_2001.WAD")->data.begin(), tree_.Find("VANTRA_2001.WAD")->data.end(),
                         across.begin()));
}

TEST_F(IsoImageTest, OpensImageFilesAndNamesWhatIsWrong) {
  isotest::TempDir dir;
  isotest::WriteFile(dir.path() / "good.iso", iso::ImageBytes(tree_));
  std::string error;
  const auto file = IsoImage::Open(dir / "good.iso", &error);
  ASSERT_NE(file, nullptr) << error;
  const DiscFile* wad = file->Find("\\VANTRA_2001.WAD;1");
  ASSERT_NE(wad, nullptr);
  EXPECT_EQ(Contents(*file, *wad), tree_.Find("VANTRA_2001.WAD")->data);

  EXPECT_EQ(IsoImage::Open(dir / "missing.iso", &error), nullptr);
  // The failure text is a fixed prefix followed by the system's description of the error.
  EXPECT_EQ(error, "cannot open it: No such file or directory");
  // A directory exists, but it is refused as not a regular file.
  EXPECT_EQ(IsoImage::Open(dir.path().string(), &error), nullptr);
  EXPECT_EQ(error, "not a regular file");
}

// Corruptions of a good image, each refused with a message that says what is wrong.
TEST_F(IsoImageTest, RefusesMalformedImages) {
  const std::vector<std::uint8_t> good = iso::ImageBytes(tree_);
  // The primary volume descriptor sits at sector 16.
  const std::size_t pvdAt = 16 * kSectorSize;
  // The root directory record starts at byte 156 of that descriptor; its extent's lsn is
  // little-endian from offset 2, and the low two bytes are enough for an image this small.
  const std::uint32_t rootLsn = good[pvdAt + 156 + 2] | good[pvdAt + 156 + 3] << 8;
  const std::size_t rootAt = rootLsn * kSectorSize;
  const struct {
    const char* what;
    void (*corrupt)(std::vector<std::uint8_t>& image, std::size_t pvd, std::size_t root);
    const char* message;
  } cases[] = {
      {"empty", [](auto& image, auto, auto) { image.clear(); }, "too small"},
      {"one sector", [](auto& image, auto, auto) { image.resize(kSectorSize); }, "too small"},
      {"odd size", [](auto& image, auto, auto) { image.resize(image.size() - 1); }, "not a whole number"},
      {"no descriptor", [](auto& image, auto pvd, auto) { image[pvd + 1] = 'X'; }, "not an ISO 9660 image"},
      {"no primary", [](auto& image, auto pvd, auto) { image[pvd] = 2; }, "no primary volume descriptor"},
      {"no terminator",
       [](auto& image, auto pvd, auto) {
         // Turns every sector after the primary descriptor into another volume descriptor of type
         // 2, so no terminator is reached before the image ends.
         for (std::size_t at = pvd + kSectorSize; at < image.size(); at += kSectorSize) {
           image[at] = 2;
           std::memcpy(&image[at + 1], "CD001", 5);
         }
       },
       "no terminator"},
      {"block size", [](auto& image, auto pvd, auto) { image[pvd + 128] = 0; image[pvd + 129] = 2; },
       "logical block size 512"},
      {"truncated", [](auto& image, auto pvd, auto) { image[pvd + 83] = 1; }, "truncated"},
      {"root record", [](auto& image, auto pvd, auto) { image[pvd + 156] = 0; }, "root directory record"},
      {"root outside", [](auto& image, auto pvd, auto) { image[pvd + 156 + 5] = 0x7f; }, "outside the image"},
      {"record length", [](auto& image, auto, auto root) { image[root + 34] = 20; }, "bad record length"},
      {"record crosses sector",
       [](auto& image, auto, auto root) {
         image[root] = 255;  // "." now runs to the end of the directory and past the next record
       },
       "bad"},
      {"identifier length", [](auto& image, auto, auto root) { image[root + 34 + 32] = 0; }, "identifier length"},
      {"file outside", [](auto& image, auto, auto root) { image[RecordOf(image, root, "ROVER_CVARS.INI;1") + 5] = 0x7f; },
       "outside the image"},
      {"loop",
       [](auto& image, auto, auto root) {
         // Copies the root's extent location (the lsn in both byte orders, eight bytes) into the
         // FIFE folder's record, so going into FIFE leads back to the root.
         std::memcpy(&image[RecordOf(image, root, "FIFE") + 2], &image[root + 2], 8);  // back to the root
       },
       "loop"},
  };
  // Each case corrupts a fresh copy of the good image and must fail with a message that contains
  // its phrase.
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bad = good;
    c.corrupt(bad, pvdAt, rootAt);
    std::string error;
    EXPECT_EQ(Load(std::move(bad), &error), nullptr) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

// A file recorded in two extents (as large files are): joined when the second follows
// the first on the disc, refused when it does not, since the console reads a file as one
// run of sectors.
TEST_F(IsoImageTest, JoinsExtentsThatFollowEachOther) {
  std::vector<std::uint8_t> image = iso::ImageBytes(tree_);
  const std::size_t pvd = 16 * kSectorSize;
  const std::size_t root = (image[pvd + 156 + 2] | image[pvd + 156 + 3] << 8) * kSectorSize;
  const std::size_t first = RecordOf(image, root, "VANTRA_2001.WAD;1");
  // The copied record goes after the last record in the root's sector and forms a second record
  // with the same name.
  const std::size_t second = EndOfRecords(image, root);
  const std::size_t length = image[first];
  const std::uint32_t lsn = image[first + 2] | image[first + 3] << 8;
  // Copied before the flag is set, so the second record stays marked as the file's last extent.
  std::memcpy(&image[second], &image[first], length);
  image[first + 25] |= 0x80;  // more extents follow
  image[first + 10] = 0;
  // The first extent's little-endian size becomes 0x1000, that is 4096 bytes or two sectors.
  image[first + 11] = 0x10;  // 2 sectors
  // The second extent starts right after the first; only the low byte of its lsn is written.
  image[second + 2] = static_cast<std::uint8_t>(lsn + 2);
  image[second + 10] = 17;
  // 0x800 plus 17 is 2065 bytes, and 4096 + 2065 = 6161, the file's full size, so the joined
  // contents match the tree.
  image[second + 11] = 0x08;  // 1 sector and 17 bytes
  std::string error;
  const auto joined = Load(image, &error);
  ASSERT_NE(joined, nullptr) << error;
  const DiscFile* wad = joined->Find("\\VANTRA_2001.WAD;1");
  ASSERT_NE(wad, nullptr);
  // The joined file keeps the first extent's lsn.
  EXPECT_EQ(wad->lsn, lsn);
  EXPECT_EQ(Contents(*joined, *wad), tree_.Find("VANTRA_2001.WAD")->data);

  // lsn + 3 leaves one sector unused between the extents.
  image[second + 2] = static_cast<std::uint8_t>(lsn + 3);  // a gap between the extents
  EXPECT_EQ(Load(image, &error), nullptr);
  EXPECT_NE(error.find("extents do not follow each other"), std::string::npos) << error;
}

// Images from a standard tool, with and without Joliet and Rock Ridge: the primary
// names are found, whatever else the image carries.
TEST(IsoImageForeignTest, ReadsImagesMadeByAStandardTool) {
  isotest::TempDir dir;
  // 70000 bytes take 35 sectors, so the last one is partly used.
  const std::vector<std::uint8_t> wad = Bytes(70000, 9);
  const std::vector<std::uint8_t> ini = Bytes(300, 10);
  isotest::WriteFile(dir.path() / "files/VANTRA_2001.WAD", wad);
  isotest::WriteFile(dir.path() / "files/iop/sio2man.irx", ini);
  isotest::WriteFile(dir.path() / "files/stream/comment/English/comm.wad", wad);
  // Each option set writes a new image at the same path; every one of them must still leave the
  // primary names readable.
  for (const char* flags : {"-iso-level 2", "-iso-level 2 -J -R", "-iso-level 3 -J -R", "-iso-level 4"}) {
    const std::string image = dir / "foreign.iso";
    // Needs xorriso on the path; a nonzero exit status fails that option set.
    ASSERT_EQ(isotest::Run(std::string("xorriso -as mkisofs ") + flags + " -o " + isotest::Quote(image) + " " +
                           isotest::Quote(dir / "files")),
              0)
        << flags;
    std::string error;
    const auto disc = IsoImage::Open(image, &error);
    ASSERT_NE(disc, nullptr) << flags << ": " << error;
    const DiscFile* found = disc->Find("\\VANTRA_2001.WAD;1");
    ASSERT_NE(found, nullptr) << flags;
    EXPECT_EQ(Contents(*disc, *found), wad) << flags;
    found = disc->Find("\\IOP\\SIO2MAN.IRX;1");
    ASSERT_NE(found, nullptr) << flags;
    EXPECT_EQ(Contents(*disc, *found), ini) << flags;
    found = disc->Find("\\STREAM\\COMMENT\\ENGLISH\\COMM.WAD;1");
    ASSERT_NE(found, nullptr) << flags;
    EXPECT_EQ(Contents(*disc, *found), wad) << flags;
  }
}

}  // namespace
