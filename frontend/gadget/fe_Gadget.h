// The gadget system: every picture of the front end (menus, pages, pop-ups, start-up and
// loading pages) is a tree of gadgets.
//
// A gadget is a plain record: a common header (parent, first child, next sibling,
// place, alpha, colour, flags, transition depth, kind) followed by its kind's data, in
// one heap block. It does everything (set or report a property, draw, destroy) through
// its kind's handler, called with a message number and two arguments. There is one table
// of registered kinds; the rest of the front end reaches gadgets only through
// fe_CreateGadget, the kind constructors (fe_GadgetKinds.h), fe_SendMessage and the
// linking operations below.
//
// Drawing order: a gadget draws its following siblings first, then itself, then its
// children. In a parent's chain the last child is therefore drawn first and the first
// child last, on top; a new gadget is linked as its parent's first child (so it shows
// above its older siblings) unless FE_GADGET_APPEND links it last. A page passes the
// draw to its siblings only when its parent itself has a parent: the screens are pages
// hung side by side under one master page, and drawing one screen page draws that screen
// alone.
//
// Destroying a gadget also destroys the siblings that follow it (the message travels
// along the sibling links) and does not unlink it: to remove one gadget with its subtree
// from a living tree, unlink it first, then destroy it. Main thread only.
#pragma once

#include <cstdint>

#include "platform/ee/eetypes.h"

struct fe_Gadget;

// The two arguments of a message, and its result: an integer or a pointer.
using fe_Word = std::intptr_t;

using fe_GadgetHandler = fe_Word (*)(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b);

// One registered kind.
struct fe_GadgetType {
  int id;                   // 0-9
  fe_GadgetHandler handler;
  int reserved;             // always 0
  int size;                 // bytes of the kind's whole record, header included
};

// Header flags (one word shared by all kinds; a kind ignores the bits it does not know).
enum : u32 {
  FE_GADGET_TEXSIZE = 0x01,    // a set texture gives the gadget its width and height
  FE_GADGET_ANIMATE = 0x02,    // advance the frame set once per draw
  FE_GADGET_ONCE = 0x04,       // a wrapping frame set clears FE_GADGET_ANIMATE
  FE_GADGET_APPEND = 0x10,     // link as the parent's last child
  FE_GADGET_HALFRATE = 0x20,   // each animation frame shows for two draws
  FE_GADGET_ROTATED = 0x40,    // draw the sprite turned about its pivot
};

// The kinds.
enum : int {
  FE_KIND_PAGE = 0,
  FE_KIND_TEXT = 1,
  FE_KIND_SPRITE = 2,
  FE_KIND_GROUP = 3,
  FE_KIND_TWEEN = 4,
  FE_KIND_TWEEN2 = 5,
  FE_KIND_FLAG = 6,
  FE_KIND_CALLBACK = 7,
  FE_KIND_DUAL_SPRITE = 8,
  FE_KIND_BOX = 9,
  FE_KIND_COUNT = 10,
};

