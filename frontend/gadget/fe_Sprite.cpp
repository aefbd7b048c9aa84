// The sprite (kind 2), the callback gadget (kind 7), the two-texture sprite (kind 8) and
// the box (kind 9).
#include "frontend/gadget/fe_Draw.h"
#include "frontend/gadget/fe_Gadget_local.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "render/texture/gfx_TextureRecord.h"

namespace {

// A textured set may take its shown texture's size.
void TakeTextureSize(fe_Gadget* gadget, const fe_FrameSet& set) {
  // Acts only with FE_GADGET_TEXSIZE set and a texture loaded. The size is that of the frame shown
  // at the call, which right after fe_LoadFrames is the first frame.
  if ((gadget->flags & FE_GADGET_TEXSIZE) && set.shown) {
    gadget->width = set.shown->width;
    gadget->height = set.shown->height;
  }
}

// The wipe of the two-texture sprite: one polygon as a triangle fan, each vertex's
// texture coordinates its place inside the rectangle scaled to the texture.
struct WipePoint {
  double fx, fy;  // fraction of the rectangle's width and height, from its top-left
};

void DrawWipePolygon(gfx_TextureRecord* texture, const fe_Gadget* g, const WipePoint* points, int count) {
  // y and height are halved before the vertex's y goes through fe_FieldY; x and width are used
  // whole.
  const double left = g->x, top = g->y >> 1, width = g->width, height = g->height >> 1;
  // Five vertices is the largest polygon DrawDualSprite passes, so count must not exceed five.
  fe_Vertex v[5];
  for (int i = 0; i < count; ++i) {
    const double x = left + width * points[i].fx;
    const double y = top + height * points[i].fy;
    // Texture coordinates are in sixteenths of a texel: fx 0.5 on a 256-wide texture gives 2048.
    // Every vertex carries the gadget's colour and its alpha byte.
    v[i] = {fe_ScreenXf(x), fe_FieldY(y), 0, static_cast<int>(points[i].fx * texture->width * 16.0),
            static_cast<int>(points[i].fy * texture->height * 16.0), g->colour, static_cast<u32>(fe_AlphaByte(g))};
  }
  // Each polygon uploads its own texture just before it is drawn, so in a split wipe A and B are
  // each uploaded in turn.
  fe_UploadTexture(texture);
  fe_DrawSetState(texture, FE_BLEND_STANDARD, false, false);
  fe_DrawTriangles(v, count, true, true, g->alpha != 0, false, false);
}

void DrawDualSprite(fe_GadgetDualSprite* g) {
  gfx_TextureRecord* ta = g->a.shown;
  gfx_TextureRecord* tb = g->b.shown;
  // Nothing is drawn unless both textures are loaded and have levels, so a sprite with only one
  // texture set shows nothing.
  if (!ta || !tb || !ta->levels || !tb->levels) return;
  const double s = g_DualBlend;
  // At 0 A fills the rectangle and at 1 B does. Between them a diagonal line sweeps from the
  // bottom-left corner to the top-right, with B on its lower-left side.
  if (s <= 0.0) {
    const WipePoint all[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    DrawWipePolygon(ta, g, all, 4);
  } else if (s >= 1.0) {
    const WipePoint all[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    DrawWipePolygon(tb, g, all, 4);
  } else if (s < 0.5) {
    // B grows from the bottom-left corner: the dividing line runs from the left edge at
    // height 1 - t to the bottom edge at t.
    const double t = 2.0 * s;
    // With s 0.25, t is 0.5. A keeps the pentagon (0,0), (1,0), (1,1), (0.5,1), (0,0.5), and B
    // gets the triangle (0,0.5), (0.5,1), (0,1).
    const WipePoint a[5] = {{0, 0}, {1, 0}, {1, 1}, {t, 1}, {0, 1 - t}};
    const WipePoint b[3] = {{0, 1 - t}, {t, 1}, {0, 1}};
    DrawWipePolygon(ta, g, a, 5);
    DrawWipePolygon(tb, g, b, 3);
  } else {
    // t runs from 0 to 1 as s runs from 0.5 to 1, and the line now goes from the top edge at t to
    // the right edge at 1 - t. At s 0.5 the split is the diagonal from (0,0) to (1,1), and A then
    // shrinks to a triangle at the top-right corner.
    const double t = 2.0 * s - 1.0;
    const WipePoint a[3] = {{t, 0}, {1, 0}, {1, 1 - t}};
    const WipePoint b[5] = {{0, 0}, {t, 0}, {1, 1 - t}, {1, 1}, {0, 1}};
    DrawWipePolygon(ta, g, a, 3);
    DrawWipePolygon(tb, g, b, 5);
  }
}

}  // namespace

fe_Word fe_SpriteHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b) {
  auto* sprite = static_cast<fe_GadgetSprite*>(gadget);
  fe_Word result = 0;
  switch (message) {
    case FE_MSG_INIT:
      return 1;
    case FE_MSG_SET_TEXTURE:
      fe_ReleaseFrames(&sprite->frames);
      fe_LoadFrames(&sprite->frames, fe_As<const char>(a), static_cast<int>(b));
      TakeTextureSize(sprite, sprite->frames);
      return 0;
    case FE_MSG_DRAW: {
      fe_DrawSiblings(sprite, a, b);
      // The animation moves on, then the frame it reached is drawn.
      fe_AnimateFrames(sprite, &sprite->frames);
      // a and b are the draw mode and frame given to the handler. fe_TransitionAlpha combines them
      // with the depth and the alpha byte to give the drawn alpha.
      const int alpha = fe_TransitionAlpha(static_cast<int>(a), static_cast<int>(b), sprite->depth, fe_AlphaByte(sprite));
      // The pivot and angle matter only with FE_GADGET_ROTATED set; otherwise the sprite is drawn
      // upright.
      if (sprite->flags & FE_GADGET_ROTATED) {
        fe_DrawRotatedSprite(sprite->frames.shown, sprite->x, sprite->y, sprite->width, sprite->height, sprite->pivotX,
                             sprite->pivotY, sprite->angle, sprite->colour, alpha, sprite->alpha != 0);
      } else {
        fe_DrawUprightSprite(sprite->frames.shown, sprite->x, sprite->y, sprite->width, sprite->height, sprite->colour,
                             alpha, sprite->alpha != 0);
      }
      fe_DrawChildren(sprite, a, b);
      return 0;
    }
    case FE_MSG_SET_ANGLE:
      // The angle arrives as an integer, so only whole degrees can be set, and FE_MSG_GET_ANGLE
      // truncates it toward zero.
      sprite->angle = static_cast<float>(static_cast<int>(a));
      return 0;
    case FE_MSG_GET_ANGLE:
      return static_cast<fe_Word>(static_cast<int>(sprite->angle));
    case FE_MSG_SET_PIVOT:
      sprite->pivotX = static_cast<int>(a);
      sprite->pivotY = static_cast<int>(b);
      return 0;
    case FE_MSG_GET_ALPHA:
      return fe_AlphaByte(sprite);
    case FE_MSG_SET_DEPTH:
      fe_PassSpriteDepth(sprite, static_cast<int>(a));
      return 0;
    case FE_MSG_DESTROY:
      fe_ReleaseFrames(&sprite->frames);
      fe_DestroyGadget(sprite);
      return 0;
    default:
      // Frame-set messages are tried before the common ones; a message that neither handles
      // returns 0.
      if (fe_FrameMessage(sprite, &sprite->frames, message, a, &result)) return result;
      fe_CommonMessage(sprite, message, a, b, &result);
      return result;
  }
}

fe_Word fe_CallbackHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b) {
  auto* callback = static_cast<fe_GadgetCallback*>(gadget);
  fe_Word result = 0;
  switch (message) {
    case FE_MSG_INIT:
      return 0;
    case FE_MSG_SET_TEXTURE:
      fe_ReleaseFrames(&callback->frames);
      // The frames are loaded and released here, but the handler never draws them; only the draw
      // function can use them through the gadget.
      fe_LoadFrames(&callback->frames, fe_As<const char>(a), static_cast<int>(b));
      return 0;
    case FE_MSG_DRAW:
      fe_DrawSiblings(callback, a, b);
      // A null draw function is skipped, so the gadget then draws only its siblings and children.
      if (callback->draw) callback->draw(callback, static_cast<int>(a), static_cast<int>(b));
      fe_DrawChildren(callback, a, b);
      return 0;
    case FE_MSG_SET_CALLBACK:
      callback->draw = reinterpret_cast<fe_DrawFunction>(a);
      return 0;
    case FE_MSG_SET_DEPTH:
      fe_PassSpriteDepth(callback, static_cast<int>(a));
      return 0;
    case FE_MSG_DESTROY:
      fe_ReleaseFrames(&callback->frames);
      fe_DestroyGadget(callback);
      return 0;
    default:
      fe_CommonMessage(callback, message, a, b, &result);
      return result;
  }
}

