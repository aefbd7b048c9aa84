// The text (kind 1): one line of 16-bit characters in a front-end font.
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget_local.h"
#include "frontend/gadget/fe_GadgetKinds.h"

namespace {

// mend: texts were copied without a length check, so a string-table text of 100
// characters or more ran over the end of the gadget's block; a text now keeps its first
// 99 characters.
void SetNarrow(fe_GadgetText* text, const char* source) {
  // Each byte is widened through unsigned char, so bytes 128 to 255 become the same code units
  // rather than negative values. Copying stops after 99 characters or at the source's end, and a
  // null source leaves an empty text.
  int i = 0;
  if (source) {
    for (; i < kFeTextSize - 1 && source[i]; ++i) text->text[i] = static_cast<char16_t>(static_cast<unsigned char>(source[i]));
  }
  text->text[i] = 0;
}

// Keeps the same 99-unit limit as SetNarrow and copies the 16-bit units unchanged.
void SetWide(fe_GadgetText* text, const char16_t* source) {
  int i = 0;
  if (source) {
    for (; i < kFeTextSize - 1 && source[i]; ++i) text->text[i] = source[i];
  }
  text->text[i] = 0;
}

int Width(fe_GadgetText* text) {
  // Only the measured width is used; the height fe_MeasureText fills in is discarded.
  int width = 0, height = 0;
  fe_MeasureText(text->text, text->font, &width, &height);
  return width;
}

}  // namespace

// The text answers every message itself instead of passing to fe_CommonMessage, and any message
// not listed returns 0.
fe_Word fe_TextHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b) {
  auto* text = static_cast<fe_GadgetText*>(gadget);
  switch (message) {
    case FE_MSG_INIT:
      return 1;
    case FE_MSG_DRAW:
      fe_DrawSiblings(text, a, b);
      fe_SetTextColour(text->colour);
      fe_DrawText(text, text->text, text->font, static_cast<int>(a), static_cast<int>(b));
      fe_DrawChildren(text, a, b);
      return 0;
    case FE_MSG_SET_TEXT:
      SetNarrow(text, fe_As<const char>(a));
      return 0;
    case FE_MSG_SET_WIDE_TEXT:
      SetWide(text, fe_As<const char16_t>(a));
      return 0;
    case FE_MSG_GET_TEXT: {
      char* out = fe_As<char>(a);
      if (!out) return 0;
      int i = 0;
      // Each character is cut to its low byte, so units above 255 lose their high byte. out must
      // have room for the whole text and its terminator.
      for (; text->text[i]; ++i) out[i] = static_cast<char>(text->text[i] & 0xff);
      out[i] = '\0';
      return 0;
    }
    case FE_MSG_SET_POS:
      text->x = static_cast<int>(a);
      text->y = static_cast<int>(b);
      return 0;
    case FE_MSG_SET_X:
      text->x = static_cast<int>(a);
      return 0;
    case FE_MSG_SET_COLOUR:
      text->colour = static_cast<u32>(a);
      return 0;
    case FE_MSG_SET_ALPHA:
      text->alpha = static_cast<u32>(a) << 24;
      return 0;
    case FE_MSG_SET_FONT:
      text->font = fe_As<FEGFont>(a);
      return 0;
    case FE_MSG_GET_X:
    case FE_MSG_GET_LEFT:
      return text->x;
    case FE_MSG_GET_Y:
    case FE_MSG_GET_TOP:
      return text->y;
    case FE_MSG_GET_WIDTH:
      return text->width;
    case FE_MSG_GET_HEIGHT:
      return text->height;
    case FE_MSG_GET_RIGHT:
      // The right edge comes from measuring the text in its font, not from the width field.
      return text->x + Width(text);
    case FE_MSG_GET_BOTTOM:
      // Without a font the bottom equals the top.
      return text->y + (text->font ? text->font->Height() : 0);
    case FE_MSG_ALIGN_RIGHT:
      // Only b, the right edge, is used. With b 600 and a text 150 wide, x becomes 450.
      text->x = static_cast<int>(b) - Width(text);
      return 0;
    case FE_MSG_CENTRE:
      // Centres between a and b: with a 0, b 640 and width 100, x is 0 + (540 >> 1) = 270. The
      // shift drops the odd half pixel.
      text->x = static_cast<int>(a) + ((static_cast<int>(b) - static_cast<int>(a) - Width(text)) >> 1);
      return 0;
    case FE_MSG_GET_PARENT:
      return fe_Ptr(text->parent);
    case FE_MSG_SET_DEPTH:
      text->depth = static_cast<int>(a);
      fe_SendMessage(text->sibling, FE_MSG_SET_DEPTH, a + 1);
      // Unlike the sprite rule, the next sibling gets a + 1, and the first child gets a + 2 when
      // there is a sibling and a + 1 otherwise.
      fe_SendMessage(text->child, FE_MSG_SET_DEPTH, text->sibling ? a + 2 : a + 1);
      return 0;
    case FE_MSG_DESTROY:
      fe_DestroyGadget(text);
      return 0;
    default:
      return 0;
  }
}

fe_Gadget* fe_NewText(fe_Gadget* parent, int x, int y, const char* text, FEGFont* font, u32 flags) {
  fe_Gadget* gadget = fe_CreateGadget(parent, FE_KIND_TEXT, x, y, 0, 0, flags);
  if (!gadget) return nullptr;
  fe_SendMessage(gadget, FE_MSG_SET_TEXT, fe_Ptr(text));
  gadget->colour = 0xFFFFFF;
  gadget->alpha = 128u << 24;
  fe_SendMessage(gadget, FE_MSG_SET_FONT, fe_Ptr(font));
  return gadget;
}

fe_Gadget* fe_NewWideText(fe_Gadget* parent, int x, int y, const char16_t* text, FEGFont* font, u32 flags) {
  fe_Gadget* gadget = fe_CreateGadget(parent, FE_KIND_TEXT, x, y, 0, 0, flags);
  if (!gadget) return nullptr;
  // The wide text is copied through SetWide and kept to its first 99 units.
  fe_SendMessage(gadget, FE_MSG_SET_WIDE_TEXT, fe_Ptr(text));
  gadget->colour = 0xFFFFFF;
  gadget->alpha = 128u << 24;
  fe_SendMessage(gadget, FE_MSG_SET_FONT, fe_Ptr(font));
  return gadget;
}
