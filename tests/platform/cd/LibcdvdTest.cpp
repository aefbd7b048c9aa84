/*
 * Drives the emulated disc library against a test disc image. Each test builds a cdtest::TestDisc
 * and runs its body inside the machine through disc.Run, then checks the returned status and text
 * afterwards. Reads go through sceCdRead into console memory and finish through sceCdSync. Their
 * elapsed virtual time is compared with the drive's command, seek and per-sector costs, and file
 * lookups use sceCdSearchFile through Find. Host::cd injection calls set refusals, read errors,
 * not-ready spells or missing files ahead of the calls they affect. Streaming needs sceCdStInit
 * before sceCdStStart; the last tests cover the clock, real time and boot-time image checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/cd/CdDrive.h"
#include "platform/cd/libcdvd.h"
#include "platform/ee/eekernel.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"
#include "tests/platform/cd/CdTestDisc.h"

namespace {

using host::cd::kCommandNs;
using host::cd::kSectorNs;
using host::cd::kSeekNs;
// Nanoseconds per millisecond, in the same units as host::Now() and the drive's costs, so 50 * kMs
// is a 50 ms not-ready spell.
constexpr std::uint64_t kMs = 1'000'000;

// Console memory for the drive to read into.
u8* Buffer(u32 offset = 0) { return reinterpret_cast<u8*>(static_cast<std::uintptr_t>(0x00200000u + offset)); }

// Shared by every read and stream start; the sector-size field selects 2048-byte sectors, which
// every size and offset check here assumes.
sceCdRMode g_mode = {32, 0, SCECdSecS2048, 0};

// Records a test failure naming the path if the search does not return 1, and the test then goes
// on with whatever entry came back.
sceCdlFILE Find(const char* name) {
  sceCdlFILE file{};
  EXPECT_EQ(sceCdSearchFile(&file, name), 1) << name;
  return file;
}

// Compares console memory with a slice of a file's bytes; offset + bytes must stay within
// expected, since memcmp checks no bounds.
bool Equal(const u8* data, const std::vector<std::uint8_t>& expected, std::size_t offset, std::size_t bytes) {
  return std::memcmp(data, expected.data() + offset, bytes) == 0;
}

// Counted by the handler below so the first test can show the machine kept running while a read
// was in flight.
int g_vblanks = 0;
int CountVblank(int) {
  ++g_vblanks;
  return 0;
}

// A read is taken, refused while in flight, and ends through the kernel after the
// drive's time, while the machine goes on (the vertical blank keeps coming); a read
// that starts where the last one ended needs no seek; a read goes on across a file's
// end into the next file on the disc.
TEST(LibcdvdTest, ReadsCompleteInTheBackgroundOneAtATime) {
  cdtest::TestDisc disc;
  const auto result = disc.Run([&disc] {
    EXPECT_EQ(sceCdInit(SCECdINIT), 1);
    EXPECT_EQ(sceCdMmode(SCECdDVD), 1);
    EXPECT_EQ(sceCdDiskReady(0), SCECdComplete);
    EXPECT_EQ(sceCdStatus(), SCECdStatPause);
    const sceCdlFILE first = Find("\\DATA\\FIRST.BIN;1");
    AddIntcHandler(INTC_VBLANK_S, CountVblank, 0);
    EnableIntc(INTC_VBLANK_S);

    // 0xee marks the buffer so the check after the refused read can show that nothing has landed
    // yet.
    std::memset(Buffer(), 0xee, 5 * 2048);
    const std::uint64_t start = host::Now();
    // FIRST.BIN is 3 * 2048 + 100 bytes and so takes four sectors; the fifth is SECOND.BIN's
    // first, which the search test shows starts four sectors later.
    EXPECT_EQ(sceCdRead(first.lsn, 5, Buffer(), &g_mode), 1);
    EXPECT_EQ(sceCdStatus(), SCECdStatSeek);
    const int vblanks = g_vblanks;
    // With 1 the sync only asks and returns 1 while the read is busy; with 0 it blocks, and both
    // return 0 once the read has ended.
    EXPECT_EQ(sceCdSync(1), 1);
    EXPECT_EQ(sceCdRead(first.lsn, 1, Buffer(0x10000), &g_mode), 0);  // one read in flight
    EXPECT_EQ(Buffer()[0], 0xee);
    EXPECT_EQ(sceCdSync(0), 0);
    // The first read after the search pays a seek; the later read, which starts where this one
    // ended, pays none.
    EXPECT_EQ(host::Now() - start, kCommandNs + kSeekNs + 5 * kSectorNs);
    EXPECT_GT(g_vblanks, vblanks);
    EXPECT_EQ(sceCdSync(1), 0);
    EXPECT_EQ(sceCdGetError(), SCECdErNO);
    EXPECT_EQ(sceCdStatus(), SCECdStatPause);
    // Only the file's own 3 * 2048 + 100 bytes are compared; the rest of the fourth sector is not
    // checked.
    EXPECT_TRUE(Equal(Buffer(), disc.Data("data/first.bin"), 0, 3 * 2048 + 100));
    // The fifth sector holds SECOND.BIN's start, showing the read ran on past FIRST.BIN's end.
    EXPECT_TRUE(Equal(Buffer(4 * 2048), disc.Data("data/second.bin"), 0, 2048));

    const std::uint64_t next = host::Now();
    // Starts at first.lsn + 5, exactly where the last read stopped, so the elapsed time is the
    // command plus one sector and no kSeekNs.
    EXPECT_EQ(sceCdRead(first.lsn + 5, 1, Buffer(), &g_mode), 1);
    EXPECT_EQ(sceCdSync(0), 0);
    EXPECT_EQ(host::Now() - next, kCommandNs + kSectorNs);
    // That sector is SECOND.BIN's second one, so it is compared at offset 2048 within that file.
    EXPECT_TRUE(Equal(Buffer(), disc.Data("data/second.bin"), 2048, 2048));
    return 0;
  });
  EXPECT_EQ(result.status, 0) << result.text;
}

TEST(LibcdvdTest, TheLastSectorReadsAndThePastEndIsAnError) {
  cdtest::TestDisc disc;
  const auto result = disc.Run([] {
    // SectorCount is the image's length, so sectors - 1 is the last readable LSN.
    const u32 sectors = host::cd::Image()->SectorCount();
    const struct {
      u32 lsn, count;
      int error;
    } cases[] = {{sectors - 1, 1, SCECdErNO}, {sectors - 1, 2, SCECdErEOM}, {sectors, 1, SCECdErEOM}};
    for (const auto& c : cases) {
      // Even out-of-range reads are accepted with 1; the end-of-media error only shows through
      // sceCdGetError after the sync.
      EXPECT_EQ(sceCdRead(c.lsn, c.count, Buffer(), &g_mode), 1);
      sceCdSync(0);
      EXPECT_EQ(sceCdGetError(), c.error) << c.lsn << " " << c.count;
    }
    return 0;
  });
  EXPECT_EQ(result.status, 0) << result.text;
}

TEST(LibcdvdTest, SearchFillsTheDirectoryEntry) {
  cdtest::TestDisc disc;
  const auto result = disc.Run([] {
    const sceCdlFILE wad = Find("\\VANTRA_2001.WAD;1");
    EXPECT_EQ(wad.size, 2048u);
    EXPECT_STREQ(wad.name, "VANTRA_2001.WAD");  // "VANTRA_2001.WAD;1" cut to 15 characters
    const u8 date[8] = {0, 0, 0, 1, 10, 0xd1, 0x07, 0};  // 2001-10-01 00:00:00
    EXPECT_EQ(std::memcmp(wad.date, date, 8), 0);
    EXPECT_EQ(wad.flag, 0u);
    EXPECT_EQ(Find("/vantra_2001.wad;1").lsn, wad.lsn);
    const sceCdlFILE first = Find("\\DATA\\FIRST.BIN;1");
    // The size is exact in bytes, not rounded up to whole sectors.
    EXPECT_EQ(first.size, 3u * 2048 + 100);
    EXPECT_EQ(Find("\\DATA\\SECOND.BIN;1").lsn, first.lsn + 4);  // contiguous, sector-aligned
    sceCdlFILE none{};
    // A missing file misses, and so do a path with a .. component and a device-prefixed path
    // below; each search returns 0.
    EXPECT_EQ(sceCdSearchFile(&none, "\\DATA\\NONE.BIN;1"), 0);
    EXPECT_EQ(sceCdSearchFile(&none, "\\DATA\\..\\VANTRA_2001.WAD;1"), 0);
    EXPECT_EQ(sceCdSearchFile(&none, "cdrom0:\\VANTRA_2001.WAD;1"), 0);
    return 0;
  });
  EXPECT_EQ(result.status, 0) << result.text;
}

TEST(LibcdvdTest, InjectedRefusalsAndReadErrors) {
  cdtest::TestDisc disc;
  const auto result = disc.Run([&disc] {
    const sceCdlFILE first = Find("\\DATA\\FIRST.BIN;1");
    // The next two reads are refused at once with 0, and the third is accepted and delivers the
    // data as usual.
    host::cd::InjectRefusedReads(2);
    EXPECT_EQ(sceCdRead(first.lsn, 1, Buffer(), &g_mode), 0);
    EXPECT_EQ(sceCdRead(first.lsn, 1, Buffer(), &g_mode), 0);
    EXPECT_EQ(sceCdRead(first.lsn, 1, Buffer(), &g_mode), 1);
    sceCdSync(0);
    EXPECT_EQ(sceCdGetError(), SCECdErNO);
    EXPECT_TRUE(Equal(Buffer(), disc.Data("data/first.bin"), 0, 2048));

    // One read error: the next accepted read ends with SCECdErREAD and copies nothing into the
    // buffer.
    host::cd::InjectReadErrors(1);
    std::memset(Buffer(), 0xee, 2048);
    EXPECT_EQ(sceCdRead(first.lsn + 1, 1, Buffer(), &g_mode), 1);
    sceCdSync(0);
    EXPECT_EQ(sceCdGetError(), SCECdErREAD);
    EXPECT_EQ(Buffer()[0], 0xee);  // nothing transferred
    // The same sector read again succeeds, so the injected error is used up by one read.
    EXPECT_EQ(sceCdRead(first.lsn + 1, 1, Buffer(), &g_mode), 1);
    sceCdSync(0);
    EXPECT_EQ(sceCdGetError(), SCECdErNO);
    EXPECT_TRUE(Equal(Buffer(), disc.Data("data/first.bin"), 2048, 2048));
    return 0;
  });
  EXPECT_EQ(result.status, 0) << result.text;
}

// While the disc spins up it is not ready: the ready test says so, searches miss, the
// blocking ready test waits it out and a read starts only afterwards.
TEST(LibcdvdTest, InjectedDiscNotReady) {
  cdtest::TestDisc disc;
  const auto result = disc.Run([] {
    // Looked up before the injection because searches miss while the disc is not ready.
    const sceCdlFILE first = Find("\\DATA\\FIRST.BIN;1");
    std::uint64_t start = host::Now();
    host::cd::InjectNotReady(50 * kMs);
    // sceCdDiskReady(1) only asks, while sceCdDiskReady(0) below blocks until the spell ends,
    // exactly 50 ms later.
    EXPECT_EQ(sceCdDiskReady(1), SCECdNotReady);
    EXPECT_EQ(sceCdStatus(), SCECdStatSpin);
    sceCdlFILE file{};
    EXPECT_EQ(sceCdSearchFile(&file, "\\DATA\\FIRST.BIN;1"), 0);
    EXPECT_EQ(sceCdDiskReady(0), SCECdComplete);
    EXPECT_EQ(host::Now() - start, 50 * kMs);
    EXPECT_EQ(sceCdSearchFile(&file, "\\DATA\\FIRST.BIN;1"), 1);

    start = host::Now();
    host::cd::InjectNotReady(50 * kMs);
    // Issued during the spell, the read is accepted, but its time only starts counting at the
    // spell's end: 50 ms, then command, seek and two sectors.
    EXPECT_EQ(sceCdRead(first.lsn, 2, Buffer(), &g_mode), 1);
    sceCdSync(0);
    EXPECT_EQ(host::Now() - start, 50 * kMs + kCommandNs + kSeekNs + 2 * kSectorNs);
    return 0;
  });
  EXPECT_EQ(result.status, 0) << result.text;
}

TEST(LibcdvdTest, InjectedMissingFile) {
  cdtest::TestDisc disc;
  const auto result = disc.Run([] {
    sceCdlFILE file{};
    // The first injection names a host-style path and fails the next two searches for that file;
    // the second has no count, and the WAD search fails in all five tries below.
    host::cd::InjectMissingFile("data/first.bin", 2);
    host::cd::InjectMissingFile("\\VANTRA_2001.WAD;1");
    EXPECT_EQ(sceCdSearchFile(&file, "\\DATA\\FIRST.BIN;1"), 0);
    // The lowercase form uses up the same injection, so it matches regardless of case.
    EXPECT_EQ(sceCdSearchFile(&file, "\\data\\first.bin;1"), 0);
    // With both misses used up, the third search finds the file.
    EXPECT_EQ(sceCdSearchFile(&file, "\\DATA\\FIRST.BIN;1"), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sceCdSearchFile(&file, "\\VANTRA_2001.WAD;1"), 0);
    // Injections aimed at other files leave SECOND.BIN findable.
    EXPECT_EQ(sceCdSearchFile(&file, "\\DATA\\SECOND.BIN;1"), 1);
    return 0;
  });
  EXPECT_EQ(result.status, 0) << result.text;
}

// The stream fills its ring in I/O-processor memory bank by bank; reads of any size
// take the sectors in disc order across bank and ring boundaries; seek and stop.
TEST(LibcdvdTest, StreamingReadsInOrderAcrossBanks) {
  cdtest::TestDisc disc;
  const auto result = disc.Run([&disc] {
    const std::vector<std::uint8_t>& music = disc.Data("stream/music.pcm");
    const sceCdlFILE file = Find("\\STREAM\\MUSIC.PCM;1");
    constexpr u32 kRing = 0x100000;  // I/O-processor memory
    EXPECT_EQ(sceCdStStart(file.lsn, &g_mode), 0);  // not initialised
    // The ring is 80 * 2048 = 0x28000 bytes, so placed at 0x1f0000 it would run to 0x218000.
    EXPECT_EQ(sceCdStInit(80, 5, 0x1f0000), 0);     // does not fit in I/O-processor memory
    // The chunk sizes below add up to 200 sectors, more than twice this 80-sector ring, so the
    // reads wrap it.
    EXPECT_EQ(sceCdStInit(80, 5, kRing), 1);
    EXPECT_EQ(sceCdStStart(file.lsn, &g_mode), 1);
    // Nothing is buffered right after the start.
    EXPECT_EQ(sceCdStStat(), 0);
    u32 err = 99;
    // A non-blocking read with nothing buffered returns 0 sectors and reports no error.
    EXPECT_EQ(sceCdStRead(32, Buffer(), STMNBLK, &err), 0);
    EXPECT_EQ(err, static_cast<u32>(SCECdErNO));

    std::size_t at = 0;
    for (u32 chunk : {32u, 32u, 7u, 32u, 41u, 32u, 24u}) {
      // A blocking read waits until the whole chunk is in and returns its sector count; at tracks
      // the file's byte offset across chunks.
      EXPECT_EQ(sceCdStRead(chunk, Buffer(), STMBLK, &err), static_cast<int>(chunk));
      EXPECT_EQ(err, static_cast<u32>(SCECdErNO));
      EXPECT_TRUE(Equal(Buffer(), music, at, chunk * 2048)) << "at sector " << at / 2048;
      // The buffered count never exceeds the ring's 80 sectors.
      EXPECT_LE(sceCdStStat(), 80);
      at += chunk * 2048;
    }
    // The ring lies where it was put.
    EXPECT_TRUE(std::any_of(host::IopRam() + kRing, host::IopRam() + kRing + 80 * 2048, [](u8 b) { return b != 0; }));

    // The seek moves the stream to a new LSN; the next read starts at the file's sector 10, not at
    // what was buffered before.
    EXPECT_EQ(sceCdStSeek(file.lsn + 10), 1);
    EXPECT_EQ(sceCdStRead(5, Buffer(), STMBLK, &err), 5);
    EXPECT_TRUE(Equal(Buffer(), music, 10 * 2048, 5 * 2048));

    // After the stop nothing is buffered, reads return 0 sectors and a seek is refused.
    EXPECT_EQ(sceCdStStop(), 1);
    EXPECT_EQ(sceCdStStat(), 0);
    EXPECT_EQ(sceCdStRead(5, Buffer(), STMBLK, &err), 0);
    EXPECT_EQ(sceCdStSeek(file.lsn), 0);
    return 0;
  });
  EXPECT_EQ(result.status, 0) << result.text;
}

// A bank that fails ends a blocking read early with the error; the drive tries the
// same sectors again, so nothing is skipped. At the end of the disc the read comes
// back short with the end-of-media error.
TEST(LibcdvdTest, StreamingReadErrorsAndTheEndOfTheDisc) {
  cdtest::TestDisc disc;
  const auto result = disc.Run([&disc] {
    const std::vector<std::uint8_t>& music = disc.Data("stream/music.pcm");
    const sceCdlFILE file = Find("\\STREAM\\MUSIC.PCM;1");
    // A 96-sector ring here, and the injected error hits the first bank the stream fills.
    EXPECT_EQ(sceCdStInit(96, 6, 0x100000), 1);
    host::cd::InjectReadErrors(1);
    EXPECT_EQ(sceCdStStart(file.lsn, &g_mode), 1);
    u32 err = 0;
    // The blocking read returns 0 sectors with SCECdErREAD instead of passing over the failed
    // sectors.
    EXPECT_EQ(sceCdStRead(32, Buffer(), STMBLK, &err), 0);
    EXPECT_EQ(err, static_cast<u32>(SCECdErREAD));
    // The retry yields the file from its first sector, so the failed sectors were read again.
    EXPECT_EQ(sceCdStRead(32, Buffer(), STMBLK, &err), 32);
    EXPECT_EQ(err, static_cast<u32>(SCECdErNO));
    EXPECT_TRUE(Equal(Buffer(), music, 0, 32 * 2048));

    const u32 sectors = host::cd::Image()->SectorCount();
    // Twenty sectors before the end, so a 32-sector read comes back with 20 and SCECdErEOM.
    EXPECT_EQ(sceCdStSeek(sectors - 20), 1);
    EXPECT_EQ(sceCdStRead(32, Buffer(), STMBLK, &err), 20);
    EXPECT_EQ(err, static_cast<u32>(SCECdErEOM));
    return 0;
  });
  EXPECT_EQ(result.status, 0) << result.text;
}

// In virtual time the clock starts at the given date and runs with machine time, in
// binary-coded decimal, across the year's end.
TEST(LibcdvdTest, ClockRunsFromItsStartDateInVirtualTime) {
  cdtest::TestDisc disc;
  host::MachineOptions options;
  // In virtual time the clock starts from this date at boot.
  options.startDate = "2001-12-31 23:59:58";
  const auto result = disc.Run(
      [] {
        sceCdCLOCK clock{};
        EXPECT_EQ(sceCdReadClock(&clock), 1);
        const u8 start[8] = {0, 0x58, 0x59, 0x23, 0, 0x31, 0x12, 0x01};
        EXPECT_EQ(std::memcmp(&clock, start, 8), 0);
        // 3'000'000'000 ns is three seconds, so from 23:59:58 on 2001-12-31 the clock should read
        // 00:00:01 on 2002-01-01, across the day, month and year.
        host::ConsumeTime(3'000'000'000ull);
        sceCdReadClock(&clock);
        const u8 later[8] = {0, 0x01, 0x00, 0x00, 0, 0x01, 0x01, 0x02};
        EXPECT_EQ(std::memcmp(&clock, later, 8), 0);
        return 0;
      },
      options);
  EXPECT_EQ(result.status, 0) << result.text;
  std::string error;
  // 2001 is no leap year, so February 29 is refused, as is text that is no date at all; 2004 is a
  // leap year, and a T between the date and the time is accepted.
  EXPECT_FALSE(host::cd::SetClockStart("2001-02-29 00:00:00", &error));
  EXPECT_FALSE(host::cd::SetClockStart("yesterday", &error));
  EXPECT_TRUE(host::cd::SetClockStart("2004-02-29T10:00:00", &error));
}

// In real time the drive works the same, in host time; the clock reads the host's.
TEST(LibcdvdTest, WorksInRealTime) {
  cdtest::TestDisc disc;
  host::MachineOptions options;
  // Host time drives the drive here, so only the data is checked, not exact timings.
  options.virtualTime = false;
  const auto result = disc.Run(
      [&disc] {
        const sceCdlFILE music = Find("\\STREAM\\MUSIC.PCM;1");
        EXPECT_EQ(sceCdRead(music.lsn, 8, Buffer(), &g_mode), 1);
        EXPECT_EQ(sceCdSync(0), 0);
        EXPECT_TRUE(Equal(Buffer(), disc.Data("stream/music.pcm"), 0, 8 * 2048));
        EXPECT_EQ(sceCdStInit(80, 5, 0x100000), 1);
        EXPECT_EQ(sceCdStStart(music.lsn, &g_mode), 1);
        u32 err = 0;
        EXPECT_EQ(sceCdStRead(40, Buffer(), STMBLK, &err), 40);
        EXPECT_TRUE(Equal(Buffer(), disc.Data("stream/music.pcm"), 0, 40 * 2048));
        sceCdStStop();
        sceCdCLOCK clock{};
        EXPECT_EQ(sceCdReadClock(&clock), 1);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm_year counts from 1900, so % 100 gives the two-digit year, packed as binary-coded
        // decimal: tm_year 125 gives 25, stored as 0x25.
        EXPECT_EQ(clock.year, (local.tm_year % 100 / 10) << 4 | local.tm_year % 10);
        return 0;
      },
      options);
  EXPECT_EQ(result.status, 0) << result.text;
}

TEST(LibcdvdTest, AReadIntoHostMemoryIsADeviceFault) {
  cdtest::TestDisc disc;
  const auto result = disc.Run([] {
    // This host array is not console memory; the read stops the machine with a device fault whose
    // text names sceCdRead.
    static u8 hostBuffer[2048];
    sceCdRead(Find("\\VANTRA_2001.WAD;1").lsn, 1, hostBuffer, &g_mode);
    return 0;
  });
  EXPECT_EQ(result.status, host::kExitDeviceFault);
  EXPECT_NE(result.text.find("sceCdRead"), std::string::npos) << result.text;
}

TEST(LibcdvdTest, AnUnusableImageStopsTheBootWithOneMessage) {
  cdtest::TestDisc disc;
  host::MachineOptions options;
  std::string error;
  // A path that does not exist fails with the system's open error inside one message.
  options.disc = disc.path() + ".missing";
  EXPECT_FALSE(host::cd::ResetAtBoot(options, &error));
  EXPECT_EQ(error, "disc image \"" + options.disc + "\": cannot open it: No such file or directory");
  // A device file is refused as not a regular file.
  options.disc = "/dev/null";
  EXPECT_FALSE(host::cd::ResetAtBoot(options, &error));
  EXPECT_EQ(error, "disc image \"/dev/null\": not a regular file");
  // Only the real image succeeds and leaves Image() set.
  options.disc = disc.path();
  EXPECT_TRUE(host::cd::ResetAtBoot(options, &error)) << error;
  EXPECT_NE(host::cd::Image(), nullptr);
}

}  // namespace
