// The page (kind 0) and the group (kind 3).
#include <cstring>

#include "frontend/gadget/fe_Draw.h"
#include "frontend/gadget/fe_Gadget_local.h"
#include "frontend/gadget/fe_GadgetKinds.h"

fe_Word fe_PageHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b) {
  auto* page = static_cast<fe_GadgetPage*>(gadget);
  switch (message) {
    case FE_MSG_INIT:
      page->colour = 0xFFFFFF;
      return 1;
    case FE_MSG_SET_TEXTURE:
      fe_ReleaseTexture(page->background);
      page->background = fe_LoadTexture(fe_As<const char>(a));
      return 0;
    case FE_MSG_DRAW:
      // A screen page hangs beside the other screens under the master page: only a page
      // deeper in a tree draws its siblings.
      if (page->parent && page->parent->parent) fe_DrawSiblings(page, a, b);
      if (page->background) {
        fe_DrawUprightSprite(page->background, page->x, page->y, page->width, page->height, page->colour,
                             fe_TransitionAlpha(0, 0, page->depth, fe_AlphaByte(page)), page->alpha != 0);
      }
      fe_DrawChildren(page, a, b);
      return 0;
    case FE_MSG_SET_COLOUR:
      page->colour = static_cast<u32>(a);
      return 0;
    case FE_MSG_SET_ALPHA:
      page->alpha = static_cast<u32>(a) << 24;
      return 0;
    case FE_MSG_GET_PARENT:
      return fe_Ptr(page->parent);
    case FE_MSG_SET_DEPTH:
      page->depth = static_cast<int>(a);
      fe_SendMessage(page->child, FE_MSG_SET_DEPTH, a + 1);
      return 0;
    case FE_MSG_DESTROY:
      fe_ReleaseTexture(page->background);
      page->background = nullptr;
      fe_DestroyGadget(page);
      return 0;
    default:
      return 0;
  }
}

fe_Word fe_GroupHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b) {
  switch (message) {
    case FE_MSG_INIT:
      return 1;
    case FE_MSG_DRAW:
      fe_DrawSiblings(gadget, a, b);
      fe_DrawChildren(gadget, a, b);
      return 0;
    case FE_MSG_GET_PARENT:
      return fe_Ptr(gadget->parent);
    case FE_MSG_DESTROY:
      fe_DestroyGadget(gadget);
      return 0;
    default:
      return 0;
  }
}

fe_Gadget* fe_NewPage(fe_Gadget* parent, const char* texture, int x, int y, int width, int height, u32 flags,
                      const char* name) {
  fe_Gadget* gadget = fe_CreateGadget(parent, FE_KIND_PAGE, x, y, width, height, flags);
  if (!gadget) return nullptr;
  auto* page = static_cast<fe_GadgetPage*>(gadget);
  if (texture) {
    fe_SendMessage(page, FE_MSG_SET_TEXTURE, fe_Ptr(texture));
    page->colour = 0x808080;
    page->alpha = 0;
  }
  // mend: the name was copied whole into the page's 32 bytes, so a longer name ran over
  // the end of the gadget's block; it is now cut to 31 characters.
  if (name) {
    std::strncpy(page->name, name, kFePageNameSize - 1);
    page->name[kFePageNameSize - 1] = '\0';
  }
  return page;
}
