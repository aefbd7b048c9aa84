/*
 * Runs the OPTIONS screen, where the cursor row's group folds open and left and right change a
 * setting word in g_Options in place. fe_ScreenOptions snapshots the record on entry, then each
 * frame moves the cursor, calls fe_ChangeOption, animates all six groups with
 * fe_AnimateOptionGroup and rewrites the value texts. Accepting the keep row outside region 2
 * hands control to fe_OptionsCardPage, a numbered state machine kept in s.cardState. That machine
 * checks the card, formats it if asked, measures the room needed and saves the record. The rows,
 * their record offsets and their value texts all come from the kRows table.
 */
#include "frontend/screens/fe_ScreenOptions.h"

#include <cstdio>
#include <cstring>

#include "core/system/FrontEndSettings.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_Helpers.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenPopup.h"

fe_Gadget* g_PageOptions = nullptr;
OptionsRecord g_OptionsLastSaved;

// Indexed [open group][group]: with group 0 open, group 0's heading aims for y 142 and group 1's
// for y 334.
const int kOptionHeadingY[kOptionGroups][kOptionGroups] = {
    {142, 334, 360, 386, 90, 116}, {168, 194, 282, 308, 334, 142}, {129, 155, 181, 295, 321, 347},
    {386, 90, 116, 142, 334, 360}, {334, 360, 116, 142, 168, 308}, {282, 308, 334, 142, 168, 194},
};

