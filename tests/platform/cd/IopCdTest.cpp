/*
 * Exercises the emulated CD drive from the I/O processor: the file calls on the disc device with
 * their timing, seeks, limits and refusals; one drive shared by both processors, with their reads
 * lined up in machine time; and streaming into an I/O-processor ring with a read callback. Each
 * test writes a TestDisc, publishes it through g_disc so the argument-less thread bodies can reach
 * its expected bytes, and boots a machine on it. Bodies launched through OnIop run on the I/O
 * processor and must set g_done as their last step, since the main processor spins until they do.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/cd/CdDrive.h"
#include "platform/cd/cdvdman.h"
#include "platform/cd/ioman.h"
#include "platform/cd/libcdvd.h"
#include "platform/iop/iopkernel.h"
#include "platform/machine/Machine.h"
#include "tests/platform/cd/CdTestDisc.h"

namespace {

using host::cd::kCommandNs;
using host::cd::kSectorNs;
using host::cd::kSeekNs;

// Set by each test before the machine boots; the thread bodies take no argument, so this is their
// only way to reach the disc's expected file bytes.
const cdtest::TestDisc* g_disc = nullptr;
// Atomic because it is written on the I/O processor's thread and polled from the main processor's.
std::atomic<bool> g_done{false};

// Runs body on a thread of the I/O processor and waits, on the main processor, until it
// has finished.
void OnIop(void (*body)(void*)) {
  // Cleared before the launch so that a flag left set by an earlier body cannot end the wait
  // early.
  g_done = false;
  EXPECT_GT(host::LaunchThread(host::Cpu::Iop, body, nullptr, 50), 0);
  while (!g_done) host_SpinWait();
}

void FileCalls(void*) {
  const std::vector<std::uint8_t>& vag = g_disc->Data("sound/Fend/sounda0.vag");
  // The module's path form: upper case with backslashes, and one written as it came.
  int fd = iop::open("cdrom0:\\SOUND\\FEND\\SOUNDA0.VAG;1", iop::SCE_RDONLY);
  EXPECT_GE(fd, 1);
  // Mixed case with forward slashes resolves to the same file, yet each open gets its own
  // descriptor.
  const int other = iop::open("cdrom0:\\sound/Fend/sounda0.vag;1", iop::SCE_RDONLY);
  EXPECT_GE(other, 1);
  EXPECT_NE(fd, other);
  EXPECT_EQ(iop::close(other), 0);

  EXPECT_EQ(iop::lseek(fd, 0, iop::SCE_SEEK_END), 5000);
  EXPECT_EQ(iop::lseek(fd, 0, iop::SCE_SEEK_SET), 0);
  std::vector<std::uint8_t> buffer(4000, 0xee);
  const std::uint64_t start = host::Now();
  EXPECT_EQ(iop::read(fd, buffer.data(), 3000), 3000);
  // Bytes 0 to 2999 lie in sectors 0 and 1, so the clock moves by one command, one seek and two
  // sector times; the exact equality shows the thread was blocked for the whole transfer.
  EXPECT_EQ(host::Now() - start, kCommandNs + kSeekNs + 2 * kSectorNs);  // the thread waited for the drive
  EXPECT_EQ(std::memcmp(buffer.data(), vag.data(), 3000), 0);
  EXPECT_EQ(iop::read(fd, buffer.data(), 3000), 2000);  // up to the file's end
  EXPECT_EQ(std::memcmp(buffer.data(), vag.data() + 3000, 2000), 0);
  EXPECT_EQ(iop::read(fd, buffer.data(), 3000), 0);
  // Offset 4095 is the last byte of sector 1, so the two-byte read needs sectors 1 and 2.
  EXPECT_EQ(iop::lseek(fd, 4095, iop::SCE_SEEK_SET), 4095);
  EXPECT_EQ(iop::read(fd, buffer.data(), 2), 2);  // across a sector boundary
  EXPECT_EQ(std::memcmp(buffer.data(), vag.data() + 4095, 2), 0);
  // The read left the position at 4097; minus 10 gives 4087.
  EXPECT_EQ(iop::lseek(fd, -10, iop::SCE_SEEK_CUR), 4087);
  // A negative position, an unknown whence and a negative count are each refused with -EINVAL, not
  // clamped.
  EXPECT_EQ(iop::lseek(fd, -1, iop::SCE_SEEK_SET), -EINVAL);
  EXPECT_EQ(iop::lseek(fd, 0, 7), -EINVAL);
  EXPECT_EQ(iop::read(fd, buffer.data(), -1), -EINVAL);

  // The next drive read fails once and surfaces as -EIO; the descriptor stays open, since the
  // close that follows succeeds.
  host::cd::InjectReadErrors(1);
  EXPECT_EQ(iop::read(fd, buffer.data(), 10), -EIO);
  EXPECT_EQ(iop::close(fd), 0);
  // A second close, and any call on the closed descriptor, give -EBADF.
  EXPECT_EQ(iop::close(fd), -EBADF);
  EXPECT_EQ(iop::read(fd, buffer.data(), 10), -EBADF);
  EXPECT_EQ(iop::lseek(fd, 0, iop::SCE_SEEK_SET), -EBADF);

  const struct {
    const char* name;
    int flags;
    int result;
  } refused[] = {
      {"host0:dump.txt", iop::SCE_RDONLY, -ENODEV},
      {"cdrom1:\\VANTRA_2001.WAD;1", iop::SCE_RDONLY, -ENODEV},
      {"cdrom0:\\NONE.BIN;1", iop::SCE_RDONLY, -ENOENT},
      {"cdrom0:\\DATA\\..\\VANTRA_2001.WAD;1", iop::SCE_RDONLY, -ENOENT},
      {"cdrom0:/etc/passwd", iop::SCE_RDONLY, -ENOENT},
      {"cdrom0:\\VANTRA_2001.WAD;1", iop::SCE_WRONLY | iop::SCE_CREAT, -EROFS},
      {"cdrom0:\\VANTRA_2001.WAD;1", iop::SCE_RDWR, -EROFS},
  };
  // Another device or unit gives -ENODEV; names not on the disc, or ones that climb out through
  // dot-dot or use Unix paths, give -ENOENT; any write access gives -EROFS.
  for (const auto& c : refused) EXPECT_EQ(iop::open(c.name, c.flags), c.result) << c.name;
  // Makes the next lookup of this existing file fail, so the open below reports -ENOENT.
  host::cd::InjectMissingFile("\\VANTRA_2001.WAD;1", 1);
  EXPECT_EQ(iop::open("cdrom0:\\VANTRA_2001.WAD;1", iop::SCE_RDONLY), -ENOENT);

  std::vector<int> open;
  // Takes every descriptor slot with the same file; one more open gives -EMFILE, and then all of
  // them are closed.
  for (int i = 0; i < iop::kMaxOpenFiles; ++i) open.push_back(iop::open("cdrom0:\\VANTRA_2001.WAD;1", iop::SCE_RDONLY));
  for (int f : open) EXPECT_GE(f, 1);
  EXPECT_EQ(iop::open("cdrom0:\\VANTRA_2001.WAD;1", iop::SCE_RDONLY), -EMFILE);
  for (int f : open) iop::close(f);
  g_done = true;
}

TEST(IopCdTest, FileCallsOnTheDiscDevice) {
  cdtest::TestDisc disc;
  g_disc = &disc;
  const auto result = disc.Run([] {
    OnIop(FileCalls);
    return 0;
  });
  EXPECT_EQ(result.status, 0) << result.text;
}

// The machine time at which the I/O processor's read completed, for the main processor to compare.
std::uint64_t g_iopFinished = 0;
void ReadOneSector(void*) {
  std::uint8_t sector[16];
  const int fd = iop::open("cdrom0:\\VANTRA_2001.WAD;1", iop::SCE_RDONLY);
  // Sixteen bytes still cost a whole sector on the drive.
  EXPECT_EQ(iop::read(fd, sector, sizeof sector), 16);
  g_iopFinished = host::Now();
  iop::close(fd);
  g_done = true;
}

// One drive for both processors: a file read of the I/O processor waits for the main
// processor's read in flight, and the main processor's reads are refused while the I/O
// processor's is on the drive.
TEST(IopCdTest, BothProcessorsShareOneDrive) {
  cdtest::TestDisc disc;
  g_disc = &disc;
  const auto result = disc.Run([] {
    sceCdlFILE music{};
    EXPECT_EQ(sceCdSearchFile(&music, "\\STREAM\\MUSIC.PCM;1"), 1);
    sceCdRMode mode = {32, 0, SCECdSecS2048, 0};
    auto* buffer = reinterpret_cast<u8*>(static_cast<std::uintptr_t>(0x00200000u));
    const std::uint64_t start = host::Now();
    // The main processor's read holds the drive until eeEnd; the I/O processor's read started next
    // must queue behind it, so it ends one command, one seek and one sector later.
    EXPECT_EQ(sceCdRead(music.lsn, 100, buffer, &mode), 1);
    const std::uint64_t eeEnd = start + kCommandNs + kSeekNs + 100 * kSectorNs;
    OnIop(ReadOneSector);
    EXPECT_EQ(g_iopFinished, eeEnd + kCommandNs + kSeekNs + kSectorNs);

    g_done = false;
    host::LaunchThread(host::Cpu::Iop, ReadOneSector, nullptr, 50);
    while (sceCdStatus() == SCECdStatPause) host_SpinWait();  // the I/O processor's read began
    // While the I/O processor holds the drive, a main-processor read is refused with 0, not
    // queued.
    EXPECT_EQ(sceCdRead(music.lsn, 1, buffer, &mode), 0);
    EXPECT_EQ(sceCdSync(0), 0);  // waits for the drive, whoever holds it
    // The drive is idle by now, so the form that does not wait also reports 0.
    EXPECT_EQ(sceCdSync(1), 0);
    while (!g_done) host_SpinWait();
    return 0;
  });
  EXPECT_EQ(result.status, 0) << result.text;
}

std::atomic<int> g_callbacks{0};
// Set as the drive callback; streaming must report only read completions.
void CountCallback(int reason) {
  EXPECT_EQ(reason, iop::SCECdFuncRead);
  ++g_callbacks;
}

void Streaming(void*) {
  const std::vector<std::uint8_t>& music = g_disc->Data("stream/music.pcm");
  EXPECT_EQ(iop::sceCdDiskReady(0), SCECdComplete);
  sceCdlFILE file{};
  EXPECT_EQ(iop::sceCdSearchFile(&file, "\\STREAM\\MUSIC.PCM;1"), 1);
  static std::uint8_t hostRing[96 * 2048];
  EXPECT_EQ(iop::sceCdStInit(96, 6, hostRing), 0);  // the drive fills only I/O-processor memory
  void* ring = iop::AllocSysMemory(iop::ALLOC_FIRST, 96 * 2048, nullptr);
  ASSERT_NE(ring, nullptr);
  // A ring of the same size from the I/O processor's allocator is accepted.
  EXPECT_EQ(iop::sceCdStInit(96, 6, ring), 1);
  // No callback was set before, so the previous one handed back is null.
  EXPECT_EQ(iop::sceCdCallback(CountCallback), nullptr);
  sceCdRMode mode = {250, SCECdSpinNom, SCECdSecS2048, 0};
  EXPECT_EQ(iop::sceCdStStart(file.lsn, &mode), 1);
  // The reader's way: wait for the callback until the ring holds enough.
  while (iop::sceCdStStat() < 24) iop::DelayThread(1000);
  EXPECT_GE(g_callbacks.load(), 2);
  std::vector<std::uint8_t> buffer(40 * 2048);
  u32 err = 99;
  // A blocking read of 40 sectors from the stream's start, more than the 24 waited for, so it also
  // waits for the rest to arrive.
  EXPECT_EQ(iop::sceCdStRead(40, buffer.data(), STMBLK, &err), 40);
  EXPECT_EQ(err, static_cast<u32>(SCECdErNO));
  EXPECT_EQ(std::memcmp(buffer.data(), music.data(), buffer.size()), 0);

  host::cd::InjectReadErrors(1);
  EXPECT_EQ(iop::sceCdStSeek(file.lsn + 100), 1);
  // The injected error hits the first read after the seek to sector 100: it delivers nothing and
  // reports SCECdErREAD, which sceCdGetError also keeps; the retry then delivers sectors 100 to
  // 115.
  EXPECT_EQ(iop::sceCdStRead(16, buffer.data(), STMBLK, &err), 0);
  EXPECT_EQ(err, static_cast<u32>(SCECdErREAD));
  EXPECT_EQ(iop::sceCdGetError(), SCECdErREAD);
  EXPECT_EQ(iop::sceCdStRead(16, buffer.data(), STMBLK, &err), 16);
  EXPECT_EQ(std::memcmp(buffer.data(), music.data() + 100 * 2048, 16 * 2048), 0);

  EXPECT_EQ(iop::sceCdStStop(), 1);
  // Stopping empties the ring.
  EXPECT_EQ(iop::sceCdStStat(), 0);
  // Clearing the callback hands back CountCallback.
  EXPECT_EQ(iop::sceCdCallback(nullptr), CountCallback);
  iop::FreeSysMemory(ring);
  g_done = true;
}

TEST(IopCdTest, StreamingWithTheDriveCallback) {
  cdtest::TestDisc disc;
  g_disc = &disc;
  const auto result = disc.Run([] {
    OnIop(Streaming);
    return 0;
  });
  EXPECT_EQ(result.status, 0) << result.text;
}

}  // namespace
