// The skinned trackside objects: the model wrapper's placement, poses and texture list,
// the cull box, the manager's track information and creations, the cockpit's steering
// and sway, the flag cloth's links and the crowd's stands.
#include <gtest/gtest.h>

#include <cstring>

#include "SkinnedFakes.h"
#include "SkinnedTestMachine.h"
#include "platform/machine/Machine.h"
#include "render/model/Animation.h"
#include "render/model/Model.h"
#include "world/particles/part_Manager.h"
#include "world/skinned/sko_Cockpit.h"
#include "world/skinned/sko_FlagCloth.h"
#include "world/skinned/sko_Manager.h"
#include "world/skinned/sko_Marshals.h"
#include "world/skinned/sko_Model.h"
#include "world/skinned/sko_PitCrew.h"
#include "world/skinned/sko_Timer.h"

namespace {

// A quarter turn in radians as a float; the steering sweep maps -kHalfPi to frame 0 and +kHalfPi
// to frame 39.
constexpr float kHalfPi = 1.5707964f;

// Serialises track information whose every sector time is sector: a zeroed buffer of the file's
// size with the struct copied over its start, so bytes past sizeof info stay zero; kBytes must be
// at least sizeof info for the copy to fit.
std::vector<std::uint8_t> TrackInfoBytes(float sector) {
  std::vector<std::uint8_t> bytes(sko_TrackInfo::kBytes, 0);
  sko_TrackInfo info{};
  for (auto& row : info.sectorTimes)
    for (float& t : row) t = sector;
  std::memcpy(bytes.data(), &info, sizeof info);
  return bytes;
}

}  // namespace

// Placing at (1, 2, 3) stores (1, 2, -3), both in Position and in the root node's world row 3.
// With nothing playing, progress reads 1. One second into animation 1 it lies strictly between 0
// and 1 and AdvanceAnimation reports unfinished. A pose sets the current animation to -1 and
// reports finished.
TEST(SkinnedModel, PlaceStoresNegatedZAndPoseLeavesNothingPlaying) {
  wad::PackWriter pack;
  AddFigureFiles(pack, rig::PodiumSkinFigure(), "podium\\");
  RunSkinnedMachine(pack, [] {
    // Pins the animation clock so that the move to 1000 below is the only time that passes.
    Anim_SetClock(0);
    sko_Model figure("podiumskin");
    // Stops the body if the figure's files did not load, since the checks below dereference
    // Info().
    ASSERT_NE(figure.Info(), nullptr);
    figure.Place(Vec4{1.0f, 2.0f, 3.0f, 1.0f}, 0.0f);
    EXPECT_FLOAT_EQ(figure.Position().x, 1.0f);
    EXPECT_FLOAT_EQ(figure.Position().y, 2.0f);
    EXPECT_FLOAT_EQ(figure.Position().z, -3.0f);
    EXPECT_FLOAT_EQ(figure.Info()->root->world.m[3][2], -3.0f) << "the root node carries the placement";

    EXPECT_FLOAT_EQ(figure.GetAnimationProgress(), 1.0f) << "nothing plays";
    figure.PlayAnimation(1, 0);
    Anim_SetClock(1000);
    const float progress = figure.GetAnimationProgress();
    EXPECT_GT(progress, 0.0f);
    EXPECT_LT(progress, 1.0f);
    EXPECT_FALSE(figure.AdvanceAnimation());

    figure.Pose(2, 10.0f);
    EXPECT_EQ(figure.CurrentAnimation(), -1);
    EXPECT_TRUE(figure.AdvanceAnimation()) << "a pose leaves no animation playing";

    // A missing model moves and draws nothing, and a null figure moves as a no-op.
    sko_Model missing("nosuchmodel");
    EXPECT_EQ(missing.Info(), nullptr);
    missing.Place(Vec4{1.0f, 1.0f, 1.0f, 1.0f}, 1.0f);
    missing.UpdateAndDraw(0, 128);
    sko_Model::Move(nullptr, 1.0f, 0.0f, 0.0f, 0.0f);
  });
}

