/*
 * Builds the prompt strip's gadgets on a page and keeps them in s_Prompt, indexed by
 * fe_PromptGadget. fe_SetButtonPrompts places each text and icon, parks the hidden ones at x 600
 * and dims unused outlines to alpha 30. fe_UpdatePrompts reads that alpha back to decide whether a
 * pressed picture may light. The strip must be built before either call.
 */
#include "frontend/helpers/fe_Prompts.h"

#include "core/system/Region.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"

namespace {

// These pointers are null until fe_BuildPromptStrip runs, and null again after fe_ForgetPrompts.
fe_Gadget* s_Prompt[FE_PROMPT_COUNT] = {};

// Where the direction pad's pictures stand (32 x 32 each, around a centre).
constexpr int kPadX = 404, kPadY = 400;
// The rows go down, up, left, right, the order of FE_PROMPT_DOWN to FE_PROMPT_RIGHT, each 16 from
// the centre.
constexpr int kPad[4][2] = {{kPadX, kPadY + 16}, {kPadX, kPadY - 16}, {kPadX - 16, kPadY}, {kPadX + 16, kPadY}};

// A null text sets an empty string and parks the gadget at x 600. Right alignment sets x 0 first,
// then sends x as the alignment's argument.
void Text(int which, const char16_t* text, int x, int y, bool rightAligned) {
  fe_Gadget* g = s_Prompt[which];
  fe_SendMessage(g, FE_MSG_SET_WIDE_TEXT, fe_Ptr(text ? text : u""));
  if (!text) {
    fe_SendMessage(g, FE_MSG_SET_POS, 600, y);
  } else if (rightAligned) {
    fe_SendMessage(g, FE_MSG_SET_POS, 0, y);
    fe_SendMessage(g, FE_MSG_ALIGN_RIGHT, 0, x);
  } else {
    fe_SendMessage(g, FE_MSG_SET_POS, x, y);
  }
}

void Move(int which, int x, int y) { fe_SendMessage(s_Prompt[which], FE_MSG_SET_POS, x, y); }

}  // namespace

void fe_BuildPromptStrip(fe_Gadget* page) {
  static const char* const kPictures[] = {
      "dpad-down-outline", "dpad-up-outline", "dpad-left-outline", "dpad-right-outline",
      "dpad-down-press",   "dpad-up-press",   "dpad-left-press",   "dpad-right-press",
      "button-triangle",   "button-cross",    "button-circle",
  };
  FEGFont* font = g_FeFonts[0];
  for (int i = FE_PROMPT_BACK; i <= FE_PROMPT_UPDOWN; ++i)
    s_Prompt[i] = fe_NewWideText(page, 600, 0, u"", font, FE_GADGET_APPEND);
  for (int i = FE_PROMPT_DOWN; i < FE_PROMPT_COUNT; ++i) {
    // The modulo gives each pressed picture its outline's spot: FE_PROMPT_DOWN_PRESS is 8, and
    // (8-4)%4 is 0, which is down. Icons from the triangle on start at x 600.
    const int pad = (i - FE_PROMPT_DOWN) % 4;
    const bool direction = i < FE_PROMPT_TRIANGLE;
    s_Prompt[i] = fe_NewPicture(page, kPictures[i - FE_PROMPT_DOWN], direction ? kPad[pad][0] : 600,
                                direction ? kPad[pad][1] : 0, 16, 16, FE_GADGET_APPEND);
  }
  // The pressed pictures start with colour 0 until fe_UpdatePrompts lights them.
  for (int i = FE_PROMPT_DOWN_PRESS; i <= FE_PROMPT_RIGHT_PRESS; ++i) fe_SendMessage(s_Prompt[i], FE_MSG_SET_COLOUR, 0);
}

void fe_SetButtonPrompts(const char16_t* upDown, const char16_t* leftRight, const char16_t* back,
                         const char16_t* accept) {
  Text(FE_PROMPT_BACK, back, 459, 396, false);
  Move(FE_PROMPT_TRIANGLE, back ? 440 : 600, 395);
  // In region 2 the accept text sits at 459 and both cross (440) and circle (430) show. Elsewhere
  // the text sits at 449, cross is at 430 and circle is parked.
  if (g_Region == 2) {
    Text(FE_PROMPT_ACCEPT, accept, 459, 419, false);
    Move(FE_PROMPT_CROSS, accept ? 440 : 600, 416);
    Move(FE_PROMPT_CIRCLE, accept ? 430 : 600, 416);
  } else {
    Text(FE_PROMPT_ACCEPT, accept, 449, 419, false);
    Move(FE_PROMPT_CROSS, accept ? 430 : 600, 416);
    Move(FE_PROMPT_CIRCLE, 600, 416);
  }
  Text(FE_PROMPT_LEFTRIGHT, leftRight, 386, 419, true);
  // Alpha 30 marks a dimmed outline, and fe_UpdatePrompts tests exactly that value.
  fe_SendMessage(s_Prompt[FE_PROMPT_LEFT], FE_MSG_SET_ALPHA, leftRight ? 128 : 30);
  fe_SendMessage(s_Prompt[FE_PROMPT_RIGHT], FE_MSG_SET_ALPHA, leftRight ? 128 : 30);
  Text(FE_PROMPT_UPDOWN, upDown, 396, 396, true);
  fe_SendMessage(s_Prompt[FE_PROMPT_DOWN], FE_MSG_SET_ALPHA, upDown ? 128 : 30);
  fe_SendMessage(s_Prompt[FE_PROMPT_UP], FE_MSG_SET_ALPHA, upDown ? 128 : 30);
}

void fe_UpdatePrompts() {
  // A pressed picture gets 0x808080 only when its outline is not at alpha 30 and the button is
  // held this frame. Otherwise it gets 0.
  auto light = [](int outline, int press, u32 button) {
    const bool shown = fe_SendMessage(s_Prompt[outline], FE_MSG_GET_ALPHA) != 30;
    fe_SendMessage(s_Prompt[press], FE_MSG_SET_COLOUR, shown && (g_FeButtons & button) ? 0x808080 : 0);
  };
  // Both left and right are checked against FE_PROMPT_RIGHT's alpha, which fe_SetButtonPrompts
  // always sets to the same value as FE_PROMPT_LEFT's. The same holds for up and down.
  light(FE_PROMPT_RIGHT, FE_PROMPT_LEFT_PRESS, FE_BUTTON_LEFT);
  light(FE_PROMPT_RIGHT, FE_PROMPT_RIGHT_PRESS, FE_BUTTON_RIGHT);
  light(FE_PROMPT_UP, FE_PROMPT_DOWN_PRESS, FE_BUTTON_DOWN);
  light(FE_PROMPT_UP, FE_PROMPT_UP_PRESS, FE_BUTTON_UP);
  // The page is drawn after the colours are set, so the lit pictures show in this frame.
  fe_SendMessage(g_PagePadBackdrop, FE_MSG_DRAW, 0, 0);
}

// An index outside the enum's range gives nullptr.
fe_Gadget* fe_PromptGadget(int which) { return which >= 0 && which < FE_PROMPT_COUNT ? s_Prompt[which] : nullptr; }

void fe_ForgetPrompts() {
  for (fe_Gadget*& g : s_Prompt) g = nullptr;
}
