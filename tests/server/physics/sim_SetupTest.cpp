// The simulator set-up: the defaults without set-up files, what the files change and what
// they cannot, the right wheels copied from the left, the entries of the teams, and the
// track part the garage edits.
#include "server/physics/sim_Setup.h"

#include <gtest/gtest.h>

#include "core/console/con_Console.h"
#include "core/files/RaceNames.h"
#include "core/system/Options.h"
#include "server/race/Server_StartUp.h"
#include "server/race/info_DriverList.h"
#include "server/race/info_TeamList.h"
#include "server/race/info_TrackList.h"
#include "tests/server/race/RaceDataDisc.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"
#include "tools/track/SolidShapeWriter.h"

namespace {

// The descriptions of the championship, the default car model's shapes, and, when
// withSetups, the demo disc's set-up files; loose files beside them.
host::RunResult RunWithSetupDisc(bool withSetups, const LooseFiles& loose, const std::function<void()>& body) {
  iso::Tree tree;
  wad::PackWriter pack;
  descriptions::AddDescriptions(pack);
  if (withSetups) descriptions::AddSetups(pack);
  mkdisc::AddPackArchive(tree, pack);
  tree.AddFile("cars/default/default_body.sld", track::SolidShapeBytes({-0.7f, -0.18f, -2.0f}, {0.7f, 0.75f, 1.6f}, {}));
  tree.AddFile("cars/default/default_ffin.sld", track::SolidShapeBytes({-0.9f, -0.17f, 2.35f}, {0.9f, 0.0f, 2.75f}, {}));
  tree.AddFile("cars/default/default_bfin.sld", track::SolidShapeBytes({-0.45f, 0.45f, -2.25f}, {0.45f, 0.85f, -1.95f}, {}));
  tree.AddFile("cars/default/default_nose.sld", track::SolidShapeBytes({-0.15f, -0.1f, 1.5f}, {0.15f, 0.3f, 2.55f}, {}));
  for (const auto& [name, text] : loose) tree.AddFile(name, text);
  return RunWithDiscTree(tree, [&] {
    body();
    sim_Setup::Destroy();
  });
}

TEST(sim_Setup, WithoutSetupFilesEveryCarRunsOnTheDefaults) {
  const host::RunResult run = RunWithSetupDisc(false, {}, [] {
    sim_Setup& setup = sim_Setup::Get();
    EXPECT_EQ(&setup, &sim_Setup::Get());

    const sim_SharedPart& shared = setup.Shared();
    EXPECT_EQ(shared.breakages, -1);
    EXPECT_FLOAT_EQ(shared.inverseRoll, 1.0f / 150.0f);
    EXPECT_FLOAT_EQ(shared.massVehicle, 600.0f);
    EXPECT_FLOAT_EQ(shared.wheelInertiaRecip, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(shared.suspMaxLen[kWheelRR], 0.15f);
    EXPECT_FLOAT_EQ(shared.mountPoint[kWheelRL].z, -1.145f);

    const sim_TeamPart& team = setup.Team(0);
    EXPECT_EQ(team.forwardGears, 6);
    EXPECT_FLOAT_EQ(team.gear[6], 6.3f);
    EXPECT_FLOAT_EQ(team.gearRecip[0], 1.0f / 17.3f);
    EXPECT_FLOAT_EQ(team.autoChangeDown[3], 10000.0f);
    EXPECT_FLOAT_EQ(team.failMean[kFailEngineBroken], 350000.0f);
    EXPECT_FLOAT_EQ(team.failMean[kFailSuspLooseFL + 3], 950000.0f);
    EXPECT_FLOAT_EQ(team.failSdev[kFailStuckInGear], 50000.0f);
    EXPECT_FLOAT_EQ(team.failMean[6], 0.0f);  // kinds 6 and 7 have no key

    const sim_TrackPart& track = setup.Track(0);
    EXPECT_FLOAT_EQ(track.camber[kWheelFL], -0.02f);
    EXPECT_FLOAT_EQ(track.camber[kWheelFR], 0.02f);
    EXPECT_FLOAT_EQ(track.springConst[kWheelRR], 80000.0f);
    EXPECT_FLOAT_EQ(track.surface[kSurfGravel].yFriction, 0.8f);

    // The tyres as read, and their high-grip copies.
    EXPECT_FLOAT_EQ(setup.Tyre(sim_Setup::kSoft).fyFriction, 2.5f);
    EXPECT_FLOAT_EQ(setup.HighGripTyre(sim_Setup::kSoft).fyFriction, 7.0f);
    EXPECT_FLOAT_EQ(setup.HighGripTyre(sim_Setup::kWet).ryFriction, 7.0f);
    EXPECT_FLOAT_EQ(setup.HighGripTyre(sim_Setup::kHard).waterClearingRate, 1.0f);
    EXPECT_FLOAT_EQ(setup.Tyre(sim_Setup::kHard).wearA, 2.0f * (1.0f - 0.9f));
    EXPECT_FLOAT_EQ(setup.PlayerAids().fuel, 30.0f);
    EXPECT_EQ(setup.ComputerAids().helpAutomatic, 1);

    // The car shapes: the body points from the four bounds together.
    const sim_CarShapePart& shape = setup.CarShape();
    ASSERT_EQ(shape.pointCount, 11);
    EXPECT_FLOAT_EQ(shape.bodyPoints[0].x, -0.9f);
    EXPECT_FLOAT_EQ(shape.bodyPoints[0].y, -0.18f);
    EXPECT_FLOAT_EQ(shape.bodyPoints[0].z, -2.25f);
    EXPECT_FLOAT_EQ(shape.bodyPoints[3].z, 2.75f);
    EXPECT_FLOAT_EQ(shape.bodyPoints[4].y, 0.3f);   // the nose's top
    EXPECT_FLOAT_EQ(shape.bodyPoints[6].y, 0.8f);   // the top less 0.05
    EXPECT_FLOAT_EQ(shape.bodyPoints[7].y, 0.85f);  // the rear wing's top
    EXPECT_FLOAT_EQ(shape.bodyPoints[9].y, -0.19f);
    EXPECT_FLOAT_EQ(shape.bodyPoints[9].z, 1.82f - 0.33f);
    EXPECT_FLOAT_EQ(shape.bodyPoints[10].z, -1.145f);

    // Two entries per team, in list order, each with the computer's aids, the soft
    // tyre's high-grip copy and its own copy of the current track part.
    ASSERT_EQ(setup.EntryCount(), 2 * names::kTeamCount);
    for (int i = 0; i < setup.EntryCount(); ++i) {
      const sim_SetupEntry* entry = setup.Entry(i);
      ASSERT_NE(entry, nullptr);
      const info_Driver* driver = info_DriverList::Get()->Find(names::kDrivers[i].name);
      EXPECT_EQ(entry->driver, driver) << i;
      EXPECT_EQ(setup.FindEntry(driver), i);
      EXPECT_EQ(entry->teamIndex, i / 2);
      EXPECT_EQ(entry->team, &setup.Team(i / 2));
      EXPECT_EQ(entry->aids, &setup.ComputerAids());
      EXPECT_EQ(entry->tyre, &setup.HighGripTyre(sim_Setup::kSoft));
      EXPECT_EQ(entry->trackInUse, &setup.Track(0));
      EXPECT_EQ(entry->playerTrack, &setup.Track(0));
      EXPECT_EQ(entry->ownTrack, &entry->ownCopy);
      EXPECT_EQ(entry->options[1], 1);
    }
    EXPECT_EQ(setup.FindEntry(nullptr), sim_Setup::kNoEntry);
    EXPECT_EQ(setup.Entry(sim_Setup::kNoEntry), nullptr);
    EXPECT_EQ(setup.Entry(setup.EntryCount()), nullptr);
    EXPECT_EQ(setup.Entry(-1), nullptr);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// Keys are registered only while their part's file runs: a file changes exactly the
// keys of its part that it names.
TEST(sim_Setup, FilesChangeOnlyTheKeysOfTheirPart) {
  const LooseFiles loose = {
      {"setups/teams/borealis_setup.txt", "borealis_setup::gear_1 15.5\nborealis_setup::fuel 99\n"},
      {"setups/dry_tracks/sanmarin_setup.txt", "sanmarin_setup::wheelfl_camber -0.03\n"
                                               "sanmarin_setup::springrl_const 90000\n"},
      {"setups/dry_tracks/spain_setup.txt", "spain_setup::brakes_front 4000\n"},
      {"setups/shared.txt", "shared::wheel_inertia 4\nshared::susprl_maxlen 0.2\n"},
  };
  const host::RunResult run = RunWithSetupDisc(false, loose, [] {
    sim_Setup& setup = sim_Setup::Get();
    const sim_TeamPart& borealis = setup.Team(1);
    EXPECT_FLOAT_EQ(borealis.gear[0], 15.5f);
    EXPECT_FLOAT_EQ(borealis.gearRecip[0], 1.0f / 15.5f);
    for (int g = 1; g < sim_TeamPart::kGears; ++g) EXPECT_FLOAT_EQ(borealis.gear[g], setup.Team(0).gear[g]) << g;
    EXPECT_FLOAT_EQ(setup.Team(0).gear[0], 17.3f);
    // "fuel" belongs to the aids parts: not registered while the team file runs.
    EXPECT_FLOAT_EQ(setup.PlayerAids().fuel, 30.0f);
    EXPECT_FLOAT_EQ(setup.ComputerAids().fuel, 30.0f);

    EXPECT_FLOAT_EQ(setup.Shared().wheelInertiaRecip, 0.25f);
    EXPECT_FLOAT_EQ(setup.Shared().suspMaxLen[kWheelRR], 0.2f);
    EXPECT_FLOAT_EQ(setup.Shared().suspMaxLen[kWheelFR], 0.15f);

    // The selected track (the first) is read at load; the left wheels' values go to the
    // right, camber negated.
    const sim_TrackPart& sanmarin = setup.Track(0);
    EXPECT_FLOAT_EQ(sanmarin.camber[kWheelFL], -0.03f);
    EXPECT_FLOAT_EQ(sanmarin.camber[kWheelFR], 0.03f);
    EXPECT_FLOAT_EQ(sanmarin.camber[kWheelRL], -0.02f);
    EXPECT_FLOAT_EQ(sanmarin.camber[kWheelRR], 0.02f);
    EXPECT_FLOAT_EQ(sanmarin.springConst[kWheelRR], 90000.0f);
    EXPECT_FLOAT_EQ(setup.Entry(5)->ownCopy.camber[kWheelFR], 0.03f);

    // Another circuit's file is read when it is first selected; the garage's changes to
    // it are kept when it is selected again.
    const info_Track* spain = info_TrackList::Get()->Find("spain");
    EXPECT_FLOAT_EQ(setup.Track(1).brakesFront, 3025.0f);
    setup.SelectTrack(spain);
    EXPECT_FLOAT_EQ(setup.Track(1).brakesFront, 4000.0f);
    sim_SetupEntry* entry = setup.Entry(3);
    EXPECT_EQ(entry->playerTrack, &setup.Track(1));
    EXPECT_EQ(entry->trackInUse, &setup.Track(1));
    EXPECT_FLOAT_EQ(entry->ownCopy.brakesFront, 4000.0f);
    entry->playerTrack->brakesFront = 3500.0f;
    entry->ownCopy.brakesFront = 25000.0f;
    setup.SelectTrack(info_TrackList::Get()->Find("sanmarin"));
    setup.SelectTrack(spain);
    EXPECT_FLOAT_EQ(setup.Track(1).brakesFront, 3500.0f);
    EXPECT_FLOAT_EQ(entry->ownCopy.brakesFront, 3500.0f);
    EXPECT_EQ(setup.TrackPartOf(spain), &setup.Track(1));
    EXPECT_EQ(setup.TrackPartOf(nullptr), nullptr);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

TEST(sim_Setup, TheDemoDiscsFilesAreRead) {
  const host::RunResult run = RunWithSetupDisc(true, {}, [] {
    sim_Setup& setup = sim_Setup::Get();
    EXPECT_FLOAT_EQ(setup.Tyre(sim_Setup::kSoft).fxFriction, 3.4f);
    EXPECT_FLOAT_EQ(setup.Tyre(sim_Setup::kWet).waterClearingRate, 0.8f);
    EXPECT_FLOAT_EQ(setup.HighGripTyre(sim_Setup::kSoft).fxFriction, 3.4f);
    EXPECT_FLOAT_EQ(setup.PlayerAids().fuel, 150.0f);
    EXPECT_FLOAT_EQ(setup.Team(0).enginePeakTorque, 470.0f);
    EXPECT_FLOAT_EQ(setup.Team(10).enginePeakTorque, 450.0f);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

TEST(sim_Setup, AidsFromTheOptionsAndPitStopsSpreadEvenly) {
  const host::RunResult run = RunWithSetupDisc(false, {}, [] {
    sim_Setup& setup = sim_Setup::Get();
    sim_AidsPart aids;
    g_Options.aids[0] = 1;  // ABS
    g_Options.aids[2] = 1;  // anti-wheelspin
    g_Options.aids[5] = 0;  // automatic gears
    setup.SetAids(aids, 1);
    EXPECT_EQ(aids.helpABS, 1);
    EXPECT_EQ(aids.helpAntiWheelspin, 1);
    EXPECT_EQ(aids.helpAutomatic, 0);
    g_Options.aids[5] = 1;
    setup.SetAids(aids, 2);
    EXPECT_EQ(aids.helpABS, 0);
    EXPECT_EQ(aids.helpAntiWheelspin, 0);
    EXPECT_EQ(aids.helpAutomatic, 1);

    int plan[4] = {3, 0, 0, 0};
    SpreadEvenly(plan, 50);
    EXPECT_EQ(plan[1], 12);
    EXPECT_EQ(plan[2], 25);
    EXPECT_EQ(plan[3], 37);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

}  // namespace
