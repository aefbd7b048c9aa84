// Golden pictures of the front end's drawing through the GS model: a page with every
// gadget kind half-way through its fade-in (regions 0 and 2, whose fonts differ), and
// the track outline view standing tilted.
#include <gtest/gtest.h>

#include <string>

#include "FrontEndTestMachine.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Draw.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "frontend/outline/fe_TrackOutline.h"
#include "platform/machine/Machine.h"
#include "tests/support/GoldenImage.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/strings/StringTableWriter.h"

namespace {

// Builds the disc only once, with the language files and the front-end data, and shares it between
// the tests.
const iso::Tree& Disc() {
  static const iso::Tree tree = [] {
    iso::Tree t;
    strings::AddLanguageFiles(t);
    fedata::AddFrontEndData(t);
    return t;
  }();
  return tree;
}

host::gs::Picture Shown() {
  // Lets two field periods of machine time pass before reading the displayed picture.
  host::ConsumeTime(2 * host::kFieldNs);
  return host::display::CurrentPicture();
}

void Expect(const host::gs::Picture& picture, const std::string& name) {
  // The golden PNG lies under the directory that VANTRA_FRONTEND_GOLDEN_DIR names.
  testsupport::ExpectGolden(picture, std::string(VANTRA_FRONTEND_GOLDEN_DIR) + "/" + name + ".png");
}

// Texture memory is reset before the fonts and the pack load. Region 2 reads its own language
// file, so its fonts and strings differ. Init and the pack load report success as 1.
void StartFrontEnd(int region) {
  g_Region = region;
  fe_ResetTextureMemory();
  loc_StringTable::Get()->LoadFile(region == 2 ? "Resource\\LanguageJ.txt" : "Resource\\Languages.txt");
  ASSERT_EQ(FEGFont::Init(), 1);
  ASSERT_EQ(fe_LoadTexturePack(), 1);
}

// A callback's drawing: a diagonal bar of two triangles in gouraud colours.
void DrawBar(fe_Gadget*, int, int) {
  // The vertices are placed through fe_ScreenX and fe_ScreenY, each with a 24-bit colour and an
  // alpha of 0x80.
  const fe_Vertex v[4] = {
      {fe_ScreenX(380), fe_ScreenY(300), 0, 0, 0, 0x00FF40u, 0x80},
      {fe_ScreenX(500), fe_ScreenY(260), 0, 0, 0, 0x4000FFu, 0x80},
      {fe_ScreenX(400), fe_ScreenY(340), 0, 0, 0, 0xFF4000u, 0x80},
      {fe_ScreenX(500), fe_ScreenY(300), 0, 0, 0, 0x00FFFFu, 0x80},
  };
  // No texture and no blending.
  fe_DrawSetState(nullptr, FE_BLEND_NONE, false, false);
  fe_DrawTriangles(v, 4, false, false, false, true, false);
}

TEST(FrontEndGolden, EveryKindHalfWayThroughItsFadeIn) {
  for (int region : {0, 2}) {
    SCOPED_TRACE(region);
    host::gs::Picture picture;
    // The picture is captured inside the machine run and compared after it returns.
    RunFrontEnd(Disc(), [&] {
      StartFrontEnd(region);
      fe_Gadget* root = fe_NewPage(nullptr, "backdrop_ntsc", 0, 0, 512, 512, 0, "KINDS");
      fe_SendMessage(root, FE_MSG_SET_COLOUR, 0x5A5A5A);
      // The flag first, so that it reads the first flag file (the top band).
      fe_NewFlag(root, "backgd", 5, -10, 24, 532, 35, FE_GADGET_ANIMATE);
      fe_Gadget* title = fe_NewWideText(root, 0, 70, loc_StringTable::Get()->GetString(703), g_FeFonts[2], 0);
      fe_SendMessage(title, FE_MSG_CENTRE, 0, 512);
      fe_NewText(root, 40, 110, "Left 0123", g_FeFonts[1], FE_GADGET_APPEND);
      fe_NewText(root, 300, 110, "Right \x8e\x9e", g_FeFonts[0], FE_GADGET_APPEND);
      fe_NewSprite(root, "race", 48, 30, 150, 96, 96, FE_GADGET_ANIMATE);
      fe_Gadget* turned = fe_NewPivotSprite(root, "player2x", 200, 250, 96, 96, 48, 96, 30, FE_GADGET_ROTATED);
      fe_SendMessage(turned, FE_MSG_SET_COLOUR, 0x6080FF);
      fe_NewDualSprite(root, "car00", "car01", 260, 150, 128, 128, 0);
      fe_Gadget* dual = fe_NewDualSprite(root, "car02", "car03", 380, 150, 128, 128, 0);
      fe_SendMessage(dual, FE_MSG_SET_FRAME, 32);  // a quarter of the wipe
      // The box sits in a group of zero size, black at half of the full alpha of 128.
      fe_Gadget* group = fe_CreateGadget(root, FE_KIND_GROUP, 0, 0, 0, 0, 0);
      fe_Gadget* box = fe_NewBox(group, 20, 300, 160, 60, 0);
      fe_SendMessage(box, FE_MSG_SET_COLOUR, 0);
      fe_SendMessage(box, FE_MSG_SET_ALPHA, 64);
      fe_NewTween(root, "bonus", 35, {20, 380, 32, 32, 128, 128, 128, 128}, {180, 360, 96, 96, 128, 64, 32, 96}, 20,
                  FE_GADGET_ANIMATE);
      fe_NewTween2(root, "noisemap", {0, 440, 100, 30, 255, 255, 255, 64}, {0, 440, 480, 30, 64, 128, 255, 16}, 20,
                   0);
      fe_Gadget* callback = fe_NewCallbackGadget(root, DrawBar);
      EXPECT_NE(callback, nullptr);
      // Depth is set once, before any frame, so each gadget's fade starts later the deeper it
      // lies.
      fe_SendMessage(root, FE_MSG_SET_DEPTH, 0);
      // Ten frames of the fade-in.
      for (int frame = 1; frame <= 10; ++frame) {
        InFrame([&] {
          fe_DrawSetDepthTest(false);
          fe_SendMessage(root, FE_MSG_DRAW, 2, frame);
        });
      }
      // Captured after the tenth frame and before the page is destroyed.
      picture = Shown();
      // Destroys the page tree before the fonts and texture pack it drew with are released.
      fe_SendMessage(root, FE_MSG_DESTROY);
      fe_FreeFonts();
      fe_UnloadTexturePack();
    });
    // The golden file's name carries the region, one picture per pass.
    Expect(picture, "kinds_fading_in_region" + std::to_string(region));
  }
}

TEST(FrontEndGolden, TrackOutlineStandingTilted) {
  host::gs::Picture picture;
  RunFrontEnd(Disc(), [&] {
    StartFrontEnd(0);
    // The outlines must load before the callback draws one.
    ASSERT_EQ(fe_LoadTrackOutlines(), 1);
    fe_Gadget* root = fe_NewPage(nullptr, nullptr, 0, 0, 512, 512, 0, "OUTLINE");
    fe_Gadget* view = fe_NewCallbackGadget(root, fe_DrawTrackOutline);
    fe_SendMessage(view, FE_MSG_SET_TEXTURE, fe_Ptr("envmap"), 1);
    fe_SendMessage(view, FE_MSG_SET_POS, 256, 230);
    // A width of 300 with a height of 0.
    fe_SendMessage(view, FE_MSG_SET_SIZE, 300, 0);
    fe_OutlineShow(0);
    // Each frame tilts the outline once before drawing, twenty steps in all.
    for (int frame = 0; frame < 20; ++frame) {
      fe_OutlineTilt();
      InFrame([&] {
        fe_DrawSetDepthTest(false);
        fe_SendMessage(root, FE_MSG_DRAW, 0, 0);
      });
    }
    picture = Shown();
    fe_SendMessage(root, FE_MSG_DESTROY);
    // The outlines are released before the fonts and texture pack, in the reverse order of their
    // loading.
    fe_ReleaseTrackOutlines();
    fe_FreeFonts();
    fe_UnloadTexturePack();
  });
  Expect(picture, "outline_melbourn");
}

}  // namespace
