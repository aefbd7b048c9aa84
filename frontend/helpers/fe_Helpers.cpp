/*
 * Holds small front-end services. It takes and gives back the render queue's buffers under one
 * flag, fades to black over a caller's tick, converts BCD and copies 16-bit strings within a
 * bound.
 */
#include "frontend/helpers/fe_Helpers.h"

#include "frontend/gadget/fe_Draw.h"
#include "frontend/runtime/fe_Runtime.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/queue/gfx_RenderQueue.h"

namespace {

// A repeated allocate or free is ignored while this flag says it is already done. fe_ForgetHelpers
// clears the flag without freeing anything.
int s_BuffersAllocated = 0;

}  // namespace

void fe_AllocRenderBuffers() {
  if (s_BuffersAllocated) return;
  s_BuffersAllocated = 1;
  // The cursor is saved before the allocation and restored after the free, so the game's chain
  // state comes back in reverse order.
  gfx_RenderQueue::SaveCursor();
  gfx_RenderQueue::Allocate(kFeChainBytes);
}

void fe_FreeRenderBuffers() {
  if (!s_BuffersAllocated) return;
  s_BuffersAllocated = 0;
  gfx_RenderQueue::Free();
  gfx_RenderQueue::RestoreCursor();
}

int fe_RenderBuffersAllocated() { return s_BuffersAllocated; }

void fe_FadeOut(void (*tick)()) {
  for (int i = 1; i <= 15; ++i) {
    RenderDevice_BeginFrame();
    gfx_RenderQueue::SelectViewport(0);
    fe_DrawSetDepthTest(false);
    tick();
    // Black over everything; alpha above 128 saturates, so from the eighth frame on the
    // picture is black.
    fe_DrawSetState(nullptr, FE_BLEND_STANDARD, false, false);
    fe_DrawSetDepthTest(false);
    // Alpha is 17*i: 17 on the first frame, 136 on the eighth, 255 on the fifteenth.
    fe_DrawSprite(fe_ScreenX(0), fe_ScreenY(0), fe_ScreenX(512), fe_ScreenY(512), 0, 0, 0, 0, 0, static_cast<u32>(17 * i),
                  false, true);
    RenderDevice_EndFrame(1, 1);
  }
  // Two more frames are begun and ended, with nothing drawn in them.
  for (int i = 0; i < 2; ++i) {
    RenderDevice_BeginFrame();
    RenderDevice_EndFrame(1, 1);
  }
}

void fe_FadeOutTick() { fe_FadeOut(fe_Tick); }
void fe_FadeOutTickWithPad() { fe_FadeOut(fe_TickWithPad); }

void fe_BcdToBinary(u8* value) { *value = static_cast<u8>((*value >> 4) * 10 + (*value & 15)); }

int fe_WStrLen(const char16_t* s) {
  // A null string counts as length 0.
  int n = 0;
  while (s && s[n]) ++n;
  return n;
}

// mend: the string copies had no length checks, so a long string-table text ran over
// the caller's buffer; each copy now takes the destination's room and cuts what does
// not fit.
void fe_WStrToNarrow(char* dst, int room, const char16_t* src) {
  // A room below 1 writes nothing, not even a terminator. A room of 1 writes only the terminator.
  if (room < 1) return;
  int i = 0;
  // Copying "ABCDE" into a room of 4 gives "ABC" and puts the terminator at dst[3].
  for (; src && src[i] && i < room - 1; ++i) dst[i] = static_cast<char>(src[i] & 0xff);
  dst[i] = '\0';
}

void fe_WStrCopy(char16_t* dst, int room, const char16_t* src) {
  if (room < 1) return;
  int i = 0;
  for (; src && src[i] && i < room - 1; ++i) dst[i] = src[i];
  dst[i] = 0;
}

void fe_WStrFromNarrow(char16_t* dst, int room, const char* src) {
  if (room < 1) return;
  int i = 0;
  // The byte goes through signed char and then s16, so its sign carries into the high byte.
  for (; src && src[i] && i < room - 1; ++i) dst[i] = static_cast<char16_t>(static_cast<s16>(static_cast<signed char>(src[i])));
  dst[i] = 0;
}

void fe_WStrCat(char16_t* dst, int room, const char16_t* src) {
  // The append starts at dst's current length. For a room of 8 and dst "abc", at is 3, the copy
  // gets room 5 and appends at most 4 characters. If at reaches room, nothing is written.
  const int at = fe_WStrLen(dst);
  if (at < room) fe_WStrCopy(dst + at, room - at, src);
}

void fe_WStrCatNarrow(char16_t* dst, int room, const char* src) {
  const int at = fe_WStrLen(dst);
  if (at < room) fe_WStrFromNarrow(dst + at, room - at, src);
}

void fe_ForgetHelpers() { s_BuffersAllocated = 0; }
