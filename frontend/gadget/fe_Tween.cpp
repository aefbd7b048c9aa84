// The tween (kind 4) and the second tween (kind 5): gadgets that move from a start set
// of values to an end set over a number of draws, and may then remove themselves.
#include "core/memory/mem_Heap.h"
#include "frontend/gadget/fe_Draw.h"
#include "frontend/gadget/fe_Gadget_local.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "render/texture/gfx_TextureRecord.h"

namespace {

// s = counter / duration, at most 1, then the counter moves on. A tween of no duration
// is at its end at once.
float Step(fe_GadgetTween* tween) {
  float s = tween->duration > 0 ? static_cast<float>(tween->counter) / static_cast<float>(tween->duration) : 1.0f;
  if (s > 1.0f) s = 1.0f;
  ++tween->counter;
  return s;
}

// The product is truncated toward zero: 10 to 20 at s 0.25 gives 12 (2.5 becomes 2), 20 to 10
// gives 18.
int Lerp(int from, int to, float s) { return from + static_cast<int>(static_cast<float>(to - from) * s); }

// The tween takes itself out: with a parent it is unlinked, its frames released and
// the gadget freed (children, if any, are not destroyed); without one only when it
// has neither child nor sibling.
void RemoveSelf(fe_GadgetTween* tween) {
  // A parentless tween with a child or sibling returns here and stays allocated.
  if (tween->parent) {
    fe_UnlinkGadget(tween);
  } else if (tween->child || tween->sibling) {
    return;
  }
  fe_ReleaseFrames(&tween->frames);
  Mem_Free(tween);
}

// Messages both tween kinds share; whatever they do not handle goes to the common handler.
fe_Word TweenCommon(fe_GadgetTween* tween, unsigned message, fe_Word a, fe_Word b) {
  fe_Word result = 0;
  switch (message) {
    case FE_MSG_INIT:
      return 1;
    case FE_MSG_SET_TEXTURE:
      // The old frames are released first, so resending a texture does not hold two sets of
      // references.
      fe_ReleaseFrames(&tween->frames);
      fe_LoadFrames(&tween->frames, fe_As<const char>(a), static_cast<int>(b));
      // Only the first kind takes its size from the first frame, and only with FE_GADGET_TEXSIZE
      // set and a texture loaded.
      if ((tween->flags & FE_GADGET_TEXSIZE) && tween->frames.shown && tween->type->id == FE_KIND_TWEEN) {
        tween->width = tween->frames.shown->width;
        tween->height = tween->frames.shown->height;
      }
      return 0;
    case FE_MSG_DESTROY:
      // The frames are released before the gadget is destroyed.
      fe_ReleaseFrames(&tween->frames);
      fe_DestroyGadget(tween);
      return 0;
    default:
      fe_CommonMessage(tween, message, a, b, &result);
      return result;
  }
}

}  // namespace

// Each draw goes siblings, values, sprite, frame advance, children, then possible removal; removal
// comes last because it can free the tween.
fe_Word fe_TweenHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b) {
  auto* tween = static_cast<fe_GadgetTween*>(gadget);
  fe_Word result = 0;
  switch (message) {
    case FE_MSG_DRAW: {
      fe_DrawSiblings(tween, a, b);
      // The counter starts at 0, so a duration of 4 gives s 0, 0.25, 0.5, 0.75 and then 1 on the
      // fifth draw.
      const float s = Step(tween);
      const fe_TweenValues& p = tween->start;
      const fe_TweenValues& q = tween->end;
      // Red goes in the low byte, then green, then blue.
      tween->colour = static_cast<u32>(Lerp(p.red, q.red, s)) | static_cast<u32>(Lerp(p.green, q.green, s)) << 8 |
                      static_cast<u32>(Lerp(p.blue, q.blue, s)) << 16;
      tween->x = Lerp(p.x, q.x, s);
      tween->y = Lerp(p.y, q.y, s);
      tween->width = Lerp(p.width, q.width, s);
      tween->height = Lerp(p.height, q.height, s);
      int alpha = Lerp(p.alpha, q.alpha, s);
      // An alpha of 0 is raised to 1, both for the stored alpha and for the draw.
      if (alpha == 0) alpha = 1;
      tween->alpha = static_cast<u32>(alpha) << 24;
      fe_DrawUprightSprite(tween->frames.shown, tween->x, tween->y, tween->width, tween->height, tween->colour,
                           fe_TransitionAlpha(static_cast<int>(a), static_cast<int>(b), tween->depth, alpha), true);
      fe_AnimateFrames(tween, &tween->frames);
      fe_DrawChildren(tween, a, b);
      // Any set flag makes a tween that reached its end remove itself; nothing may touch it after
      // this.
      if (s >= 1.0f && tween->flags != 0) RemoveSelf(tween);
      return 0;
    }
    case FE_MSG_SET_DEPTH:
      fe_PassSpriteDepth(tween, static_cast<int>(a));
      return 0;
    default:
      // Frame messages are tried first; the rest go to the shared handler.
      if (fe_FrameMessage(tween, &tween->frames, message, a, &result)) return result;
      return TweenCommon(tween, message, a, b);
  }
}

