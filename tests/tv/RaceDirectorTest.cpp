// The race director camera on a straight track of five trackside cameras: the script
// read and anchored, cuts on the car's camera number (unknown numbers keep the picture),
// grid shots and repeatable random shots, and the numbers of the shots themselves.
#include "tv/camera/cam_RaceDirector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/files/io_MemoryStream.h"
#include "hud/display/hud_DisplayMode.h"
#include "server/race/trk_EventList.h"
#include "server/race/trk_GridPositions.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/tv/RaceCameraFixtures.h"
#include "tools/camera/CameraScriptWriter.h"
#include "world/weather/World_StartUp.h"

namespace {

// Camera i stands at (40 i + 20, 0, 15); its stretch begins at racing-line point 40 i
// ("cam +i"), but camera 4 has no event.
constexpr int kPoints = 5;

struct DirectorClient : TestClient {
  trk_EventList* events = nullptr;
  const char* track = "test";
  std::vector<TestCar*> cars;
  std::map<const hud_ViewedCar*, int> numbers;
  float startTime = 1.0f, clock = 0.0f;
  hud_ViewedCar* televised = nullptr;

  const trk_EventList* CameraEventList() const override { return events; }
  const char* CameraScriptTrack() const override { return track; }
  int CameraCarNumber(const hud_ViewedCar* car) const override {
    auto it = numbers.find(car);
    return it != numbers.end() ? it->second : -1;
  }
  hud_ViewedCar* CameraNextListedCar(const hud_ViewedCar* car) const override {
    if (cars.empty()) return nullptr;
    for (std::size_t i = 0; i < cars.size(); ++i)
      if (cars[i] == car) return cars[(i + 1) % cars.size()];
    return cars[0];
  }
  float CameraStartTime() const override { return startTime; }
  float CameraServerClock() const override { return clock; }
  void SetTelevisedCar(hud_ViewedCar* car) override { televised = car; }
};

// The track: racing line, camera events, camera points.
struct Track {
  DirectorClient client;
  trk_GridPositions points{"test", "cameras"};
  trk_EventList* events;