namespace {

// Colours of the cursor row and of every other row.
constexpr u32 kCursorColour = 0x00D7FF;
constexpr u32 kGrey = 0x7F7F7F;
constexpr int kValueRight = 400;
// The rows that are group headings, so group g runs from kHeadingRows[g] to the next heading, or
// to kOptionRows for the last group.
constexpr int kHeadingRows[kOptionGroups] = {0, 7, 10, 14, 21, 26};

// How a row shows its value.
enum Show { kNone, kIds, kPercentOf, kPercent, kNumber };

// One row of the table. A row with offset -1 has no value or underline gadget, and the cursor
// skips it unless it is row 8 or 9.
struct OptionRow {
  int label;
  int offset;  // byte offset of the setting in the record; -1 for none
  int min, max;
  Show show;
  const int* ids;  // the value's texts, or the percentages of kPercentOf
};

constexpr int kSkillIds[4] = {622, 623, 624, 625};
constexpr int kSwitchIds[2] = {626, 627};
constexpr int kWeatherIds[6] = {629, 630, 631, 632, 633, 634};
constexpr int kLengthPercent[4] = {10, 25, 50, 100};
constexpr int kCameraIds[3] = {635, 636, 638};
constexpr int kSpeakerIds[3] = {639, 640, 641};
constexpr int kControllerIds[3] = {667, 669, 668};

// Row index is the position here: rows 8 and 9 are the keep and leave actions, and the handler and
// SetControllerLabels name rows 1, 15-17 and 22-25 by number.
constexpr OptionRow kRows[kOptionRows] = {
    {492, -1, 0, 0, kNone, nullptr},             // heading
    {493, 0x00, 0, 3, kIds, kSkillIds},
    {494, 0x04, 0, 1, kIds, kSwitchIds},
    {495, 0x08, 0, 1, kIds, kSwitchIds},
    {496, 0x0C, 0, 1, kIds, kSwitchIds},
    {497, 0x10, 0, 1, kIds, kSwitchIds},
    {498, 0x14, 0, 1, kIds, kSwitchIds},
    {486, -1, 0, 0, kNone, nullptr},             // heading
    {499, -1, 0, 0, kNone, nullptr},             // memory card (Japan: keep)
    {501, -1, 0, 0, kNone, nullptr},             // leave without keeping
    {502, -1, 0, 0, kNone, nullptr},             // heading
    {503, 0x34, 0, 5, kIds, kWeatherIds},
    {504, 0x38, 0, 3, kPercentOf, kLengthPercent},
    {505, 0x40, 0, 2, kIds, kCameraIds},
    {506, -1, 0, 0, kNone, nullptr},             // heading
    {507, 0x44, 0, 100, kPercent, nullptr},
    {508, 0x48, 0, 100, kPercent, nullptr},
    {509, 0x4C, 0, 100, kPercent, nullptr},
    {510, 0x50, 0, 1, kIds, kSwitchIds},
    {511, 0x54, 0, 1, kIds, kSwitchIds},
    {512, 0x58, 0, 2, kIds, kSpeakerIds},
    {513, -1, 0, 0, kNone, nullptr},             // heading
    {893, 0x74, 0, 2, kIds, kControllerIds},
    {894, 0x78, 0, 2, kIds, kControllerIds},
    {514, 0x5C, 0, 1, kIds, kSwitchIds},
    {515, 0x60, 0, 1, kIds, kSwitchIds},
    {519, -1, 0, 0, kNone, nullptr},             // heading
    {520, 0x6C, -64, 64, kNumber, nullptr},
    {521, 0x70, -25, 25, kNumber, nullptr},
};

// A group's heading slides from oldY to targetY as move goes from 0 to 1, and its rows spread out
// as open goes from 0 to 1; each changes by 0.1 a frame.
struct Group {
  float oldY, targetY;
  float move;  // 0-1
  float open;  // 0-1
};

// The screen's whole state. The cursor starts on row 1 and persists across visits; undo is the
// record as it was on entry.
struct State {
  fe_Gadget* label[kOptionRows];
  fe_Gadget* value[kOptionRows];
  fe_Gadget* underline[kOptionRows];
  fe_Gadget* lines[5];
  int cursor = 1;
  OptionsRecord undo;
  int repeat = 0;
  int repeated = 0;  // the held button has repeated once (after 20 frames)
  // The card sub-page's state, 0 while the normal menu runs.
  int cardState = 0;
  // Set by Ask; the next handler run clears it and reads g_PopupAnswer.
  int popupPending = 0;
  // The open group of the previous frame. A change restarts every group's slide.
  int previousOpen = 0;
  Group groups[kOptionGroups];
};
State s;

// Card sub-page state.
struct CardPage {
  // Frames left to wait, both for a card to appear and for the saved message.
  int countdown = 0;
  int choice = 0;
  // 1 once a load or save has been tried, which picks case 8's title.
  int afterAccess = 0;
  // Free bytes the save needs, compared in case 11.
  int need = 0;
  // Receives the loads; 964 bytes holds the largest request, "icon.sys".
  u8 buffer[964] = {};
};
CardPage c;

std::int32_t& Field(int offset) {
  // The record is 38 little-endian words; a row's setting is the word at its offset.
  return reinterpret_cast<std::int32_t*>(&g_Options)[offset / 4];
}

const char16_t* Text(int id) { return loc_StringTable::Get()->GetString(id); }

// Controller setting 1 is the one that switches rows 24 and 25 to the wheel's words and labels.
bool Wheel(int player) { return g_Options.controller[player] == 1; }

// The record word a row edits: the controller-dependent rows switch to the wheel's word.
int RowOffset(int row) {
  // Example: with player 0 on the wheel, row 24 edits the word at 0x8C in place of 0x5C.
  if (row == 24 && Wheel(0)) return 0x8C;
  if (row == 25 && Wheel(1)) return 0x90;
  return kRows[row].offset;
}

int RowMax(int row) {
  // Outside region 0 the controller rows stop at value 1, so their third text is never chosen
  // there.
  if ((row == 22 || row == 23) && g_Region != 0) return 1;
  return kRows[row].max;
}

// Hands the frame back to the ring; MAIN has no page handler of its own.
void ReturnToMain() {
  g_MainMenuActive = 1;
  fe_SetScreen(nullptr, g_PageMain);
}

void SetControllerLabels() {
  // The keep row's label is the one SetControllerLabels changes with the region; rows 24 and 25
  // follow each player's controller.
  fe_SendMessage(s.label[8], FE_MSG_SET_WIDE_TEXT, fe_Ptr(Text(g_Region == 2 ? 486 : 499)));
  fe_SendMessage(s.label[24], FE_MSG_SET_WIDE_TEXT, fe_Ptr(Text(Wheel(0) ? 516 : 514)));
  fe_SendMessage(s.label[25], FE_MSG_SET_WIDE_TEXT, fe_Ptr(Text(Wheel(1) ? 517 : 515)));
}

void SetRowColour(int row, u32 colour) {
  fe_SendMessage(s.label[row], FE_MSG_SET_COLOUR, colour);
  fe_SendMessage(s.value[row], FE_MSG_SET_COLOUR, colour);
  fe_SendMessage(s.underline[row], FE_MSG_SET_COLOUR, colour);
}

void SetRowAlpha(int row, int alpha) {
  fe_SendMessage(s.label[row], FE_MSG_SET_ALPHA, alpha);
  fe_SendMessage(s.value[row], FE_MSG_SET_ALPHA, alpha);
  fe_SendMessage(s.underline[row], FE_MSG_SET_ALPHA, alpha);
}

// The underline sits 20 below the label. fe_RefreshOptionTexts later moves the value and its
// underline to the right-hand column.
void PlaceRow(int row, int x, int y) {
  fe_SendMessage(s.label[row], FE_MSG_SET_POS, x, y);
  fe_SendMessage(s.value[row], FE_MSG_SET_POS, x, y);
  fe_SendMessage(s.underline[row], FE_MSG_SET_POS, x, y + 20);
}

// 512,512 is the page's far corner, where parked gadgets stay out of view.
void ParkAllRows() {
  for (int row = 0; row < kOptionRows; ++row) PlaceRow(row, 512, 512);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The action rows show a different set of button prompts from the setting rows.
void Prompts() {
  if (s.cursor == 8 || s.cursor == 9)
    fe_SetButtonPrompts(Text(757), nullptr, Text(763), Text(738));
  else
    fe_SetButtonPrompts(Text(755), Text(749), Text(736), nullptr);
}

// One line of the card sub-page: a text followed by the slot's number.
char16_t* SlotLine(int id, const char* format, int slot) {
  // Four static buffers are used in turn, so up to four results can be passed to one call; a fifth
  // call overwrites the first.
  static char16_t buffer[4][160];
  static int next = 0;
  char16_t* out = buffer[next];
  next = (next + 1) % 4;
  // The text and the number are each cut to the 160-character buffer.
  fe_WStrCopy(out, 160, Text(id));
  char number[16];
  std::snprintf(number, sizeof number, format, slot);
  fe_WStrCatNarrow(out, 160, number);
  return out;
}

// Only marks the box as pending; the caller must still choose the state to resume in.
void Ask(int* popupPending, const char16_t* a, const char16_t* b, const char16_t* c3, int port) {
  fe_MessageBox(a, b, c3, 0, port, -1);
  *popupPending = 1;
}

}  // namespace

int& fe_OptionsCursor() { return s.cursor; }

// Returns the group index, not the heading row. Example: row 12 lies after heading row 10, so it
// is in group 2.
int fe_OptionGroupOf(int row) {
  int group = 0;
  for (int g = 0; g < kOptionGroups; ++g)
    if (row >= kHeadingRows[g]) group = g;
  return group;
}

fe_Gadget* fe_OptionGadget(int row, int which) {
  if (row < 0 || row >= kOptionRows) return nullptr;
  return which == 0 ? s.label[row] : which == 1 ? s.value[row] : s.underline[row];
}

// Every gadget starts at 512,512, out of view, until the group animation places it. A 0 return
// leaves the gadgets already made on the page.
int fe_BuildOptionsPage(fe_Gadget* master) {
  g_PageOptions = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, "OPTIONS");
  if (!g_PageOptions) return 0;
  fe_SendMessage(g_PageOptions, FE_MSG_SET_COLOUR, 0x606060);
  fe_Gadget* title = fe_NewWideText(g_PageOptions, 0, 21, Text(491), g_FeFonts[2], FE_GADGET_APPEND);
  if (!title) return 0;
  fe_SendMessage(title, FE_MSG_CENTRE, 0, 512);
  for (int row = 0; row < kOptionRows; ++row) {
    s.label[row] = fe_NewWideText(g_PageOptions, 512, 512, Text(kRows[row].label), g_FeFonts[1], FE_GADGET_APPEND);
    s.value[row] = s.underline[row] = nullptr;
    if (!s.label[row]) return 0;
    // Heading and action rows get only a label; their value and underline stay null, which the
    // later loops test.
    if (kRows[row].offset < 0) continue;
    s.value[row] = fe_NewText(g_PageOptions, 512, 512, "", g_FeFonts[1], FE_GADGET_APPEND);
    s.underline[row] = fe_NewSprite(g_PageOptions, "thinline", 1, 512, 512, 64, 2, FE_GADGET_APPEND);
    if (!s.value[row] || !s.underline[row]) return 0;
  }
  // Five dialog lines for the card sub-page: title, subtitle and three choices.
  for (fe_Gadget*& line : s.lines) {
    line = fe_NewText(g_PageOptions, 700, 200, "", g_FeFonts[1], FE_GADGET_APPEND);
    if (!line) return 0;
  }
  return 1;
}

