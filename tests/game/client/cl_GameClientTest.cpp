// The game client's set-up handlers as the server's records drive them, the
// introduction and pit cameras its presentation messages make, and what a player's car
// does with its pad or wheel: force feedback and pad vibration.
#include "game/client/cl_GameClient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/Options.h"
#include "game/car/cl_Car.h"
#include "platform/lgdev/LgDevHost.h"
#include "platform/lgdev/lgdev.h"
#include "render/camera/cam_Manager.h"
#include "server/net/net_AreaQueue.h"
#include "server/net/net_LoopbackClientTransport.h"
#include "server/net/net_ServerList.h"
#include "server/physics/sim_Setup.h"
#include "soundclient/snd_Interface.h"
#include "tests/game/car/CarMachine.h"
#include "tests/support/SoundRecords.h"
#include "tools/landscape/LandscapeWriter.h"
#include "tv/camera/cam_Introduction.h"
#include "tv/camera/cam_Pit.h"
#include "tv/camera/cam_PlayerView.h"

namespace {

// A landscape of one untextured level quad, in one ".cod" file: enough for a track to
// load.
std::vector<std::uint8_t> QuadLandscape() {
  model::Vertex a, b, c, d;
  b.x = c.x = 10.0f;
  c.z = d.z = 10.0f;
  landscape::Landscape l;
  landscape::Leaf leaf;
  leaf.triangles = {{{a, b, c}, -1}, {{a, c, d}, -1}};
  l.trees[3] = {leaf};
  return landscape::Write(l).Single();
}

// A game client over a loopback that nothing serves: the test hands it the server's
// records itself.
struct Client {
  net_AreaQueue inbound, outbound;
  cl_GameClient* client;
  Client() {
    // The server list has a transport of its own, as the application makes them.
    client = new cl_GameClient(new net_LoopbackClientTransport(&inbound, &outbound),
                               new net_ServerList(new net_LoopbackClientTransport(&inbound, &outbound), "local"));
  }
  ~Client() { delete client; }
  // One record of type written by fill, dispatched by the client.
  void Deliver(int type, const std::function<void(net_Message&)>& fill = {}) {
    net_Message message;
    message.Begin();
    message.WriteType(type);
    if (fill) fill(message);
    message.End();
    auto* bytes = new std::uint8_t[static_cast<std::size_t>(message.Used())];
    std::memcpy(bytes, message.Area(), static_cast<std::size_t>(message.Used()));
    net_MessageReader reader;
    reader.Take(bytes, message.Used());
    client->Dispatch(reader);
  }
  // msg_AddCar {id, flags, controller, set-up index, source}.
  void AddCar(int id, int flags, int controller, int setup) {
    Deliver(msg_AddCar, [&](net_Message& m) {
      for (int v : {id, flags, controller, setup, -1}) m.WriteInt(v);
    });
  }
  // The player's car id: controlled cars, then the player views (which bind the
  // schemes by the options' controller choice).
  void Drive(int id) {
    Deliver(msg_ControlledCars, [&](net_Message& m) {
      m.WriteInt(1);
      m.WriteInt(id);
    });
    Deliver(msg_SetUpPlayerViews);
  }
};

TEST(GameClient, HandlersTakeOnlyTheCarsAndEntriesThatExist) {
  const host::RunResult r = RunWithCarModels([] {
    Client c;
    cl_GameClient* client = c.client;
    c.AddCar(7, 4, 0, 0);
    ASSERT_EQ(client->CarCount(), 1);
    cl_Car* car = client->CarInSlot(7);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->Own(), 1);
    EXPECT_EQ(car->Controller(), 0);

    // Ids outside the slots, set-up indices that name no entry: no car.
    c.AddCar(512, 0, -1, 0);
    c.AddCar(-3, 0, -1, 0);
    c.AddCar(9, 0, -1, 9999);
    c.AddCar(9, 0, -1, -1);
    EXPECT_EQ(client->CarCount(), 1);
    EXPECT_EQ(client->GetEntity(9), nullptr);

    // A ghost is named so and hidden.
    c.AddCar(8, 2, -2, 0);
    ASSERT_EQ(client->CarCount(), 2);
    EXPECT_STREQ(client->CarInSlot(8)->Name(), "ghost");
    EXPECT_EQ(client->CarInSlot(8)->Shown(), 0);

    // Removal, the viewed car, shown or hidden, grid position: a slot that holds no
    // listed car, or an id past the slots, changes nothing.
    auto ids = [&](int type, std::initializer_list<int> values) {
      c.Deliver(type, [&](net_Message& m) {
        for (int v : values) m.WriteInt(v);
      });
    };
    ids(msg_CarRemoved, {600});
    ids(msg_CarRemoved, {3});
    EXPECT_EQ(client->CarCount(), 2);
    ids(msg_ViewedCar, {0, 600});
    ids(msg_ViewedCar, {5, 7});
    EXPECT_EQ(client->GetViewedCar(0), nullptr);
    ids(msg_ViewedCar, {0, 7});
    EXPECT_EQ(client->GetViewedCar(0), car);
    ids(msg_CarValue, {600, 0});
    ids(msg_CarValue, {7, 0});
    EXPECT_EQ(car->Shown(), 0);
    snd_Interface::Get()->ResetQueues();
    ids(msg_GridPosition, {-1, 4});
    ids(msg_GridPosition, {7, 4});
    EXPECT_EQ(car->RacePosition(), 4);
    // The sound module hears of the one grid position that named a car.
    const auto queued = testsupport::SoundQueue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].command, snd::kReportGridPosition);
    EXPECT_EQ(queued[0].payload, (std::vector<std::int32_t>{car->SoundId(), 4}));
    ids(msg_CarRemoved, {8});
    EXPECT_EQ(client->CarCount(), 1);
    EXPECT_EQ(client->GetEntity(8), nullptr);

