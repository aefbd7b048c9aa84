// The graphics library's calls, under their console names: GS reset, the path reset
// and sync, the draw and display environments, the double buffer, the half offset and
// the vertical-sync wait.
//
// The records below hold what the library writes, laid out as the GS takes it: a draw
// environment is eight A+D quadwords (value, then register address), so a GIF tag with
// NLOOP 8 and REGS A+D followed by the environment is a packet. The double-buffer
// record holds, after the two display environments, two packets back to back (GIF tag,
// draw environment, clear): packet 0 draws into buffer 1 and packet 1 into buffer 0.
// A record or packet that DMA sends must lie in console memory.
#pragma once

#include "platform/ee/eetypes.h"

// Pixel storage modes and depth-test methods the calls take.
inline constexpr int SCE_GS_PSMCT32 = 0x00;
inline constexpr int SCE_GS_PSMCT24 = 0x01;
inline constexpr int SCE_GS_PSMCT16 = 0x02;
inline constexpr int SCE_GS_PSMZ32 = 0x30;
inline constexpr int SCE_GS_PSMZ24 = 0x31;
inline constexpr int SCE_GS_ZNOUSE = 0;
inline constexpr int SCE_GS_ZALWAYS = 1;
inline constexpr int SCE_GS_ZGEQUAL = 2;
inline constexpr int SCE_GS_ZGREATER = 3;

// A GIF tag as two 64-bit words.
struct alignas(16) sceGifTag {
  u64 tag;
  u64 regs;
};

// One A+D quadword: the register value and its address.
struct alignas(16) sceGsAd {
  u64 data;
  u64 addr;
};

// The default draw environment: FRAME_1, ZBUF_1, XYOFFSET_1, SCISSOR_1, PRMODECONT,
// COLCLAMP, DTHE, TEST_1.
struct alignas(16) sceGsDrawEnv1 {
  sceGsAd frame1;
  sceGsAd zbuf1;
  sceGsAd xyoffset1;
  sceGsAd scissor1;
  sceGsAd prmodecont;
  sceGsAd colclamp;
  sceGsAd dthe;
  sceGsAd test1;
};

// The clear that follows a draw environment: TEST_1 (depth ALWAYS), PRIM (sprite),
// RGBAQ (black), XYZ2, XYZ2 (the buffer's corners, depth 0), TEST_1 (the
// environment's test again).
struct alignas(16) sceGsClear {
  sceGsAd testa;
  sceGsAd prim;
  sceGsAd rgbaq;
  sceGsAd xyz2a;
  sceGsAd xyz2b;
  sceGsAd testb;
};

// A display environment: the values the display-environment call writes to PMODE,
// SMODE2, DISPFB1, DISPLAY1 and BGCOLOR.
struct alignas(16) sceGsDispEnv {
  u64 pmode;
  u64 smode2;
  u64 dispfb;
  u64 display;
  u64 bgcolor;
};

struct alignas(16) sceGsDBuff {
  sceGsDispEnv disp[2];
  sceGifTag giftag0;
  sceGsDrawEnv1 draw0;
  sceGsClear clear0;
  sceGifTag giftag1;
  sceGsDrawEnv1 draw1;
  sceGsClear clear1;
};

// Resets the GS (mode 0; the drawing state, GIF and VIF1 with it) and sets the video
// mode: inter 1 interlaced, omode 2 NTSC, ffmode 1 field (each field shows a whole
// buffer), 0 frame. Returns 0.
int sceGsResetGraph(int mode, int inter, int omode, int ffmode);

// Resets the paths to the GS: VIF1 (left writing unpacks plainly, WL 4 / CL 4), VU1's
// state and the GIF. The DMA channels stay.
void sceGsResetPath();

// Fills a draw environment for a psm buffer of w x h pixels at page 0 with its depth
// buffer right after it, the given depth test and depth format. Returns 8, its
// quadword count.
int sceGsSetDefDrawEnv(sceGsDrawEnv1* draw, int psm, int w, int h, int ztest, int zpsm);

// Fills a display environment for a psm buffer of w x h pixels at page 0.
void sceGsSetDefDispEnv(sceGsDispEnv* disp, int psm, int w, int h, int dx, int dy);

// Defines the double buffer: buffer 0 at page 0, buffer 1 after it, the depth buffer
// after both; with clear set each packet also clears its buffer.
void sceGsSetDefDBuff(sceGsDBuff* db, int psm, int w, int h, int ztest, int zpsm, int clear);

// Writes a display environment to the GS.
void sceGsPutDispEnv(const sceGsDispEnv* disp);

// Sends a packet (a GIF tag and its A+D quadwords) to the GS by GIF DMA. Returns 0.
int sceGsPutDrawEnv(const sceGifTag* packet);

// Sets the draw environment's offset for a frame drawn around (centerx, centery);
// with halfoff set half a line lower (the odd field of an interlaced picture).
void sceGsSetHalfOffset(sceGsDrawEnv1* draw, int centerx, int centery, int halfoff);

// Shows buffer id & 1 and sends the draw packet that draws into the other. Returns 0.
int sceGsSwapDBuff(sceGsDBuff* db, int id);

// mode 0: waits until DMA channels 1 and 2, VIF1 and the GIF are idle; returns 0, or
// -1 when timeout (> 0, turns of the wait loop) ran out. mode 1: returns 0 when idle,
// else a non-zero value, without waiting.
int sceGsSyncPath(int mode, u16 timeout);

// mode 0: waits for the next vertical blank and returns the field shown then (0 even,
// 1 odd). mode 1: returns the field now, without waiting.
int sceGsSyncV(int mode);
