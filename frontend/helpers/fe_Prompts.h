// The button prompts at the foot of every screen: four texts (back, accept, left/right,
// up/down), the four direction outlines, their pressed pictures and the triangle,
// cross and circle icons, all on the "PADBACKDROP" page, which is drawn over
// everything once a frame.
#pragma once

struct fe_Gadget;

// Builds the strip on the page (kept for the prompts).
void fe_BuildPromptStrip(fe_Gadget* page);
// Each text a 16-bit string or null (null hides it, or dims its outlines).
void fe_SetButtonPrompts(const char16_t* upDown, const char16_t* leftRight, const char16_t* back,
                         const char16_t* accept);
// Once a frame: lights the pressed directions, then draws the "PADBACKDROP" page.
void fe_UpdatePrompts();

// The strip's gadgets, for tests: the back, accept, left/right and up/down texts; the
// down, up, left and right outlines; their pressed pictures; triangle, cross, circle.
enum fe_PromptGadget : int {
  FE_PROMPT_BACK, FE_PROMPT_ACCEPT, FE_PROMPT_LEFTRIGHT, FE_PROMPT_UPDOWN,
  FE_PROMPT_DOWN, FE_PROMPT_UP, FE_PROMPT_LEFT, FE_PROMPT_RIGHT,
  FE_PROMPT_DOWN_PRESS, FE_PROMPT_UP_PRESS, FE_PROMPT_LEFT_PRESS, FE_PROMPT_RIGHT_PRESS,
  FE_PROMPT_TRIANGLE, FE_PROMPT_CROSS, FE_PROMPT_CIRCLE, FE_PROMPT_COUNT,
};
fe_Gadget* fe_PromptGadget(int which);

// Forgets the strip (its page was destroyed).
void fe_ForgetPrompts();