fe_Word fe_DualSpriteHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b) {
  auto* dual = static_cast<fe_GadgetDualSprite*>(gadget);
  fe_Word result = 0;
  switch (message) {
    case FE_MSG_INIT:
      return 1;
    case FE_MSG_SET_TEXTURE: {
      // b picks the set: 0 for A and any other value for B. Each set is loaded with one frame.
      fe_FrameSet* set = b == 0 ? &dual->a : &dual->b;
      fe_ReleaseFrames(set);
      fe_LoadFrames(set, fe_As<const char>(a), 1);
      return 0;
    }
    case FE_MSG_DRAW:
      fe_DrawSiblings(dual, a, b);
      DrawDualSprite(dual);
      fe_DrawChildren(dual, a, b);
      return 0;
    case FE_MSG_SET_FRAME: {
      int level = static_cast<int>(a);
      // The level is clamped to 0..127 and divided by 128, so 32 gives 0.25 and 127 gives 127/128.
      // This message therefore never sets 1, the level at which B shows alone.
      level = level < 0 ? 0 : level > 127 ? 127 : level;
      g_DualBlend = level == 0 ? 0.0f : static_cast<float>(level) / 128.0f;
      return 0;
    }
    case FE_MSG_GET_ALPHA:
      return fe_AlphaByte(dual);
    case FE_MSG_SET_DEPTH:
      fe_PassSpriteDepth(dual, static_cast<int>(a));
      return 0;
    case FE_MSG_DESTROY:
      fe_ReleaseFrames(&dual->a);
      fe_ReleaseFrames(&dual->b);
      fe_DestroyGadget(dual);
      return 0;
    default:
      fe_CommonMessage(dual, message, a, b, &result);
      return result;
  }
}

