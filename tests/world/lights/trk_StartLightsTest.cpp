// The start lights: the lamp groups a start sequence switches, the lamp numbers of the
// light file and the scene, the overlay's fade and swing, where the overlay shows for
// each camera, the state saved around a replay, and the gantry without its files.
#include "world/lights/trk_StartLights.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/camera/cam_Camera.h"
#include "render/device/Renderer.h"
#include "render/light/light_List.h"
#include "render/light/light_SoftImageSpot.h"
#include "tests/world/WorldTestMachine.h"
#include "tools/mesh/MeshWriter.h"
#include "tools/startlight/StartLightFiles.h"
#include "world/particles/part_Manager.h"

namespace {

// A camera that draws nothing; the overlay cases below tell these cameras apart only by the name
// passed in here.
class NamedCamera : public cam_Camera {
 public:
  explicit NamedCamera(const char* name) : cam_Camera(name) {}
  void SetUpViewport() override {}
  void Activate() override {}
  void Deactivate() override {}
  void Render() override {}
};

// Adds a red spot aimed straight down at (x, y, z) to the scene's light list; BuildFromScene reads
// spots named as start lamps from this list into set B.
void AddSpot(const char* name, float x, float y, float z) {
  const float colour[4] = {1.0f, 0.1f, 0.1f, 0.0f}, down[3] = {0.0f, -1.0f, 0.0f}, at[3] = {x, y, z};
  light_List::Get()->Add(new light_SoftImageSpot(name, colour, down, at, 1.0f, 10.0f, 20.0f, 30.0f));
}

// A world machine with the renderer up (textures load into VRAM slots).
void LightsMachine(const std::function<void()>& body, const iso::Tree* disc = nullptr) {
  // A failed ASSERT only returns from this lambda, so body is skipped when the renderer does not
  // start.
  RunWorldMachine(
      [&] {
        ASSERT_EQ(Renderer::Get()->Init(), 1);
        body();
      },
      disc);
}

// Both the gantry mesh and the light file are on this disc, so BuildFromScene builds a full gantry
// from it.
iso::Tree GantryDisc() {
  iso::Tree disc;
  startlight::AddStartLightFiles(disc);
  return disc;
}

// The groups of set A that are on, as a bit mask.
int OnMask(const trk_StartLightGantry& g) {
  int mask = 0;
  // Bit i is group i of set A: groups 0 and 2 on give 0b00101.
  for (int i = 0; i < trk_StartLightGantry::kGroups; ++i) mask |= g.GetState().groupsA[i].on << i;
  return mask;
}

// The rows run in order on one gantry, each starting with step 6. The masks show step n lighting
// group n-1 only when group n-2 is lit: {6, 1, 2, 3, 4, 5} gives 0b11111, while step 3 straight
// after step 1 leaves all five dark, and so does step 2 with group 0 dark.
TEST(StartLights, EachStepSwitchesTheNextGroupOnlyAfterThePreviousOne) {
  const iso::Tree disc = GantryDisc();
  LightsMachine(
      [] {
        trk_StartLights* lights = trk_StartLights::Get();
        lights->BuildFromScene(nullptr);
        trk_StartLightGantry& g = *lights->Gantry();
        const struct {
          std::vector<int> steps;
          int mask;
        } rows[] = {
            {{6, 1}, 0b00001},
            {{6, 1, 2, 3, 4, 5}, 0b11111},
            {{6, 1, 3}, 0b00000},  // group 1 off: everything goes out
            {{6, 1, 2, 3, 0}, 0b00000},
            {{6, 1, 2, 6}, 0b00000},
            {{6, 2}, 0b00000},
        };
        for (const auto& row : rows) {
          for (int step : row.steps) lights->SetLamps(step, 1);
          // The row's step count names the failing row in the output.
          EXPECT_EQ(OnMask(g), row.mask) << row.steps.size();
          // Set B follows set A.
          for (int i = 0; i < trk_StartLightGantry::kGroups; ++i)
            EXPECT_EQ(g.GetState().groupsB[i].on, g.GetState().groupsA[i].on);
        }
        trk_StartLights::Destroy();
      },
      &disc);
}

// Lamp numbers come from the two digits after "startlight", even inside a longer name such as
// "gantrystartlight27b" (27). A single digit or none gives -1. Groups by number: 6 to 15 is group
// 0, 16 is group 1, 35 is group 2, 36 to 45 group 3, 46 to 54 group 4, and 55 to 60 go back to
// group 3. Below 6, group -1.
TEST(StartLights, LampNumbersPickTheirGroupsAndLowNumbersAreRefused) {
  const struct {
    const char* name;
    int number, group;
  } cases[] = {{"startlight05", 5, -1},  {"startlight06", 6, 0},  {"startlight15", 15, 0}, {"startlight16", 16, 1},
               {"startlight35", 35, 2},  {"startlight36", 36, 3}, {"startlight45", 45, 3}, {"startlight46", 46, 4},
               {"startlight54", 54, 4},  {"startlight55", 55, 3}, {"startlight60", 60, 3}, {"startlight7", -1, -1},
               {"startlight", -1, -1},   {"gantrystartlight27b", 27, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(trk_StartLightGantry::LampNumber(c.name), c.number) << c.name;
    EXPECT_EQ(trk_StartLightGantry::LampGroup(c.number), c.group) << c.name;
  }

  // From the files: 05 and the one-digit name dropped with the message, 60 in group 3;
  // the scene's lamps make set B.
  iso::Tree disc;
  // The light file holds 05 and the one-digit "startlight6", both refused, plus 60, 17 and a
  // "floodlight" that is not a start lamp.
  disc.AddFile("startlight\\startlightorig.msh", startlight::GantryMeshBytes());
  disc.AddFile("startlight\\startlight.lts", mesh::LightFileBytes({{"startlight05", 0, 0, 0, {}},
                                                                    {"startlight60", 1, 2, 3, {}},
                                                                    {"startlight6", 0, 0, 0, {}},
                                                                    {"startlight17", 4, 5, 6, {}},
                                                                    {"floodlight", 0, 0, 0, {}}}));
  LightsMachine(
      [] {
        // Scene lamps 26 and 27 both fall in group 2 of set B; 02 is refused and its message
        // carries the name.
        AddSpot("startlight26", 1.0f, 2.0f, 3.0f);
        AddSpot("startlight27", 1.0f, 3.0f, 3.0f);
        AddSpot("startlight02", 1.0f, 2.0f, 3.0f);
        trk_StartLights* lights = trk_StartLights::Get();
        testing::internal::CaptureStdout();
        lights->BuildFromScene(nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        // Light-file lamps are reported by number alone: 5 for startlight05 and -1 for the
        // one-digit name.
        EXPECT_NE(out.find("ARSE INVALID LIGHTNUM 5!!!\n"), std::string::npos);
        EXPECT_NE(out.find("ARSE INVALID LIGHTNUM -1!!!\n"), std::string::npos);
        EXPECT_NE(out.find("ARSE INVALID LIGHTNUM 2 NAME startlight02!!!\n"), std::string::npos);
        const trk_StartLightGantry::State& s = lights->Gantry()->GetState();
        // Set A: 17 lands in group 1 and 60 in group 3, one lamp each. Set B: 26 and 27 give group
        // 2 a count of 2.
        const int a[5] = {0, 1, 0, 1, 0}, b[5] = {0, 0, 2, 0, 0};
        for (int i = 0; i < 5; ++i) {
          EXPECT_EQ(s.groupsA[i].count, a[i]) << i;
          EXPECT_EQ(s.groupsB[i].count, b[i]) << i;
        }
        // Lamp 60 sits in set A's packet at (x, y, -z), sprite size 0.75.
        float lamp[4];
        // Each lamp is four floats; group 3's first is lamp 60, written from (1, 2, 3).
        std::memcpy(lamp, s.groupsA[3].first[0], sizeof lamp);
        EXPECT_EQ(lamp[0], 1.0f);
        EXPECT_EQ(lamp[2], -3.0f);
        EXPECT_EQ(lamp[3], 0.75f);
        // Set B's group 2 holds a second lamp, and its fourth float is 1.75, not set A's 0.75.
        std::memcpy(lamp, s.groupsB[2].first[1], sizeof lamp);
        EXPECT_EQ(lamp[1], -2.0f);
        EXPECT_EQ(lamp[3], 1.75f);
        trk_StartLights::Destroy();
      },
      &disc);
}

TEST(StartLights, TheOverlayFadesInEverySecondFrameAndTheGantryRetractsOnceDark) {
  const iso::Tree disc = GantryDisc();
  LightsMachine(
      [] {
        trk_StartLights* lights = trk_StartLights::Get();
        lights->BuildFromScene(nullptr);
        trk_StartLightGantry& g = *lights->Gantry();
        // Built folded away and gone.
        EXPECT_EQ(g.GetState().retracting, 1);
        EXPECT_EQ(g.GetState().gone, 1);
        lights->SetLamps(6, 1);
        // No Update has run yet, so step 6 has not moved the gantry off its folded angle.
        EXPECT_FLOAT_EQ(g.GetState().swingAngle, trk_StartLightGantry::kFolded);
        for (int i = 0; i < 10; ++i) g.Update();
        // The overlay alpha rises by one per Update: 10 after 10, 128 after 128.
        EXPECT_EQ(g.OverlayAlpha(), 10);
        for (int i = 10; i < 128; ++i) g.Update();
        EXPECT_EQ(g.OverlayAlpha(), 128);
        EXPECT_GE(g.GetState().swingAngle, 0.0f);  // swung down by 2 degrees a frame
        // The sequence starts once group 0 is on; the lamps fade in by 8 a frame.
        lights->SetLamps(1, 1);
        // The sequence only starts on the Update that follows step 1.
        g.Update();
        EXPECT_EQ(g.GetState().sequence, 1);
        EXPECT_EQ(g.GetState().groupsA[0].brightness, 8u);
        for (int i = 0; i < 20; ++i) g.Update();
        // At 8 a frame the lamps would pass 128 after 16 updates; after 21 they read exactly 128.
        EXPECT_EQ(g.GetState().groupsA[0].brightness, 128u);
        // Lights out: the next update finds every group dark and retracts; the overlay
        // falls by 8 a frame and the gantry swings up 4 degrees a frame until gone.
        lights->SetLamps(0, 1);
        // Step 0 drops the overlay alpha at once, before any Update.
        EXPECT_EQ(g.OverlayAlpha(), 0);
        g.Update();
        EXPECT_EQ(g.GetState().retracting, 1);
        EXPECT_EQ(g.GetState().sequence, -1);
        int frames = 0;
        // The 100-frame cap ends the loop if gone never comes.
        while (!g.GetState().gone && frames < 100) {
          g.Update();
          ++frames;
        }
        // 90 degrees at 4 a frame needs 23 updates (22.5 rounded up), and the 24th sets gone.
        EXPECT_EQ(frames, 24);  // 90 degrees at 4 a frame, then gone
        trk_StartLights::Destroy();
      },
      &disc);
}

TEST(StartLights, TheOverlayShowsForTheTwoPlayerCameraAndForAPlayerViewFifthOrFurtherBack) {
  LightsMachine([] {
    // The hooks capture nothing, so each row's values reach them through these statics.
    static int s_View = 0, s_Position = 0;
    static cam_Camera* s_Under = nullptr;
    trk_RaceLink link;
    link.playerView = [](cam_Camera*, int* view, int* position) {
      *view = s_View;
      *position = s_Position;
      return 1;
    };
    link.cameraUnder = [](cam_Camera*) { return s_Under; };
    trk_StartLights::SetRaceLink(link);
    // The player camera shows only for views 0 to 3 when its position is 4 or more. View 2 lifts y
    // from 1.5 to 2.75. A row that does not show may still fill the offset: view 0 at position 3
    // gives {0, 1.5, 7}. The two-player camera always shows at {0, -0.75, 10}. The dialog camera
    // shows only when it stands over the two-player camera.
    NamedCamera player("player"), two("twoplayer_cam"), dialog("Dialog"), other("vantra_director");
    const struct {
      cam_Camera* camera;
      cam_Camera* under;
      int view, position;
      int shows;
      std::array<float, 3> offset;
    } cases[] = {
        {&player, nullptr, 0, 4, 1, {0.0f, 1.5f, 7.0f}},    {&player, nullptr, 1, 10, 1, {0.0f, 1.5f, 7.0f}},
        {&player, nullptr, 3, 4, 1, {0.0f, 1.5f, 7.0f}},    {&player, nullptr, 2, 5, 1, {0.0f, 2.75f, 7.0f}},
        {&player, nullptr, 0, 3, 0, {0.0f, 1.5f, 7.0f}},    {&player, nullptr, 4, 8, 0, {0.0f, 0.0f, 0.0f}},
        {&player, nullptr, 5, 8, 0, {0.0f, 0.0f, 0.0f}},    {&two, nullptr, 0, 0, 1, {0.0f, -0.75f, 10.0f}},
        {&dialog, &two, 0, 0, 1, {0.0f, -0.75f, 10.0f}},    {&dialog, nullptr, 0, 9, 0, {0.0f, 0.0f, 0.0f}},
        {&other, nullptr, 0, 9, 0, {0.0f, 0.0f, 0.0f}},     {nullptr, nullptr, 0, 9, 0, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
      // The comma operator sets all three statics before the call.
      s_View = c.view, s_Position = c.position, s_Under = c.under;
      Vec4 offset;
      EXPECT_EQ(trk_StartLightGantry::OverlayOffset(c.camera, offset), c.shows) << c.view << " " << c.position;
      EXPECT_EQ(offset.x, c.offset[0]);
      EXPECT_EQ(offset.y, c.offset[1]);
      EXPECT_EQ(offset.z, c.offset[2]);
    }
    // Putting back an empty link leaves no hooks pointing at this test's statics.
    trk_StartLights::SetRaceLink(trk_RaceLink{});
  });
}

TEST(StartLights, AReplayPutsBackTheLampsExactlyAndEmptiesTheSavedBlock) {
  const iso::Tree disc = GantryDisc();
  LightsMachine(
      [] {
        trk_StartLights* lights = trk_StartLights::Get();
        // Without a gantry every call is refused quietly.
        lights->SetLamps(1, 1);
        lights->SaveLamps();
        lights->RestoreLamps();
        lights->AllOff();
        lights->BuildFromScene(nullptr);
        trk_StartLightGantry& g = *lights->Gantry();
        // Nothing saved yet: a restore changes nothing.
        lights->RestoreLamps();
        EXPECT_NE(g.GetState().lampState, nullptr);
        lights->SetLamps(6, 1);
        lights->SetLamps(1, 1);
        lights->SetLamps(2, 1);
        for (int i = 0; i < 7; ++i) g.Update();
        trk_StartLightGantry::State before;
        // The cast lets memcpy take a raw byte copy of the whole state, pointers included, to
        // compare byte for byte after the restore.
        std::memcpy(static_cast<void*>(&before), &g.GetState(), sizeof before);
        lights->SaveLamps();
        // SaveLamps switches every group off and zeroes its brightness, so the replay runs dark.
        EXPECT_EQ(OnMask(g), 0);
        EXPECT_EQ(g.GetState().groupsA[0].brightness, 0u);
        // Five dark updates stand in for the replay before the restore.
        for (int i = 0; i < 5; ++i) g.Update();
        lights->RestoreLamps();
        EXPECT_EQ(std::memcmp(&g.GetState(), &before, sizeof before), 0);
        const trk_StartLightGantry::State& saved = g.SavedState();
        const auto* bytes = reinterpret_cast<const unsigned char*>(&saved);
        bool zero = true;
        for (std::size_t i = 0; i < sizeof saved; ++i) zero = zero && bytes[i] == 0;
        // After the restore every byte of the saved block is zero, so a second restore finds
        // nothing saved.
        EXPECT_TRUE(zero);
        trk_StartLights::Destroy();
      },
      &disc);
}

TEST(StartLights, WithoutItsFilesTheGantryHasNoOverlayModelOrLampsAndSaysSo) {
  LightsMachine([] {
    // This scene lamp is what gives set B a packet when the files are missing.
    AddSpot("startlight06", 0.0f, 6.0f, 0.0f);
    testing::internal::CaptureStdout();
    trk_StartLights* lights = trk_StartLights::Get();
    lights->BuildFromScene(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("couldn't open 'startlight\\startlightorig.msh'"), std::string::npos);
    EXPECT_NE(out.find("couldn't open 'startlight\\startlight.lts'"), std::string::npos);
    const trk_StartLightGantry* g = lights->Gantry();
    EXPECT_EQ(g->Model(), nullptr);
    EXPECT_EQ(g->SetAPacket(0), nullptr);
    EXPECT_NE(g->SetBPacket(0), nullptr);  // the track's own lamps still light
    // With no model and no set A packet, Update and Draw must still return.
    lights->SetLamps(6, 1);
    lights->SetLamps(1, 1);
    lights->Gantry()->Update();
    lights->Gantry()->Draw();
    trk_StartLights::Destroy();
  });
}

TEST(StartLights, FloodlightsGetBeamsAndTheFountainTrackItsFountain) {
  LightsMachine([] {
    // The slant (0.6, -0.8, 0) has unit length, so a distance along it can be read straight off
    // its parts.
    const float colour[4] = {1.0f, 1.0f, 1.0f, 0.0f}, slant[3] = {0.6f, -0.8f, 0.0f}, at[3] = {10.0f, 8.0f, 5.0f};
    light_List::Get()->Add(new light_SoftImageSpot("wylit", colour, slant, at, 1.0f, 10.0f, 20.0f, 30.0f));
    light_List::Get()->Add(new light_SoftImageSpot("pit_yellite2", colour, slant, at, 1.0f, 10.0f, 20.0f, 30.0f));
    // Only "wylit" (white) and "pit_yellite2" (yellow) get beams; "lamp" gets none, which the size
    // check of 2 shows.
    light_List::Get()->Add(new light_SoftImageSpot("lamp", colour, slant, at, 1.0f, 10.0f, 20.0f, 30.0f));
    trk_RaceLink link;
    link.fountainTrack = [](const info_Track*) { return 1; };
    trk_StartLights::SetRaceLink(link);
    trk_StartLights* lights = trk_StartLights::Get();
    // The hook below never reads its argument; any non-null pointer serves as the track.
    lights->BuildFromScene(reinterpret_cast<const info_Track*>(lights));
    ASSERT_EQ(lights->Beams().size(), 2u);
    EXPECT_EQ(lights->Beams()[0].packet, lights->WhiteBeams());
    EXPECT_EQ(lights->Beams()[1].packet, lights->YellowBeams());
    // The beam's z axis is the light's direction; it starts 0.75 back along it, 0.5 down.
    const Matrix44& m = lights->Beams()[0].matrix;
    EXPECT_NEAR(m.m[2][0], 0.6f, 1e-6f);
    EXPECT_NEAR(m.m[2][1], -0.8f, 1e-6f);
    // The start is 0.75 back along the slant and 0.5 down: x = 10 - 0.75 * 0.6 = 9.55, y = 8 +
    // 0.75 * 0.8 - 0.5 = 8.1.
    EXPECT_NEAR(m.m[3][0], 10.0f - 0.45f, 1e-5f);
    EXPECT_NEAR(m.m[3][1], 8.0f + 0.6f - 0.5f, 1e-5f);
    // Row 0 of the matrix is at right angles to the beam's z row.
    EXPECT_NEAR(m.m[0][0] * m.m[2][0] + m.m[0][1] * m.m[2][1] + m.m[0][2] * m.m[2][2], 0.0f, 1e-6f);
    ASSERT_NE(lights->Fountain(), nullptr);
    EXPECT_EQ(lights->Fountain()->On(), 1);
    EXPECT_FLOAT_EQ(lights->Fountain()->System().Position().x, -183.74f);
    // Clear drops the fountain, and the particle manager is left holding no effects.
    lights->Clear();
    EXPECT_EQ(lights->Fountain(), nullptr);
    EXPECT_EQ(part_Manager::Get()->EffectCount(), 0);
    trk_StartLights::Destroy();
    trk_StartLights::SetRaceLink(trk_RaceLink{});
  });
}

}  // namespace
