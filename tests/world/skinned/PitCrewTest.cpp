// The pit crew: the kind a car's state asks for, a stop of each shape from the bind to
// the reset with the messages it sends, the hold, the wheel gun's cues and mirrored pits.
#include <gtest/gtest.h>

#include "SkinnedFakes.h"
#include "SkinnedTestMachine.h"
#include "hud/hud_PitBoard.h"
#include "core/system/Options.h"
#include "platform/host/Host.h"
#include "core/system/sys_FrameTimer.h"
#include "render/camera/cam_Manager.h"
#include "render/model/Animation.h"
#include "tools/rig/TracksideFigures.h"
#include "world/skinned/sko_Manager.h"
#include "world/skinned/sko_PitCrew.h"

namespace {

// One drawn frame: the frame clock and the animation clock move on, the crew draws.
void Frame(sko_PitCrew& crew, FakeClient& client, FakeCar& car) {
  sys_FrameTimer::Advance();
  Anim_AdvanceClock();
  // Copying the car's fuel into the board every frame lets the board see fuel the crew adds
  // through SkoAddFuel, which IsFuelDone depends on. A client with no board skips the copy.
  if (client.board != nullptr) client.board->m_Frame.fuel = car.fuel;
  crew.Draw();
}

// Frames until the crew is idle again (bounded).
int RunToReset(sko_PitCrew& crew, FakeClient& client, FakeCar& car, int limit) {
  int frames = 0;
  // The limit keeps a crew that never goes idle from hanging the test, and the caller then sees
  // Active still set. The count returned is the number of frames drawn.
  while (crew.Active() && frames < limit) {
    Frame(crew, client, car);
    ++frames;
  }
  return frames;
}

}  // namespace