fe_Word fe_BoxHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b) {
  fe_Word result = 0;
  switch (message) {
    case FE_MSG_INIT:
      return 1;
    case FE_MSG_DRAW: {
      fe_DrawSiblings(gadget, a, b);
      // The bottom edge is built here from the halved y and height rather than through fe_ScreenY,
      // as the top edge is.
      const u32 y1 = static_cast<u32>((1920 + (gadget->y >> 1) + (gadget->height >> 1)) << 4);
      // No texture is bound: the quad has zero texture coordinates and uses the box blend state,
      // the gadget's colour and its alpha byte.
      fe_DrawSetState(nullptr, FE_BLEND_BOX, false, false);
      fe_DrawSprite(fe_ScreenX(gadget->x), fe_ScreenY(gadget->y), fe_ScreenX(gadget->x + gadget->width), y1, 0, 0, 0,
                    0, gadget->colour, static_cast<u32>(fe_AlphaByte(gadget)), false, true);
      fe_DrawChildren(gadget, a, b);
      return 0;
    }
    case FE_MSG_GET_ALPHA:
      return fe_AlphaByte(gadget);
    case FE_MSG_DESTROY:
      fe_DestroyGadget(gadget);
      return 0;
    // Flag messages are answered here before fe_CommonMessage sees them, so a box keeps the flags
    // it was created with.
    case FE_MSG_SET_FLAGS:
    case FE_MSG_CLEAR_FLAGS:
      return 0;
    default:
      fe_CommonMessage(gadget, message, a, b, &result);
      return result;
  }
}

