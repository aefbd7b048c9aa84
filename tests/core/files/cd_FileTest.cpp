// The CD file reader on a small disc: handles, read-ahead, seeks, in-place reading,
// the byte count, refused and failing reads; and the streams over disc files.
#include "core/files/cd_File.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/files/io_CdFileStream.h"
#include "core/files/io_FileInStream.h"
#include "core/files/io_FileWriter.h"
#include "platform/cd/CdDrive.h"
#include "platform/machine/Machine.h"
#include "tests/core/TestDisc.h"

namespace {

// The disc holds two large patterned files (40000 and 200000 bytes), an empty file, and five
// 100-byte files f0–f4 whose pattern seed is their index.
iso::Tree SmallDisc() {
  iso::Tree tree;
  tree.AddFile("big.bin", Pattern(40000));
  tree.AddFile("huge.bin", Pattern(200000, 7));
  tree.AddFile("empty.txt", std::vector<u8>{});
  for (int i = 0; i < 5; ++i) tree.AddFile("f" + std::to_string(i) + ".txt", Pattern(100, static_cast<unsigned>(i)));
  return tree;
}

// Reads n bytes from the handle's current position. cd_Read's result is not checked, so the
// contents comparison is the only test.
std::vector<u8> ReadAll(int handle, int n) {
  std::vector<u8> v(static_cast<std::size_t>(n));
  cd_Read(handle, v.data(), n);
  return v;
}

// Status 0 means the disc run finished. The text carries its output for the failure message.
void ExpectOk(const host::RunResult& r) { EXPECT_EQ(r.status, 0) << r.text; }

// Handles are numbered from 0, and only four files may be open at once.
TEST(cd_File, AFifthOpenFailsAndLeavesTheFourAlone) {
  ExpectOk(RunWithDisc(SmallDisc(), [] {
    int h[4];
    for (int i = 0; i < 4; ++i) {
      h[i] = cd_Open(("f" + std::to_string(i) + ".txt").c_str(), cd_kOpenRead);
      EXPECT_EQ(h[i], i);
    }
    EXPECT_EQ(cd_Open("f4.txt", cd_kOpenRead), -1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(cd_Size(h[i]), 100);
      EXPECT_EQ(ReadAll(h[i], 100), Pattern(100, static_cast<unsigned>(i)));
    }
    EXPECT_EQ(cd_Close(h[2]), 1);
    // The upper-case name also opens f4.txt, so names match without regard to case.
    EXPECT_EQ(cd_Open("F4.TXT", cd_kOpenRead), 2) << "the freed handle is reused";
    for (int i = 0; i < 4; ++i) cd_Close(i);
  }));
}

TEST(cd_File, MissingWrittenAndEmptyFiles) {
  ExpectOk(RunWithDisc(SmallDisc(), [] {
    EXPECT_EQ(cd_Exists("big.bin"), 1);
    EXPECT_EQ(cd_Exists("BIG.BIN"), 1);
    EXPECT_EQ(cd_Exists("missing.bin"), 0);
    EXPECT_EQ(cd_Open("missing.bin", cd_kOpenRead), -1);
    // Write mode is refused on the disc, even for a file that exists.
    EXPECT_EQ(cd_Open("big.bin", cd_kOpenWrite), -1) << "the disc is read only";
    EXPECT_EQ(cd_Exists(std::string(300, 'a').c_str()), 0) << "a name too long for the search";
    int size = -1;
    // An empty file loads as null, and the size is set to 0 just as for a missing file.
    EXPECT_EQ(cd_LoadFile("empty.txt", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(cd_LoadFile("missing.bin", &size), nullptr);
    EXPECT_EQ(size, 0);
    u8* block = static_cast<u8*>(cd_LoadFile("big.bin", &size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::vector<u8>(block, block + size), Pattern(40000));
    // The loaded block comes from the heap, so the caller frees it.
    Mem_Free(block);

    io_FileWriter writer("journal.jnl");
    // The writer's file cannot be opened, so writes are dropped and Tell stays at 0.
    EXPECT_FALSE(writer.IsOpen());
    writer.WriteString("nothing");
    EXPECT_EQ(writer.Tell(), 0);
  }));
}

TEST(cd_File, ReadsWholeFilesAndCountsEveryByteDelivered) {
  ExpectOk(RunWithDisc(SmallDisc(), [] {
    const int before = cd_BytesRead;
    const int h = cd_Open("big.bin", cd_kOpenRead);
    EXPECT_EQ(ReadAll(h, 40000), Pattern(40000));
    // cd_BytesRead counts bytes handed to the caller: 40000 here, and 240000 once huge.bin is read
    // too.
    EXPECT_EQ(cd_BytesRead - before, 40000);
    cd_Close(h);

    // In odd pieces across both buffers and many refills.
    const int g = cd_Open("huge.bin", cd_kOpenRead);
    std::vector<u8> got;
    // Piece sizes run 1, 4, 13, 40, 121, 364, 1093, 3280, 9841, 9579, and so on. Each is capped at
    // what is left of the file, so reads end at every kind of offset across buffer refills.
    for (int piece = 1; got.size() < 200000; piece = piece * 3 % 9973 + 1) {
      int n = std::min<int>(piece, 200000 - static_cast<int>(got.size()));
      std::vector<u8> part = ReadAll(g, n);
      got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, Pattern(200000, 7));
    EXPECT_EQ(cd_BytesRead - before, 240000);
    cd_Close(g);
  }));
}

TEST(cd_File, SeeksInsideTheBuffersCostNoDiscRead) {
  ExpectOk(RunWithDisc(SmallDisc(), [] {
    const std::vector<u8> file = Pattern(200000, 7);
    const int h = cd_Open("huge.bin", cd_kOpenRead);
    ReadAll(h, 10);
    u64 t = host::Now();
    EXPECT_EQ(cd_Seek(h, 5000, 0), 5000);  // in the first buffer
    EXPECT_EQ(ReadAll(h, 4), std::vector<u8>(file.begin() + 5000, file.begin() + 5004));
    // Whence 1 is relative: 5004 after the last read, plus 14996, gives 20000.
    EXPECT_EQ(cd_Seek(h, 14996, 1), 20000);  // in the second
    EXPECT_EQ(ReadAll(h, 4), std::vector<u8>(file.begin() + 20000, file.begin() + 20004));
    // An unchanged host clock shows no read was waited for.
    EXPECT_EQ(host::Now(), t) << "no disc read waited for";

    EXPECT_EQ(cd_Seek(h, 100001, 0), 100001);  // outside: 32 KB from its sector
    EXPECT_EQ(ReadAll(h, 3), std::vector<u8>(file.begin() + 100001, file.begin() + 100004));
    // A seek outside the buffers must wait for a disc read, so time has passed.
    EXPECT_GT(host::Now(), t);
    t = host::Now();
    EXPECT_EQ(ReadAll(h, 30000), std::vector<u8>(file.begin() + 100004, file.begin() + 130004));

    // From the end; a relative seek counts from one still pending; the file's bounds
    // hold.
    EXPECT_EQ(cd_Seek(h, 10, 2), 199990);
    // The relative seek counts from the pending position, 199990, not from where data was last
    // read.
    EXPECT_EQ(cd_Seek(h, -5, 1), 199985);
    EXPECT_EQ(ReadAll(h, 5), std::vector<u8>(file.begin() + 199985, file.begin() + 199990));
    // The position is clamped to the file: −1 becomes 0.
    EXPECT_EQ(cd_Seek(h, -1, 0), 0);
    EXPECT_EQ(cd_Seek(h, 5, 2), 199995);
    // 199995 + 100 is clamped to the file size.
    EXPECT_EQ(cd_Seek(h, 100, 1), 200000);
    cd_Close(h);
  }));
}

TEST(cd_File, MapAndConsumeReadInPlace) {
  ExpectOk(RunWithDisc(SmallDisc(), [] {
    const std::vector<u8> file = Pattern(200000, 7);
    const int h = cd_Open("huge.bin", cd_kOpenRead);
    std::vector<u8> got;
    while (got.size() < 70000) {
      const u8* next = nullptr;
      // cd_Map returns the count of bytes readable in place at next. cd_Consume marks them read up
      // to the pointer given, so taking at most 5000 leaves the rest for the next Map.
      int n = cd_Map(h, &next);
      ASSERT_GE(n, 1);
      int take = std::min(n, 5000);  // part of a span, then the rest of it
      got.insert(got.end(), next, next + take);
      cd_Consume(h, next + take);
    }
    EXPECT_EQ(got, std::vector<u8>(file.begin(), file.begin() + static_cast<long>(got.size())));
    // Reading on with cd_Read continues where the mapped bytes ended.
    EXPECT_EQ(ReadAll(h, 10), std::vector<u8>(file.begin() + static_cast<long>(got.size()),
                                               file.begin() + static_cast<long>(got.size()) + 10));
    cd_Close(h);
  }));
}

TEST(cd_File, RefusedReadsAreRetried) {
  ExpectOk(RunWithDisc(SmallDisc(), [] {
    // The drive refuses the next three reads. The data read afterwards must still match.
    host::cd::InjectRefusedReads(3);
    cd_RequestSettle();
    const int h = cd_Open("big.bin", cd_kOpenRead);
    EXPECT_EQ(ReadAll(h, 40000), Pattern(40000));
    cd_Close(h);
    // Two files read in turn: each one's read-ahead waits for the other's.
    const int a = cd_Open("f0.txt", cd_kOpenRead);
    const int b = cd_Open("f1.txt", cd_kOpenRead);
    EXPECT_EQ(ReadAll(b, 100), Pattern(100, 1));
    EXPECT_EQ(ReadAll(a, 100), Pattern(100, 0));
    cd_Close(a);
    cd_Close(b);
  }));
}

TEST(cd_File, AReadTheDriveKeepsRefusingStopsTheProgram) {
  host::RunResult r = RunWithDisc(SmallDisc(), [] {
    // The refusals never end, so the read must stop the program with status 3 and "Disc read
    // failed". ADD_FAILURE is reached only if the read returns.
    host::cd::InjectRefusedReads(1000000);
    int h = cd_Open("big.bin", cd_kOpenRead);
    ReadAll(h, 100);
    ADD_FAILURE() << "a disc that cannot be read must stop the program";
  });
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.text.find("Disc read failed"), std::string::npos) << r.text;
}

TEST(cd_File, MakesModulePaths) {
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"iop/sio2man.irx", "cdrom0:\\IOP\\SIO2MAN.IRX"},
      {"host0:iop/padman.irx", "cdrom0:\\IOP\\PADMAN.IRX"},
      {"cdrom0:\\iop\\ioprp23.img", "CDROM0:\\IOP\\IOPRP23.IMG"},
      {"a", "cdrom0:\\A"},
      {"", "cdrom0:\\"},
  };
  for (const Case& c : cases) {
    char dst[64];
    EXPECT_TRUE(cd_MakePath(dst, sizeof dst, c.name));
    EXPECT_STREQ(dst, c.path) << c.name;
  }
  char small[12];
  // The result needs 23 characters plus the terminator, more than 12 bytes, so it fails and leaves
  // an empty string.
  EXPECT_FALSE(cd_MakePath(small, sizeof small, "iop/sio2man.irx"));
  EXPECT_STREQ(small, "");
}

TEST(io_CdFileStream, ReadsToTheEndOfItsFileAndNoFurther) {
  ExpectOk(RunWithDisc(SmallDisc(), [] {
    // Name and extension are joined to open f3.txt.
    io_CdFileStream s("f3", ".txt");
    ASSERT_TRUE(s.IsOpen());
    EXPECT_EQ(s.Available(), 100);
    EXPECT_NE(s.Date(), nullptr);
    EXPECT_EQ(s.ReadByte(), 3);
    // Seeking 10 from the end puts the position at 90, leaving 10 bytes.
    s.Seek(10, 2);
    EXPECT_EQ(s.Available(), 10);
    u8 out[16];
    std::memset(out, 0xAA, sizeof out);
    s.Read(out, 16);
    // Offsets 90 and 99 hold 93 and 102. The six bytes past the end read as zeros.
    EXPECT_EQ(out[0], 93);
    EXPECT_EQ(out[9], 102);
    EXPECT_EQ(out[10], 0) << "past the end: zeros, not the next file";
    EXPECT_EQ(s.Available(), 0);
    // Map and Consume leave the stream's own count; a relative seek puts it right.
    s.Seek(0, 0);
    const u8* next = nullptr;
    ASSERT_GE(s.Map(&next), 20);
    s.Consume(next + 20);
    // Map and Consume do not update the stream's own count, so it still shows all 100 bytes.
    EXPECT_EQ(s.Available(), 100);
    s.Seek(0, 1);
    // The relative seek of 0 brings the count into line with the 20 consumed bytes, and the next
    // byte comes from offset 20.
    EXPECT_EQ(s.Available(), 80);
    EXPECT_EQ(s.ReadByte(), 23);

    // A null extension opens nothing, and an unopened stream reports 0 available.
    io_CdFileStream missing("nothing", nullptr);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Available(), 0);
    io_CdFileStream tooLong(std::string(130, 'a').c_str(), ".txt");
    EXPECT_FALSE(tooLong.IsOpen());
  }));
}