void fe_RefreshOptionTexts() {
  for (int row = 0; row < kOptionRows; ++row) {
    if (!s.value[row]) continue;
    const OptionRow& r = kRows[row];
    // The current word is read through RowOffset, so rows 24 and 25 show the wheel's settings when
    // a wheel is chosen.
    const int v = Field(RowOffset(row));
    char number[16];
    switch (r.show) {
      case kIds:
        // The text index is clamped to min-max, so a stored value outside the range shows the text
        // at the nearest end.
        fe_SendMessage(s.value[row], FE_MSG_SET_WIDE_TEXT, fe_Ptr(Text(r.ids[Clamp(v, r.min, r.max)])));
        break;
      case kPercentOf:
        // Example: row 12 holding 2 shows kLengthPercent[2], that is "50%".
        std::snprintf(number, sizeof number, "%d%%", r.ids[Clamp(v, r.min, r.max)]);
        fe_SendMessage(s.value[row], FE_MSG_SET_TEXT, fe_Ptr(number));
        break;
      case kPercent:
        std::snprintf(number, sizeof number, "%d%%", v);
        fe_SendMessage(s.value[row], FE_MSG_SET_TEXT, fe_Ptr(number));
        break;
      case kNumber:
        std::snprintf(number, sizeof number, "%d", v);
        fe_SendMessage(s.value[row], FE_MSG_SET_TEXT, fe_Ptr(number));
        break;
      case kNone:
        break;
    }
    // The value is right-aligned at x 400, and the underline is sized to its width and placed 20
    // below it.
    fe_SendMessage(s.value[row], FE_MSG_ALIGN_RIGHT, 0, kValueRight);
    const int width = static_cast<int>(fe_SendMessage(s.value[row], FE_MSG_GET_WIDTH));
    const int left = static_cast<int>(fe_SendMessage(s.value[row], FE_MSG_GET_X));
    const int y = static_cast<int>(fe_SendMessage(s.value[row], FE_MSG_GET_Y));
    fe_SendMessage(s.underline[row], FE_MSG_SET_SIZE, width, 2);
    fe_SendMessage(s.underline[row], FE_MSG_SET_POS, left, y + 20);
  }
}