// Slots keep distinct textures in order of first report, a repeat adds nothing, and reports past
// kTextureSlots are dropped.
TEST(SkinnedModel, TextureListHoldsNineDistinctTexturesEachOnce) {
  sko_Model list;
  gfx_Texture* textures[11];
  // Eleven distinct fake addresses, 16 apart; the test only compares them and never reads through
  // them.
  for (int i = 0; i < 11; ++i) textures[i] = reinterpret_cast<gfx_Texture*>(0x1000 + 16 * i);
  list.AddTextureSlot(textures[0]);
  list.AddTextureSlot(textures[0]);
  EXPECT_EQ(list.GetTextureSlotCount(), 1) << "a texture reported twice is listed once";
  // textures[0] is already listed, so the slots fill with textures 0 to kTextureSlots - 1 and the
  // rest are dropped.
  for (gfx_Texture* t : textures) list.AddTextureSlot(t);
  ASSERT_EQ(list.GetTextureSlotCount(), sko_Model::kTextureSlots) << "a tenth texture is not listed";
  for (int i = 0; i < sko_Model::kTextureSlots; ++i) EXPECT_EQ(list.GetTextureSlot(i), textures[i]);
  list.ClearTextureSlots();
  EXPECT_EQ(list.GetTextureSlotCount(), 0);
}

// Every corner lies at plus or minus size x 1.4 on each axis, so 0.5 gives 0.7. With a separate
// height only x and z scale: SetSizeAndHeight(3.5, 1.5) puts corner 2 at x = 4.9, corner 0 at y =
// 1.5 and corner 7 at y = -1.5.
TEST(SkinnedModel, CullBoxCornersAreSizeTimesOnePointFour) {
  sko_CullBox box;
  box.SetSize(0.5f);
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(std::abs(box.Corner(i).x), 0.7f);
    EXPECT_FLOAT_EQ(std::abs(box.Corner(i).y), 0.7f);
    EXPECT_FLOAT_EQ(std::abs(box.Corner(i).z), 0.7f);
    EXPECT_FLOAT_EQ(box.Corner(i).w, 1.0f);
  }
  box.SetSizeAndHeight(3.5f, 1.5f);
  EXPECT_FLOAT_EQ(box.Corner(0).y, 1.5f);
  EXPECT_FLOAT_EQ(box.Corner(7).y, -1.5f);
  EXPECT_FLOAT_EQ(box.Corner(2).x, 4.9f);
}

TEST(SkinnedManager, TrackInfoFallsBackToThePitFileAndRepairsSectorTimes) {
  wad::PackWriter pack;
  // All sector times start at 30, which is in range; the four values planted below probe the
  // repair's bounds.
  std::vector<std::uint8_t> bytes = TrackInfoBytes(30.0f);
  sko_TrackInfo info;
  std::memcpy(&info, bytes.data(), sizeof info);
  // 9.9 and 50.1 fall outside 10 to 50 and read back as 20. 10.0 and 50.0, on the bounds, are
  // kept, and so is the pit box value.
  info.sectorTimes[0][0] = 9.9f;
  info.sectorTimes[0][1] = 50.1f;
  info.sectorTimes[0][2] = 10.0f;
  info.sectorTimes[5][3] = 50.0f;
  info.pitBoxes[3][0] = 7.0f;
  std::memcpy(bytes.data(), &info, sizeof info);
  // Only the pits file is packed, so LoadInfo has to fall back to it after finding no
  // tracks\skomaninf\oldtrack.bin.
  pack.Add("tracks\\pits\\pitposoldtrack.bin", bytes);
  RunSkinnedMachine(pack, [] {
    sko_Manager::Forget();
    sko_Manager::LoadInfo("oldtrack");
    ASSERT_EQ(sko_Manager::Get()->infoLoaded, 1);
    const sko_TrackInfo& read = sko_Manager::Get()->trackInfo;
    EXPECT_FLOAT_EQ(read.pitBoxes[3][0], 7.0f);
    EXPECT_FLOAT_EQ(read.sectorTimes[0][0], 20.0f);
    EXPECT_FLOAT_EQ(read.sectorTimes[0][1], 20.0f);
    EXPECT_FLOAT_EQ(read.sectorTimes[0][2], 10.0f);
    EXPECT_FLOAT_EQ(read.sectorTimes[5][3], 50.0f);
    sko_Manager::Forget();
  });
}