TEST(PitCrew, ChoosesTheKindFromWheelsFrontPartsAndRefuelling) {
  struct Case {
    int wheelOff, finOn, noseOn, refuelling, kind;
  };
  // The rows give these kinds. A missing wheel gives 5 when refuelling and 7 when not, whatever
  // the front parts. With all wheels on, both front parts on gives the same 5 or 7, fin off with
  // refuelling gives 2, nose off without gives 3, and both off give 1 or 0 by refuelling.
  const Case cases[] = {
      {-1, 1, 1, 1, 5}, {-1, 1, 1, 0, 7}, {2, 0, 0, 1, 5}, {0, 1, 1, 0, 7}, {-1, 0, 1, 1, 2},
      {-1, 1, 0, 0, 3}, {-1, 0, 0, 1, 1}, {-1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    FakeCar car;
    if (c.wheelOff >= 0) car.wheelOn[c.wheelOff] = 0;
    car.partOn[sko_Car::kFrontFin] = c.finOn;
    car.partOn[sko_Car::kNose] = c.noseOn;
    EXPECT_EQ(sko_PitCrew::ChooseKind(&car, c.refuelling), c.kind)
        << c.wheelOff << " " << c.finOn << c.noseOn << " refuel " << c.refuelling;
  }
  EXPECT_EQ(sko_PitCrew::ChooseKind(nullptr, 1), -1);
}

TEST(PitCrew, AFuelStopRunsToItsEndAndReportsInOrder) {
  wad::PackWriter pack;
  rig::AddPitCrewFigures(pack);
  RunSkinnedMachine(pack, [] {
    g_Options.refuelling = 1;
    FakeClient client;
    FakeCar car;
    client.cars.push_back(&car);
    hud_PitBoard board;
    client.board = &board;
    sko_PitCrew crew(&client);
    // This camera is selected before the stop, so the crew must hand control back to it after the
    // reset.
    auto* previous = new FakeCamera("previous");
    cam_Manager::Get()->Add(previous);
    cam_Manager::Get()->Select(previous);

    // Binding with kind 5 and refuelling on keeps kind 5, starts the board once with that kind and
    // selects the crew's pit camera.
    crew.SetCarParts(car.id, 5, 0);
    EXPECT_EQ(crew.Kind(), 5);
    EXPECT_EQ(crew.PitBox(), car.team) << "the box is the team's";
    EXPECT_EQ(client.boardKinds, std::vector<int>{5});
    ASSERT_NE(crew.PitCamera(), nullptr);
    EXPECT_EQ(cam_Manager::Get()->GetCurrent(), crew.PitCamera());
    hud_PitBoard::Request request;
    request.kind = 5;
    request.fuel = 20.0f;
    request.fuelPerLap = 1.0f;
    request.laps = 60;
    // Sixty laps at one unit a lap asks for more than the car's 20, so the fuel rig has work to do
    // before the board is done.
    board.Begin(request);
    board.m_Frame.fuel = car.fuel;
    ASSERT_FALSE(board.IsFuelDone()) << "the board wants more than the car carries";

    // The car creeps in: nothing animates while it moves.
    car.velocity = {0.0f, 0.0f, 0.5f, 0.0f};
    crew.BeginStop(&car);
    EXPECT_EQ(car.inPitBox, 1);
    EXPECT_EQ(board.State(), 3);
    // While the car still has speed, the crew stays in kArriving and sends no message.
    for (int f = 0; f < 30; ++f) Frame(crew, client, car);
    EXPECT_EQ(crew.Phase(), sko_PitCrew::kArriving);
    EXPECT_TRUE(client.messages.empty());

    car.velocity = {0.0f, 0.0f, 0.0f, 0.0f};
    const float before = car.fuel;
    int frames = 0;
    // The frame bound stops a stuck stop from looping for ever, so the ASSERT below fails instead.
    while (crew.InStop() && frames < 3000) {
      Frame(crew, client, car);
      // AttachCar is called only in kWorking, so bodyPlaced counts placements made while the crew
      // works.
      if (crew.Phase() == sko_PitCrew::kWorking) {
        // The body rides the car dummy only while the crew works.
        crew.AttachCar();
      }
      ++frames;
    }
    ASSERT_FALSE(crew.InStop()) << "the stop ends";
    EXPECT_GT(car.fuel, before);
    EXPECT_TRUE(board.IsFuelDone()) << "the rig stopped once the board's amount was in";
    EXPECT_GT(car.bodyPlaced, 0);
    EXPECT_EQ(crew.CueCount(), 2) << "both wheel-gun cues";
    // The three messages come in this order: tag 2 with the board's wet-tyre choice, tag 1 with
    // -1, then the bare tag 0, which is the only message a hold sends.
    ASSERT_EQ(client.messages.size(), 3u);
    EXPECT_EQ(client.messages[0], (std::vector<int>{car.id, 2, board.WetTyres(), 1}));
    EXPECT_EQ(client.messages[1], (std::vector<int>{car.id, 1, -1}));
    EXPECT_EQ(client.messages[2], (std::vector<int>{car.id, 0}));
    EXPECT_EQ(car.fuelSettings, 1);
    EXPECT_EQ(client.railSelections, 1);
    EXPECT_EQ(car.inPitBox, 0);
    EXPECT_EQ(static_cast<FakeCamera*>(crew.PitCamera())->phase, 2);

    // The crew stays 5000 ms of the animation clock, then resets to the saved camera.
    const int release = crew.ReleaseTime();
    EXPECT_EQ(release, Anim_GetClock() + sko_PitCrew::kReleaseMs);
    // Up to 400 frames are allowed to pass the release time. Afterwards the saved camera is
    // current again and no further message has gone out.
    RunToReset(crew, client, car, 400);
    EXPECT_FALSE(crew.Active());
    EXPECT_GT(Anim_GetClock(), release);
    EXPECT_EQ(cam_Manager::Get()->GetCurrent(), previous);
    EXPECT_EQ(client.messages.size(), 3u) << "the reset sends nothing more";
    cam_Manager::Get()->Remove(previous);
    delete previous;
  });
}

TEST(PitCrew, AFuelTargetNeverReachedStillEndsTheStop) {
  RunSkinnedMachine({}, [] {
    g_Options.refuelling = 1;
    FakeClient client;
    FakeCar car;
    client.cars.push_back(&car);
    hud_PitBoard board;
    client.board = &board;
    sko_PitCrew crew(&client);
    crew.SetCarParts(car.id, 5, 0);
    hud_PitBoard::Request request;
    request.kind = 5;
    request.fuelPerLap = 1.0f;
    request.laps = 60;
    board.Begin(request);
    crew.BeginStop(&car);
    // The car never takes the fuel in: its reading stays where it was.
    int frames = 0;
    while (crew.InStop() && frames < 4000) {
      sys_FrameTimer::Advance();
      Anim_AdvanceClock();
      // Forcing the board's reading to 0 each frame, instead of copying the car's fuel as Frame
      // does, keeps IsFuelDone false, so only the rig's time limit can end the stop.
      board.m_Frame.fuel = 0.0f;
      crew.Draw();
      ++frames;
    }
    EXPECT_FALSE(crew.InStop()) << "bounded by the fuel rig's limit";
    EXPECT_GE(frames, sko_PitCrew::kFuelLimitMs / 16);
  });
}

TEST(PitCrew, AHoldLiftsTheLollipopAfter8500Ms) {
  RunSkinnedMachine({}, [] {
    FakeClient client;
    FakeCar car;
    client.cars.push_back(&car);
    g_Options.refuelling = 1;
    sko_PitCrew crew(&client);
    crew.SetCarParts(car.id, 6, 0);
    EXPECT_EQ(crew.Kind(), 6);
    EXPECT_EQ(crew.VisibleCount(6), 2) << "only the lollipop man and his lollipop";
    crew.BeginStop(&car);
    const int start = crew.StopStart();
    // Every frame up to kHoldMs of the animation clock after StopStart must still be in the stop.
    // The next loop then gives the crew at most 60 frames to finish.
    while (crew.InStop() && Anim_GetClock() <= start + sko_PitCrew::kHoldMs) {
      Frame(crew, client, car);
      EXPECT_TRUE(crew.InStop()) << Anim_GetClock() - start;
    }
    for (int f = 0; f < 60 && crew.InStop(); ++f) Frame(crew, client, car);
    EXPECT_FALSE(crew.InStop());
    ASSERT_EQ(client.messages.size(), 1u) << "a hold reports no tyres and no repair";
    EXPECT_EQ(client.messages[0], (std::vector<int>{car.id, 0}));
    EXPECT_EQ(crew.CueCount(), 0);
  });
}

TEST(PitCrew, NoseStopsSwapThePartsAndBindingWithoutACarIsHarmless) {
  RunSkinnedMachine({}, [] {
    FakeClient client;
    FakeCar car;
    car.partOn[sko_Car::kNose] = 0;
    client.cars.push_back(&car);
    g_Options.refuelling = 0;
    sko_PitCrew crew(&client);
    // With refuelling off and the nose off the car, the requested kind 5 becomes 3, the same kind
    // ChooseKind gives for that car.
    crew.SetCarParts(car.id, 5, 0);
    EXPECT_EQ(crew.Kind(), 3);
    EXPECT_EQ(crew.Flags(), sko_PitCrew::kWheels | sko_PitCrew::kBody | sko_PitCrew::kNose);
    EXPECT_EQ(crew.StopWheel(0), nullptr) << "no tyres in a nose stop";
    crew.BeginStop(&car);
    RunToReset(crew, client, car, 2000);
    EXPECT_FALSE(crew.Active());
    // Every mesh the crew added to the car's group was removed again by the reset, leaving the
    // counter at 0.
    EXPECT_EQ(car.groupSize, 0);
    ASSERT_EQ(client.messages.size(), 2u);
    EXPECT_EQ(client.messages[0], (std::vector<int>{car.id, 1, -1}));

    // No car has this id, so SkoCar returns null and the kind is -1, yet the crew reports itself
    // active. Drawing and resetting it must send nothing.
    crew.SetCarParts(99, 5, 0);  // no such car
    EXPECT_EQ(crew.Kind(), -1);
    EXPECT_EQ(crew.Active(), 1);
    for (int f = 0; f < 5; ++f) Frame(crew, client, car);
    crew.Reset();
    EXPECT_EQ(client.messages.size(), 2u);
  });
}

TEST(PitCrew, InvertedPitsMirrorTheCrewExceptInTimeAttack) {
  RunSkinnedMachine({}, [] {
    struct Case {
      int inverted, session;
      bool mirrored;
    };
    // Only inverted pits mirror the crew, and sessions 9 and 10 turn the mirror off.
    for (const Case& c : {Case{0, 7, false}, Case{1, 7, true}, Case{1, 9, false}, Case{1, 10, false}}) {
      FakeClient client;
      client.invertedPits = c.inverted;
      client.sessionKind = c.session;
      sko_PitCrew crew(&client);
      // The crew faces the box heading + pi/2: with box heading -pi/2 its axes are the
      // identity, and a mirror turns z round.
      sko_Manager::Get()->trackInfo.pitBoxes[0][3] = -1.5707964f;
      crew.SetCarParts(-1, 5, 0);
      EXPECT_NEAR(crew.Slot(5)->Axis(2).z, c.mirrored ? -1.0f : 1.0f, 1e-5f) << c.inverted << "/" << c.session;
      EXPECT_NEAR(crew.Dummy(0)->Axis(2).z, -1.0f, 1e-5f) << "dummies are never mirrored (D0 is turned round)";
      crew.Abort();
    }
    // The heading lives in shared manager state, so it is put back to 0 for the tests that follow.
    sko_Manager::Get()->trackInfo.pitBoxes[0][3] = 0.0f;
  });
}
