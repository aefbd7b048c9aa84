// The time attack's judgement of a lap against the run's best and the records, the
// code challenge's texts, the lap board's time line, and the records' save loop under a
// quit, on a card short of room and after a failed save.
#include "game/app/ta_TimeAttack.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/input/inp_PadManager.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Region.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/card/mc_SaveFiles.h"
#include "game/app/game_Application.h"
#include "game/app/ta_Boards.h"
#include "hud/menus/menu_TimeAttackRecord.h"
#include "platform/mc/McHost.h"
#include "platform/mc/libmc.h"
#include "platform/pad/PadHost.h"
#include "tests/game/GameMachine.h"
#include "tests/support/RaceTicks.h"

namespace {

// The card folder in port 0 (of `clusters` 1 KB clusters; 0: the store's own size) and
// the card manager started; the game ticks, the card thread running while the main
// thread waits, until the card is seen.
void StartCardInPortZero(const std::filesystem::path& card, int clusters) {
  mc_Manager::ForgetMachine();
  sceMcInit();
  std::string why;
  ASSERT_TRUE(host::mc::Insert(0, card.string(), &why)) << why;
  if (clusters > 0) host::mc::SetCapacity(0, clusters);
  mc_Manager::Start();
  game_Application* app = g_GameApp;
  app->SetTickHook([] {
    for (int i = 0; i < 8; ++i) testsupport::FrameWait();
  });
  for (int i = 0; i < 200 && mc_Manager::Info(0).present == 0; ++i) app->Tick(0);
  for (int i = 0; i < 20; ++i) app->Tick(0);
  ASSERT_EQ(mc_Manager::IsCardPresent(0), 1);
}

void StopCardInPortZero() {
  g_GameApp->SetTickHook(nullptr);
  mc_Manager::Stop();
  host::mc::Remove(0);
}

TEST(TaTimeAttack, ALapIsJudgedAgainstTheRunsBestAndTheRecords) {
  ta_RecordTable table;
  const ta_RecordEntry* entry = &table.EntryAt(13);  // 1:58, 2:00, 2:05, 2:10, 2:15
  struct Case {
    const char* what;
    int lap;
    bool first;
    int best;  // the run's best before the lap
    int text;
    int difference;
    int insert;
    int bestAfter;
  };
  const std::vector<Case> cases = {
      {"a first lap slower than every record shows its own time", 150000, true, 165000, 86, 150000, 0, 150000},
      {"a first lap among the records", 119000, true, 165000, 81, 119000, 1, 119000},
      {"a later lap among the records", 124000, false, 126000, 82, -2000, 1, 124000},
      {"a faster lap outside the records", 136000, false, 140000, 85, -4000, 0, 136000},
      {"a slower lap outside the records", 141000, false, 140000, 86, 1000, 0, 140000},
      {"a tie with the fifth record stays out", 135000, false, 140000, 85, -5000, 0, 135000},
  };
  for (const Case& c : cases) {
    ta_LapRecord best{c.best, 1, 2};
    int bestRank = ta_TimeAttack::kNoRank;
    const ta_TimeAttack::LapVerdict v =
        ta_TimeAttack::JudgeLap(entry, c.lap, {c.lap, 3, 4}, c.first, best, bestRank);
    EXPECT_EQ(v.text, c.text) << c.what;
    EXPECT_EQ(v.difference, c.difference) << c.what;
    EXPECT_EQ(v.insert, c.insert) << c.what;
    EXPECT_EQ(best.time, c.bestAfter) << c.what;
    EXPECT_EQ(bestRank != ta_TimeAttack::kNoRank, c.insert == 1) << c.what;
  }
}

// In a run taken in turns a lap outside the records is judged against the driving
// player's own best (none before their first lap); the difference shown is still the
// run's, and the run's best moves only when it is beaten.
TEST(TaTimeAttack, ATurnsLapOutsideTheRecordsIsJudgedAgainstThePlayersOwnBest) {
  ta_RecordTable table;
  const ta_RecordEntry* entry = &table.EntryAt(13);  // 1:58, 2:00, 2:05, 2:10, 2:15
  struct Case {
    const char* what;
    int lap;
    int own;  // the player's best before the lap (-1: their first lap)
    int text;
    int difference;
    int runBest;
    int ownAfter;
  };
  const std::vector<Case> cases = {
      {"beats the player's own best, not the run's", 142000, 145000, 85, 2000, 140000, 142000},
      {"beats both", 138000, 145000, 85, -2000, 138000, 138000},
      {"slower than the player's own best", 146000, 145000, 86, 6000, 140000, 145000},
      {"the player's first lap, faster than the run's best", 139000, -1, 86, -1000, 139000, 139000},
  };
  for (const Case& c : cases) {
    ta_LapRecord best{140000, 1, 2};
    ta_LapRecord own{c.own, 1, 2};
    int bestRank = ta_TimeAttack::kNoRank;
    const ta_TimeAttack::LapVerdict v =
        ta_TimeAttack::JudgeLap(entry, c.lap, {c.lap, 3, 4}, false, best, bestRank, &own);
    EXPECT_EQ(v.text, c.text) << c.what;
    EXPECT_EQ(v.difference, c.difference) << c.what;
    EXPECT_EQ(v.insert, 0) << c.what;
    EXPECT_EQ(best.time, c.runBest) << c.what;
    EXPECT_EQ(own.time, c.ownAfter) << c.what;
  }
}

TEST(TaTimeAttack, ChallengeTextsAndTheLapBoardsTime) {
  char text[32];
  ta_TimeAttack::FormatChallengeTime(61005, text, sizeof text);
  EXPECT_STREQ(text, "01:01.005");
  ta_TimeAttack::FormatChallengeTime(659050, text, sizeof text);
  EXPECT_STREQ(text, "10:59.050");
  // A best lap of five minutes or more earns no code.
  char code[9];
  ta_TimeAttack::MakeCodeText({300000, 0, 0}, 3, code);
  EXPECT_STREQ(code, "AAAAAAAA");
  ta_TimeAttack::MakeCodeText({3600000 + 300000, 0, 0}, 3, code);
  EXPECT_STREQ(code, "AAAAAAAA");

  ta_LapBoard::FormatTime(-1234, 1, text, sizeof text);
  EXPECT_STREQ(text, "- 00.01:234");
  ta_LapBoard::FormatTime(61005, 1, text, sizeof text);
  EXPECT_STREQ(text, "01.01:005");
  ta_LapBoard::FormatTime(61005, 0, text, sizeof text);
  EXPECT_STREQ(text, "--.--:---");
}

// With a player's pad in port 0 the prompts wait for the player; a quit ends every
// dialog unanswered. The loop must end on the quit, not go back to its first
// question again and again (without a card: dialogs 3 and 2 in turn for minutes).
int s_SaveTicks = 0;

TEST(TaTimeAttack, AQuitWhileTheRecordsAreOfferedEndsTheSaveLoop) {
  testgame::OnGameMachine(
      0, "ta_save_quit",
      [] {
        game_Application* app = g_GameApp;
        host::pad::AttachPad(0, 7);
        for (int i = 0; i < 30; ++i) app->Tick(0);
        ASSERT_EQ(inp_PadManager::Get()->IsConnected(0), 1);
        g_SaveCardPort = 255;
        menu_TimeAttackRecord::TakeKindsShown();
        s_SaveTicks = 0;
        app->SetTickHook([] {
          // The quit comes on the loop's second pass, once it has asked.
          if (++s_SaveTicks >= 2) g_GameApp->SetQuit(1);
        });
        int visited = 0;
        ta_TimeAttack::SaveLoopForTest(app, &visited);
        app->SetTickHook(nullptr);
        app->SetQuit(0);
        host::pad::RemovePad(0);
        EXPECT_LE(s_SaveTicks, 3);
        EXPECT_EQ(g_SaveCardPort, 255) << "the first question ended unanswered: no port was chosen";
        EXPECT_EQ(menu_TimeAttackRecord::TakeKindsShown(), 1 << 3) << "only the first question was asked";
      },
      {.hudFiles = true});
}

// The save's room check on a card short of space, through the card manager's thread:
// the save fits where "timeattack" or its placeholder keeps the space, and not where
// neither is on the card.
TEST(TaTimeAttack, ASaveShortOfRoomFitsWhereTheFileOrItsPlaceholderKeepsTheSpace) {
  struct Case {
    const char* name;
    bool placeholder;  // the placeholder on the card
    bool file;         // "timeattack" on the card
    int clusters;      // the card's size
    bool fits;
  };
  const Case cases[] = {
      {"room enough", false, false, 8000, true},
      {"short of room, nothing keeps the space", false, false, 60, false},
      {"short of room, the placeholder keeps it", true, false, 60, true},
      {"short of room, the file is there", false, true, 60, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char name[] = "/tmp/tacardXXXXXX";
    const std::filesystem::path card = mkdtemp(name);
    testgame::OnGameMachine(0, "ta_card_room", [&] {
      const std::filesystem::path dir = card / (mc_SaveDirectory(g_Region) + 1);
      std::filesystem::create_directories(dir);
      const mc_FileEntry& entry = mc_FileTable[mc_FindFile("timeattack")];
      if (c.placeholder) std::ofstream(dir / entry.placeholder, std::ios::binary) << std::string(entry.placeholderSize, '\0');
      if (c.file) std::ofstream(dir / "timeattack", std::ios::binary) << std::string(2048, '\0');
      ASSERT_NO_FATAL_FAILURE(StartCardInPortZero(card, c.clusters));
      EXPECT_EQ(mc_Manager::GetFreeBytes(0) >= 81920, c.clusters == 8000);
      EXPECT_EQ(ta_TimeAttack::SaveFits(g_GameApp, 0), c.fits);
      StopCardInPortZero();
    });
    std::error_code ec;
    std::filesystem::remove_all(card, ec);
  }
}

// A save that fails (every try at the save directory's files refused) marks both ports'
// save lists as changed, so that the next save asks for its port again; nobody at a pad,
// the game answers the prompts with their first item: this port, then yes, and the
// second save goes through. A save that goes through at once leaves the marks alone.
TEST(TaTimeAttack, AFailedSaveMarksBothPortsSaveListsChanged) {
  struct Case {
    const char* name;
    int failedWrites;
    bool changed;
  };
  const Case cases[] = {{"the first save fails", mc_Manager::kDirectoryAttempts, true},
                        {"the save goes through", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char name[] = "/tmp/tacardXXXXXX";
    const std::filesystem::path card = mkdtemp(name);
    testgame::OnGameMachine(
        0, "ta_card_failed",
        [&] {
          ASSERT_NO_FATAL_FAILURE(StartCardInPortZero(card, 0));
          game_Application* app = g_GameApp;
          // The card's list seen: the save starts on port 0 at the room check.
          mc_Manager::ClearCardChanged(0);
          mc_Manager::ClearCardChanged(1);
          g_SaveCardPort = 0;
          menu_TimeAttackRecord::TakeKindsShown();
          if (c.failedWrites > 0) host::mc::FailNext(kMcCallWrite, c.failedWrites);
          ta_TimeAttack::SaveRecords(app);
          EXPECT_EQ((menu_TimeAttackRecord::TakeKindsShown() & 1 << 4) != 0, c.changed) << "the failed save's prompt";
          EXPECT_EQ(mc_Manager::IsCardChanged(0), c.changed ? 1 : 0);
          EXPECT_EQ(mc_Manager::IsCardChanged(1), c.changed ? 1 : 0);
          EXPECT_TRUE(std::filesystem::exists(card / (mc_SaveDirectory(g_Region) + 1) / "timeattack"));
          StopCardInPortZero();
        },
        {.hudFiles = true, .cardIcon = true});
    std::error_code ec;
    std::filesystem::remove_all(card, ec);
  }
}

}  // namespace
