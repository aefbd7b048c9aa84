// Pictures of the TV presentation drawn through the real render path over a still frame:
// the weekend introduction's title card, track guide and first grid page, and the
// driver, fastest-lap, gap, lap-history, running-order and chequered-flag captions with
// the camera label.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "core/files/fs_FileSystem.h"
#include "core/system/Region.h"
#include "core/system/sys_FrameTimer.h"
#include "platform/machine/Machine.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/info_Track.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/tv/TvField.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/mkdisc/PackArchive.h"
#include "tools/tv/TvPictures.h"
#include "tools/wad/PackWriter.h"
#include "tv/caption/tv_CameraCaption.h"
#include "tv/caption/tv_DriverCaptions.h"
#include "tv/caption/tv_StandingsCaptions.h"
#include "tv/caption/tv_TwoCarCaptions.h"
#include "tv/director/tv_Director.h"
#include "tv/intro/tv_WeekendIntro.h"
#include "tests/support/StillCamera.h"

namespace {

using tvtest::Field;

// An oval with a kink, for the guide.
circuit::Circuit GuideCircuit() {
  circuit::Circuit c;
  circuit::Curve line;
  line.name = "racingline";
  line.closed = true;
  // Sixty-four points on an ellipse with half-axes 900 and 500; points 21 to 29 get r = 1.25,
  // which pushes that stretch a quarter further out and makes the kink.
  for (int i = 0; i < 64; ++i) {
    const double a = i * 6.283185307 / 64.0;
    const double r = 1.0 + 0.25 * (i > 20 && i < 30 ? 1.0 : 0.0);
    line.points.push_back({static_cast<float>(900.0 * r * std::cos(a)), 0.0f, static_cast<float>(500.0 * std::sin(a))});
  }
  c.curves.push_back(line);
  // Start/finish at point 0 and intermediates at 21 and 43 split the 64-point loop into stretches
  // of 21, 22 and 21 points.
  c.startFinishPoint = 0;
  c.intermediate1Point = 21;
  c.intermediate2Point = 43;
  return c;
}

const iso::Tree& TvDisc() {
  // Built once, on the first call, by the static initializer; every RunTv after that reuses the
  // same tree, which is never freed.
  static const iso::Tree* tree = [] {
    iso::Tree* t = new iso::Tree;
    AddHudDisc(*t);
    wad::PackWriter pack;
    tvfiles::AddTvBitmaps(*t, pack);
    tvfiles::AddGuidePictures(pack, GuideCircuit(), 0);
    // The pack goes onto the disc only after both the TV bitmaps and the guide pictures have been
    // written into it.
    mkdisc::AddPackArchive(*t, pack);
    return t;
  }();
  return *tree;
}

// One drawn frame at game time t, and the picture shown.
// The display shows a frame once the next has begun: three frames at t, then the picture.
host::gs::Picture FrameAt(float t) {
  sys_FrameTimer::SetTime(t);
  for (int i = 0; i < 3; ++i) {
    cam_Manager::Get()->Update(1.0f / 60.0f);
    cam_Manager::Get()->RenderFrame();
    cam_Manager::Get()->PostRender();
  }
  // Host time is advanced by two field periods after the three frames, so the display has moved on
  // to the last rendered frame before its picture is read.
  host::ConsumeTime(2 * host::kFieldNs);
  return host::display::CurrentPicture();
}

void ExpectTvGolden(const host::gs::Picture& picture, const std::string& name) {
  // The golden file's path is the build-supplied directory joined with the shot's file name.
  testsupport::ExpectGolden(picture, std::string(VANTRA_TV_GOLDEN_DIR) + "/" + name);
}

// A field of four named cars, a still frame and the camera label over it.
struct Scene {
  // The field is built first and selects its director camera; the constructor then adds the still
  // camera and selects it, and the destructor removes it before the field goes away.
  Field field{4};
  testsupport::RoadBackdrop backdrop;
  testsupport::StillCamera still;
  tv_CameraCaption label;
  Scene() {
    static const char* kDrivers[4] = {"ALDANA", "BREVIK", "CASTELL", "DUVANE"};
    static const char* kTeams[4] = {"ARCADIA", "ARCADIA", "BOREALIS", "BOREALIS"};
    for (int i = 0; i < 4; ++i) {
      tv_CarFacts& f = field.facts[field.cars[static_cast<std::size_t>(i)]];
      f.upperName = kDrivers[i];
      f.teamUpperName = kTeams[i];
      // Car numbers come out 3, 12, 5, 6. Best laps rise by 517 per car, so car 0 is fastest at
      // 81234. Line times 1370 apart give each car that gap to the one ahead.
      f.carNumber = i == 1 ? 12 : i + 3;
      f.lap = 8;
      f.bestLap = 81234 + 517 * i;
      f.bestLapNumber = 5;
      f.lineTime = 600000 + 1370 * i;
      f.previousGapBehind = 1640;
      f.lastLaps[0] = 81900 + 410 * i;
      f.lastLaps[1] = 82310 + 130 * i;
      f.lastLaps[2] = 83020 + 220 * i;
      f.lastPitStop = 7400 + 300 * i;
    }
    cam_Manager::Get()->Add(&still);
    cam_Manager::Get()->Select(&still);
    // The label is shown at 10 s, the same time each caption below starts from.
    sys_FrameTimer::SetTime(10.0f);
    label.Show();
    label.SetTextId(125);
    label.SetSubtitle("ALDANA");
  }
  ~Scene() { cam_Manager::Get()->Remove(&still); }
};

void RunTv(const std::function<void()>& body) {
  // Adds the pack archive to the file system before the body runs, so the captions and the
  // introduction can load what TvDisc packed.
  RunHudMachine(
      [&] {
        fs_FileSystem::Get().AddArchive(mkdisc::kPackArchiveName);
        body();
      },
      &TvDisc());
}

}  // namespace

