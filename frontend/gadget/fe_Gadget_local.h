// The kinds' handlers, which the registry of fe_Gadget.cpp installs.
#pragma once

#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_Texture.h"

fe_Word fe_PageHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b);
fe_Word fe_TextHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b);
fe_Word fe_SpriteHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b);
fe_Word fe_GroupHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b);
fe_Word fe_TweenHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b);
fe_Word fe_Tween2Handler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b);
fe_Word fe_FlagHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b);
fe_Word fe_CallbackHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b);
fe_Word fe_DualSpriteHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b);
fe_Word fe_BoxHandler(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b);

// The messages every kind but the page and the group answers alike (position, size,
// colour, alpha and their getters); 1 when the message was one of them, its result in
// *result.
bool fe_CommonMessage(fe_Gadget* gadget, unsigned message, fe_Word a, fe_Word b, fe_Word* result);
// The alpha byte of the header's alpha word.
inline int fe_AlphaByte(const fe_Gadget* gadget) { return static_cast<int>(gadget->alpha >> 24); }
// Depth rule of sprites, two-texture sprites, tweens and callbacks: keep d, 0 to the next
// sibling, to the first child 1 when there is a next sibling and d + 1 otherwise.
void fe_PassSpriteDepth(fe_Gadget* gadget, int depth);
// Frame set messages of sprite, tween and flag: FE_MSG_SET_FRAME, FE_MSG_GET_FRAME,
// FE_MSG_GET_FRAME_COUNT.
bool fe_FrameMessage(fe_Gadget* gadget, fe_FrameSet* set, unsigned message, fe_Word a, fe_Word* result);
// Advances the set when FE_GADGET_ANIMATE is set; clears it on a wrap under FE_GADGET_ONCE.
void fe_AnimateFrames(fe_Gadget* gadget, fe_FrameSet* set);
