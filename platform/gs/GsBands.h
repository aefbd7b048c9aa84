// Drawing on worker threads in bands of rows (internal to the GS model).
//
// With one drawing thread the model draws each primitive's rows on the caller's thread
// as the primitive arrives. With N > 1 the caller still takes every register write in
// order and sets each primitive up (its context, planes, rows and kernel), but hands
// the rows to N workers through one queue that all of them read in order: worker k
// draws the rows of bands k, k + N, k + 2N, ... of kBandRows rows each and skips the
// rest. A pixel's row fixes its worker, so every pixel is drawn by one thread with the
// primitives in the order they were sent: the same bits as one thread.
//
// That holds while no word of memory is reached from two rows of different workers.
// The drawing code (GsDraw.cpp) keeps it so:
// - a context whose own pixels may share words (its scissor wider than its buffer, its
//   rows wrapping around memory, its buffers or a texture read from memory in pages it
//   writes) is drawn on the caller's thread after the queue has drained;
// - drawing into pages that queued primitives reach through another buffer layout
//   (another format, base or width), or read from memory, and reading pages that they
//   write (a texture, a CLUT, a transfer), wait for the queue first (AdmitDrawing,
//   ReadingPages, WritingPages);
// - everything that reads memory or the state from outside (LocalMemory, ReadPixel,
//   ReadPicture, SaveState, LoadState, Reset, privileged reads) waits for it first
//   (FinishDrawing in GsState.h).
#pragma once

#include "platform/gs/GsPages.h"
#include "platform/gs/GsSpan.h"

#include <cstdint>

