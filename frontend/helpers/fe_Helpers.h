// Small tools the screens share: the front end's own render-queue buffers, the fade to
// black at the end of a front-end loop, the clock's BCD digits and 16-bit strings.
#pragma once

#include "platform/ee/eetypes.h"

inline constexpr int kFeChainBytes = 640000;

// Gives the render queue the front end's two chain buffers (the game's chain state is
// kept aside); only the first call after a free does anything.
void fe_AllocRenderBuffers();
// Frees them and gives the game's chain state back.
void fe_FreeRenderBuffers();
int fe_RenderBuffersAllocated();

// Fades to black over 15 frames, tick drawing the picture underneath, then two empty
// frames.
void fe_FadeOut(void (*tick)());
void fe_FadeOutTick();
void fe_FadeOutTickWithPad();

// A BCD byte becomes its value, in place (0x59 becomes 59).
void fe_BcdToBinary(u8* value);

// 16-bit strings. Every copy takes the room of its destination in characters, the
// terminator included, and cuts what does not fit.
int fe_WStrLen(const char16_t* s);
// The low byte of each character.
void fe_WStrToNarrow(char* dst, int room, const char16_t* src);
void fe_WStrCopy(char16_t* dst, int room, const char16_t* src);
// Each byte widened with its sign: 0x80-0xFF become 0xFF80-0xFFFF.
void fe_WStrFromNarrow(char16_t* dst, int room, const char* src);
void fe_WStrCat(char16_t* dst, int room, const char16_t* src);
void fe_WStrCatNarrow(char16_t* dst, int room, const char* src);

// host: forgets the previous machine's buffers.
void fe_ForgetHelpers();
