/*
 * Tests the memory-card library against cards that are host directories, run inside a machine.
 * RunCards starts a machine, clears card state and runs a test body on it. Do starts one library
 * call and then blocks in sceMcSync to collect the command, the result and the machine time it
 * took; Info, Open, Write, Close and Mkdir wrap Do for single calls. The tests cover card
 * information across inserts, pulls and swaps, cluster use and cost of file operations, injected
 * faults, a pull mid-operation, refusal of bad directories, and insert, swap and remove cues from
 * an input script.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/host/Host.h"
#include "platform/inputscript/InputScript.h"
#include "platform/machine/Machine.h"
#include "platform/mc/McHost.h"
#include "platform/mc/libmc.h"

namespace fs = std::filesystem;

namespace {

// A fresh host directory for one test's cards, removed afterwards.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp overwrites the XXXXXX in place, so the template must be a writable array rather than
    // a string literal.
    char name[] = "/tmp/mctestXXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  // Each card is a subdirectory of the temporary directory; create_directories also succeeds when
  // it already exists, so asking twice for the same name gives the same card.
  std::string Card(const char* name) const {
    fs::create_directories(path / name);
    return (path / name).string();
  }
};

// Runs the body as the machine's main program and returns 1 if the current gtest test has recorded
// any failure so far, so failed expectations inside the machine show up in r.status.
host::RunResult RunCards(const std::function<void()>& body) {
  host::MachineOptions options;
  options.disc = "";
  return host::RunMachine(options, [&] {
    // Clears card state left by an earlier run, so each body starts with both ports empty, as the
    // first "no card" row relies on.
    host::mc::Reset();
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

// When the start call refuses the operation, result holds that refusal and cmd and ns stay 0;
// otherwise cmd and result come from sceMcSync and ns is the machine time from the start to
// completion.
struct Outcome {
  int result = 0;
  int cmd = 0;
  std::uint64_t ns = 0;
};

// Starts one operation, waits for it, and reports its result and machine time.
Outcome Do(const std::function<int()>& start) {
  // Taken before the start call, so ns covers the whole operation and can be compared with CostNs.
  const std::uint64_t t0 = host::Now();
  Outcome o;
  const int accepted = start();
  // A nonzero return means nothing was queued, so waiting in sceMcSync would have no operation to
  // collect.
  if (accepted != 0) {
    o.result = accepted;
    return o;
  }
  EXPECT_EQ(sceMcSync(kMcSyncWait, &o.cmd, &o.result), kMcSyncDone);
  o.ns = host::Now() - t0;
  return o;
}

// The outputs are optional; locals give sceMcGetInfo valid pointers even when a caller passes
// none.
int Info(int port, int* type = nullptr, int* free = nullptr, int* formatted = nullptr) {
  int t = 0, f = 0, fm = 0;
  const int r = Do([&] { return sceMcGetInfo(port, 0, &t, &f, &fm); }).result;
  if (type) *type = t;
  if (free) *free = f;
  if (formatted) *formatted = fm;
  return r;
}

int Open(int port, const char* name, int mode) { return Do([&] { return sceMcOpen(port, 0, name, mode); }).result; }
int Write(int fd, const void* data, int n) { return Do([&] { return sceMcWrite(fd, data, n); }).result; }
int Close(int fd) { return Do([&] { return sceMcClose(fd); }).result; }
int Mkdir(int port, const char* name) { return Do([&] { return sceMcMkdir(port, 0, name); }).result; }

TEST(LibMc, CardInformationFollowsInsertionsPullsAndSwaps) {
  TempDir tmp;
  const std::string a = tmp.Card("a"), b = tmp.Card("b"), raw = tmp.Card("raw");
  // The ".unformatted" marker makes this card report as unformatted with no free clusters until
  // sceMcFormat runs.
  std::ofstream(fs::path(raw) / ".unformatted").put('x');
  const host::RunResult r = RunCards([&] {
    std::string why;
    int type = -1, free = -1, formatted = -1;
    struct Row {
      const char* what;
      std::function<void()> act;
      int result, type, free, formatted;
    };
    // The first query after an insert or a swap returns -1 and the next one returns 0; an
    // unformatted card returns -2 instead. For example, inserting a gives -1, asking again gives
    // 0, and swapping to b gives -1 again.
    const Row rows[] = {
        {"no card", [] {}, kMcErrNoCard, 0, 0, 0},
        {"a card is inserted", [&] { ASSERT_TRUE(host::mc::Insert(0, a, &why)) << why; }, -1, 2, host::mc::kFreshClusters, 1},
        {"the same card", [] {}, 0, 2, host::mc::kFreshClusters, 1},
        {"swapped for another", [&] { ASSERT_TRUE(host::mc::Insert(0, b, &why)) << why; }, -1, 2, host::mc::kFreshClusters, 1},
        {"pulled", [] { host::mc::Remove(0); }, kMcErrNoCard, 0, 0, 0},
        {"the first card again", [&] { ASSERT_TRUE(host::mc::Insert(0, a, &why)) << why; }, -1, 2, host::mc::kFreshClusters, 1},
        {"an unformatted card", [&] { ASSERT_TRUE(host::mc::Insert(0, raw, &why)) << why; }, -2, 2, 0, 0},
        {"the unformatted card still", [] {}, 0, 2, 0, 0},
    };
    for (const Row& row : rows) {
      row.act();
      const Outcome o = Do([&] { return sceMcGetInfo(0, 0, &type, &free, &formatted); });
      EXPECT_EQ(o.result, row.result) << row.what;
      EXPECT_EQ(o.cmd, kMcCallGetInfo) << row.what;
      EXPECT_EQ(type, row.type) << row.what;
      EXPECT_EQ(free, row.free) << row.what;
      EXPECT_EQ(formatted, row.formatted) << row.what;
      // GetInfo takes CostNs(kMcCallGetInfo, 0) of machine time whether or not a card is present.
      EXPECT_EQ(o.ns, host::mc::CostNs(kMcCallGetInfo, 0)) << row.what;
    }
    EXPECT_EQ(Info(1), kMcErrNoCard) << "port 1 is empty all along";
    EXPECT_EQ(Do([] { return sceMcFormat(0, 0); }).result, 0);
    EXPECT_EQ(Info(0, &type, &free, &formatted), 0);
    EXPECT_EQ(formatted, 1) << "formatting makes the card usable";
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(LibMc, FilesTakeClustersAndTimeAndFailuresAreReported) {
  TempDir tmp;
  const std::string a = tmp.Card("a");
  const host::RunResult r = RunCards([&] {
    std::string why;
    ASSERT_TRUE(host::mc::Insert(0, a, &why)) << why;
    int free = 0;
    // Consumes the -1 that the first query after an insert returns, so later Info calls see 0.
    Info(0);
    EXPECT_EQ(Do([] { return sceMcGetEntSpace(0, 0, "SAVE"); }).result, kMcErrNotFound);
    ASSERT_EQ(Mkdir(0, "/SAVE"), 0);
    // "/SAVE" and "SAVE" name the same directory, so a leading slash makes no difference.
    EXPECT_EQ(Mkdir(0, "SAVE"), kMcErrExists);
    EXPECT_EQ(Do([] { return sceMcGetEntSpace(0, 0, "/SAVE"); }).result, 0) << "a new directory has no free entry";
    Info(0, nullptr, &free);
    // A new directory takes one cluster.
    EXPECT_EQ(free, host::mc::kFreshClusters - 1);

    const int fd = Open(0, "SAVE/game slot3", kMcCreate | kMcReadWrite);
    ASSERT_GE(fd, 0) << "names hold spaces";
    EXPECT_EQ(Do([] { return sceMcGetEntSpace(0, 0, "SAVE"); }).result, 1);
    std::string data(2049, 'v');
    const Outcome w = Do([&] { return sceMcWrite(fd, data.data(), 2049); });
    EXPECT_EQ(w.result, 2049);
    EXPECT_EQ(w.ns, host::mc::CostNs(kMcCallWrite, 2049));
    EXPECT_EQ(Close(fd), 0);
    EXPECT_EQ(Close(fd), kMcErrBadFile);
    Info(0, nullptr, &free);
    // With the 1024-byte clusters implied below, 2049 bytes need three clusters (1024 + 1024 + 1),
    // and the directory holding a file now takes two.
    EXPECT_EQ(free, host::mc::kFreshClusters - 2 - 3) << "two directory clusters and three of data";
    EXPECT_EQ(fs::file_size(fs::path(a) / "SAVE" / "game slot3"), 2049u);

    char back[4000] = {};
    const int rd = Open(0, "SAVE/game slot3", kMcRead);
    ASSERT_GE(rd, 0);
    EXPECT_EQ(Do([&] { return sceMcRead(rd, back, 4000); }).result, 2049) << "a short read says how much it read";
    Close(rd);

    // The names a card cannot hold, the open-file limit, and a full card.
    EXPECT_EQ(Open(0, "SAVE/a name of thirty-two characters!", kMcCreate | kMcWrite), kMcErrBadName);
    EXPECT_EQ(Open(0, "SAVE/../x", kMcCreate | kMcWrite), kMcErrBadName);
    EXPECT_EQ(Open(0, "SAVE/missing", kMcRead), kMcErrNotFound);
    int fds[host::mc::kMaxOpenFiles];
    // Every open-file slot is filled with the same file, which is allowed; the next open is
    // refused.
    for (int& f : fds) ASSERT_GE(f = Open(0, "SAVE/game slot3", kMcRead), 0);
    EXPECT_EQ(Open(0, "SAVE/game slot3", kMcRead), kMcErrNoSpace) << "the open-file table is full";
    for (int f : fds) Close(f);
    // Two directory clusters plus three data clusters are in use, so a capacity of 6 leaves
    // exactly one; 1025 bytes need two clusters and fail, and 1024 need one and fit.
    host::mc::SetCapacity(0, 6);  // five clusters are taken: one is left
    const int big = Open(0, "SAVE/big", kMcCreate | kMcWrite);
    ASSERT_GE(big, 0);
    EXPECT_EQ(Write(big, data.data(), 1025), kMcErrNoSpace) << "one cluster is left";
    EXPECT_EQ(Write(big, data.data(), 1024), 1024);
    Close(big);

    // Injected failures end their operation with kMcErrFault and change nothing.
    host::mc::SetCapacity(0, host::mc::kFreshClusters);
    struct Fault {
      McCall call;
      std::function<int()> run;
    };
    // Shared between rows: the write row opens SAVE/big (the open itself is not failed) and stores
    // the descriptor, and the close row then uses it, so the rows must run in this order.
    int fd2 = -1;
    const Fault faults[] = {
        {kMcCallOpen, [&] { return Open(0, "SAVE/new", kMcCreate | kMcWrite); }},
        {kMcCallWrite, [&] { return Write(fd2 = Open(0, "SAVE/big", kMcWrite), "abc", 3); }},
        {kMcCallClose, [&] { return Close(fd2); }},
    };
    for (const Fault& f : faults) {
      // Only the next call of this kind fails, so the opens inside the write row and the later
      // Close(fd2) succeed.
      host::mc::FailNext(f.call, 1);
      EXPECT_EQ(f.run(), kMcErrFault) << f.call;
    }
    EXPECT_FALSE(fs::exists(fs::path(a) / "SAVE" / "new"));
    EXPECT_EQ(Close(fd2), 0) << "a failed close leaves the file open";

    // One operation at a time: the next call waits for the last result's collection.
    int t, f2, fm;
    // Starts an operation without collecting it, so the next call, even on the other port, is
    // refused with kMcBusy.
    ASSERT_EQ(sceMcGetInfo(0, 0, &t, &f2, &fm), 0);
    EXPECT_EQ(sceMcGetInfo(1, 0, &t, &f2, &fm), kMcBusy);
    int cmd = 0, result = 0, spins = 0;
    while (sceMcSync(kMcSyncNoWait, &cmd, &result) == kMcSyncBusy) ++spins;
    // A positive count shows that the operation took machine time while the no-wait polls reported
    // it busy; after collection no operation remains.
    EXPECT_GT(spins, 0);
    EXPECT_EQ(sceMcSync(kMcSyncNoWait, &cmd, &result), kMcSyncNone);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(LibMc, APullMidWriteLeavesWhatWasWritten) {
  TempDir tmp;
  const std::string a = tmp.Card("a");
  const host::RunResult r = RunCards([&] {
    std::string why;
    ASSERT_TRUE(host::mc::Insert(0, a, &why)) << why;
    Mkdir(0, "D");
    const int fd = Open(0, "D/f", kMcCreate | kMcWrite);
    std::string data(4000, 'w');
    // The card is pulled partway through the write: 4000 bytes were requested, and the file keeps
    // only the part written before the pull, between 1000 and 3000 bytes here.
    host::mc::PullDuringNext(kMcCallWrite);
    EXPECT_EQ(Write(fd, data.data(), 4000), kMcErrNoCard);
    EXPECT_FALSE(host::mc::HasCard(0));
    const auto size = fs::file_size(fs::path(a) / "D" / "f");
    EXPECT_GT(size, 1000u);
    EXPECT_LT(size, 3000u);
    EXPECT_EQ(Close(fd), kMcErrBadFile) << "the pulled card's descriptors are gone";
    // Armed before the reinsert, so the next Mkdir pulls the card and creates nothing.
    host::mc::PullDuringNext(kMcCallMkdir);
    ASSERT_TRUE(host::mc::Insert(0, a, &why)) << why;
    EXPECT_EQ(Mkdir(0, "E"), kMcErrNoCard);
    EXPECT_FALSE(fs::exists(fs::path(a) / "E"));
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// Runs outside a machine, so it calls Reset directly; a directory nested inside a directory makes
// the card damaged, and the message names the nested path.
TEST(LibMc, ADamagedDirectoryIsRefusedWithAMessage) {
  TempDir tmp;
  const std::string bad = tmp.Card("bad");
  fs::create_directories(fs::path(bad) / "dir" / "deeper");
  host::mc::Reset();
  std::string why;
  EXPECT_FALSE(host::mc::Insert(0, bad, &why));
  EXPECT_NE(why.find("is damaged"), std::string::npos) << why;
  EXPECT_NE(why.find("dir/deeper"), std::string::npos) << why;
  EXPECT_FALSE(host::mc::HasCard(0));
  const std::string longName = tmp.Card("long");
  std::ofstream(fs::path(longName) / "a name of thirty-two characters!").put('x');
  // A file name too long for a card and a host path that does not exist are both refused too.
  EXPECT_FALSE(host::mc::Insert(1, longName, &why));
  EXPECT_FALSE(host::mc::Insert(1, (tmp.path / "missing").string(), &why));
}

TEST(LibMc, ScriptCuesInsertSwapAndPull) {
  TempDir tmp;
  const std::string a = tmp.Card("a"), b = tmp.Card("b");
  const host::RunResult r = RunCards([&] {
    std::string why;
    // The script inserts a card into port 1 at field 1, swaps it at field 3 and removes it at
    // field 5.
    ASSERT_TRUE(host::script::ParseScript("1 card 1 insert " + a + "\n3 card 1 swap " + b + "\n5 card 1 remove\n", "s",
                                          &why))
        << why;
    host::mc::SetCueHook(&host::script::ApplyDueCues);
    const int expect[] = {kMcErrNoCard, -1, 0, -1, 0, kMcErrNoCard};
    // Machine time advances in 1 ms steps until the field count reaches the field being checked,
    // so each query comes after that field's cues are due. For example, at field 3 the swap makes
    // the result -1 again.
    for (int field = 0; field < 6; ++field) {
      while (host::FieldCount() < static_cast<std::uint64_t>(field)) host::ConsumeTime(1000000);
      EXPECT_EQ(Info(1), expect[field]) << "field " << field;
    }
    // The parser refuses card numbers 2 and 0.
    EXPECT_FALSE(host::script::ParseScript("1 card 2 remove\n", "s", &why));
    EXPECT_FALSE(host::script::ParseScript("1 card 0 insert\n", "s", &why));
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