namespace host::gs::detail {

// The most drawing threads the model runs, and the rows of a band (a multiple of 8, so
// that a band holds whole blocks of every frame and depth format: a column's two rows
// and a 16-bit word's two pixels are always in the same band). Bands of 32 rows: a race
// frame's triangles then meet fewer threads' bands, each of which walks the triangle's
// edges and draws its rows in shorter runs, than with bands of 8 or 16 rows (a replayed
// race frame on four threads draws about a fifth faster than with 8), and its load still
// spreads.
inline constexpr int kMaxDrawingThreads = 16;
inline constexpr int kBandRows = 32;

extern int g_drawingThreads;
// Whether rows go to the workers.
inline bool Banded() { return g_drawingThreads > 1; }

// Sets the number of drawing threads (1 .. kMaxDrawingThreads), waiting for the queue
// and ending the workers of the last count first.
void StartDrawingThreads(int count);

// The words of the 8 x 8 blocks [bx0, bx1) x [by0, by1) of a 32-bit buffer, each set to
// `value` in the bits `keep` leaves clear (GsDraw.cpp).
struct BlockFill {
  std::uint32_t psm, bp, bw;
  int bx0, bx1, by0, by1;
  std::uint32_t value, keep;
};
// Fills every block row, or with `owner` (the worker of each 8-row unit) only worker
// me's.
void FillBlocks(const BlockFill& f, const std::uint8_t* owner = nullptr, int me = 0);

// What a context's triangles take from it besides the pixel pipeline: the scissor, the
// planes they work out from their vertices (bit i: Attr i), flat colour, S, T and Q.
struct TriangleScope {
  int sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
  unsigned gradientPlanes = 0;
  bool iip = false, stq = false;
};

// Triangles whose planes and rows the drawing threads work out, each for the rows of
// its own bands (GsDraw.cpp). What the triangles of one set-up share: the context's
// scope and the kernels of their time; and each triangle's own: its rows inside the
// scissor [yStart, yEnd] and its vertices as kicked.
struct TriangleShared {
  TriangleScope scope;
  const SpanKernels* kernels;
  bool operator==(const TriangleShared& o) const {
    return kernels == o.kernels && scope.sx0 == o.scope.sx0 && scope.sx1 == o.scope.sx1 &&
           scope.sy0 == o.scope.sy0 && scope.sy1 == o.scope.sy1 && scope.gradientPlanes == o.scope.gradientPlanes &&
           scope.iip == o.scope.iip && scope.stq == o.scope.stq;
  }
};
struct QueuedTriangle {
  int yStart, yEnd;
  Vertex v[3];
};
// What a drawing thread keeps from triangle to triangle of one set-up (of stamp
// `stamp`): their planes (those they do not set stay zero), the kernels chosen for
// them from `kernels` by whether colour varies along rows and whether depth does, and
// room for rows.
inline constexpr int kTriangleWorkRows = 256;
struct TriangleWork {
  std::uint64_t stamp = 0;
  Planes planes;
  const SpanKernels* kernels = nullptr;
  SpanKernel chosen[2][2] = {};
  SpanRow rows[kTriangleWorkRows];
};
// Draws the rows of a queued triangle in worker me's bands (owner: the worker of each
// 8-row unit).
void DrawQueuedTriangle(const SpanSetup& setup, const TriangleShared& shared, const QueuedTriangle& t,
                        TriangleWork& work, const std::uint8_t* owner, int me);

// The queue. Each call copies what it is given; `setup` is copied once for each new
// stamp (with its texture unit, CLUT buffer and CLUT colours), so the caller may change
// it afterwards.
void QueueRows(const SpanSetup& setup, SpanKernel kernel, const Planes& planes, const SpanRow* rows, int count);
void QueueStack(const SpanSetup& setup, StackKernel kernel, const Planes* layers, int layerCount, int xa, int xb,
                int ya, int yb);
void QueueFill(const BlockFill& fill);
// Triangles of one set-up and scope in a row share a record (written in place as they
// come, and handed over when the next record of another kind, set-up or scope starts,
// when it is full, or at PublishQueued or a wait).
void QueueTriangle(const SpanSetup& setup, const TriangleShared& shared, int yStart, int yEnd, const Vertex* v);
// Records go to the workers a few at a time; this hands over those not yet handed
// over, before the caller turns to other work (a transfer, the display's registers).
void PublishQueued();

// Waits until the workers have drawn everything queued; the pages queued drawing
// writes and reads are then forgotten. Nothing to wait for: returns at once.
void WaitForBands();
// Renewed by every wait that had something queued, and by ForgetAdmissions: a context
// admitted (AdmitDrawing) since the last renewal needs no admission again.
std::uint64_t BandGeneration();
void ForgetAdmissions();

// A buffer as the drawing writes it: its rows' arrangement, base and width.
struct BufferLayout {
  BufferFamily family;
  std::uint32_t bp, bw;
  bool operator==(const BufferLayout& o) const { return family == o.family && bp == o.bp && bw == o.bw; }
};

// Before queued drawing that writes `count` buffers (their pages given) and reads
// `reads` from memory (textures not decoded): waits for the queue where that meets
// queued drawing (a buffer's pages written in another layout or read, the pages read
// written), then counts them as queued.
void AdmitDrawing(const BufferLayout* layouts, const PageSet* const* pages, int count, const PageSet& reads);
// Before the caller's thread reads or writes memory pages: waits for the queue where
// queued drawing writes them (reads), or writes or reads them (writes).
void ReadingPages(const PageSet& pages);
void WritingPages(const PageSet& pages);

// Counts of the queue's work since TimeBands, for bench_gs: the caller's waits for the
// workers (of them, those for room in the queue and for a set-up's copy to be free) and
// the host time spent in them, records queued, the times the caller woke sleeping
// workers, and (while timed) each worker's host time drawing.
struct BandStats {
  bool timed = false;
  std::uint64_t waits = 0, roomWaits = 0, slotWaits = 0, waitNs = 0, records = 0, wakes = 0;
  std::uint64_t busyNs[kMaxDrawingThreads] = {};
};
BandStats Stats();
void TimeBands(bool on);

}  // namespace host::gs::detail
