/*
 * Runs two track screens built by one shared builder: TRACK SELECT, where a carousel scrolls the
 * tracks while their outline morphs, and SHOW TRACK, which only shows the mode's current track.
 * Each page keeps its gadgets in its own TrackPage. Both clamp the per-mode cursor g_ModeTrack
 * into g_TrackIndex on entry and show the track's name, second line, lap record and flag. On
 * accept, TRACK SELECT stores the choice for the mode and routes by mode, while SHOW TRACK always
 * goes on to the race weekend.
 */
#include "frontend/screens/fe_ScreenTrackSelect.h"

#include "core/system/FrontEndSettings.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_Carousel.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/outline/fe_TrackOutline.h"
#include "frontend/runtime/fe_PictureNames.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/runtime/fe_Screens.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_SetupState.h"

fe_Gadget* g_PageTrackSelect = nullptr;
fe_Gadget* g_PageShowTrack = nullptr;

// Lap records as plain text, one per track in list order, shown right-aligned through the
// narrow-text path.
const char* const g_TrackLapRecords[kSelectTracks] = {
    "1.37:250", "1.47:860", "1.17:522", "1.30:738", "1.26:220", "1.17:020", "1.21:060", "1.22:220", "1.22.386",
    "1.20:400", "1.17:560", "1.31:240", "1.16:180", "1.54:300", "1.27:960", "1.14:266", "1.36:680"};
// String ids for the carousel rows, in the same track order.
const int g_TrackListTexts[kSelectTracks] = {548, 549, 551, 553, 555, 557, 559, 561, 562,
                                             564, 566, 568, 570, 572, 573, 574, 575};

namespace {

struct TrackPage {
  fe_Gadget* title;
  fe_Gadget* modeLine;
  fe_Gadget* outline;
  fe_Gadget* rows[12];
  fe_Gadget* name;
  fe_Gadget* second;
  fe_Gadget* recordLabel;
  fe_Gadget* record;
  fe_Carousel list;
};
TrackPage s_Select, s_Show;

// Any index outside 0 to kSelectTracks - 1 becomes the first track.
int ValidTrack(int track) { return track >= 0 && track < kSelectTracks ? track : 0; }

// Wide text is used when given, otherwise the narrow text; either way the right edge is set at x
// 481.
void RightAligned(fe_Gadget* text, const char16_t* wide, const char* narrow) {
  if (wide)
    fe_SendMessage(text, FE_MSG_SET_WIDE_TEXT, fe_Ptr(wide));
  else
    fe_SendMessage(text, FE_MSG_SET_TEXT, fe_Ptr(narrow));
  fe_SendMessage(text, FE_MSG_ALIGN_RIGHT, 0, 481);
}

void ShowTrackTexts(TrackPage& p, int track) {
  loc_StringTable* strings = loc_StringTable::Get();
  track = ValidTrack(track);
  // Name ids start at 531 and second-line ids at 577, so track 2 uses 533 and 579.
  RightAligned(p.name, strings->GetString(531 + track), nullptr);
  RightAligned(p.second, strings->GetString(577 + track), nullptr);
  RightAligned(p.record, nullptr, g_TrackLapRecords[track]);
  fe_ShowFlag(kFeCountryFlags[track]);
}

// width sizes the outline (300 for selection, 200 for show). list adds the twelve carousel rows,
// created at y 600, below the 512-pixel page.
fe_Gadget* NewTrackPage(fe_Gadget* master, TrackPage& p, const char* name, int titleText, int width, bool list) {
  p = {};
  fe_Gadget* page = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, name);
  if (!page) return nullptr;
  fe_SendMessage(page, FE_MSG_SET_COLOUR, 0x606060);
  loc_StringTable* strings = loc_StringTable::Get();
  p.title = fe_NewWideText(page, 0, 17, strings->GetString(titleText), g_FeFonts[2], FE_GADGET_APPEND);
  p.modeLine = fe_NewText(page, 0, 45, "", g_FeFonts[0], FE_GADGET_APPEND);
  p.outline = fe_NewCallbackGadget(page, fe_DrawTrackOutline);
  if (!p.title || !p.modeLine || !p.outline) return nullptr;
  fe_SendMessage(p.title, FE_MSG_CENTRE, 0, 512);
  fe_SendMessage(p.outline, FE_MSG_SET_TEXTURE, fe_Ptr("envmap"), 1);
  fe_SendMessage(p.outline, FE_MSG_SET_POS, 256, 230);
  fe_SendMessage(p.outline, FE_MSG_SET_SIZE, width, 0);
  if (list)
    for (fe_Gadget*& row : p.rows)
      if (!(row = fe_NewText(page, 35, 600, "", g_FeFonts[1], FE_GADGET_APPEND))) return nullptr;
  p.name = fe_NewText(page, 0, 114, "", g_FeFonts[2], FE_GADGET_APPEND);
  p.second = fe_NewText(page, 0, 140, "", g_FeFonts[1], FE_GADGET_APPEND);
  p.recordLabel = fe_NewWideText(page, 0, 209, strings->GetString(853), g_FeFonts[0], FE_GADGET_APPEND);
  p.record = fe_NewText(page, 0, 230, "", g_FeFonts[1], FE_GADGET_APPEND);
  fe_Gadget* spare1 = fe_NewText(page, 481, 249, "", g_FeFonts[0], FE_GADGET_APPEND);
  fe_Gadget* spare2 = fe_NewText(page, 481, 270, "", g_FeFonts[0], FE_GADGET_APPEND);
  if (!p.name || !p.second || !p.recordLabel || !p.record || !spare1 || !spare2) return nullptr;
  fe_SendMessage(p.recordLabel, FE_MSG_ALIGN_RIGHT, 0, 481);
  // The texts start on g_PageTrack, and the flag is hidden until the screen is entered.
  ShowTrackTexts(p, g_PageTrack);
  fe_ShowFlag(nullptr);
  return page;
}