// Only an in-range change plays sound 11. At an end the value is clamped without a sound: skill 3
// plus 1 gives 4, which is stored back as 3.
void fe_ChangeOption(int row, int delta) {
  if (row < 0 || row >= kOptionRows || kRows[row].offset < 0) {
    SetControllerLabels();
    return;
  }
  std::int32_t& field = Field(RowOffset(row));
  const int v = field + delta;
  if (v < kRows[row].min) {
    field = kRows[row].min;
  } else if (v > RowMax(row)) {
    field = RowMax(row);
  } else {
    field = v;
    fe_PlaySound(11);
  }
  // Volume rows 15-17 go to the sound module at once, so leaving without keeping has to send the
  // restored volumes.
  if (row == 15) fe_SetMasterVolume(g_Options.masterVolume);
  if (row == 16) fe_SetEffectsVolume(g_Options.effectsVolume);
  if (row == 17) fe_SetMusicVolume(g_Options.musicVolume);
  // Reaches the five switches by index from rules, following the layout kRows gives them at
  // 0x04-0x14.
  std::int32_t* switches = &g_Options.rules;  // the five switches at 0x04-0x14
  // Setting level 3 turns all five switches on; any other level turns them all off.
  if (row == 1) {
    for (int i = 0; i < 5; ++i) switches[i] = g_Options.skillLevel == 3 ? 1 : 0;
  }
  // At level 3, turning any switch off drops the level to 2.
  if (row >= 2 && row <= 6 && g_Options.skillLevel == 3) {
    for (int i = 0; i < 5; ++i)
      if (switches[i] == 0) g_Options.skillLevel = 2;
  }
  // The driving aids follow the level: all seven at level 0, none at level 3.
  for (std::int32_t& aid : g_Options.aids) aid = 1;
  // Example: at level 2 aids 0-4 are cleared and aids 5 and 6 stay 1. This runs on every change,
  // the volume rows included.
  if (g_Options.skillLevel >= 1)
    for (int i = 0; i < 4; ++i) g_Options.aids[i] = 0;
  if (g_Options.skillLevel >= 2) g_Options.aids[4] = 0;
  if (g_Options.skillLevel >= 3) g_Options.aids[5] = g_Options.aids[6] = 0;
  SetControllerLabels();
}

