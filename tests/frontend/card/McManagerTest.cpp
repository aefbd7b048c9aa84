// The card manager on host cards: what a save leaves on a card, the placeholders, the
// free space, pulls during a save, and the records' checks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../FrontEndTestMachine.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/card/mc_SaveFiles.h"
#include "frontend/helpers/fe_GameSlot.h"
#include "platform/mc/McHost.h"
#include "platform/mc/libmc.h"
#include "tools/frontend/CardIcon.h"

namespace fs = std::filesystem;

namespace {

const iso::Tree& IconDisc() {
  static const iso::Tree tree = [] {
    iso::Tree t;
    fedata::AddCardIcon(t);
    return t;
  }();
  return tree;
}

struct TempDir {
  fs::path path;
  TempDir() {
    char name[] = "/tmp/mcmanagerXXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Passes of the card thread, run here on the main thread, until port is idle with fresh
// card status (bounded).
void Settle(int port = 0) {
  int idlePasses = 0;
  for (int pass = 0; pass < 2000; ++pass) {
    mc_Manager::Step(0);
    mc_Manager::Step(1);
    idlePasses = mc_Manager::IsIdle(port) ? idlePasses + 1 : 0;
    if (idlePasses == 30) return;  // a few polls of both ports since
  }
  ADD_FAILURE() << "port " << port << " stayed busy";
}

// The card's own count of free clusters (what the manager's poll reads).
int RawFreeClusters(int port) {
  int type = 0, free = 0, formatted = 0, cmd = 0, result = 0;
  sceMcSync(kMcSyncWait, &cmd, &result);  // the poll's call in flight, if any
  EXPECT_EQ(sceMcGetInfo(port, 0, &type, &free, &formatted), 0);
  sceMcSync(kMcSyncWait, &cmd, &result);
  return free;
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

std::vector<char> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

fe_GameSlotRecord Slot(int driver) {
  fe_GameSlotRecord r{};
  r.one = 1;
  r.driver = driver;
  // Every driver once on the grid and in the standings, every team once.
  for (int i = 0; i < 22; ++i) r.grid[i] = r.driverRows[i] = i;
  for (int i = 0; i < 11; ++i) r.teamRows[i] = i;
  r.date[0] = 1, r.date[1] = 3, r.date[2] = 3;
  std::memcpy(r.options, &Options_StartValues(), sizeof r.options);
  return r;
}

TEST(McManager, SavesLeaveTheDirectoryIconAndPlaceholders) {
  TempDir tmp;
  const fs::path card = tmp.path / "card";
  RunFrontEnd(IconDisc(), [&] {
    sceMcInit();
    mc_Manager::LoadIcon();
    ASSERT_GE(mc_Manager::IconSize(), kMcIconSysSize);
    Settle();
    EXPECT_TRUE(mc_Manager::IsCardPresent(0));
    EXPECT_TRUE(mc_Manager::IsFormatted(0));
    static fe_GameSlotRecord record = Slot(7);
    mc_Manager::RequestSave(0, "game slot0", mc_Manager::kKindGame, &record, sizeof record);
    Settle();
    ASSERT_FALSE(mc_Manager::HasFailed());
    const fs::path dir = card / "BAQRTU-82731";
    std::set<std::string> expect = {"icon.sys", "BAQRTU-82731", "game slot0", "d_opt", "d_ta", "d_g0", "d_g1", "d_g2",
                                    "d_gs1",    "d_gs2",        "d_gs3",      "d_gs4", "d_gs5", "d_gs6", "d_gs7", "d_gs8"};
    EXPECT_EQ(Listing(dir), expect);
    EXPECT_EQ(Listing(card), std::set<std::string>{"BAQRTU-82731"});
    EXPECT_EQ(fs::file_size(dir / "icon.sys"), 964u);
    EXPECT_EQ(fs::file_size(dir / "BAQRTU-82731"), fedata::CardIconBytes().size());
    EXPECT_EQ(fs::file_size(dir / "d_ta"), 6143u);
    EXPECT_EQ(fs::file_size(dir / "d_g2"), 3071u);
    EXPECT_EQ(fs::file_size(dir / "d_gs8"), 1023u);

    // 16 files and "." and ".." fill nine clusters: a new file needs another one.
    EXPECT_EQ(mc_Manager::GetFreeBytes(0), (RawFreeClusters(0) - 1) * 1024);

    // A later save frees only its own placeholder.
    mc_Manager::RequestSave(0, "game slot4", mc_Manager::kKindGame, &record, sizeof record);
    Settle();
    expect.erase("d_gs4");
    expect.insert("game slot4");
    EXPECT_EQ(Listing(dir), expect);

    // The options kind writes "options" whatever the name; the name's placeholder goes.
    static OptionsRecord options = Options_StartValues();
    mc_Manager::RequestSave(0, "timeattack", mc_Manager::kKindOptions, &options, sizeof options);
    Settle();
    EXPECT_FALSE(mc_Manager::HasFailed());
    expect.erase("d_ta");
    expect.insert("options");
    EXPECT_EQ(Listing(dir), expect);
    EXPECT_EQ(fs::file_size(dir / "options"), 152u);

    // The records come back; a load asking for more bytes than the file holds fails.
    static fe_GameSlotRecord back{};
    mc_Manager::RequestLoad(0, "game slot4", mc_Manager::kKindGame, &back, sizeof back);
    Settle();
    EXPECT_FALSE(mc_Manager::HasFailed());
    EXPECT_EQ(std::memcmp(&back, &record, sizeof back), 0);
    static std::uint8_t big[600];
    mc_Manager::RequestLoad(0, "game slot4", mc_Manager::kKindGame, big, sizeof big);
    Settle();
    EXPECT_TRUE(mc_Manager::HasFailed()) << "a short read is a failure";
    mc_Manager::RequestLoadPlaceholder(0, "no such file", mc_Manager::kKindGame, big, 10);
    EXPECT_TRUE(mc_Manager::HasFailed());
    EXPECT_TRUE(mc_Manager::IsIdle(0));
    mc_Manager::RequestLoadPlaceholder(0, "garageslot1", mc_Manager::kKindGame, big, 600);
    Settle();
    EXPECT_FALSE(mc_Manager::HasFailed()) << "d_g1 keeps the garage slot's space";
    mc_Manager::FreeIcon();
  }, "", card.string());
}

TEST(McManager, APulledCardFailsTheSaveAndKeepsTheOldFile) {
  TempDir tmp;
  const fs::path card = tmp.path / "card";
  RunFrontEnd(IconDisc(), [&] {
    sceMcInit();
    mc_Manager::LoadIcon();
    Settle();
    static fe_GameSlotRecord first = Slot(3), second = Slot(9);
    mc_Manager::RequestSave(0, "game slot2", mc_Manager::kKindGame, &first, sizeof first);
    Settle();
    ASSERT_FALSE(mc_Manager::HasFailed());
    const fs::path file = card / "BAQRTU-82731" / "game slot2";
    const std::vector<char> old = Bytes(file);

    // Pulled during the save's own write: icon.sys and the icon's chunks come first.
    const int iconWrites = mc_Manager::IconSize() / 1024 + 1;
    host::mc::PullDuringNext(kMcCallWrite, 1 + iconWrites);
    mc_Manager::RequestSave(0, "game slot2", mc_Manager::kKindGame, &second, sizeof second);
    Settle();
    EXPECT_TRUE(mc_Manager::HasFailed());
    EXPECT_FALSE(host::mc::HasCard(0));
    EXPECT_EQ(Bytes(file), old) << "the old save is whole";

    // Back in, the old save loads; the half-written copy is cleared by the next save.
    std::string why;
    ASSERT_TRUE(host::mc::Insert(0, card.string(), &why)) << why;
    Settle();
    EXPECT_TRUE(mc_Manager::IsCardChanged(0));
    static fe_GameSlotRecord back{};
    mc_Manager::RequestLoad(0, "game slot2", mc_Manager::kKindGame, &back, sizeof back);
    Settle();
    EXPECT_FALSE(mc_Manager::HasFailed());
    EXPECT_EQ(back.driver, 3);
    mc_Manager::RequestSave(0, "game slot2", mc_Manager::kKindGame, &second, sizeof second);
    Settle();
    EXPECT_FALSE(mc_Manager::HasFailed());
    EXPECT_FALSE(fs::exists(card / "BAQRTU-82731" / "game slot2~"));
    EXPECT_EQ(Bytes(file).size(), sizeof second);

    // Pulled while the directory is made: the save fails after its tries and the port
    // goes idle.
    host::mc::PullDuringNext(kMcCallMkdir);
    mc_Manager::RequestSave(0, "game slot2", mc_Manager::kKindGame, &first, sizeof first);
    Settle();
    EXPECT_TRUE(mc_Manager::HasFailed());
    EXPECT_TRUE(mc_Manager::IsIdle(0));
    EXPECT_FALSE(mc_Manager::IsCardPresent(0));
    mc_Manager::FreeIcon();
  }, "", card.string());
}

// A card with no room for a second copy of a save has that save overwritten in place;
// with the room, the overwrite goes through a copy (which a pull during the write leaves
// beside the old file, see above).
TEST(McManager, AFullCardOverwritesItsOwnSaveInPlace) {
  TempDir tmp;
  const fs::path card = tmp.path / "card";
  RunFrontEnd(IconDisc(), [&] {
    sceMcInit();
    mc_Manager::LoadIcon();
    Settle();
    static fe_GameSlotRecord first = Slot(3), second = Slot(9), third = Slot(12);
    mc_Manager::RequestSave(0, "game slot6", mc_Manager::kKindGame, &first, sizeof first);
    Settle();
    ASSERT_FALSE(mc_Manager::HasFailed());
    // Full: the card holds only the clusters in use.
    const int free = RawFreeClusters(0);
    host::mc::SetCapacity(0, host::mc::kFreshClusters - free);
    Settle();
    ASSERT_EQ(RawFreeClusters(0), 0);
    const fs::path file = card / "BAQRTU-82731" / "game slot6";
    for (const fe_GameSlotRecord* record : {&second, &third}) {
      mc_Manager::RequestSave(0, "game slot6", mc_Manager::kKindGame, record, sizeof *record);
      Settle();
      EXPECT_FALSE(mc_Manager::HasFailed()) << "driver " << record->driver;
      const std::vector<char> bytes = Bytes(file);
      ASSERT_EQ(bytes.size(), sizeof *record);
      EXPECT_EQ(std::memcmp(bytes.data(), record, sizeof *record), 0);
      EXPECT_FALSE(fs::exists(card / "BAQRTU-82731" / "game slot6~"));
    }
    // Another file without its placeholder finds no room: that save fails.
    fs::remove(card / "BAQRTU-82731" / "d_gs7");
    host::mc::SetCapacity(0, host::mc::kFreshClusters - free - 1);
    Settle();
    mc_Manager::RequestSave(0, "game slot7", mc_Manager::kKindGame, &first, sizeof first);
    Settle();
    EXPECT_TRUE(mc_Manager::HasFailed());
    mc_Manager::FreeIcon();
  }, "", card.string());
}

TEST(McManager, WithoutTheIconASaveFails) {
  TempDir tmp;
  RunFrontEnd(iso::Tree{}, [&] {
    sceMcInit();
    mc_Manager::LoadIcon();
    EXPECT_EQ(mc_Manager::Icon(), nullptr);
    Settle();
    static OptionsRecord options = Options_StartValues();
    mc_Manager::RequestSave(0, "options", mc_Manager::kKindOptions, &options, sizeof options);
    Settle();
    EXPECT_TRUE(mc_Manager::HasFailed());
    // Cancel drops a request that waits for its card status.
    mc_Manager::RequestFormat(0);
    EXPECT_FALSE(mc_Manager::IsIdle(0));
    mc_Manager::Cancel(0);
    EXPECT_TRUE(mc_Manager::IsIdle(0));
  }, "", (tmp.path / "card").string());
}

// Cancel while the card thread is inside a save: the request stays the thread's until its
// card call returns, the rest of the save is not done, and the port then takes the next
// request whole.
TEST(McManager, CancelDuringASaveWaitsForTheThreadsCall) {
  TempDir tmp;
  const fs::path card = tmp.path / "card";
  RunFrontEnd(IconDisc(), [&] {
    mc_Manager::LoadIcon();
    mc_Manager::Start();
    const auto frames = [](int most, bool (*done)()) {
      for (int i = 0; i < most && !done(); ++i) InFrame([] {});
      return done();
    };
    ASSERT_TRUE(frames(100, [] { return mc_Manager::PeekCardPresent(0) == 1; }));
    static fe_GameSlotRecord first = Slot(3), second = Slot(9);
    static fs::path dir;
    dir = card / "BAQRTU-82731";
    mc_Manager::RequestSave(0, "game slot4", mc_Manager::kKindGame, &first, sizeof first);
    // The thread has begun the save directory: icon.sys is its first file.
    ASSERT_TRUE(frames(100, [] { return fs::exists(dir / "icon.sys"); }));
    mc_Manager::Cancel(0);
    EXPECT_FALSE(mc_Manager::IsIdle(0)) << "the request is the thread's until its call returns";
    ASSERT_TRUE(frames(10, [] { return mc_Manager::IsIdle(0) == 1; }));
    EXPECT_TRUE(mc_Manager::HasFailed());
    EXPECT_FALSE(fs::exists(dir / "game slot4")) << "the cancelled save went no further";
    // The next request is carried out as posted.
    mc_Manager::RequestSave(0, "game slot4", mc_Manager::kKindGame, &second, sizeof second);
    ASSERT_TRUE(frames(400, [] { return mc_Manager::IsIdle(0) == 1; }));
    EXPECT_FALSE(mc_Manager::HasFailed());
    const std::vector<char> bytes = Bytes(dir / "game slot4");
    ASSERT_EQ(bytes.size(), sizeof second);
    EXPECT_EQ(std::memcmp(bytes.data(), &second, sizeof second), 0);
    mc_Manager::FreeIcon();
  }, "", card.string());
}

TEST(SaveFiles, IconSysIsTheRecordByteForByte) {
  std::uint8_t built[kMcIconSysSize];
  mc_BuildIconSys(built, 0);
  std::uint8_t expect[kMcIconSysSize] = {'P', 'S', '2', 'D', 0, 0, 12, 0, 0, 0, 0, 0, 96};
  const std::uint8_t colours[16] = {128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int c = 0; c < 4; ++c) {
    // (128,0,0,0), (0,128,0,0), (0,0,128,0), (128,128,128,0) as ints
    std::memcpy(expect + 0x10 + 16 * c, colours, 16);
    for (int i = 0; i < 3; ++i) expect[0x10 + 16 * c + 4 * i] = (c == 3 || c == i) ? 128 : 0;
  }
  const std::uint32_t floats[28] = {0x3F000000, 0x3F000000, 0x3F000000, 0, 0, 0xBECCCCCD, 0xBDCCCCCD, 0,
                                    0xBF000000, 0xBF000000, 0x3F000000, 0, 0x3EF5C28F, 0x3EF5C28F, 0x3CF5C28F, 0,
                                    0x3F000000, 0x3EA8F5C3, 0x3E4CCCCD, 0, 0x3E0F5C29, 0x3E0F5C29, 0x3EC28F5C, 0,
                                    0x3F000000, 0x3F000000, 0x3F000000, 0};
  for (int i = 0; i < 28; ++i)
    for (int b = 0; b < 4; ++b) expect[0x50 + 4 * i + b] = static_cast<std::uint8_t>(floats[i] >> (8 * b));
  const char title[] = "\x82\x75\x82\x81\x82\x8E\x82\x94\x82\x92\x82\x81\x81\x40\x82\x51\x82\x4F\x82\x4F\x82\x50";
  std::memcpy(expect + 0xC0, title, 22);
  for (int f = 0; f < 3; ++f) std::memcpy(expect + 0x104 + 64 * f, "BEQRTE-71620", 12);
  for (int i = 0; i < kMcIconSysSize; ++i) ASSERT_EQ(built[i], expect[i]) << "byte 0x" << std::hex << i;
  EXPECT_STREQ(mc_SaveDirectory(2), "/BIQRTJ-93842");
  EXPECT_STREQ(mc_IconFileName(1), "BAQRTU-82731");
}

TEST(SaveFiles, RecordChecks) {
  struct Case {
    const char* what;
    void (*spoil)(fe_GameSlotRecord&);
    int region;
    int valid;
  };
  const Case cases[] = {
      {"a fresh record", [](fe_GameSlotRecord&) {}, 0, 1},
      {"first word 1 starts the race", [](fe_GameSlotRecord& r) { r.first = 1; }, 0, 1},
      {"first word 2", [](fe_GameSlotRecord& r) { r.first = 2; }, 0, 0},
      {"first word -1", [](fe_GameSlotRecord& r) { r.first = -1; }, 0, 0},
      {"second word not 1", [](fe_GameSlotRecord& r) { r.one = 0; }, 0, 0},
      {"track 17, the season's end", [](fe_GameSlotRecord& r) { r.track = 17; }, 1, 1},
      {"track 18", [](fe_GameSlotRecord& r) { r.track = 18; }, 1, 0},
      {"weekend word -1", [](fe_GameSlotRecord& r) { r.weekendWord = -1; }, 0, 1},
      {"weekend word -2", [](fe_GameSlotRecord& r) { r.weekendWord = -2; }, 0, 0},
      {"driver 22", [](fe_GameSlotRecord& r) { r.driver = 22; }, 0, 0},
      {"a grid entry out of range", [](fe_GameSlotRecord& r) { r.grid[21] = -5; }, 0, 0},
      {"a team row 11", [](fe_GameSlotRecord& r) { r.teamRows[3] = 11; }, 0, 0},
      {"negative points", [](fe_GameSlotRecord& r) { r.driverPoints[0] = -1; }, 0, 0},
      {"month 13", [](fe_GameSlotRecord& r) { r.date[1] = 13; }, 0, 0},
      {"qualifying word 2", [](fe_GameSlotRecord& r) { r.qualifyingDone = 2; }, 0, 0},
      {"a wheel for player 2 in Europe", [](fe_GameSlotRecord& r) { r.options[0x78] = 2; }, 0, 1},
      {"a wheel for player 2 in Japan", [](fe_GameSlotRecord& r) { r.options[0x78] = 2; }, 2, 0},
      {"screen offset x 65", [](fe_GameSlotRecord& r) { r.options[0x6C] = 65; }, 2, 0},
      {"screen offset y -25", [](fe_GameSlotRecord& r) { std::memset(r.options + 0x70, 0xFF, 4), r.options[0x70] = 0xE7; }, 2, 1},
      {"screen offset y -26", [](fe_GameSlotRecord& r) { std::memset(r.options + 0x70, 0xFF, 4), r.options[0x70] = 0xE6; }, 2, 0},
      {"seed of 15 bits", [](fe_GameSlotRecord& r) { r.seed = 0x4000; }, 0, 0},
      {"a driver twice on the grid", [](fe_GameSlotRecord& r) { r.grid[21] = r.grid[0]; }, 0, 0},
      {"a driver twice in the standings", [](fe_GameSlotRecord& r) { r.driverRows[5] = r.driverRows[6]; }, 0, 0},
      {"a team twice in the standings", [](fe_GameSlotRecord& r) { r.teamRows[10] = r.teamRows[0]; }, 0, 0},
      {"one driver twice in the last race's top six", [](fe_GameSlotRecord& r) { r.top6[1] = r.top6[0]; }, 0, 1},
  };
  for (const Case& c : cases) {
    fe_GameSlotRecord r = Slot(4);
    c.spoil(r);
    EXPECT_EQ(mc_GameSlotValid(r, c.region), c.valid) << c.what;
  }
  // A damaged options record keeps its good fields and takes the start values for the others.
  OptionsRecord o = Options_StartValues();
  o.masterVolume = 55;
  o.musicVolume = 101;
  o.language = -7;
  o.quickRaceLaps = 2;
  o.controller[0] = 2;
  EXPECT_EQ(mc_OptionsValid(o, 0), 0);
  EXPECT_EQ(mc_RepairOptions(&o, 0), 3);
  EXPECT_EQ(o.masterVolume, 55);
  EXPECT_EQ(o.musicVolume, 100);
  EXPECT_EQ(o.language, -1);
  EXPECT_EQ(o.quickRaceLaps, 3);
  EXPECT_EQ(o.controller[0], 2) << "a wheel is a controller in Europe";
  EXPECT_EQ(mc_RepairOptions(&o, 1), 1);
  EXPECT_EQ(o.controller[0], 0);
  EXPECT_EQ(mc_OptionsValid(o, 1), 1);
}

}  // namespace