void Tilt() { fe_OutlineTilt(); }

void EnterTrackPage(TrackPage& p, int titleText, int modeText) {
  g_FePrevButtons = g_FeButtons;
  const int mode = g_GameMode >= 0 && g_GameMode < kFeGameModes ? g_GameMode : 0;
  // mend: a track cursor from a loaded slot indexed the tables unchecked; an
  // out-of-range one starts on the first track.
  g_TrackIndex = ValidTrack(g_ModeTrack[mode]);
  fe_ShowTitleAndMode(p.title, p.modeLine, titleText, 0, mode);
  // A nonzero modeText replaces the mode line's text. The line is then right-aligned to the
  // title's right edge.
  if (modeText)
    fe_SendMessage(p.modeLine, FE_MSG_SET_WIDE_TEXT, fe_Ptr(loc_StringTable::Get()->GetString(modeText)));
  fe_SendMessage(p.modeLine, FE_MSG_ALIGN_RIGHT, 0, fe_SendMessage(p.title, FE_MSG_GET_RIGHT));
  ShowTrackTexts(p, g_TrackIndex);
  fe_OutlineShow(g_TrackIndex);
}

}  // namespace

fe_Gadget* fe_NewTrackSelectPage(fe_Gadget* master) {
  return g_PageTrackSelect = NewTrackPage(master, s_Select, "TRACK SELECT", 463, 300, true);
}

fe_Gadget* fe_NewShowTrackPage(fe_Gadget* master) {
  return g_PageShowTrack = NewTrackPage(master, s_Show, "SHOW TRACK", 470, 200, false);
}

