// The ten gadget kinds: their records, their constructors, and the front end's shared
// animation state (the two-texture wipe's level and the flag files' counter).
//
// Each kind draws in three steps, which fix the stacking order of the whole front end:
// its following siblings, itself, its children (fe_Gadget.h). Textured quads fade with
// the transition rule of fe_TransitionAlpha; boxes, two-texture sprites, second tweens
// and flags draw the same in every mode; text fades and slides (FEGFont.h).
#pragma once

#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_Texture.h"

class FEGFont;
struct fe_FlagFile;
struct gfx_TextureRecord;

inline constexpr int kFePageNameSize = 32;   // 31 characters and the terminator
inline constexpr int kFeTextSize = 100;      // 99 characters and the terminator

using fe_DrawFunction = void (*)(fe_Gadget* gadget, int mode, int frame);

struct fe_GadgetPage : fe_Gadget {
  gfx_TextureRecord* background;
  char name[kFePageNameSize];
};

struct fe_GadgetText : fe_Gadget {
  FEGFont* font;
  char16_t text[kFeTextSize];
};

struct fe_GadgetSprite : fe_Gadget {
  fe_FrameSet frames;
  int pivotX, pivotY;   // relative to the top-left corner
  float angle;          // degrees
};

struct fe_GadgetGroup : fe_Gadget {};

// The start and end sets of a tween: x, y, width, height, red, green, blue, alpha.
struct fe_TweenValues {
  int x, y, width, height, red, green, blue, alpha;
};

struct fe_GadgetTween : fe_Gadget {
  fe_FrameSet frames;
  fe_TweenValues start;
  fe_TweenValues end;
  int counter;
  int duration;   // frames
};

struct fe_GadgetTween2 : fe_GadgetTween {};

struct fe_GadgetFlag : fe_Gadget {
  fe_FrameSet frames;
  int cursor;          // the packet drawn first
  int packetQwords;    // packet size in 16-byte units
  int packetCount;
  fe_FlagFile* file;   // the packet file and its table of packets
};

struct fe_GadgetCallback : fe_Gadget {
  fe_DrawFunction draw;
  fe_FrameSet frames;
};

struct fe_GadgetDualSprite : fe_Gadget {
  fe_FrameSet a;
  fe_FrameSet b;
};

struct fe_GadgetBox : fe_Gadget {};

// The level of every two-texture sprite's wipe, 0-1 (module-wide).
extern float g_DualBlend;
// The number of the next flag packet file; 0 again at every fe_ResetTextureMemory.
extern int g_FlagCounter;

// Constructors: each returns the new gadget, or null when it cannot be created.
fe_Gadget* fe_NewPage(fe_Gadget* parent, const char* texture, int x, int y, int width, int height, u32 flags,
                      const char* name);
fe_Gadget* fe_NewText(fe_Gadget* parent, int x, int y, const char* text, FEGFont* font, u32 flags);
fe_Gadget* fe_NewWideText(fe_Gadget* parent, int x, int y, const char16_t* text, FEGFont* font, u32 flags);
fe_Gadget* fe_NewSprite(fe_Gadget* parent, const char* texture, int frames, int x, int y, int width, int height,
                        u32 flags);
fe_Gadget* fe_NewPicture(fe_Gadget* parent, const char* texture, int x, int y, int width, int height, u32 flags);
fe_Gadget* fe_NewPivotSprite(fe_Gadget* parent, const char* texture, int x, int y, int width, int height, int pivotX,
                             int pivotY, int angle, u32 flags);
fe_Gadget* fe_NewDualSprite(fe_Gadget* parent, const char* textureA, const char* textureB, int x, int y, int width,
                            int height, u32 flags);
fe_Gadget* fe_NewBox(fe_Gadget* parent, int x, int y, int width, int height, u32 flags);
fe_Gadget* fe_NewTween(fe_Gadget* parent, const char* texture, int frames, const fe_TweenValues& start,
                       const fe_TweenValues& end, int duration, u32 flags);
fe_Gadget* fe_NewSimpleTween(fe_Gadget* parent, const char* texture, const fe_TweenValues& start,
                             const fe_TweenValues& end, int duration, u32 flags);
fe_Gadget* fe_NewTween2(fe_Gadget* parent, const char* texture, const fe_TweenValues& start,
                        const fe_TweenValues& end, int duration, u32 flags);
fe_Gadget* fe_NewFlag(fe_Gadget* parent, const char* texture, int frames, int x, int y, int width, int height,
                      u32 flags);
fe_Gadget* fe_NewCallbackGadget(fe_Gadget* parent, fe_DrawFunction draw);

// The page's name (null for another kind).
const char* fe_PageName(const fe_Gadget* gadget);