void fe_AnimateOptionGroup(int group, int openGroup) {
  Group& g = s.groups[group];
  // On a change the slide restarts from the previous target, not from the y drawn this frame, so a
  // heading interrupted mid-slide jumps to that target first.
  if (openGroup != s.previousOpen) {
    g.oldY = g.targetY;
    g.targetY = static_cast<float>(kOptionHeadingY[openGroup][group]);
    g.move = 0.0f;
  }
  g.move = g.move + 0.1f > 1.0f ? 1.0f : g.move + 0.1f;
  if (group == openGroup)
    g.open = g.open + 0.1f > 1.0f ? 1.0f : g.open + 0.1f;
  else
    g.open = g.open - 0.1f < 0.0f ? 0.0f : g.open - 0.1f;
  const int heading = kHeadingRows[group];
  float y;
  int alpha;
  const float distance = g.targetY - g.oldY;
  // Short moves slide. A move of 181 or more fades out at the old place for the first half and
  // fades in at the target for the second. Example: group 4 going from 90 to 334 covers 244, so it
  // fades.
  if (distance < 181.0f && distance > -181.0f) {
    y = g.oldY + distance * g.move - 40.0f;
    alpha = static_cast<int>(64.0f + 64.0f * g.open);
  } else if (g.move < 0.5f) {
    y = g.oldY - 40.0f;
    alpha = static_cast<int>((0.5f - g.move) * 128.0f);
  } else {
    y = g.targetY - 40.0f;
    alpha = static_cast<int>((g.move - 0.5f) * 128.0f);
  }
  // Alpha is kept at no less than 1, even at the midpoint of a fade, where it reaches 0.
  if (alpha < 1) alpha = 1;
  fe_SendMessage(s.label[heading], FE_MSG_SET_POS, 112, static_cast<int>(y));
  fe_SendMessage(s.label[heading], FE_MSG_SET_ALPHA, alpha);
  const int last = group + 1 < kOptionGroups ? kHeadingRows[group + 1] : kOptionRows;
  for (int row = heading + 1; row < last; ++row) {
    if (g.open <= 0.0f) {
      PlaceRow(row, 512, 512);
      continue;
    }
    // Rows spread out below the heading by open. Example: row 12 with open 1 sits 62 below y, that
    // is (2*26+10).
    PlaceRow(row, 132, static_cast<int>(y + ((row - heading) * 26 + 10) * g.open));
    int rowAlpha = static_cast<int>(128.0f * g.open);
    SetRowAlpha(row, rowAlpha < 1 ? 1 : rowAlpha);
  }
}