int fe_ScreenTrackSelect(int entering) {
  loc_StringTable* strings = loc_StringTable::Get();
  const int mode = g_GameMode >= 0 && g_GameMode < kFeGameModes ? g_GameMode : 0;
  if (entering) {
    fe_SetButtonPrompts(strings->GetString(754), nullptr, strings->GetString(736), strings->GetString(738));
    EnterTrackPage(s_Select, 463, 0);
    fe_CarouselInitIds(&s_Select.list, s_Select.rows, 12, g_TrackListTexts, kSelectTracks, g_TrackIndex, 3);
    return 0;
  }
  if (fe_Pressed(FE_BUTTON_UP))
    fe_CarouselPrevWrap(&s_Select.list);
  else if (fe_Pressed(FE_BUTTON_DOWN))
    fe_CarouselNextWrap(&s_Select.list);
  fe_CarouselUpdateIds(&s_Select.list);
  // A change of track plays a sound, rewrites the texts and morphs the outline towards the new
  // track.
  const int selected = ValidTrack(s_Select.list.selected);
  if (selected != g_TrackIndex) {
    g_TrackIndex = selected;
    fe_PlaySound(0);
    ShowTrackTexts(s_Select, g_TrackIndex);
    fe_OutlineMorphTo(g_TrackIndex);
  }
  Tilt();
  if (fe_AcceptPressed()) {
    if (mode == 4) return 0;  // the season's track is never chosen here
    g_ModeTrack[mode] = g_TrackIndex;
    fe_PlaySound(1);
    g_MainMenuActive = 0;
    switch (mode) {
      case 0:
        g_QuickRaceWord = 0;
        fe_GoToScreen(FE_SCREEN_QR_GRID);
        break;
      case 1:
      case 2:
        // The hand-over: the game flow runs the mode on g_TrackIndex.
        fe_HandOver();
        break;
      case 3:
        fe_GoToScreen(FE_SCREEN_RACE_WEEKEND);
        break;
      case 5:
        // Mode 5 resets the 22-place grid to the default order and records the track in
        // g_PageTrack.
        for (int i = 0; i < 22; ++i) g_SeasonDrivers[i] = g_DefaultGridOrder[i];
        g_PageTrack = g_TrackIndex;
        g_QuickRaceWord = 0;
        fe_GoToScreen(FE_SCREEN_QR_GRID);
        break;
      default:
        break;
    }
    return 0;
  }
  if (fe_Pressed(FE_BUTTON_TRIANGLE)) {
    fe_PlaySound(2);
    fe_ShowFlag(nullptr);
    // Back discards the scroll by restoring the mode's stored track.
    g_TrackIndex = ValidTrack(g_ModeTrack[mode]);
    g_MainMenuActive = 0;
    if (mode == 1)
      fe_GoToScreen(FE_SCREEN_ENTER_NAME);
    else if (mode == 0 || mode == 4)
      fe_GoToScreen(FE_SCREEN_RACE);
    else
      fe_GoToScreen(FE_SCREEN_TEAMSELECT);
  }
  return 0;
}

int fe_ScreenShowTrack(int entering) {
  loc_StringTable* strings = loc_StringTable::Get();
  const int mode = g_GameMode >= 0 && g_GameMode < kFeGameModes ? g_GameMode : 0;
  // Back is offered only while the mode's track is the first one.
  const bool first = g_ModeTrack[mode] == 0;
  if (entering) {
    fe_SetButtonPrompts(nullptr, nullptr, first ? strings->GetString(736) : nullptr, strings->GetString(738));
    EnterTrackPage(s_Show, 470, 471);
    return 0;
  }
  Tilt();
  if (fe_AcceptPressed()) {
    fe_PlaySound(1);
    g_MainMenuActive = 0;
    fe_GoToScreen(FE_SCREEN_RACE_WEEKEND);
    return 0;
  }
  if (fe_Pressed(FE_BUTTON_TRIANGLE) && first) {
    fe_PlaySound(2);
    g_MainMenuActive = 0;
    // Back leads to team select only when g_WeekendWord is -1 and no championship session has run;
    // otherwise it returns to the race weekend.
    fe_GoToScreen(g_WeekendWord == -1 && g_ChampSessions == 0 ? FE_SCREEN_TEAMSELECT : FE_SCREEN_RACE_WEEKEND);
  }
  return 0;
}

void fe_ForgetTrackPages() {
  g_PageTrackSelect = g_PageShowTrack = nullptr;
  s_Select = {};
  s_Show = {};
}
