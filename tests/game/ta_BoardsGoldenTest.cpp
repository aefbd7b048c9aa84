// The time attack's boards drawn through the real render path over a still frame: the
// lap board after a faster lap (two lines, a negative difference) and the results board
// once its rows have slid in. The lap board's clock (no race server) stands at 0; the
// results board's counts the frames.
#include <gtest/gtest.h>

#include "core/text/str_WString.h"
#include "game/app/ta_Boards.h"
#include "game/app/ta_RecordTable.h"
#include "platform/machine/Machine.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#define VANTRA_HUD_GOLDEN_DIR VANTRA_TA_GOLDEN_DIR
#include "tests/hud/HudTestMachine.h"
#include "tests/support/StillCamera.h"

namespace {

// The boards' clock: a sixtieth of a second a frame.
int g_Frames = 0;
float FrameClock() { return static_cast<float>(g_Frames) / 60.0f; }

struct Backdrop : scn_Renderable {
  Backdrop() : scn_Renderable(0) {}
  void Draw() override {
    gfx_Draw* d = gfx_Draw::Get();
    d->FillRect(0xFF4A78B0, 0.0f, 0.0f, 512.0f, 200.0f);
    d->FillRect(0xFF2E6B2A, 0.0f, 200.0f, 512.0f, 312.0f);
    d->FillRect(0xFF5A5A5A, 160.0f, 200.0f, 192.0f, 312.0f);
  }
};

void Frame() {
  ++g_Frames;
  cam_Manager::Get()->Update(1.0f / 60.0f);
  cam_Manager::Get()->RenderFrame();
  cam_Manager::Get()->PostRender();
}

host::gs::Picture Shown() {
  host::ConsumeTime(2 * host::kFieldNs);
  return host::display::CurrentPicture();
}

void ExpectBoardGolden(const host::gs::Picture& picture, const char* name) {
  testsupport::ExpectGolden(picture, std::string(VANTRA_TA_GOLDEN_DIR) + "/" + name);
}

}  // namespace

TEST(TaBoardsGolden, LapBoardAfterAFasterLap) {
  host::gs::Picture picture;
  RunHudMachine([&] {
    Backdrop backdrop;
    testsupport::StillCamera still;
    cam_Manager::Get()->Add(&still);
    cam_Manager::Get()->Select(&still);
    ta_LapBoard board;
    const std::u16string text = u"NEW BEST LAP/2ND PLACE";
    board.Show(text.c_str(), -1234, 1);
    EXPECT_EQ(std::u16string(board.Line(0)), u"NEW BEST LAP");
    EXPECT_EQ(std::u16string(board.Line(1)), u"2ND PLACE");
    for (int i = 0; i < 3; ++i) Frame();
    picture = Shown();
    cam_Manager::Get()->Remove(&still);
  });
  ExpectBoardGolden(picture, "ta_lap_board.png");
}

TEST(TaBoardsGolden, ResultsBoardWithTheRecordsOfATrack) {
  host::gs::Picture picture;
  RunHudMachine([&] {
    Backdrop backdrop;
    testsupport::StillCamera still;
    cam_Manager::Get()->Add(&still);
    cam_Manager::Get()->Select(&still);
    ta_RecordTable table;
    ta_RunRecord record;
    record.entry = &table.EntryAt(13);
    g_Frames = 0;
    ta_BoardClock::SetSource(&FrameClock);
    ta_ResultsBoard board(&record);
    board.ShowRecords(1, {125000, 40000, 80000});
    // The panel opens, then the rows slide in a quarter of a second apart.
    for (int i = 0; i < 200 && board.State() != 0; ++i) Frame();
    EXPECT_EQ(board.State(), 0);
    for (int i = 0; i < 3; ++i) Frame();
    picture = Shown();
    ta_BoardClock::SetSource(nullptr);
    cam_Manager::Get()->Remove(&still);
  });
  ExpectBoardGolden(picture, "ta_results_board.png");
}