int fe_ScreenOptions(int entering) {
  // Groups are placed at their targets with move 1 and open 0, so the cursor's group folds open
  // over the first ten frames.
  if (entering) {
    s.cardState = 0;
    s.popupPending = 0;
    // The snapshot that the leave row and the back button restore.
    s.undo = g_Options;
    s.repeat = s.repeated = 0;
    fe_ClearDialogLines(s.lines);
    fe_RefreshOptionTexts();
    const int open = fe_OptionGroupOf(s.cursor);
    s.previousOpen = open;
    for (int g = 0; g < kOptionGroups; ++g) {
      s.groups[g].oldY = s.groups[g].targetY = static_cast<float>(kOptionHeadingY[open][g]);
      s.groups[g].move = 1.0f;
      s.groups[g].open = 0.0f;
    }
    SetControllerLabels();
    Prompts();
    return 0;
  }
  if (s.popupPending) {
    // The handler runs again: the box has closed.
    s.popupPending = 0;
    if (g_PopupAnswer == 0) s.cardState = 15;
  }
  // While the sub-page runs it alone reads the pad; the menu is neither drawn nor animated.
  if (s.cardState != 0) {
    fe_OptionsCardPage(&s.cardState, &s.popupPending, s.lines);
    return 0;
  }
  // Up and down skip the headings; row 0 is never reached.
  const int step = fe_Pressed(FE_BUTTON_UP) ? -1 : fe_Pressed(FE_BUTTON_DOWN) ? 1 : 0;
  if (step) {
    int row = s.cursor;
    do {
      row += step;
      // The cursor wraps between rows 1 and 28. Example: the cursor on row 6 moving down skips
      // heading 7 and lands on 8.
      if (row < 1) row = kOptionRows - 1;
      if (row >= kOptionRows) row = 1;
    } while (kRows[row].offset < 0 && row != 8 && row != 9);
    s.cursor = row;
    fe_PlaySound(0);
  }
  // Left and right: on the press, after 20 frames held, then every second frame.
  const u32 held = g_FeButtons & (FE_BUTTON_LEFT | FE_BUTTON_RIGHT);
  if (held) {
    // With both buttons held, left wins.
    const int delta = (held & FE_BUTTON_LEFT) ? -1 : 1;
    const u32 button = delta < 0 ? FE_BUTTON_LEFT : FE_BUTTON_RIGHT;
    if (fe_Pressed(button)) {
      s.repeat = 0;
      s.repeated = 0;
      fe_ChangeOption(s.cursor, delta);
    } else if (++s.repeat >= (s.repeated ? 2 : 20)) {
      s.repeat = 0;
      s.repeated = 1;
      fe_ChangeOption(s.cursor, delta);
    }
  } else {
    s.repeat = 0;
    s.repeated = 0;
  }
  // Every group is animated before previousOpen is updated, so all six see the same change in the
  // same frame.
  const int open = fe_OptionGroupOf(s.cursor);
  for (int g = 0; g < kOptionGroups; ++g) fe_AnimateOptionGroup(g, open);
  s.previousOpen = open;
  for (int row = 0; row < kOptionRows; ++row) SetRowColour(row, row == s.cursor ? kCursorColour : kGrey);
  // Runs after the animation so that the right-aligned values and underlines follow the rows to
  // their new y.
  fe_RefreshOptionTexts();
  Prompts();
  if (fe_AcceptPressed() && (s.cursor == 8 || s.cursor == 9)) {
    fe_PlaySound(1);
    // Leave: the snapshot is restored and its volumes are sent, since volume changes were applied
    // at once.
    if (s.cursor == 9) {
      g_Options = s.undo;
      fe_ApplyVolumes();
      ReturnToMain();
    } else if (g_Region == 2) {
      fe_ApplyVolumes();
      ReturnToMain();
    } else {
      ParkAllRows();
      s.cardState = 1;
    }
    return 0;
  }
  // Back does the same as the leave row.
  if (fe_Pressed(FE_BUTTON_TRIANGLE)) {
    fe_PlaySound(2);
    g_Options = s.undo;
    fe_ApplyVolumes();
    ReturnToMain();
  }
  return 0;
}

void fe_ClearDialogLines(fe_Gadget* const lines[5]) {
  // Sending 0 as the text blanks each line.
  for (int i = 0; i < 5; ++i) fe_SendMessage(lines[i], FE_MSG_SET_TEXT, 0);
}

void fe_ShowDialogLines(fe_Gadget* const lines[5], const char16_t* a, const char16_t* b, const char16_t* c3) {
  fe_ClearDialogLines(lines);
  const char16_t* texts[3] = {a, b, c3};
  for (int i = 0; i < 3; ++i) {
    fe_Gadget* line = lines[2 + i];
    fe_SendMessage(line, FE_MSG_SET_WIDE_TEXT, fe_Ptr(texts[i]));
    fe_SendMessage(line, FE_MSG_SET_POS, 0, 236 + 20 * i);
    fe_SendMessage(line, FE_MSG_CENTRE, 0, 512);
    fe_SendMessage(line, FE_MSG_SET_COLOUR, kGrey);
    fe_SendMessage(line, FE_MSG_SET_ALPHA, 128);
  }
}

int fe_CardMenu(fe_Gadget* const lines[5], const char16_t* title, const char16_t* first, const char16_t* second,
                const char16_t* third, const char16_t* subtitle) {
  // A null title only resets the choice, which persists in c.choice across frames.
  if (!title) {
    c.choice = 0;
    return -1;
  }
  // Up and down stop at 0 and 2; they do not wrap.
  if (fe_Pressed(FE_BUTTON_UP) && c.choice > 0) {
    --c.choice;
    fe_PlaySound(0);
  }
  if (fe_Pressed(FE_BUTTON_DOWN) && c.choice < 2) {
    ++c.choice;
    fe_PlaySound(0);
  }
  const char16_t* texts[5] = {title, subtitle, first, second, third};
  static constexpr int kY[5] = {120, 145, 216, 256, 296};
  for (int i = 0; i < 5; ++i) {
    fe_SendMessage(lines[i], FE_MSG_SET_WIDE_TEXT, fe_Ptr(texts[i]));
    fe_SendMessage(lines[i], FE_MSG_SET_POS, 0, kY[i]);
    fe_SendMessage(lines[i], FE_MSG_CENTRE, 0, 512);
    fe_SendMessage(lines[i], FE_MSG_SET_ALPHA, 128);
    // Only the chosen one of the three choice lines is highlighted; the title and subtitle stay
    // grey.
    fe_SendMessage(lines[i], FE_MSG_SET_COLOUR, i >= 2 && i - 2 == c.choice ? 0x6B7F : kGrey);
  }
  if (fe_AcceptPressed()) {
    fe_PlaySound(1);
    return c.choice;
  }
  return -1;
}