fe_Gadget* fe_NewSprite(fe_Gadget* parent, const char* texture, int frames, int x, int y, int width, int height,
                        u32 flags) {
  fe_Gadget* gadget = fe_CreateGadget(parent, FE_KIND_SPRITE, x, y, width, height, flags);
  if (!gadget) return nullptr;
  // Colour and alpha are set only when a texture is given, whereas fe_NewPivotSprite sets them in
  // every case.
  if (texture) {
    fe_SendMessage(gadget, FE_MSG_SET_TEXTURE, fe_Ptr(texture), frames);
    gadget->colour = 0x808080;
    gadget->alpha = 128u << 24;
  }
  return gadget;
}

fe_Gadget* fe_NewPicture(fe_Gadget* parent, const char* texture, int x, int y, int width, int height, u32 flags) {
  // A picture is a sprite with a single frame.
  return fe_NewSprite(parent, texture, 1, x, y, width, height, flags);
}

fe_Gadget* fe_NewPivotSprite(fe_Gadget* parent, const char* texture, int x, int y, int width, int height, int pivotX,
                             int pivotY, int angle, u32 flags) {
  fe_Gadget* gadget = fe_CreateGadget(parent, FE_KIND_SPRITE, x, y, width, height, flags);
  if (!gadget) return nullptr;
  auto* sprite = static_cast<fe_GadgetSprite*>(gadget);
  if (texture) fe_SendMessage(sprite, FE_MSG_SET_TEXTURE, fe_Ptr(texture), 1);
  sprite->colour = 0x808080;
  sprite->alpha = 128u << 24;
  sprite->pivotX = pivotX;
  sprite->pivotY = pivotY;
  sprite->angle = static_cast<float>(angle);
  return sprite;
}

fe_Gadget* fe_NewDualSprite(fe_Gadget* parent, const char* textureA, const char* textureB, int x, int y, int width,
                            int height, u32 flags) {
  fe_Gadget* gadget = fe_CreateGadget(parent, FE_KIND_DUAL_SPRITE, x, y, width, height, flags);
  if (!gadget) return nullptr;
  // The last argument reaches the handler as b, sending the first texture to set A and the second
  // to set B.
  if (textureA) fe_SendMessage(gadget, FE_MSG_SET_TEXTURE, fe_Ptr(textureA), 0);
  if (textureB) fe_SendMessage(gadget, FE_MSG_SET_TEXTURE, fe_Ptr(textureB), 1);
  gadget->colour = 0x808080;
  gadget->alpha = 128u << 24;
  return gadget;
}

fe_Gadget* fe_NewBox(fe_Gadget* parent, int x, int y, int width, int height, u32 flags) {
  fe_Gadget* gadget = fe_CreateGadget(parent, FE_KIND_BOX, x, y, width, height, flags);
  if (!gadget) return nullptr;
  gadget->colour = 0x808080;
  gadget->alpha = 128u << 24;
  return gadget;
}

fe_Gadget* fe_NewCallbackGadget(fe_Gadget* parent, fe_DrawFunction draw) {
  // The gadget is created at the origin with zero size and no flags. The draw function is stored
  // through FE_MSG_SET_CALLBACK, the same path a later change takes.
  fe_Gadget* gadget = fe_CreateGadget(parent, FE_KIND_CALLBACK, 0, 0, 0, 0, 0);
  if (!gadget) return nullptr;
  fe_SendMessage(gadget, FE_MSG_SET_CALLBACK, reinterpret_cast<fe_Word>(draw));
  return gadget;
}