// The messages (fe_Message). An unhandled message returns 0 and does nothing.
enum fe_Message : unsigned {
  FE_MSG_INIT = 0,
  FE_MSG_SET_TEXTURE = 1,       // a: name or null; b: frame count (dual sprite: 0 first set, else second)
  FE_MSG_DRAW = 2,              // a: 0 none, 1 fading out, 2 fading in; b: transition frame
  FE_MSG_SET_TEXT = 3,          // a: 8-bit text, null empties it
  FE_MSG_SET_POS = 4,
  FE_MSG_SET_SIZE = 5,
  FE_MSG_SET_COLOUR = 6,
  FE_MSG_SET_ANGLE = 7,         // whole degrees
  FE_MSG_SET_FONT = 8,
  FE_MSG_SET_ALPHA = 9,         // 0-128
  FE_MSG_SET_FLAGS = 10,
  FE_MSG_SET_PIVOT = 11,
  FE_MSG_CLEAR_FLAGS = 12,
  FE_MSG_SET_FRAME = 13,        // dual sprite: blend level 0-127
  FE_MSG_SET_CALLBACK = 14,
  FE_MSG_GET_FRAME = 15,
  FE_MSG_GET_FRAME_COUNT = 16,
  FE_MSG_GET_X = 17,
  FE_MSG_GET_Y = 18,
  FE_MSG_GET_WIDTH = 19,
  FE_MSG_GET_HEIGHT = 20,
  FE_MSG_GET_COLOUR = 21,
  FE_MSG_GET_ALPHA = 22,
  FE_MSG_GET_TEXT = 23,         // a: 8-bit buffer
  FE_MSG_GET_ANGLE = 24,
  FE_MSG_GET_PARENT = 25,
  FE_MSG_DESTROY = 26,
  FE_MSG_SET_X = 27,
  FE_MSG_ALIGN_RIGHT = 28,      // b: right edge
  FE_MSG_CENTRE = 29,           // a: left edge, b: right edge
  FE_MSG_GET_LEFT = 30,
  FE_MSG_GET_RIGHT = 31,
  FE_MSG_GET_TOP = 32,
  FE_MSG_GET_BOTTOM = 33,
  FE_MSG_SET_DEPTH = 34,
  FE_MSG_SET_WIDE_TEXT = 36,    // a: 16-bit text, null empties it
};

// The common header of every gadget. The kind's data follows in the same block.
struct fe_Gadget {
  fe_Gadget* parent;     // null for a root
  fe_Gadget* child;      // the first child
  fe_Gadget* sibling;    // the next sibling
  int x, y;              // top-left corner on the logical 512 x 512 screen (absolute)
  int width, height;
  u32 alpha;             // alpha << 24; 128 is opaque
  u32 colour;            // 0x00BBGGRR
  u32 flags;
  int depth;             // the transition depth of FE_MSG_SET_DEPTH
  const fe_GadgetType* type;
};

// Adds the kind, or replaces the handler, reserved word and size of a registered id.
int fe_RegisterGadgetType(int id, fe_GadgetHandler handler, int reserved, int size);
// Registers the ten kinds in id order.
void fe_RegisterGadgetTypes();
// The registered kind of an id, or null.
const fe_GadgetType* fe_FindGadgetType(int id);
int fe_RegisteredTypeCount();
// host: the registry is the program's, filled at start-up; a fresh machine starts
// with it empty again.
void fe_ForgetGadgetTypes();

// Allocates the kind's zero-filled record, stores place, size, kind and flags, links it
// under parent (first child, or last with FE_GADGET_APPEND) and sends FE_MSG_INIT.
// Null for an id that is not registered.
fe_Gadget* fe_CreateGadget(fe_Gadget* parent, int typeId, int x, int y, int width, int height, u32 flags);
// Links an unlinked gadget under parent as creation does; a null parent does nothing.
void fe_LinkGadget(fe_Gadget* parent, fe_Gadget* gadget, u32 flags);
// Takes the gadget out of its parent's chain and clears its parent and sibling links;
// its children stay with it. A gadget without a parent is left as it is.
void fe_UnlinkGadget(fe_Gadget* gadget);
// The common tail of every kind's destroy: destroys the first child and the next
// sibling, then frees the gadget.
void fe_DestroyGadget(fe_Gadget* gadget);
void fe_DrawSiblings(fe_Gadget* gadget, fe_Word a, fe_Word b);
void fe_DrawChildren(fe_Gadget* gadget, fe_Word a, fe_Word b);
// Calls the kind's handler; 0 for a null gadget or a kind without a handler.
fe_Word fe_SendMessage(fe_Gadget* gadget, unsigned message, fe_Word a = 0, fe_Word b = 0);

// Start-up: the kinds, then the front end's video-memory layout.
void fe_RegisterGadgets();
// The texture manager's front-end layout (mode 0) and the flag files' count from 0.
void fe_ResetTextureMemory();
// Writes the data cache back and waits until the graphics path is idle.
void fe_SyncGraphics();

// Pointers travel in the message words.
template <typename T>
inline fe_Word fe_Ptr(T* p) {
  return reinterpret_cast<fe_Word>(p);
}
template <typename T>
inline T* fe_As(fe_Word w) {
  return reinterpret_cast<T*>(w);
}