namespace {

// The slot menus' three choices: the current slot again, the other slot, go on
// without saving. Returns the next state, or the state itself while nothing is chosen.
int SlotMenu(int state, fe_Gadget* const lines[5], const char16_t* title, const char16_t* subtitle) {
  // g_SaveCardPort 1 gives port 1; any other value, 255 included, gives port 0.
  const int port = g_SaveCardPort == 1 ? 1 : 0;
  const int choice = fe_CardMenu(lines, title, Text(port == 0 ? 781 : 782), Text(port == 0 ? 782 : 781), Text(783),
                                 subtitle);
  if (choice < 0) return state;
  if (choice == 2) {
    if (g_Region == 2) g_SaveCardPort = 255;
    return 100;
  }
  // The first choice is the current port's slot and the second is the other slot. Example: on port
  // 1 the first choice gives 1 and state 3.
  const int chosen = choice == 0 ? port : 1 - port;
  return chosen == 0 ? 2 : 3;
}

void CardPrompts() { fe_SetButtonPrompts(Text(755), nullptr, nullptr, Text(738)); }

void ResetMenu(fe_Gadget* const lines[5]) { fe_CardMenu(lines, nullptr, nullptr, nullptr, nullptr, nullptr); }

}  // namespace

// The usual path is 1, 4, 6, 10, 16, then a room check through 17-19 and 11, then 13, 14, 97, 98
// and 99. A missing card leads to 5, an unformatted card to 7 and 9, and a failed access to 8.
int fe_OptionsCardPage(int* state, int* popupPending, fe_Gadget* const lines[5]) {
  const int port = g_SaveCardPort == 1 ? 1 : 0;
  const int slot = port + 1;
  const bool japan = g_Region == 2;
  switch (*state) {
    case 1:
      fe_SetButtonPrompts(nullptr, nullptr, nullptr, nullptr);
      c.countdown = 120;
      // 255 marks no card chosen, so the slot menu is shown at once.
      if (g_SaveCardPort == 255) {
        fe_ClearDialogLines(lines);
        ResetMenu(lines);
        *state = 15;
      } else {
        *state = 4;
      }
      break;
    case 2:
    case 3: {
      // Cases 2 and 3 select port 0 and port 1; any operation running on that port is cancelled
      // first.
      const int p = *state - 2;
      g_SaveCardPort = static_cast<u8>(p);
      mc_Manager::Cancel(p);
      c.countdown = 120;
      *state = 4;
      // State 4 is set before the box opens. If the answer is 0, the caller moves the sub-page to
      // 15 instead.
      char16_t* question = SlotLine(826, japan ? "%d" : " %d?", p + 1);
      if (japan) fe_WStrCat(question, 160, Text(827));
      Ask(popupPending, question, Text(809), Text(810), -1);
      break;
    }
    case 4:
      if (mc_Manager::IsCardPresent(port)) {
        *state = 6;
      } else if (--c.countdown <= 0) {
        ResetMenu(lines);
        *state = 5;
      }
      break;
    case 5:
      CardPrompts();
      *state = SlotMenu(5, lines, Text(port == 0 ? 831 : 832), nullptr);
      break;
    case 6:
      if (mc_Manager::IsFormatted(port)) {
        *state = 10;
      } else {
        *state = 7;
        Ask(popupPending, Text(722), SlotLine(723, " %d ", slot), Text(725), port);
      }
      break;
    case 7:
      // Answer 1 formats. -1, the card changing while the box was open, goes to the slot menu, and
      // any other answer goes to the choice menu 15.
      if (g_PopupAnswer != 1) {
        if (g_PopupAnswer == -1) ResetMenu(lines);
        *state = g_PopupAnswer == -1 ? 5 : 15;
      } else {
        fe_ShowDialogLines(lines, Text(771), SlotLine(772, " %d", slot), Text(774));
        mc_Manager::RequestFormat(port);
        c.afterAccess = 0;
        *state = 9;
      }
      break;
    case 8: {
      CardPrompts();
      const int title = c.afterAccess ? (port == 0 ? 822 : 823) : japan ? (port == 0 ? 796 : 797) : 795;
      *state = SlotMenu(8, lines, Text(title), nullptr);
      break;
    }
    case 9:
    case 14:
      // 9 waits for a format and 14 for a save. Success after a format goes on to the save;
      // success after a save goes to the saved message.
      if (mc_Manager::IsIdle(port)) {
        if (mc_Manager::HasFailed()) {
          mc_Manager::Cancel(port);
          ResetMenu(lines);
          *state = 8;
        } else {
          *state = *state == 9 ? 13 : 97;
        }
      }
      break;
    case 10:
      // Tries to read an existing options file; the outcome is read in case 16.
      mc_Manager::RequestLoad(port, "options", mc_Manager::kKindOptions, c.buffer, 152);
      c.afterAccess = 1;
      *state = 16;
      break;
    // need is set by case 18 or 19 before this runs.
    case 11:
      if (mc_Manager::GetFreeBytes(port) >= c.need) {
        *state = 13;
      } else {
        ResetMenu(lines);
        *state = 12;
      }
      break;
    case 12:
      CardPrompts();
      *state = SlotMenu(12, lines, Text(port == 0 ? 889 : 890), Text(port == 0 ? 891 : 892));
      break;
    case 13:
      fe_ShowDialogLines(lines, Text(775), SlotLine(776, " %d", slot), Text(778));
      mc_Manager::RequestSave(port, "options", mc_Manager::kKindOptions, &g_Options, 152);
      c.afterAccess = 1;
      *state = 14;
      break;
    // The sub-page's top menu, shown after a cancelled question or when no card is set. Its
    // choices go to slot 1, slot 2 or leaving without saving.
    case 15: {
      CardPrompts();
      const int choice = fe_CardMenu(lines, Text(852), Text(807), Text(808), Text(783), nullptr);
      if (choice == 0) *state = 2;
      if (choice == 1) *state = 3;
      if (choice == 2) {
        if (japan) g_SaveCardPort = 255;
        *state = 100;
      }
      break;
    }
    case 16:
      if (mc_Manager::IsIdle(port)) {
        if (mc_Manager::HasFailed()) {
          *state = 17;  // no options file yet
        } else {
          // An options file is already there: the box opens before the save. An answer of 0 moves
          // the caller to 15 instead of 13.
          Ask(popupPending, Text(652), Text(968), Text(968), port);
          *state = 13;
        }
      }
      break;
    case 17:
      // Reading "icon.sys" shows whether the game's save directory is on the card.
      mc_Manager::RequestLoad(port, "icon.sys", mc_Manager::kKindGame, c.buffer, 964);
      *state = 18;
      break;
    case 18:
      if (mc_Manager::IsIdle(port)) {
        // Without a save directory the save makes one: its whole room is needed.
        if (mc_Manager::HasFailed()) {
          c.need = 81920;
          *state = 11;
        } else {
          mc_Manager::RequestLoadPlaceholder(port, "options", mc_Manager::kKindOptions, c.buffer, 152);
          *state = 19;
        }
      }
      break;
    case 19:
      if (mc_Manager::IsIdle(port)) {
        // mend: a card with the save directory was asked for the record's room even when
        // the options' placeholder kept it, which the save frees before it writes: a
        // full card was refused a save that fits. The space checked is what the save
        // will take.
        c.need = mc_Manager::HasFailed() ? 152 : 0;
        *state = 11;
      }
      break;
    // The record is marked as last saved only here, after a save that did not fail.
    case 97:
      g_OptionsLastSaved = g_Options;
      fe_ShowDialogLines(lines, Text(821), nullptr, nullptr);
      c.countdown = 60;
      *state = 98;
      break;
    case 98:
      if (--c.countdown <= 0) *state = 99;
      break;
    case 99:
      *state = 0;
      fe_ClearDialogLines(lines);
      ReturnToMain();
      break;
    // Leaving without saving. After the box, the caller moves to 15 if the answer is 0; otherwise
    // 99 returns to MAIN.
    case 100:
      Ask(popupPending, Text(915), Text(963), Text(964), -1);
      *state = 99;
      break;
    // Any unknown state turns the sub-page off.
    default:
      *state = 0;
      break;
  }
  return *state;
}

// Resets the cursor to row 1 and the card state to 0, and treats the current record as the one
// last saved.
void fe_ForgetOptions() {
  g_PageOptions = nullptr;
  s = State{};
  c = CardPage{};
  g_OptionsLastSaved = g_Options;
}