  Track() {
    World_StartUp();  // the weather of an earlier test's machine is forgotten
    client.racingLine = client.AddLine("racingline", 200, 1.0f);
    events = new trk_EventList("test", "camevents", const_cast<crv_Curve*>(client.racingLine), 0);
    for (int i = 0; i < kPoints - 1; ++i) events->AddString(40 * i, ("cam +" + std::to_string(i)).c_str());
    client.events = events;
    std::vector<std::uint8_t> bytes(8 + 16 * kPoints, 0);
    bytes[4] = kPoints;
    for (int i = 0; i < kPoints; ++i) {
      const float entry[4] = {40.0f * static_cast<float>(i) + 20.0f, 0.0f, 15.0f, 0.0f};
      std::memcpy(bytes.data() + 8 + 16 * i, entry, sizeof entry);
    }
    io_MemoryStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    points.Read(&stream, "test");
  }
  ~Track() { delete events; }
};

// The script: position 0 "Norm"; 1 "Tight" and a riding shot; 2 a "Long" one that
// wobbles; 3 and 4 the default.
const iso::Tree& DirectorDisc() {
  static const iso::Tree* tree = [] {
    auto* t = new iso::Tree;
    AddHudDisc(*t, false);
    camera::CameraScript script;
    script.positions = 3;
    script.pairs = {{0, "N"}, {1, "C+R"}, {2, "L A_5"}};
    t->AddFile("tracks/cameras/camtest.txt", camera::CameraScriptText(script));
    return t;
  }();
  return *tree;
}

// Reports of camera 7 on the cameras' debug channel (counted: strings made inside the
// machine would not outlive it).
int s_Camera7Reports = 0;
void Collect(int, const char* text) { s_Camera7Reports += std::strstr(text, "no camera 7") != nullptr; }

// One frame as Render runs it, without the drawing.
void Frame(cam_RaceDirector& director) {
  director.Advance();
  director.EndFrame();
}

float Distance(const Vec4& a, const Vec4& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

TEST(RaceDirector, ReadsTheScriptAndCutsOnTheCarsCamera) {
  RunHudMachine(
      [] {
        Track track;
        TestCar car;
        car.Place(10.0f, 0.0f, 0.0f);
        track.client.cars = {&car};
        track.client.controlled = &car;
        s_Camera7Reports = 0;
        hud_SetDebugSink(2, Collect);
        cam_RaceDirector director(&track.points, &track.client);
        ASSERT_EQ(director.Positions().size(), 5u);
        EXPECT_EQ(director.Positions()[1].shots.size(), 2u);
        EXPECT_EQ(director.Positions()[3].start, 120);
        EXPECT_EQ(director.Positions()[4].start, -1);
        EXPECT_EQ(director.Positions()[0].end, 40);

        // The first frame takes the player's car; the next cuts to its camera.
        track.client.numbers[&car] = 0;
        Frame(director);
        EXPECT_EQ(director.GetTarget(0), &car);
        Frame(director);
        EXPECT_EQ(director.Position(), 0);
        EXPECT_EQ(director.Shot(), 0);
        EXPECT_EQ(track.client.televised, &car);
        const Vec4 eye = director.Eye();
        EXPECT_FLOAT_EQ(eye.x, 20.0f);
        EXPECT_FLOAT_EQ(eye.y, 2.0f);

        // A number past the script and the points keeps the picture, reported once.
        Matrix44 before = director.ViewMatrix();
        track.client.numbers[&car] = 7;
        car.Place(30.0f, 0.0f, 0.0f);
        for (int i = 0; i < 3; ++i) Frame(director);
        EXPECT_EQ(std::memcmp(&before, &director.ViewMatrix(), sizeof before), 0);
        EXPECT_EQ(s_Camera7Reports, 1);

        // Camera 4 has no event: its fixed point is the car's place at the cut, and the
        // camera looks from its own point.
        track.client.numbers[&car] = 4;
        car.Place(170.0f, 0.0f, 0.0f);
        Frame(director);
        EXPECT_EQ(director.Position(), 4);
        EXPECT_FLOAT_EQ(director.Eye().x, 180.0f);
        EXPECT_NE(std::memcmp(&before, &director.ViewMatrix(), sizeof before), 0);

        // A car the client drops is forgotten.
        director.ForgetCar(&car);
        EXPECT_EQ(director.GetTarget(0), nullptr);
        hud_SetDebugSink(2, nullptr);

        // Without a race description no script is read: nothing to cut to, no crash.
        track.client.track = nullptr;
        cam_RaceDirector bare(&track.points, &track.client);
        EXPECT_TRUE(bare.Positions().empty());
        Frame(bare);
        Frame(bare);
        EXPECT_EQ(bare.Position(), 4);
        EXPECT_FALSE(bare.IsValidPosition(0));
      },
      &DirectorDisc());
}

// On the grid every cut takes the position's first shot; in the race the shots are
// random but repeat for the same seed and the same frames.
TEST(RaceDirector, GridShotsAndRepeatableChoices) {
  RunHudMachine(
      [] {
        Track track;
        TestCar car;
        car.Place(50.0f, 0.0f, 0.0f);
        track.client.cars = {&car};
        auto run = [&](float startTime) {
          track.client.startTime = startTime;
          cam_RaceDirector::SetSeed(0);
          cam_RaceDirector director(&track.points, &track.client);
          director.SetTarget(0, &car);
          std::vector<int> shots;
          for (int cut = 0; cut < 16; ++cut) {
            track.client.numbers[&car] = cut % 2;
            for (int f = 0; f <= cut % 3; ++f) Frame(director);
            if (cut % 2 == 1) shots.push_back(director.Shot());
          }
          return shots;
        };
        for (int shot : run(0.0f)) EXPECT_EQ(shot, 0);
        const std::vector<int> first = run(1.0f);
        EXPECT_EQ(first, run(1.0f));
        int riding = 0;
        for (int shot : first) riding += shot == 1;
        EXPECT_TRUE(riding > 0 && riding < 8) << riding;
      },
      &DirectorDisc());
}

// Field of view, the second car, wobble and the riding distance.
TEST(RaceDirector, ShotsFrameTheCar) {
  RunHudMachine(
      [] {
        Track track;
        TestCar car, other;
        car.Place(10.0f, 0.0f, 0.0f);
        other.Place(500.0f, 0.0f, 0.0f);
        track.client.cars = {&car, &other};
        track.client.startTime = 0.0f;  // first shots
        cam_RaceDirector director(&track.points, &track.client);
        director.SetTarget(0, &car);
        const float widest = kDirectorWidestFov;

        // "Long" (position 2): the widest view, far or near.
        track.client.numbers[&car] = 2;
        car.Place(60.0f, 0.0f, 0.0f);
        Frame(director);
        EXPECT_FLOAT_EQ(director.Kind(5).framingSize, 0.0f);
        for (float x : {100.0f, 84.0f}) {
          car.Place(x, 0.0f, 0.0f);
          Frame(director);
          EXPECT_FLOAT_EQ(director.ViewFov(), widest) << x;
        }

        // "Tight" (position 1): atan(0.6 / d) at the cut, then 0.04 of the way a frame.
        track.client.numbers[&car] = 1;
        car.Place(40.0f, 0.0f, 0.0f);
        Frame(director);
        const Vec4 eye1{60.0f, 2.0f, 15.0f, 1.0f};
        float fov = std::atan(0.6f / Distance(Vec4{40.0f, 0.0f, 0.0f, 1.0f}, eye1));
        EXPECT_NEAR(director.Fov(), fov, 1e-6f);
        car.Place(30.0f, 0.0f, 0.0f);
        Frame(director);
        const float wanted = std::atan(0.6f / Distance(Vec4{30.0f, 0.0f, 0.0f, 1.0f}, eye1));
        fov += (wanted - fov) * 0.04f;
        EXPECT_NEAR(director.Fov(), fov, 1e-6f);
        EXPECT_NEAR(director.ViewFov(), fov, 1e-6f);

        // A second car 10 units away at the same speed is framed with the target (the
        // scan looks at one car a frame); it stays at 22 units and goes beyond 25.
        other.Place(40.0f, 0.0f, 0.0f);
        for (int i = 0; i < 4; ++i) Frame(director);
        EXPECT_EQ(director.SecondCar(), &other);
        other.Place(52.0f, 0.0f, 0.0f);
        for (int i = 0; i < 4; ++i) Frame(director);
        EXPECT_EQ(director.SecondCar(), &other);
        other.Place(56.0f, 0.0f, 0.0f);
        for (int i = 0; i < 4; ++i) Frame(director);
        EXPECT_EQ(director.SecondCar(), nullptr);
        // At a cut the partner goes beyond 20 units.
        other.Place(40.0f, 0.0f, 0.0f);
        for (int i = 0; i < 4; ++i) Frame(director);
        ASSERT_EQ(director.SecondCar(), &other);
        other.Place(51.0f, 0.0f, 0.0f);
        track.client.numbers[&car] = 0;
        Frame(director);
        EXPECT_EQ(director.SecondCar(), nullptr);

        // Wobble (position 2, 0.05): a moving car within 7.07 units of the eye raises the
        // amplitude to (200 - q) / 100 x 0.05, then it decays by 5 % a frame.
        track.client.numbers[&car] = 2;
        car.Place(90.0f, 0.0f, 0.0f);
        Frame(director);
        Frame(director);
        other.Place(100.0f, 2.0f, 10.0f);  // q = 25 from the eye (100, 2, 15)
        other.velocity = Vec4{30.0f, 0.0f, 0.0f, 0.0f};
        float amplitude = 0.0f;
        for (int i = 0; i < 4; ++i) {
          Frame(director);
          amplitude = std::max(amplitude, director.WobbleAmplitude());
        }
        EXPECT_NEAR(amplitude, 1.75f * 0.05f, 1e-6f);
        other.Place(400.0f, 0.0f, 0.0f);
        for (int i = 0; i < 4; ++i) Frame(director);
        EXPECT_LT(director.WobbleAmplitude(), amplitude * 0.95f);
        other.velocity = Vec4{0.0f, 0.0f, 0.0f, 0.0f};

        // Riding (position 1's second shot, in the race): 4.0 from the car at every cut.
        track.client.startTime = 1.0f;
        int rides = 0;
        for (int cut = 0; cut < 24; ++cut) {
          track.client.numbers[&car] = cut % 2;
          car.Place(45.0f + static_cast<float>(cut), 0.0f, 0.0f);
          for (int f = 0; f <= cut % 3; ++f) Frame(director);
          if (director.Position() == 1 && director.Shot() == 1) {
            ++rides;
            EXPECT_NEAR(Distance(director.Eye(), Vec4{45.0f + static_cast<float>(cut), 0.0f, 0.0f, 1.0f}), 4.0f,
                        1e-4f);
          }
        }
        EXPECT_GT(rides, 0);
      },
      &DirectorDisc());
}
