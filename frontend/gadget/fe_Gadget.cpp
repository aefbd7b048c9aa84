/*
 * Keeps one table of gadget kinds and builds, links, messages and frees gadget records through it.
 * Registration fills the table; fe_CreateGadget looks the kind up by id, allocates a zeroed record
 * of the kind's size, links it under its parent and sends INIT. Every later operation goes through
 * fe_SendMessage to the kind's handler. The parent, child and sibling links form each tree;
 * linking and unlinking edit them directly. The registry and the flag counter are shared state
 * that start-up and a video-memory reset refill or restart.
 */
#include "frontend/gadget/fe_Gadget.h"

#include <cstring>

#include "core/memory/mem_Heap.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_Gadget_local.h"
#include "platform/ee/eekernel.h"
#include "platform/gslib/libgraph.h"
#include "render/texture/TextureManager.h"

namespace {

// Entries up to s_TypeCount are registered kinds in registration order; lookups scan only that
// prefix.
fe_GadgetType s_Types[FE_KIND_COUNT];
int s_TypeCount = 0;

// Links gadget under parent: as the first child, or after the last one with
// FE_GADGET_APPEND when the parent already has children.
void Link(fe_Gadget* parent, fe_Gadget* gadget, u32 flags) {
  gadget->parent = parent;
  // With FE_GADGET_APPEND the chain is walked to its end, so appending costs one step per existing
  // child.
  if ((flags & FE_GADGET_APPEND) && parent->child) {
    fe_Gadget* last = parent->child;
    while (last->sibling) last = last->sibling;
    last->sibling = gadget;
    return;
  }
  // Otherwise the gadget becomes the first child and is drawn last, on top.
  gadget->sibling = parent->child;
  parent->child = gadget;
}

}  // namespace

// A repeated id updates its entry in place, so the count does not grow; the result is 0 only when
// a new id finds the table full.
int fe_RegisterGadgetType(int id, fe_GadgetHandler handler, int reserved, int size) {
  for (int i = 0; i < s_TypeCount; ++i) {
    if (s_Types[i].id == id) {
      s_Types[i].handler = handler;
      s_Types[i].reserved = reserved;
      s_Types[i].size = size;
      return 1;
    }
  }
  // The registry holds the ten kinds; a kind beyond them is not kept.
  if (s_TypeCount == FE_KIND_COUNT) return 0;
  s_Types[s_TypeCount++] = {id, handler, reserved, size};
  return 1;
}

void fe_RegisterGadgetTypes() {
  fe_RegisterGadgetType(FE_KIND_PAGE, fe_PageHandler, 0, sizeof(fe_GadgetPage));
  fe_RegisterGadgetType(FE_KIND_TEXT, fe_TextHandler, 0, sizeof(fe_GadgetText));
  fe_RegisterGadgetType(FE_KIND_SPRITE, fe_SpriteHandler, 0, sizeof(fe_GadgetSprite));
  fe_RegisterGadgetType(FE_KIND_GROUP, fe_GroupHandler, 0, sizeof(fe_GadgetGroup));
  fe_RegisterGadgetType(FE_KIND_TWEEN, fe_TweenHandler, 0, sizeof(fe_GadgetTween));
  fe_RegisterGadgetType(FE_KIND_TWEEN2, fe_Tween2Handler, 0, sizeof(fe_GadgetTween2));
  fe_RegisterGadgetType(FE_KIND_FLAG, fe_FlagHandler, 0, sizeof(fe_GadgetFlag));
  fe_RegisterGadgetType(FE_KIND_CALLBACK, fe_CallbackHandler, 0, sizeof(fe_GadgetCallback));
  fe_RegisterGadgetType(FE_KIND_DUAL_SPRITE, fe_DualSpriteHandler, 0, sizeof(fe_GadgetDualSprite));
  fe_RegisterGadgetType(FE_KIND_BOX, fe_BoxHandler, 0, sizeof(fe_GadgetBox));
}

const fe_GadgetType* fe_FindGadgetType(int id) {
  for (int i = 0; i < s_TypeCount; ++i) {
    if (s_Types[i].id == id) return &s_Types[i];
  }
  return nullptr;
}

int fe_RegisteredTypeCount() { return s_TypeCount; }

void fe_ForgetGadgetTypes() {
  s_TypeCount = 0;
  std::memset(s_Types, 0, sizeof s_Types);
}

fe_Gadget* fe_CreateGadget(fe_Gadget* parent, int typeId, int x, int y, int width, int height, u32 flags) {
  const fe_GadgetType* type = fe_FindGadgetType(typeId);
  if (!type) return nullptr;
  auto* gadget = static_cast<fe_Gadget*>(Mem_Alloc(type->size));
  // The zero fill gives every kind's own fields a starting value of zero before INIT runs.
  std::memset(static_cast<void*>(gadget), 0, static_cast<std::size_t>(type->size));
  gadget->x = x;
  gadget->y = y;
  gadget->width = width;
  gadget->height = height;
  gadget->type = type;
  gadget->flags = flags;
  // The INIT handler runs with the gadget already linked under its parent.
  if (parent) Link(parent, gadget, flags);
  fe_SendMessage(gadget, FE_MSG_INIT);
  return gadget;
}

void fe_LinkGadget(fe_Gadget* parent, fe_Gadget* gadget, u32 flags) {
  if (!parent || !gadget) return;
  Link(parent, gadget, flags);
}

void fe_UnlinkGadget(fe_Gadget* gadget) {
  if (!gadget || !gadget->parent) return;
  fe_Gadget* parent = gadget->parent;
  if (parent->child == gadget) {
    parent->child = gadget->sibling;
  } else {
    fe_Gadget* before = parent->child;
    while (before && before->sibling != gadget) before = before->sibling;
    if (before) before->sibling = gadget->sibling;
  }
  gadget->parent = nullptr;
  gadget->sibling = nullptr;
}

void fe_DestroyGadget(fe_Gadget* gadget) {
  if (!gadget) return;
  // The messages go through each kind's handler. When a handler ends here, as the flag's does, the
  // child chain and the following siblings are destroyed recursively before this record is freed.
  fe_SendMessage(gadget->child, FE_MSG_DESTROY);
  fe_SendMessage(gadget->sibling, FE_MSG_DESTROY);
  Mem_Free(gadget);
}

void fe_DrawSiblings(fe_Gadget* gadget, fe_Word a, fe_Word b) {
  if (gadget->sibling) fe_SendMessage(gadget->sibling, FE_MSG_DRAW, a, b);
}

void fe_DrawChildren(fe_Gadget* gadget, fe_Word a, fe_Word b) {
  if (gadget->child) fe_SendMessage(gadget->child, FE_MSG_DRAW, a, b);
}

fe_Word fe_SendMessage(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b) {
  if (!gadget || !gadget->type || !gadget->type->handler) return 0;
  return gadget->type->handler(gadget, message, a, b);
}

void fe_RegisterGadgets() {
  fe_RegisterGadgetTypes();
  fe_ResetTextureMemory();
}

void fe_ResetTextureMemory() {
  TextureManager_ResetVram(0);
  // Restarting the counter makes flag files numbered from 0 again after each reset.
  g_FlagCounter = 0;
}

void fe_SyncGraphics() {
  // The data cache is written back first, so DMA reads the packets the processor just wrote.
  FlushCache(0);
  sceGsSyncPath(0, 0);
}
