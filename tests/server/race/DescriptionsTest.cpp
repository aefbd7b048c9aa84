// The driver, team and circuit descriptions: the demo disc's records and side files, the
// zone every key must carry, the values settled after a script, the side-file readers'
// refusals, and the pit services on the records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/console/con_FunctionSet.h"
#include "core/files/RaceNames.h"
#include "core/files/io_LineReader.h"
#include "core/files/io_MemoryStream.h"
#include "core/maths/crt_Random.h"
#include "core/memory/mem_Heap.h"
#include "server/race/info_DriverList.h"
#include "server/race/info_TeamList.h"
#include "server/race/info_TrackList.h"
#include "tests/server/race/RaceDataDisc.h"
#include "tools/circuit/CircuitFigures.h"
#include "tools/mkdisc/DemoDisc.h"

namespace {

// The demo disc as mkdisc writes it: every driver, team and circuit loads from its
// description and is found by name, whatever the case, with its side files; the circuits
// are exactly the championship's 17, the strategy files not among them, and each
// description's lap length is its generated circuit's. The whole disc is read (the image
// CTest makes, else built here), since what the lists hold depends on every writer of it.
TEST(Descriptions, TheDemoDiscsDriversTeamsAndCircuitsLoadAndAreFoundByName) {
  // The circuits' figures are worked out before the machine starts: generating 17
  // circuits inside it would leave machine time standing for a minute under the sanitizers.
  std::vector<circuit::CircuitFigures> figures;
  for (int c = 0; c < names::kCircuitCount; ++c) figures.push_back(circuit::Figures(c));
  const auto body = [&figures] {
    info_TeamList* teams = info_TeamList::Get();
    info_DriverList* drivers = info_DriverList::Get();
    info_TrackList* tracks = info_TrackList::Get();
    ASSERT_EQ(drivers->Count(), names::kDriverCount);
    ASSERT_EQ(teams->Count(), names::kTeamCount);
    ASSERT_EQ(tracks->Count(), names::kCircuitCount);

    for (int i = 0; i < names::kDriverCount; ++i) {
      const info_Driver* driver = drivers->Find(names::kDrivers[i].name);
      ASSERT_NE(driver, nullptr) << names::kDrivers[i].name;
      EXPECT_EQ(driver->driverid, i);
      EXPECT_EQ(driver->garageno, names::GarageNumber(i));
      EXPECT_STRNE(driver->surname, "Driver");
      EXPECT_EQ(teams->TeamOfDriver(driver), teams->Find(names::kTeams[names::kDrivers[i].team]));
      EXPECT_EQ(driver->gridPlace, -1);
    }
    const info_Driver* aldana = drivers->Find("ALDANA");
    EXPECT_STREQ(aldana->surname, "Aldana");
    EXPECT_STREQ(aldana->initname, "D. Aldana");
    EXPECT_FLOAT_EQ(aldana->reactiontostart, 0.04f);  // 4 hundredths in the script

    for (int t = 0; t < names::kTeamCount; ++t) {
      const info_Team* team = teams->Find(names::kTeams[t]);
      ASSERT_NE(team, nullptr);
      EXPECT_EQ(team->teamno, names::TeamNumber(t));
      EXPECT_STREQ(team->model, names::kCarModels[t]);
      // The swap pair of the car's livery (tools/model/CarModels.h).
      EXPECT_STREQ(team->texture1, (std::string(names::kCarModels[t]) + "_livery").c_str());
      EXPECT_STREQ(team->texture2, (std::string(names::kCarModels[t]) + "_livery2").c_str());
      EXPECT_EQ(team->driver1Record, drivers->Find(names::kDrivers[2 * t].name));
      EXPECT_EQ(team->driver2Record, drivers->Find(names::kDrivers[2 * t + 1].name));
      EXPECT_EQ(team->exhaustCount, t % 2 == 0 ? 1 : 2);
      EXPECT_EQ(team->exhaustCount, static_cast<int>(team->exhausts.size()));
      EXPECT_FLOAT_EQ(team->carPoints[3].x, -0.9f);
      EXPECT_FLOAT_EQ(team->carPoints[4].w, 1.0f);
    }

    for (int c = 0; c < names::kCircuitCount; ++c) {
      const info_Track* track = tracks->Find(names::kCircuits[c]);
      ASSERT_NE(track, nullptr);
      EXPECT_STREQ(tracks->NameAt(c), names::kCircuits[c]);
      EXPECT_STREQ(track->model, (std::string("tracks\\") + names::kCircuits[c] + "\\" + names::kCircuits[c]).c_str());
      EXPECT_STRNE(track->displayName, "Name");
      const int stops = std::string(names::kCircuits[c]) == "montecar" ? 1 : 2;
      EXPECT_EQ(track->strategy[0].stops, stops) << "strategy file " << track->StrategyFile;
      EXPECT_EQ(track->strategy[10].id, 10);
      EXPECT_FLOAT_EQ(track->lapLengthKm, static_cast<float>(figures[c].lapLengthKm));
      EXPECT_EQ(track->pitdistance, figures[c].pitDistance);
      EXPECT_GE(track->laps * track->lapLengthKm, 260.0f);
    }
    EXPECT_EQ(tracks->Find("MonteCar")->areyoumonaco, 1);
    EXPECT_EQ(tracks->Find("defaultstrategy"), nullptr);
  };
  const std::string made = testsupport::MadeDemoDisc();
  const host::RunResult run =
      made.empty() ? RunWithDiscTree(mkdisc::BuildDemoDisc(), body) : RunWithDiscImage(made, body);
  EXPECT_EQ(run.status, 0) << run.text;
}

// A key written without its zone resolves in the console's default zone, "root", and
// never reaches the record; written as zone::key it is applied. Either way the record's
// zone is gone once it is built.
TEST(Descriptions, AKeyAppliesOnlyWithItsZone) {
  const LooseFiles files = {
      {"drivers/zoned.txt", "zoned::driverid 7\nzoned::surname Zoned; zoned::car_num 3\n"},
      {"drivers/zoneless.txt", "driverid 7\nsurname Zoneless\n"},
  };
  const host::RunResult run = RunWithRaceData(files, [] {
    const info_Driver zoned("drivers\\zoned.txt");
    EXPECT_STREQ(zoned.name, "zoned");
    EXPECT_EQ(zoned.driverid, 7);
    EXPECT_STREQ(zoned.surname, "Zoned");
    EXPECT_EQ(zoned.car_num, 3);
    const info_Driver zoneless("zoneless");
    EXPECT_EQ(zoneless.driverid, 0);
    EXPECT_STREQ(zoneless.surname, "Driver");
    EXPECT_EQ(con_FunctionSet::Get()->Find("zoned", "driverid"), nullptr);
    EXPECT_EQ(con_FunctionSet::Get()->Find("zoneless", "surname"), nullptr);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// The values a record settles after its script: skill from its three parts, limited to
// 1 and raised to 0.05 below 0; the start reaction from hundredths; wheelstyle within
// 0..10; DrawWater 0 or 1; aiCurves 2.5 on the street circuit; a driverid outside the
// sector tables' 32 rows refused.
TEST(Descriptions, ValuesAreSettledAfterTheScript) {
  struct Case {
    const char* file;
    const char* script;
    std::function<float()> value;
    float expected;
  };
  static std::vector<Case> cases;
  cases = {
      {"drivers/d1.txt", "", [] { return info_Driver("d1").skill; }, (1.0f + 1.0f + 0.5f) * 0.33333334f},
      {"drivers/d2.txt", "d2::braking -60\nd2::cornerAccel 20\nd2::aggression 1\n",
       [] { return info_Driver("d2").skill; }, 1.0f},
      {"drivers/d3.txt", "d3::braking 0\nd3::cornerAccel 0\nd3::aggression -3\n",
       [] { return info_Driver("d3").skill; }, 0.05f},
      {"drivers/d4.txt", "d4::reactiontostart 5\n", [] { return info_Driver("d4").reactiontostart; }, 0.05f},
      {"drivers/d5.txt", "", [] { return info_Driver("d5").reactiontostart; }, 0.0003f},
      {"drivers/d6.txt", "d6::driverid 31\n", [] { return float(info_Driver("d6").driverid); }, 31.0f},
      {"drivers/d7.txt", "d7::driverid 32\n", [] { return float(info_Driver("d7").driverid); }, 0.0f},
      {"drivers/d8.txt", "d8::driverid -1\n", [] { return float(info_Driver("d8").driverid); }, 0.0f},
      {"teams/t1.txt", "t1::wheelstyle 12\n", [] { return float(info_Team("t1").wheelstyle); }, 10.0f},
      {"teams/t2.txt", "t2::wheelstyle -3\n", [] { return float(info_Team("t2").wheelstyle); }, 0.0f},
      {"teams/t3.txt", "t3::wheelstyle 7\n", [] { return float(info_Team("t3").wheelstyle); }, 7.0f},
      {"tracks/k1.txt", "k1::DrawWater 5\n", [] { return float(info_Track("k1").DrawWater); }, 1.0f},
      {"tracks/k2.txt", "k2::DrawWater -1\n", [] { return float(info_Track("k2").DrawWater); }, 0.0f},
      {"tracks/k3.txt", "k3::areyoumonaco 1\nk3::aiCurves 3.0\n", [] { return info_Track("k3").aiCurves; }, 2.5f},
      {"tracks/k4.txt", "k4::aiCurves 3.0\n", [] { return info_Track("k4").aiCurves; }, 3.0f},
  };
  LooseFiles files;
  for (const Case& c : cases) files[c.file] = c.script;
  const host::RunResult run = RunWithRaceData(files, [] {
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.value(), c.expected) << c.file << ": " << c.script;
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// The side files' readers take a whole, sound file and refuse anything else with a
// message, keeping what they had.
TEST(Descriptions, SideFileReadersRefuseDamagedFilesAndKeepWhatTheyHad) {
  const host::RunResult run = RunWithRaceData({}, [] {
    // Each reader owns a copy of its text in the machine's heap, freed with its stream:
    // nothing of this machine's memory outlives it.
    auto reader = [](const std::string& text) {
      const int size = static_cast<int>(text.size());
      void* block = Mem_Alloc(size > 0 ? size : 1);
      std::memcpy(block, text.data(), text.size());
      return new io_LineReader(new io_MemoryStream(block, size, true));
    };
    struct ExhaustCase {
      const char* text;
      bool ok;
      std::size_t count;
    };
    const ExhaustCase exhausts[] = {
        {"2\n1 2 3\n4 5 6\n", true, 2}, {"0\n", true, 0},   {"-1\n1 2 3\n", false, 9},
        {"3\n1 2 3\n4 5 6\n", false, 9}, {"2\n1 2 3\n\n\n", false, 9},
    };
    for (const ExhaustCase& c : exhausts) {
      std::vector<Vec3> points(9, Vec3{-1, -1, -1});
      io_LineReader* r = reader(c.text);
      EXPECT_EQ(info_Team::ReadExhausts(*r, "test", points), c.ok) << c.text;
      EXPECT_EQ(points.size(), c.count) << c.text;
      delete r;
    }

    std::string good;
    for (int i = 0; i < 11; ++i) good += std::to_string(i) + "\n3.9 10 90\n";
    struct StrategyCase {
      std::string text;
      bool ok;
    };
    const StrategyCase strategies[] = {
        {good, true},
        {good.substr(0, good.size() / 2), false},
        {"0\n1000 1 99\n" + good, false},
        {"0\n1 99\n" + good, false},
    };
    for (const StrategyCase& c : strategies) {
      info_PitStrategy table[info_Track::kStrategyCount];
      info_Track::DefaultStrategy(table);
      io_LineReader* r = reader(c.text);
      EXPECT_EQ(info_Track::ReadStrategy(*r, "test", table), c.ok) << c.text;
      EXPECT_EQ(table[5].stops, c.ok ? 3 : 1);  // 3.9 cut to 3
      EXPECT_EQ(table[5].highPercent, c.ok ? 90 : 99);
      delete r;
    }

    Vec4 points[info_Team::kCarPointCount] = {};
    const std::vector<std::uint8_t> car = descriptions::CarDataFile(0);
    io_MemoryStream shortFile(const_cast<std::uint8_t*>(car.data()), 63, false);
    EXPECT_FALSE(info_Team::ReadCarData(&shortFile, "test", points));
    EXPECT_EQ(points[0].w, 0.0f);
    io_MemoryStream whole(const_cast<std::uint8_t*>(car.data()), 64, false);
    EXPECT_TRUE(info_Team::ReadCarData(&whole, "test", points));
    EXPECT_FLOAT_EQ(points[3].y, 0.3f);
    EXPECT_EQ(points[1].w, 1.0f);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// Circuits that name the default strategy file while it is missing take the default
// table, and the file system is asked for it only once.
TEST(Descriptions, AMissingDefaultStrategyFileIsLookedForOnce) {
  static int asked;
  asked = 0;
  const LooseFiles files = {{"tracks/k1.txt", ""}, {"tracks/k2.txt", ""}};
  const host::RunResult run = RunWithRaceData(files, [] {
    fs_FileSystem::Get().SetObserver([](const char* name) {
      if (Str_CompareNoCase(name, "tracks\\defaultstrategy.txt") == 0) ++asked;
    });
    const info_Track first("k1");
    const info_Track second("k2");
    fs_FileSystem::Get().SetObserver(nullptr);
    EXPECT_EQ(asked, 1);
    for (const info_Track* track : {&first, &second}) {
      for (int i = 0; i < info_Track::kStrategyCount; ++i) {
        EXPECT_EQ(track->strategy[i].id, i);
        EXPECT_EQ(track->strategy[i].stops, 1);
        EXPECT_EQ(track->strategy[i].lowPercent, 1);
        EXPECT_EQ(track->strategy[i].highPercent, 99);
      }
    }
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// The pit plan of a team for a race of 50 laps with one planned stop: from a fixed seed
// the same plan every time; the second driver stops at half distance, the first near
// it and never on the same lap; the draws come from the generator passed in alone.
TEST(Descriptions, PlanPitStopsDrawsFromTheGivenGenerator) {
  const LooseFiles files = {{"tracks/k1.txt", "k1::laps 50\n"}};
  const host::RunResult run = RunWithRaceData(files, [] {
    info_Track track("k1");
    info_Team* team = info_TeamList::Get()->Find("arcadia");
    info_Driver* first = team->driver1Record;
    info_Driver* second = team->driver2Record;

    crt::srand(5);
    crt::Generator random(1234);
    team->PlanPitStops(track, random);
    EXPECT_EQ(first->pitLaps, std::vector<int>({32}));
    EXPECT_EQ(second->pitLaps, std::vector<int>({25}));
    EXPECT_EQ(crt::rand(), crt::Generator(5).Rand());  // the program's generator untouched

    for (std::uint32_t seed = 1; seed < 300; ++seed) {
      crt::Generator draws(seed);
      team->PlanPitStops(track, draws);
      ASSERT_EQ(first->pitLaps.size(), 1u) << seed;
      ASSERT_EQ(second->pitLaps.size(), 1u) << seed;
      EXPECT_EQ(second->pitLaps[0], 25);
      EXPECT_NE(first->pitLaps[0], 25);
      EXPECT_LE(std::abs(first->pitLaps[0] - 25), 10);
    }

    // No stops planned when the strategy's stops, after the draw, fall below 1.
    track.strategy[0] = info_PitStrategy{0, 0, -1, 101};
    crt::Generator none(7);
    team->PlanPitStops(track, none);
    EXPECT_TRUE(first->pitLaps.empty());
    EXPECT_TRUE(second->pitLaps.empty());
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// The race fields: a pit lap due, a postponed one, and the team's one pit box.
TEST(Descriptions, PitLapsAndThePitBox) {
  const host::RunResult run = RunWithRaceData({}, [] {
    info_Team* team = info_TeamList::Get()->Find("borealis");
    info_Driver* a = team->driver1Record;
    info_Driver* b = team->driver2Record;
    a->pitLaps = {12, 30};
    a->pitin = 0;
    EXPECT_EQ(a->IsPitLap(13), 0);
    EXPECT_EQ(a->pitin, 0);
    a->PostponePitLap(12);
    EXPECT_EQ(a->pitLaps, std::vector<int>({13, 30}));
    EXPECT_EQ(a->IsPitLap(13), 1);
    EXPECT_EQ(a->pitin, 1);

    EXPECT_EQ(team->ClaimPitBox(a), 1);  // team order 1: always granted, afresh
    EXPECT_EQ(team->ClaimPitBox(b), 1);
    EXPECT_EQ(a->pitBoxHeld, 0);
    EXPECT_EQ(b->pitBoxHeld, 1);
    team->SetOrders(0);
    b->pitBoxHeld = 0;
    EXPECT_EQ(team->ClaimPitBox(a), 0);  // granted, answering the team order
    EXPECT_EQ(a->pitBoxHeld, 1);
    EXPECT_EQ(team->ClaimPitBox(b), 0);  // the team-mate holds it
    EXPECT_EQ(b->pitBoxHeld, 0);
    EXPECT_EQ(team->ClaimPitBox(a), 1);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

}  // namespace
