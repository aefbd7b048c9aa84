// What several kinds share: position, size, colour and alpha messages, the sprites'
// depth rule and the frame-set messages.
#include "frontend/gadget/fe_Gadget_local.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "render/texture/gfx_TextureRecord.h"

// Written only by fe_DualSpriteHandler's FE_MSG_SET_FRAME and read by DrawDualSprite, so one such
// message moves the wipe of every two-texture sprite at once.
float g_DualBlend = 0.0f;
int g_FlagCounter = 0;

// Clears *result first, so a setter or a message that is not recognised reports 0, and the kind
// handlers can return it unchanged.
bool fe_CommonMessage(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b, fe_Word* result) {
  *result = 0;
  switch (message) {
    case FE_MSG_SET_POS:
      gadget->x = static_cast<int>(a);
      gadget->y = static_cast<int>(b);
      return true;
    case FE_MSG_SET_SIZE:
      gadget->width = static_cast<int>(a);
      gadget->height = static_cast<int>(b);
      return true;
    case FE_MSG_SET_COLOUR:
      gadget->colour = static_cast<u32>(a);
      return true;
    case FE_MSG_SET_ALPHA:
      // The byte is kept in the top eight bits, where fe_AlphaByte reads it back: 128 is stored as
      // 0x80000000 and read as 128.
      gadget->alpha = static_cast<u32>(a) << 24;
      return true;
    case FE_MSG_GET_X:
      *result = gadget->x;
      return true;
    case FE_MSG_GET_Y:
      *result = gadget->y;
      return true;
    case FE_MSG_GET_WIDTH:
      *result = gadget->width;
      return true;
    case FE_MSG_GET_HEIGHT:
      *result = gadget->height;
      return true;
    case FE_MSG_GET_COLOUR:
      *result = static_cast<fe_Word>(gadget->colour);
      return true;
    case FE_MSG_GET_PARENT:
      *result = fe_Ptr(gadget->parent);
      return true;
    case FE_MSG_SET_FLAGS:
      // Setting ORs the bits in and clearing masks them out, so any bit not named in a keeps its
      // state.
      gadget->flags |= static_cast<u32>(a);
      return true;
    case FE_MSG_CLEAR_FLAGS:
      gadget->flags &= ~static_cast<u32>(a);
      return true;
    default:
      return false;
  }
}

void fe_PassSpriteDepth(fe_Gadget* gadget, int depth) {
  gadget->depth = depth;
  fe_SendMessage(gadget->sibling, FE_MSG_SET_DEPTH, 0);
  fe_SendMessage(gadget->child, FE_MSG_SET_DEPTH, gadget->sibling ? 1 : depth + 1);
}

bool fe_FrameMessage(fe_Gadget* gadget, fe_FrameSet* set, unsigned message, fe_Word a, fe_Word* result) {
  *result = 0;
  const bool half = (gadget->flags & FE_GADGET_HALFRATE) != 0;
  switch (message) {
    case FE_MSG_SET_FRAME: {
      int index = static_cast<int>(a);
      // Clamps the index to 0..count-1; with an empty set count-1 is -1, so the next test lifts it
      // to 0. With count 4, an a of 9 gives 3.
      if (index > set->count - 1) index = set->count - 1;
      if (index < 0) index = 0;
      // At half rate fe_AdvanceFrame counts next through twice as many steps and shows table[next
      // / 2], so frame 3 is stored as 6, and FE_MSG_GET_FRAME halves it back.
      set->next = half ? 2 * index : index;
      // Only a set of two or more frames has a table; a single texture stays as it is.
      if (set->count >= 2) set->shown = set->table[index];
      return true;
    }
    case FE_MSG_GET_FRAME:
      *result = set->count < 2 ? 0 : (half ? set->next / 2 : set->next);
      return true;
    case FE_MSG_GET_FRAME_COUNT:
      *result = set->count;
      return true;
    default:
      return false;
  }
}

void fe_AnimateFrames(fe_Gadget* gadget, fe_FrameSet* set) {
  if (!(gadget->flags & FE_GADGET_ANIMATE)) return;
  // fe_AdvanceFrame returns 1 when next wraps to 0, after the last frame has been made the shown
  // one. Under FE_GADGET_ONCE that first wrap stops the animation on the last frame.
  if (fe_AdvanceFrame(set, gadget->flags) && (gadget->flags & FE_GADGET_ONCE)) gadget->flags &= ~FE_GADGET_ANIMATE;
}

const char* fe_PageName(const fe_Gadget* gadget) {
  // The kind is checked before the downcast, so a null gadget, one without a type or any non-page
  // gadget gives null instead of a read of a name field it does not have.
  if (!gadget || !gadget->type || gadget->type->id != FE_KIND_PAGE) return nullptr;
  return static_cast<const fe_GadgetPage*>(gadget)->name;
}