// The second kind draws a four-vertex shape with the start colour and alpha on its left edge and
// the end colour and alpha on its right; it does not advance its frames or handle frame messages,
// ignores depth, and always removes itself at its end.
fe_Word fe_Tween2Handler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b) {
  auto* tween = static_cast<fe_GadgetTween*>(gadget);
  switch (message) {
    case FE_MSG_DRAW: {
      fe_DrawSiblings(tween, a, b);
      const float s = Step(tween);
      const fe_TweenValues& p = tween->start;
      const fe_TweenValues& q = tween->end;
      tween->x = Lerp(p.x, q.x, s);
      tween->y = Lerp(p.y, q.y, s);
      tween->width = Lerp(p.width, q.width, s);
      tween->height = Lerp(p.height, q.height, s);
      const u32 startColour = static_cast<u32>(p.red) | static_cast<u32>(p.green) << 8 | static_cast<u32>(p.blue) << 16;
      const u32 endColour = static_cast<u32>(q.red) | static_cast<u32>(q.green) << 8 | static_cast<u32>(q.blue) << 16;
      const int x = tween->x, y = tween->y, w = tween->width, h = tween->height;
      // Texture coordinates are the vertex's own screen place, y at full height, so the
      // texture lies still in screen space under the moving streak.
      const auto vertex = [](int vx, int vy, u32 shift, u32 colour, u32 alpha) {
        return fe_Vertex{fe_ScreenX(vx) + shift, fe_ScreenY(vy), 0, vx * 16, vy * 16, colour & 0xffffff, alpha & 0xff};
      };
      // The order is bottom-left, top-left, bottom-right, top-right, and only the top-right vertex
      // has a shift on x.
      const fe_Vertex v[4] = {
          vertex(x, y + h, 0, startColour, static_cast<u32>(p.alpha)),
          vertex(x, y, 0, startColour, static_cast<u32>(p.alpha)),
          vertex(x + w, y + h, 0, endColour, static_cast<u32>(q.alpha - 16)),
          vertex(x + w, y, static_cast<u32>(3 * (152 - tween->duration)), endColour, static_cast<u32>(q.alpha + 16)),
      };
      gfx_TextureRecord* texture = tween->frames.shown;
      const bool textured = texture != nullptr;
      // The texture is uploaded to its area, if it is not there already, before the draw state
      // names it.
      if (textured) fe_EnsureTexture(texture);
      fe_DrawSetState(texture, FE_BLEND_STANDARD, false, true);
      fe_DrawTriangles(v, 4, false, textured, true, true, false);
      fe_DrawChildren(tween, a, b);
      if (s >= 1.0f) RemoveSelf(tween);
      return 0;
    }
    case FE_MSG_SET_DEPTH:
      return 0;
    default:
      return TweenCommon(tween, message, a, b);
  }
}

namespace {

// Creates the gadget on the start rectangle, then sends the texture as a message so that the
// kind's handler loads the frames; the start and end values and the duration follow, with the
// counter at 0. Null when creation fails.
fe_Gadget* NewTweenOfKind(int kind, fe_Gadget* parent, const char* texture, int frames, const fe_TweenValues& start,
                          const fe_TweenValues& end, int duration, u32 flags) {
  fe_Gadget* gadget = fe_CreateGadget(parent, kind, start.x, start.y, start.width, start.height, flags);
  if (!gadget) return nullptr;
  auto* tween = static_cast<fe_GadgetTween*>(gadget);
  if (texture) fe_SendMessage(tween, FE_MSG_SET_TEXTURE, fe_Ptr(texture), frames);
  tween->start = start;
  tween->end = end;
  tween->duration = duration;
  tween->counter = 0;
  return tween;
}

}  // namespace

fe_Gadget* fe_NewTween(fe_Gadget* parent, const char* texture, int frames, const fe_TweenValues& start,
                       const fe_TweenValues& end, int duration, u32 flags) {
  return NewTweenOfKind(FE_KIND_TWEEN, parent, texture, frames, start, end, duration, flags);
}

fe_Gadget* fe_NewSimpleTween(fe_Gadget* parent, const char* texture, const fe_TweenValues& start,
                             const fe_TweenValues& end, int duration, u32 flags) {
  return NewTweenOfKind(FE_KIND_TWEEN, parent, texture, 1, start, end, duration, flags);
}

fe_Gadget* fe_NewTween2(fe_Gadget* parent, const char* texture, const fe_TweenValues& start,
                        const fe_TweenValues& end, int duration, u32 flags) {
  return NewTweenOfKind(FE_KIND_TWEEN2, parent, texture, 1, start, end, duration, flags);
}
