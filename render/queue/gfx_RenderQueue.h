// The render queue: the frame's DMA chain for VIF1 and the state that goes with it.
//
// Every draw call of the game appends to the chain: mostly one quadword that CALLs a
// packet built beforehand, plus uploads of matrices and lights to VU1 data memory, the
// selection of the VU1 microprogram that turns the following vertex batches into
// primitives, texture re-uploads, scissor settings and the marks that synchronise
// layers. The chain is double-buffered: one buffer is filled while the other runs.
//
// Each frame's chain runs behind a fixed prologue (in console memory, built at
// start-up): a NEXT tag (QWC 35) whose address is the chain, carrying STCYCL 4/4 and
// UNPACK V4-32 of 31 quadwords to VU1 address 0; the 31-quadword constant block; then
// BASE 639, OFFSET 200, NOP, STROW 1.0 x 4, STCOL 0 x 4 and three NOPs. VU1's double
// buffer is thus two areas of 200 quadwords from address 639.
//
// Constant block (VU1 addresses 0-30): 0-3 the default object matrix; 4-11 zero; 12-15
// world to screen of the last view; 16-19 world to clip; 20-23 the screen matrix; 24
// the integers 127 x 4; 25 zero; 26 (-1.0, 1.0, 0, 0), after each view upload
// (-0.42 / fov, -0.42 / fov, 0, 0); 27 (1024, 1024 as integers, 4095.0, 10.0); 28 a GIF
// tag (EOP, PRE, PRIM 0x81, RGBAQ and XYZF2); 29 the integers 128 x 4; 30 (0.1, 0.1,
// 0.1, 1.0). The view upload rewrites rows 0-3, 12-23 and 26, so each frame's prologue
// carries the last view of the frame before.
//
// VU1 programs: 8 kinds in 2 variants, entry 2 kind + variant of the program table; a
// second group (16-31) = main - 3 and a third (32-47) = main - 8, except kind 7 (1912
// in all three). After a matrix upload the queue emits MSCAL(second group) then
// MSCAL(main); after a lights-only upload or a bare selection MSCAL(third group) then
// MSCAL(main). Vertex batches that follow continue the program with MSCNT.
//
// Every append checks that it fits the chain buffer: a chain that would overflow stops
// the game on the fatal error screen ("Master DMA Buffer Full!") before anything past
// the buffer is written. Each buffer keeps one quadword beyond its size for the END tag
// that closes the chain, so a chain that fills its buffer exactly is still closed
// within its own memory.
#pragma once

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"

class gfx_Texture;
class gfx_View;
struct gfx_TextureRecord;

// The vertical scale of the screen matrix: 0.5 (the 256-line buffer shows the logical
// 512 lines) unless a screen changes it.
extern float g_ScreenYScale;

// A model's list of packets: packet i draws with texture i; packet [max(count, 1)]
// closes the list, except in a list without textures, whose one packet draws and
// closes. A model binding record gives one: {textureCount, managed, textures,
// dmaLists}.
struct gfx_PacketList {
  s32 count;
  s32 all;  // non-zero: every packet, else packet 0 and the closing one
  gfx_TextureRecord** textures;
  const void* const* packets;
};

class gfx_RenderQueue {
 public:
  static constexpr int kKindCount = 8;
  static constexpr int kProgramTableSize = 48;
  static constexpr int kPrologueQwords = 36;
  static constexpr int kConstantRows = 31;

  // ---- Chain -----------------------------------------------------------------------
  // Both buffers (size bytes each) from the heap at 256-byte alignment; index 0.
  static void Allocate(int size);
  static void Free();
  // Closes the current chain with an END tag, makes the other buffer current and
  // points the prologue at the closed chain.
  static void Swap();
  static void SaveCursor();
  static void RestoreCursor();
  static void Call(const void* packet);
  static void Flush();
  static void Mark(u32 code);
  // Scissor on the logical 512 x 512 screen, clamped to it; y halved for the buffer.
  static void SetScissor(int x, int y, int w, int h);
  // Room for qwords quadwords at the cursor, for a writer that fills them itself (the
  // render device's tint and PATH2 references, the renderer's view clear); the cursor
  // moves past them. A chain that would not fit stops on the fatal overflow screen
  // before anything is written.
  static u32* Reserve(int qwords);