TEST(io_FileInStream, BufferedReadsAndSeeksMatchTheFile) {
  ExpectOk(RunWithDisc(SmallDisc(), [] {
    const std::vector<u8> file = Pattern(40000);
    // The buffer is 1000 bytes, so the pieces below (6512 bytes in all) start and end both inside
    // and across refills.
    io_FileInStream s("big", ".bin", 1000);
    EXPECT_EQ(s.Available(), 40000);
    std::vector<u8> got(40000);
    int at = 0;
    for (int piece : {1, 999, 1, 2500, 7, 4, 3000}) {
      s.Read(got.data() + at, piece);
      at += piece;
    }
    s.Read(got.data() + at, 40000 - at);
    EXPECT_EQ(got, file);
    EXPECT_EQ(s.Available(), 0);
    s.Seek(30000, 0);
    EXPECT_EQ(s.ReadByte(), file[30000]);
    s.Seek(500, 1);
    // Reading one byte at 30000 leaves the position at 30001, so the 500-byte skip lands on 30501.
    EXPECT_EQ(s.ReadByte(), file[30501]);
    s.Seek(4, 2);
    EXPECT_EQ(s.Available(), 4);
    u8 tail[6];
    // From 39996 only four bytes remain. tail[4] and tail[5] read past the end and come back as
    // zeros.
    s.Read(tail, 6);
    EXPECT_EQ(tail[3], file[39999]);
    EXPECT_EQ(tail[4], 0);
  }));
}

}  // namespace
