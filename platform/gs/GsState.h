// Internal state of the graphics synthesiser model, shared by its source files.
#pragma once

#include "platform/gs/Gs.h"
#include "platform/gs/GsMemory.h"
#include "platform/gs/GsRegisters.h"

#include <cstdint>

namespace host::gs::detail {

inline constexpr std::uint64_t Field(std::uint64_t v, int lo, int bits) {
  return (v >> lo) & ((std::uint64_t{1} << bits) - 1);
}

// One vertex as latched by a vertex kick; positions are window coordinates in 1/16
// pixel (XYZ minus XYOFFSET), texture coordinates U, V in 1/16 texel.
struct Vertex {
  std::int32_t x = 0, y = 0;
  std::uint32_t z = 0;
  std::uint8_t r = 0, g = 0, b = 0, a = 0, f = 0;
  float s = 0, t = 0, q = 0;
  std::int32_t u = 0, v = 0;
};

// A host-to-local transfer in progress.
struct Transfer {
  bool active = false;
  std::uint32_t psm = 0, bp = 0, bw = 0;
  std::uint32_t x0 = 0, y0 = 0, width = 0, height = 0;
  std::uint32_t x = 0, y = 0;  // next pixel, relative to (x0, y0)
  // The address part of row partRow (relative to y0) where a transfer keeps it.
  std::uint32_t partRow = ~0u, part = 0;
  std::uint8_t pending[16] = {};
  int pendingBytes = 0;
};

// A number never handed out before in this process (from 1 up).
std::uint64_t NewStamp();

struct State {
  std::uint64_t reg[kRegCount] = {};
  // Changed whenever a register the drawing context reads is written (the drawing code
  // keeps its decoded context while it stays), and whenever the CLUT buffer is loaded.
  std::uint64_t contextStamp = NewStamp();
  std::uint64_t clutStamp = NewStamp();
  Vertex queue[3];
  int queued = 0;
  std::uint16_t clut[512] = {};  // the CLUT buffer: 32-bit entry k = slot k | slot k + 256 << 16
  std::uint32_t cbp0 = 0xffffffff, cbp1 = 0xffffffff;  // CBP of the last CLD 2/4 and 3/5 loads
  Transfer trx;
  // Privileged registers.
  std::uint64_t pmode = 0, smode1 = 0, smode2 = 0, srfsh = 0, synch1 = 0, synch2 = 0, syncv = 0;
  std::uint64_t dispfb[2] = {}, display[2] = {};
  std::uint64_t extbuf = 0, extdata = 0, extwrite = 0, bgcolor = 0;
  std::uint64_t csr = 0, imr = 0, busdir = 0, siglblid = 0;
};

// The one model (Gs.cpp).
extern State g_state;
inline State& GetState() { return g_state; }
std::uint8_t* Mem();

// Resets the drawing state (registers, vertex queue, CLUT, transfer) and keeps memory.
void ResetDrawing(State& s);

// Draws one primitive of PRIM type `type` from n vertices (1, 2 or 3) with the
// current registers.
void DrawPrimitive(State& s, int type, const Vertex* v);

// CLUT load for a TEX0 write of context ctx (also used by TEX2).
void MaybeLoadClut(State& s, std::uint64_t tex0);

void StartTransfer(State& s, std::uint64_t trxdir);
void TransferData(State& s, std::uint64_t data);
// `count` words of image data at `bytes`, each as TransferData takes it.
void TransferWords(State& s, const std::uint8_t* bytes, std::size_t count);
// Marks the pages of the host-to-local transfer written since the last call as
// written (GsPages.h); transfers mark their pages only when something asks.
void FlushTransferWrites(const State& s);
// Ends the open transfer, its pages marked (Reset, LoadState and the CSR reset).
void CloseTransfer(State& s);
// The pages of the open transfer while it only compares the words it is sent with
// the ones memory already holds (GsTransfer.cpp), else null; StopMatchingTransfer
// makes it write from where it is on. Anything about to write those pages stops it
// first.
struct PageSet;
const PageSet* MatchingTransferPages();
// The pages of the open host-to-local transfer, or null when none is open.
const PageSet* OpenTransferPages();
void StopMatchingTransfer(State& s);
// Whether transfers sent again may compare their words instead of writing them (on
// unless turned off; the tests turn it off for a reference), and how many words have
// been taken that way.
void SetTransferMatching(bool on);
std::uint64_t TransferWordsMatched();
// How many transfers took an earlier image of their destination (its block bytes
// copied in place of their words written).
std::uint64_t TransferImagesTaken();

// Marks the pages the current drawing context has drawn into as written (drawing the
// sprites held first).
void FlushDrawingWrites();

// Sprites the drawing code holds back to draw a stack of them together (GsDraw.cpp):
// every write to the model but a vertex's, and everything that reads or writes its
// memory, draws them first, so that nothing sees them missing.
extern bool g_spritesHeld;
void DrawHeldStack();
inline void DrawHeldSprites() {
  if (g_spritesHeld) DrawHeldStack();
}
// Draws the sprites held and waits for the drawing threads (GsBands.h) to draw
// everything queued: before anything reads memory or the state from outside.
void FinishDrawing();

// The display's registers that make its picture (GsDisplay.cpp): taken on the caller's
// thread, which alone keeps them; TakeReadOut reads the picture they show (memory
// drawn up to here) and hands it to the picture sink, on the thread that takes the
// writes.
struct DisplayRegisters {
  std::uint64_t pmode;
  std::uint64_t dispfb[2], display[2];
  std::uint64_t bgcolor;
};
DisplayRegisters DisplayRegistersNow();
void TakeReadOut(const DisplayRegisters& registers);

// Host time spent drawing each kind of primitive, kept only while `on` (bench_gs sets
// it to report where a frame's time goes).
enum DrawKind { kDrawUntextured, kDrawTexturedTriangle, kDrawSprite, kDrawPointOrLine, kDrawKindCount };
struct DrawProfile {
  bool on = false;
  std::uint64_t ns[kDrawKindCount] = {};
  std::uint64_t primitives[kDrawKindCount] = {};
};
DrawProfile& Profile();

// Reports a mode the model does not draw, once per kind, on the host's error stream.
void ReportOnce(const char* what, std::uint64_t value);

}  // namespace host::gs::detail