  // ---- Programs, transforms and lights ------------------------------------------------
  static void SetMicroProgram(int kind, int variant);
  static void SetTransform(const Matrix44& matrix, int kind, int variant);
  static void SetTransformAndLights(const Matrix44& matrix, const Matrix44& lightDirections,
                                    const Matrix44& lightColours, int kind, int variant);
  static void SetLights(const Matrix44& lightDirections, const Matrix44& lightColours, int kind, int variant);
  static void SetTransformFixedBlend(const Matrix44& matrix, const Matrix44& second, int kind, int variant, u32 fix);
  static void SetBlendMode(u32 fix, int type);

  // ---- Packets and textures --------------------------------------------------------
  // Nothing when no program is current; a variant change restarts the program.
  static void CallProgramPacket(const void* packet, int variant);
  static void CallList(const gfx_PacketList& list, int variant);
  static void EnsureResident(gfx_TextureRecord* texture);
  static void SetTexture(const gfx_Texture* handle);

  static void InitProgramTable();
  static void InitStatePackets();
  static void ReleaseStatePackets();
  // The prologue and the constant block's start values; uploads the GIF tag table to
  // VU1 (addresses 31-286) and waits for it.
  static void InitEnvironment();

  // ---- Views (render/queue/gfx_RenderQueue_View.cpp) ---------------------------------------
  static void SetView(gfx_View* view);
  static void UploadCamera(const gfx_View* view);
  static void SelectViewport(int index);
  // 0 inside, 1 crossing, 2 outside the current view.
  static int ClipBox(const Vec4* corners, const Matrix44& matrix);
  static void ProjectPoint(const Vec4& point, float* out);
  static float ProjectDepth(const Vec4& point);

  // ---- State -------------------------------------------------------------------------
  static u8* GetCursor() { return s_Cursor; }
  static u8* GetChainStart() { return s_Buffers[s_Index]; }
  static u8* GetBuffer(int index) { return s_Buffers[index]; }
  static int GetIndex() { return s_Index; }
  static int GetSize() { return s_Size; }
  static const u8* GetPrologue() { return s_Prologue; }
  static const Vec4* GetConstantBlock() { return reinterpret_cast<const Vec4*>(s_Prologue + 16); }
  static int GetCurrentKind() { return s_CurrentKind; }
  static int GetCurrentVariant() { return s_CurrentVariant; }
  static s32 GetProgramEntry(int index) { return s_ProgramTable[index]; }
  // 0 blend-and-always, 1 depth-greater, 2 default.
  static const void* GetStatePacket(int index) { return s_StatePackets[index]; }
  static const gfx_Texture* GetCurrentTexture() { return s_CurrentTexture; }
  static gfx_View* GetCurrentView() { return s_CurrentView; }
  // A view being deleted is no longer the current one.
  static void ForgetView(const gfx_View* view) {
    if (s_CurrentView == view) s_CurrentView = nullptr;
  }
  static const Vec4* GetBoxCorners() { return s_BoxCorners; }

  // host: forgets the queue of the previous machine (its memory went with it).
  static void ForgetMachine();

 private:
  static void EnsurePrologue();
  static void SelectProgram(int kind, int variant);

  static s32 s_ProgramTable[kProgramTableSize];
  static int s_CurrentKind;
  static int s_CurrentVariant;
  static void* s_StatePackets[3];
  static const gfx_Texture* s_CurrentTexture;
  static gfx_View* s_CurrentView;
  static Vec4 s_BoxCorners[8];
  struct Chain {
    u8* buffers[2];
    u8* cursor;
    int index;
    int size;
  };
  static Chain s_Saved;
  static u8* s_Buffers[2];
  static u8* s_Cursor;
  static int s_Index;
  static int s_Size;
  static u8* s_Prologue;
};