// A track with neither information file, and a client without its race description,
// stop the program on the fatal error screen.
TEST(SkinnedManager, AMissingTrackInfoOrRaceDescriptionIsFatal) {
  // Each case names a body that must not return and the text the fatal screen must show.
  struct Case {
    const char* name;
    void (*body)();
    const char* message;
  };
  const Case cases[] = {
      {"no track information", [] { sko_Manager::LoadInfo("nowhere"); },
       "sko_Manager::LoadInfo() file 'tracks\\pits\\pitposnowhere.bin' not found!"},
      {"no race description",
       [] {
         FakeClient client;
         client.track = "oldtrack";
         client.hasDescription = 0;
         sko_Manager::Init(&client);
       },
       "sko_Manager::LoadInfo() pClient->m_pGrandPrix==NULL!"},
  };
  wad::PackWriter pack;
  // Packed so that the race description case fails on the description alone, not on a missing
  // file.
  pack.Add("tracks\\skomaninf\\oldtrack.bin", TrackInfoBytes(30.0f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs in its own machine, which must end with kExitFatal; ADD_FAILURE is reached
    // only if the body returns.
    const host::RunResult r = RunSkinnedMachine(pack, [&c] {
      sko_Manager::Forget();
      c.body();
      ADD_FAILURE() << "went on";
    }, host::kExitFatal);
    // The message is searched for in the machine's text output, which is printed in full on a
    // miss.
    EXPECT_NE(r.text.find(c.message), std::string::npos) << r.text;
  }
}

TEST(SkinnedManager, CreatesByGameTypeAndSessionAndDestroysTwice) {
  // The pit crew reads the track information of its client's track.
  wad::PackWriter pack;
  pack.Add("tracks\\skomaninf\\test.bin", TrackInfoBytes(30.0f));
  RunSkinnedMachine(pack, [] {
    struct Case {
      int gameType, session;
      bool crew, board;
    };
    // Rows are game type, session, crew expected and board expected. A crew appears only in
    // session 7 with game types 0, 7, 3 or 4, and a board only for 3 and 4.
    const Case cases[] = {
        {0, 7, true, false}, {7, 7, true, false}, {3, 7, true, true}, {4, 7, true, true},
        {3, 5, false, false}, {5, 7, false, false}, {1, 9, false, false},
    };
    for (const Case& c : cases) {
      FakeClient client;
      client.gameType = c.gameType;
      client.sessionKind = c.session;
      client.track = "test";  // no track information is read for "test"
      sko_Manager::Init(&client);
      sko_ManagerState* state = sko_Manager::Get();
      // Init alone leaves infoLoaded at 0 even though test.bin is packed, yet it still makes the
      // crowd and the timer.
      EXPECT_EQ(state->infoLoaded, 0);
      EXPECT_NE(state->marshals, nullptr) << "spare word 1 makes the crowd";
      EXPECT_NE(state->timer, nullptr);
      sko_Manager::CreatePitCrewAndCockpit(&client);
      EXPECT_EQ(state->pitCrew != nullptr, c.crew) << c.gameType << "/" << c.session;
      EXPECT_EQ(client.boardsMade, c.board ? 1 : 0) << c.gameType << "/" << c.session;
      ASSERT_NE(state->cockpit, nullptr) << "every case has a cockpit";
      EXPECT_EQ(state->cockpit->HelmetMode(), 0);
      if (state->pitCrew != nullptr) {
        EXPECT_EQ(state->pitCrew->Active(), 0) << "reset after it was made";
        EXPECT_TRUE(client.messages.empty()) << "a crew that never stopped reports nothing";
      }
      sko_Manager::CreateHelmets(&client);
      EXPECT_EQ(state->cockpit->HelmetMode(), 1);
      // The second DestroyAll runs on an already emptied state and must not fail. Afterwards all
      // four objects and the timer's own singleton are gone.
      sko_Manager::DestroyAll();
      sko_Manager::DestroyAll();
      EXPECT_EQ(state->marshals, nullptr);
      EXPECT_EQ(state->pitCrew, nullptr);
      EXPECT_EQ(state->cockpit, nullptr);
      EXPECT_EQ(state->timer, nullptr);
      EXPECT_EQ(sko_Timer::Get(), nullptr);
    }
    // With spare word 2, Init makes no crowd, unlike every case in the loop above.
    FakeClient quiet;
    quiet.track = "test";
    quiet.spareWord = 2;
    sko_Manager::Init(&quiet);
    EXPECT_EQ(sko_Manager::Get()->marshals, nullptr) << "spare word 2: no crowd";
    sko_Manager::DestroyAll();
  });
}

// The frame is linear in the angle, (angle / pi + 0.5) x 39: -pi/2 gives 0, 0 gives 19.5 and pi/2
// gives 39. Offsets outside the table, at 12 or -1, read 0.
TEST(Cockpit, SteeringFramesStayInTheSweepAndSwayIsClamped) {
  RunSkinnedMachine({}, [] {
    EXPECT_FLOAT_EQ(sko_Cockpit::SteeringFrame(-kHalfPi), 0.0f);
    EXPECT_FLOAT_EQ(sko_Cockpit::SteeringFrame(0.0f), 19.5f);
    EXPECT_NEAR(sko_Cockpit::SteeringFrame(kHalfPi), 39.0f, 1e-4f);
    EXPECT_FLOAT_EQ(sko_Cockpit::SteeringOffset(12), 0.0f) << "an index outside the table";
    EXPECT_FLOAT_EQ(sko_Cockpit::SteeringOffset(-1), 0.0f);

    FakeClient client;
    client.gameType = 3;
    FakeCar car;
    car.player = 0;
    sko_Cockpit cockpit(&client, 0);
    cockpit.SetDriver(99, 77, &car);  // out of range: slot 1, driver 0
    EXPECT_EQ(cockpit.Team(), 1);
    EXPECT_EQ(cockpit.DriverId(), 0);
    // Targets of 3 and -3 lie beyond the quarter turn. At speed 60 every frame stays within 0 to
    // 39, and at speed 10 the angle comes to rest at plus or minus kHalfPi.
    for (float target : {3.0f, -3.0f}) {
      for (int f = 0; f < 200; ++f) {
        cockpit.SetSteering(target, 60.0f);
        EXPECT_GE(cockpit.LastFrame(), 0.0f);
        EXPECT_LE(cockpit.LastFrame(), 39.0f + 1e-4f);
      }
      // Below speed 20 there is no shake: the angle settles at the limit.
      for (int f = 0; f < 200; ++f) cockpit.SetSteering(target, 10.0f);
      EXPECT_NEAR(cockpit.SteeringAngle(), target > 0 ? kHalfPi : -kHalfPi, 1e-4f);
    }
    // Hard braking and cornering: the velocity falls by 3 a frame along the body's z.
    car.lateral = 1000.0f;
    // Forward speed falls 200, 197, ... 23 over 60 frames. Each frame, pitch must stay within
    // kPitchMin to kPitchMax and roll within the roll limit, and the lateral 1000 drives roll to
    // its negative limit by the end.
    for (int f = 0; f < 60; ++f) {
      car.velocity = {0.0f, 0.0f, 200.0f - 3.0f * static_cast<float>(f), 0.0f};
      cockpit.DrawInCar(&car);
      EXPECT_GE(car.sway[sko_Car::kPitch], sko_Cockpit::kPitchMin);
      EXPECT_LE(car.sway[sko_Car::kPitch], sko_Cockpit::kPitchMax);
      EXPECT_GE(car.sway[sko_Car::kRoll], -sko_Cockpit::kRollLimit);
      EXPECT_LE(car.sway[sko_Car::kRoll], sko_Cockpit::kRollLimit);
    }
    EXPECT_FLOAT_EQ(car.sway[sko_Car::kRoll], -sko_Cockpit::kRollLimit) << "the lateral pull saturates the roll";
    // Paused: steering and sway stand still.
    client.paused = 1;
    // Compared exactly below: a paused call may not move either value at all, even with a new
    // target and a reversed speed of -500.
    const float angle = cockpit.SteeringAngle(), pitch = car.sway[sko_Car::kPitch];
    cockpit.SetSteering(0.0f, 10.0f);
    car.velocity.z = -500.0f;
    cockpit.DrawInCar(&car);
    EXPECT_EQ(cockpit.SteeringAngle(), angle);
    EXPECT_EQ(car.sway[sko_Car::kPitch], pitch);
  });
}

// Built with spacing 0.5, the cloth has an attach offset of 2.5, columns 0.5 apart, rows 2.0 apart
// and a longest link of 0.55, which squared is 0.3025.
TEST(FlagCloth, LinksHoldTheirLengthAndPassATenthOfTheCorrection) {
  RunSkinnedMachine({}, [] {
    sko_FlagCloth cloth("flags\\flag1", 0.5f);
    EXPECT_FLOAT_EQ(cloth.AttachOffset(), 2.5f);
    EXPECT_FLOAT_EQ(cloth.ColumnSpacing(), 0.5f);
    EXPECT_FLOAT_EQ(cloth.RowSpacing(), 2.0f);
    EXPECT_NEAR(cloth.MaxLinkSquared(), 0.3025f, 1e-6f);
    // A vertex 1.0 from its neighbour ends 0.55 from it along the same direction.
    Vec4 p{0.6f, 0.8f, 0.0f, 1.0f}, v{0.0f, 0.0f, 0.0f, 1.0f};
    const Vec4 q{0.0f, 0.0f, 0.0f, 1.0f};
    // p is 1.0 from q, over the 0.55 limit. It moves to 0.55 along (0.6, 0.8), ending at (0.33,
    // 0.44), and the velocity takes a tenth of the -0.45 shift, giving (-0.027, -0.036).
    cloth.Link(p, v, q);
    EXPECT_NEAR(p.x, 0.33f, 1e-5f);
    EXPECT_NEAR(p.y, 0.44f, 1e-5f);
    EXPECT_NEAR(v.x, -0.027f, 1e-5f);
    EXPECT_NEAR(v.y, -0.036f, 1e-5f);
    // A shorter link is left alone.
    Vec4 near{0.3f, 0.0f, 0.0f, 1.0f}, still{0.0f, 0.0f, 0.0f, 1.0f};
    // 0.3 is under the 0.55 limit, so neither the point nor the velocity changes.
    cloth.Link(near, still, q);
    EXPECT_FLOAT_EQ(near.x, 0.3f);
    EXPECT_FLOAT_EQ(still.x, 0.0f);
    // Without its node the cloth rests, steps and draws nothing.
    cloth.Attach(nullptr, "crowdflag");
    EXPECT_EQ(cloth.Node(), nullptr);
    cloth.Reset();
    cloth.Update();
    cloth.Draw(0);
    EXPECT_FLOAT_EQ(cloth.Position(7).x, 0.0f);
  });
}

// Only a name that begins with lowercase stand and carries stand number 1 has a partner, in which
// the 1 becomes 2. The lettered form keeps its letter and ends at the 2, so standA1east pairs with
// standA2. Number 2, two letters, another prefix or a capital S give no partner.
TEST(Crowd, StandNamesPairUp) {
  struct Case {
    const char* name;
    const char* partner;  // null: no stand
  };
  const Case cases[] = {
      {"stand1north", "stand2north"}, {"standA1", "standA2"}, {"standA1east", "standA2"},
      {"stand2north", nullptr},       {"standAB", nullptr},   {"grandstand1", nullptr},
      {"Stand1north", nullptr},
  };
  for (const Case& c : cases) {
    char partner[64] = {};
    const bool made = sko_Marshals::PartnerName(c.name, partner, sizeof partner);
    EXPECT_EQ(made, c.partner != nullptr) << c.name;
    if (c.partner != nullptr) {
      EXPECT_STREQ(partner, c.partner) << c.name;
    }
  }
}

TEST(Crowd, AStandHoldsFourFlagsAtMostAndFlashesWait) {
  RunSkinnedMachine({}, [] {
    // Resets the crowd's generator so that the draws below, and the first value 12345, repeat from
    // run to run.
    sko_CrowdRandomReset();
    EXPECT_EQ(sko_CrowdRandom(), 12345) << "the crowd's generator from seed 0";
    FakeClient client;
    client.curves = {{"stand1north", {{0, 0, 0, 1}, {10, 0, 0, 1}}},
                     {"grandstand1", {{0, 0, 0, 1}, {1, 0, 0, 1}}},
                     {"stand2north", {{0, 0, 0, 1}, {0, 2, 5, 1}}},
                     {"stand1south", {{0, 0, 0, 1}, {1, 0, 0, 1}}}};
    // Of the four curves only stand1north and stand2north make a stand, and grandstand1 is not a
    // stand name at all.
    sko_Marshals crowd(&client);
    ASSERT_EQ(crowd.StandCount(), 1) << "stand1south has no partner";
    // Over forty draws the shown flags never exceed kStandLimit. The first draw tries no flash,
    // and the second advances the flash cursor to 1.
    for (int draw = 0; draw < 40; ++draw) {
      crowd.Draw();
      int shown = 0;
      for (int i = 0; i < sko_Marshals::kFlags; ++i) shown += crowd.Flag(i)->m_Shown;
      EXPECT_LE(shown, sko_Marshals::kStandLimit) << draw;
      if (draw == 0) {
        EXPECT_EQ(crowd.FlashCursor(), 0) << "no flash attempt on the first draw";
      }
      if (draw == 1) {
        EXPECT_EQ(crowd.FlashCursor(), 1) << "the first attempt on the second";
      }
    }
    // A posted flag stands in the stand's parallelogram.
    for (int i = 0; i < sko_Marshals::kFlags; ++i) {
      const sko_CrowdFlag* flag = crowd.Flag(i);
      if (!flag->m_Shown) continue;
      EXPECT_GE(flag->m_CullPosition.x, 1.0f - 1e-4f);
      EXPECT_LE(flag->m_CullPosition.x, 9.0f);
      EXPECT_GE(flag->m_CullPosition.z, 0.5f - 1e-4f);
      EXPECT_LE(flag->m_CullPosition.z, 4.5f);
    }
  });
}

TEST(Crowd, AFlashLightsTheParticleManagersFlareAndOutlivesIt) {
  RunSkinnedMachine({}, [] {
    sko_CrowdRandomReset();
    FakeClient client;
    client.curves = {{"stand1north", {{0, 0, 0, 1}, {10, 0, 0, 1}}},
                     {"stand2north", {{0, 0, 0, 1}, {0, 2, 5, 1}}}};
    // The particle manager is made before the crowd so that the crowd's flares exist at
    // construction; the next line checks every one of them.
    part_Manager::Get();
    sko_Marshals crowd(&client);
    for (int i = 0; i < sko_Marshals::kFlares; ++i) ASSERT_NE(crowd.Flare(i), nullptr) << i;
    int draws = 0;
    // Every posted flag is in view (the flags' own draws would find it so).
    const auto drawInView = [&crowd] {
      crowd.Draw();
      for (int i = 0; i < sko_Marshals::kFlags; ++i) crowd.Flag(i)->m_CullBox.m_Visibility = crowd.Flag(i)->m_Shown;
    };
    // Draws up to 400 times until the first flash, after which the flash count must be exactly 1.
    while (crowd.Flashes() == 0 && draws < 400) {
      drawInView();
      ++draws;
    }
    ASSERT_EQ(crowd.Flashes(), 1) << "no flash in " << draws << " draws";
    // Flares are used in turn: the first flash takes flare 0 and NextFlare moves to 1. One update
    // then grows flare 0 past 0.1875.
    EXPECT_EQ(crowd.Flare(0)->IsRunning(), 1) << "the first flash lights flare 0";
    EXPECT_EQ(crowd.Flare(1)->IsRunning(), 0);
    EXPECT_EQ(crowd.NextFlare(), 1);
    crowd.Flare(0)->Update();
    EXPECT_GT(crowd.Flare(0)->Size(), 0.1875f) << "the flash grows";
    // The manager goes with the race assets before the crowd: its flares are not used.
    part_Manager::Destroy();
    EXPECT_EQ(crowd.Flare(0), nullptr);
    for (int i = 0; i < 400; ++i) drawInView();
    EXPECT_GT(crowd.Flashes(), 1);
  });
}