    // A track path's folder: the prefix in any case; a name past 31 characters is cut
    // to the field. The tracks have their information, which a track load reads for the
    // client's race description, and the first its landscape (the later loads keep it).
    c.Deliver(msg_GrandPrix, [](net_Message& m) {
      m.WriteString("");
      for (int v : {1, 1, 0, 0, 0, 0}) m.WriteInt(v);  // laps, players, game type, kind, no drivers
    });
    ASSERT_NE(client->RaceDescription(), nullptr);
    c.Deliver(msg_TrackLoaded, [](net_Message& m) { m.WriteString("TRACKS\\monza\\monza"); });
    EXPECT_STREQ(client->TrackFolderName(), "monza");
    EXPECT_EQ(client->CarCount(), 0) << "a track load deletes every entity";
    const std::string longName(40, 'x');
    c.Deliver(msg_TrackLoaded, [&](net_Message& m) { m.WriteString(("tracks\\" + longName + "\\t").c_str()); });
    EXPECT_EQ(std::string(client->TrackFolderName()), longName.substr(0, 31));
    c.Deliver(msg_TrackLoaded, [](net_Message& m) { m.WriteString("elsewhere\\spa"); });
    EXPECT_EQ(std::string(client->TrackFolderName()), longName.substr(0, 31)) << "no known prefix keeps the name";
  }, [](wad::PackWriter& pack) {
    for (const std::string& name : {std::string("monza"), std::string(31, 'x')})
      pack.Add("tracks\\skomaninf\\" + name + ".bin", std::vector<std::uint8_t>(1824, 0));
    pack.Add("tracks\\monza\\monza.cod", QuadLandscape());
    const std::string script = "0 0 0 0\n";  // the director's camera script: no positions
    pack.Add("tracks\\cameras\\cammonza.txt", std::vector<std::uint8_t>(script.begin(), script.end()));
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(GameClient, IntroductionAndPitCameraComeAndGoWithTheirMessages) {
  const host::RunResult r = RunWithCarModels([] {
    Client c;
    cl_GameClient* client = c.client;
    c.AddCar(3, 4, 0, 0);
    c.AddCar(5, 0, -1, 0);
    c.Drive(3);
    cam_Manager* cameras = cam_Manager::Get();
    ASSERT_EQ(cameras->GetCurrent(), client->PlayerCamera());
    auto car = [&](int type, int id) {
      c.Deliver(type, [&](net_Message& m) { m.WriteInt(id); });
    };

    // The introduction: current at once, one at a time; it stays while unskipped and
    // goes on the client's next update once a button has skipped it.
    c.Deliver(msg_ShowIntroduction);
    cam_Introduction* intro = client->IntroductionCamera();
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(cameras->GetCurrent(), intro);
    c.Deliver(msg_ShowIntroduction);
    EXPECT_EQ(client->IntroductionCamera(), intro);
    intro->Advance(0.0f);
    client->Update(1.0f / 60.0f);
    ASSERT_EQ(client->IntroductionCamera(), intro);
    intro->InputSink().Press();
    intro->Advance(0.1f);
    ASSERT_EQ(intro->SkipRequested(), 1);
    client->Update(1.0f / 60.0f);
    EXPECT_EQ(client->IntroductionCamera(), nullptr);
    EXPECT_EQ(cameras->Find("introduction"), nullptr);
    EXPECT_EQ(cameras->GetCurrent(), client->PlayerCamera());

    // The pit camera on car 3: made once, current, holding the view; the stage
    // messages and the end touch it only for the car it follows.
    car(msg_PitCamera, 3);
    cam_Pit* pit = client->PitCamera();
    ASSERT_NE(pit, nullptr);
    EXPECT_EQ(cameras->GetCurrent(), pit);
    EXPECT_EQ(pit->GetTarget(0), client->CarInSlot(3));
    EXPECT_EQ(pit->GetPosition(), 0);
    EXPECT_EQ(client->ViewOverride(), 1);
    car(msg_PitCamera, 5);
    EXPECT_EQ(client->PitCamera(), pit);
    EXPECT_EQ(pit->GetTarget(0), client->CarInSlot(3));
    struct Step {
      int type, id, position;
    };
    for (const Step& s : {Step{msg_PitCameraStage1, 5, 0}, Step{msg_PitCameraStage1, 3, 1},
                          Step{msg_PitCameraStage2, 3, 2}, Step{msg_PitCameraDone, 3, 1}}) {
      car(s.type, s.id);
      EXPECT_EQ(pit->GetPosition(), s.position) << "message " << s.type << " for car " << s.id;
    }
    car(msg_PitCameraEnd, 5);
    car(msg_PitCameraEnd, 600);
    ASSERT_EQ(client->PitCamera(), pit);
    car(msg_PitCameraEnd, 3);
    EXPECT_EQ(client->PitCamera(), nullptr);
    EXPECT_EQ(cameras->Find("pit"), nullptr);
    EXPECT_EQ(cameras->GetCurrent(), client->PlayerCamera());
    EXPECT_EQ(client->ViewOverride(), 0);

    // A flight that another camera has replaced goes too; the pit camera is left to the
    // client's end, which takes it out of the ring.
    c.Deliver(msg_ShowIntroduction);
    car(msg_PitCamera, 5);
    EXPECT_EQ(cameras->GetCurrent(), client->PitCamera());
    client->Update(1.0f / 60.0f);
    EXPECT_EQ(client->IntroductionCamera(), nullptr);
    EXPECT_EQ(cameras->GetCurrent(), client->PitCamera());
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(GameClient, ForceFeedbackOfEachRecordOnAWheel) {
  const host::RunResult r = RunWithCarModels([] {
    host::lgdev::Reset();
    const int device = host::lgdev::AttachDevice(17, 2);
    inp_WheelManager* wheels = inp_WheelManager::Get();
    for (int i = 0; i < 4 && wheels->WheelCount() == 0; ++i) {
      wheels->Update(0);
      lgDevSync(LGDEV_SYNC_WAIT);
    }
    ASSERT_EQ(wheels->WheelCount(), 1);
    g_Options.controller[0] = 1;
    g_Options.wheelSwitch[0] = 1;
    Client c;
    c.AddCar(3, 4, 0, 0);
    c.Drive(3);
    cl_Car* car = c.client->CarInSlot(3);
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->SchemeKind(), 5);
    ASSERT_EQ(cam_Manager::Get()->GetCurrent(), c.client->PlayerCamera());
    const cl_ForceEffects& force = car->ForceEffects();
    auto running = [&](int flag) { return force.running[flag]; };
    auto word = [&](int effect, int w) { return wheels->EffectWord(0, force.handle[effect], w); };

    // The engine at exactly 20.0 does not start the vibration; the first record only
    // starts the spring.
    CarRecordFields f;
    f.engine = 20.0f;
    f.speed = 30.0f;
    ApplyRecord(*car, f);
    ASSERT_NE(force.count, 0) << "the effects are made on the first record";
    EXPECT_EQ(running(cl_ForceEffects::kEngineRunning), 0);
    EXPECT_EQ(running(cl_ForceEffects::kSpringStarted), 1);
    // 20.5 does; the spring takes its strength at 30.0 (80) either way of the wheel.
    f.engine = 20.5f;
    ApplyRecord(*car, f);
    EXPECT_EQ(running(cl_ForceEffects::kEngineRunning), 1);
    EXPECT_EQ(word(cl_ForceEffects::kVibration, 3), 2);
    EXPECT_EQ(word(cl_ForceEffects::kVibration, 4), 255);
    EXPECT_EQ(word(cl_ForceEffects::kSpring, 8), 80);
    EXPECT_EQ(word(cl_ForceEffects::kSpring, 7), 80);
    // Steering 0.5 at 20.0: the slide at level 24 and magnitude 376.
    f.steering = 0.5f;
    f.speed = 20.0f;
    ApplyRecord(*car, f);
    EXPECT_EQ(running(cl_ForceEffects::kSlideRunning), 1);
    EXPECT_EQ(word(cl_ForceEffects::kSlide, 4), 24);
    EXPECT_EQ(word(cl_ForceEffects::kSlide, 5), 376);
    EXPECT_EQ(word(cl_ForceEffects::kSlide, 7), 40) << "steering x 255 / pi";
    // Gravel under a loaded wheel at 20.0: the rumble at min(40, 65) with 80.
    f.wheel[2][4] = 27;
    for (auto& w : f.wheel) w[6] = 30.0f;
    ApplyRecord(*car, f);
    EXPECT_EQ(running(cl_ForceEffects::kRumbleRunning), 1);
    EXPECT_EQ(word(cl_ForceEffects::kRumble, 4), 40);
    EXPECT_EQ(word(cl_ForceEffects::kRumble, 5), 80);

    // Away from the player camera the effects stop and stay stopped.
    cam_Manager::Get()->Remove(c.client->PlayerCamera());
    ApplyRecord(*car, f);
    EXPECT_EQ(running(cl_ForceEffects::kRumbleRunning), 0);
    EXPECT_EQ(running(cl_ForceEffects::kSlideRunning), 0);
    host::lgdev::RemoveDevice(device);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(GameClient, APadKnockRumblesForItsRecordOnly) {
  const host::RunResult r = RunWithCarModels([] {
    g_Options.controller[0] = 0;
    Client c;
    c.AddCar(3, 4, 0, 0);
    c.Drive(3);
    cl_Car* car = c.client->CarInSlot(3);
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->SchemeKind(), 1);
    CarRecordFields f;
    f.engine = 1000.0f;
    f.events = {8, 3, 0, 1};
    ApplyRecord(*car, f);
    EXPECT_EQ(car->PadMotor(0), 1);
    EXPECT_EQ(car->PadMotor(1), 100) << "engine speed x 0.1 below 2400";
    f.events = {};
    ApplyRecord(*car, f);
    EXPECT_EQ(car->PadMotor(0), 0);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