TEST(TvGolden, Captions) {
  struct Shot {
    const char* name;
    host::gs::Picture picture;
  };
  std::vector<Shot> shots;
  RunTv([&] {
    Scene s;
    // Each caption is created at 10 s, then one shot is taken `after` seconds later. The caption
    // is then deleted, so the next shot starts with no caption on screen.
    auto shoot = [&](tv_Caption* caption, float after, const char* name) {
      shots.push_back({name, FrameAt(10.0f + after)});
      delete caption;
    };
    sys_FrameTimer::SetTime(10.0f);
    tv_Director director(&s.field);  // its table of cars by position, for the captions
    shoot(new tv_DriverCaption(&director, s.field.cars[1]), 3.0f, "caption_driver.png");
    sys_FrameTimer::SetTime(10.0f);
    shoot(new tv_FastestLapCaption(&director, s.field.cars[0]), 5.0f, "caption_fastest_lap.png");
    sys_FrameTimer::SetTime(10.0f);
    shoot(new tv_GapCaption(&s.field, s.field.cars[2], s.field.cars[1]), 3.0f, "caption_gap.png");
    sys_FrameTimer::SetTime(10.0f);
    shoot(new tv_LapHistoryCaption(&s.field, s.field.cars[0], s.field.cars[1]), 3.0f, "caption_lap_history.png");
    sys_FrameTimer::SetTime(10.0f);
    auto* order = new tv_RunningOrderCaption(&director);
    // Frames every 0.25 s from 10 to 22.75 s, so the shot at 23 s finds the running order past its
    // title page.
    for (float t = 10.0f; t < 23.0f; t += 0.25f) tvtest::FrameAt(t);  // the title page, then page 1 revealed
    shoot(order, 13.0f, "caption_running_order.png");
    sys_FrameTimer::SetTime(10.0f);
    shoot(new tv_CarInfoCaption(&s.field, s.field.cars[0]), 3.0f, "caption_chequered_flag.png");
  });
  // The pictures are copied out during the run and compared only after the machine has finished.
  for (const Shot& shot : shots) ExpectTvGolden(shot.picture, shot.name);
}

TEST(TvGolden, WeekendIntroduction) {
  struct Shot {
    const char* name;
    host::gs::Picture picture;
  };
  std::vector<Shot> shots;
  RunTv([&] {
    // Region 0 gives the timeline the intro test checks: title card 0 to 8 s, guide up from 9.25
    // to 17.25 s, grid up from 18.5 s. The region is set back to 1 at the end.
    g_Region = 0;
    Scene s;
    info_Track track("tvgolden");
    std::strcpy(track.displayName, "Testing Park");
    std::strcpy(track.race, "GRAND PRIX OF TESTING");
    track.lapLengthKm = 4.873f;
    track.introNo = 0;
    track.introKeyX = 490;
    track.introKeyY = 150;
    std::vector<std::unique_ptr<info_Driver>> drivers;
    std::vector<std::unique_ptr<info_Team>> teams;
    static const char* kDrivers[4] = {"ALDANA", "BREVIK", "CASTELL", "DUVANE"};
    static const char* kTeams[2] = {"ARCADIA", "BOREALIS"};
    for (int i = 0; i < 2; ++i) {
      teams.push_back(std::make_unique<info_Team>(("goldteam" + std::to_string(i)).c_str()));
      std::strcpy(teams.back()->uppername, kTeams[i]);
    }
    auto* list = new race_DriverList;
    for (int i = 0; i < 4; ++i) {
      drivers.push_back(std::make_unique<info_Driver>(("golddriver" + std::to_string(i)).c_str()));
      std::strcpy(drivers.back()->uppername, kDrivers[i]);
      drivers.back()->car_num = i == 1 ? 12 : i + 3;
      auto* entry = new race_DriverEntry;
      entry->driver = drivers.back().get();
      // Drivers 0 and 1 race for the first team and drivers 2 and 3 for the second, since i / 2
      // picks the team.
      entry->team = teams[static_cast<std::size_t>(i / 2)].get();
      list->Add(entry);
    }
    race_GrandPrix race(&track, list, 10, 0, race_GrandPrix::kRace);
    s.field.race = &race;
    sys_FrameTimer::SetTime(100.0f);
    tv_WeekendIntro intro(&s.field);
    intro.SetAnimating(1);
    FrameAt(100.0f);  // the (missing) animation is over
    FrameAt(100.0f);
    // Four seconds into the sequence, within the title card's 8 s.
    shots.push_back({"intro_title_card.png", FrameAt(104.0f)});
    // Thirteen seconds in, while the guide is fully up.
    shots.push_back({"intro_track_guide.png", FrameAt(113.0f)});
    // Five seconds after the grid phase is fully up at 18.5 s, still on the page that starts at
    // slot -2.
    shots.push_back({"intro_grid_page.png", FrameAt(100.0f + 18.5f + 5.0f)});
    g_Region = 1;
  });
  for (const Shot& shot : shots) ExpectTvGolden(shot.picture, shot.name);
}
