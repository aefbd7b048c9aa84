// The span kernels of the graphics synthesiser model: the pixel pipeline run over a
// row of pixels several at a time (internal to the GS model).
//
// The rasteriser (GsDraw.cpp) decodes a primitive's pipeline once into a SpanSetup and
// hands each row to a kernel chosen by the stages the primitive uses (texturing,
// colour varying along the row, blending, the depth test). A kernel works on groups
// of eight pixels (sixteen in the AVX-512 build) with plain vector arithmetic that gives the same bits as the
// one-pixel-at-a-time pipeline: integer stages are exact, S, T and Q are stepped from
// pixel to pixel in the same order and divided per pixel in single precision, and
// texture lookups that the vector samplers do not cover (mixed levels or filters
// within a group) go through the texture unit's own sampler pixel by pixel. When the
// texture, the frame buffer and the depth buffer share memory pages, a pixel's result
// may depend on the pixel before it, so the kernel then works one pixel at a time
// (SpanSetup::sequential), in the same order of reads and writes.
//
// The kernels are compiled four times from one source (GsSpanKernel.inc): for AVX-512,
// AVX2 and SSE4.1, each chosen only when the processor reports it, and for the plain
// instruction set, which every host runs. All four give the same pixels.
#pragma once

#include "platform/gs/GsState.h"
#include "platform/gs/GsTexture.h"

#include <cstdint>

namespace host::gs::detail {

// The attribute planes, in 16.16 fixed point.
enum Attr { kR, kG, kB, kA, kF, kZ, kU, kV, kAttrCount };

// The arrangement of a frame or depth buffer's rows (as in GsSwizzle.h's Family).
enum class BufferFamily : std::uint8_t { k32, kZ32, k16, k16s, kZ16, kZ16s };

// A primitive's pixel pipeline, decoded once from its context's registers.
struct SpanSetup {
  std::uint8_t* mem = nullptr;
  // Frame and depth buffers: where their rows lie (the depth buffer has the frame
  // buffer's width).
  BufferFamily frameFamily = BufferFamily::k32, depthFamily = BufferFamily::kZ32;
  std::uint32_t fbp = 0, zbp = 0, fbw = 0;
  int scanmsk = 0;
  // The attributes the pipeline reads (bit i: Attr i), and S, T, Q.
  unsigned used = 0;
  bool stq = false;
  // Frame buffer: column parts of its format; 24-bit buffers keep their top byte
  // (fbmsk has it set).
  const std::uint32_t* fx = nullptr;
  bool frame32 = false, frame24 = false, frame16 = false;
  std::uint32_t fbmsk = 0;
  // Depth buffer.
  const std::uint32_t* zx = nullptr;
  std::uint32_t zpsm = 0, zmax = 0;
  bool zte = false, zmsk = false;
  int ztst = 0;
  // Tests.
  bool ate = false, date = false, datm = false;
  int atst = 0, aref = 0, afail = 0;
  // Blending and output.
  bool abe = false, pabe = false, colclamp = false, fba = false, dither = false;
  int ba = 0, bb = 0, bc = 0, bd = 0, fix = 0;
  int dimx[4][4] = {};
  // Colour sources.
  bool fge = false;
  int fogR = 0, fogG = 0, fogB = 0;
  bool tme = false, fst = false;
  float scaleU = 0, scaleV = 0;  // 2^TW * 16, 2^TH * 16
  const TextureUnit* tex = nullptr;
  // The texel colour (RGBA8) of each CLUT index, for the indexed formats.
  const std::uint32_t* lut = nullptr;
  // The decoded texels of each level (GsTexelCache.h), where the texture's wrap modes
  // keep coordinates inside it; null where a level is read from memory.
  const std::uint32_t* texels[7] = {};
  // The index quads of each decoded level of an indexed format (GsTexelCache.h), or
  // null.
  const std::uint32_t* quads[7] = {};
  // One pixel at a time: the texture, frame and depth buffers share memory.
  bool sequential = false;
  // Renewed (a number never used before) whenever anything above changes, so that a
  // kernel may keep what it works out from this set-up alone while the stamp stays;
  // 0: not stamped, worked out again at every call.
  std::uint64_t stamp = 0;
};

// A primitive's attribute planes, anchored at (x0, y0) in 1/16 pixel. An integer plane
// is value(px, py) = base + floor((gx (16 px - x0) + gy (16 py - y0)) / 16) in 16.16,
// limited to +-2^60; a float plane base + gx (px - x0 / 16) + gy (py - y0 / 16),
// evaluated in single precision in that order.
struct Plane {
  std::int64_t base = 0, gx = 0, gy = 0;
};
struct FloatPlane {
  float base = 0, gx = 0, gy = 0;  // per pixel
};
struct Planes {
  std::int64_t x0 = 0, y0 = 0;
  Plane p[kAttrCount];
  FloatPlane s, t, q;
};

// Pixels [xa, xb) of row y (left uninitialised in a batch until used).
struct SpanRow {
  int y, xa, xb;
};

// Draws the rows of one primitive.
using SpanKernel = void (*)(const SpanSetup& setup, const Planes& planes, const SpanRow* rows, int count);

// Draws the rows of a stack of primitives over the same pixels, `layers` of them in
// the order they were sent (at most kStackLayers).
inline constexpr int kStackLayers = 32;
using StackKernel = void (*)(const SpanSetup& setup, const Planes* layers, int layerCount, const SpanRow* rows,
                             int count);

// A kernel for each combination of the stages that change the per-pixel work:
// texturing (0 none, 1 UV, 2 STQ), colour or fog varying along the row, blending, the
// depth test.
struct SpanKernels {
  SpanKernel kernel[3][2][2][2];
  // Rows of one colour and depth that read nothing but the buffer bits they keep
  // (ConstantSpan), by whether the depth buffer is written through a test that every
  // pixel passes.
  SpanKernel constant[2];
  // Textured (0 UV, 1 STQ), blended, depth-tested rows in the common pipeline
  // (CommonPipeline), by whether colour varies along the row.
  SpanKernel common[2][2];
  // The same rows without blending (CommonOpaquePipeline).
  SpanKernel commonOpaque[2][2];
  // Untextured rows whose colour is the same along each row (FlatRows), by blending
  // and the depth test.
  SpanKernel flat[2][2];
  // Untextured rows whose colour varies along them (ShadedRows), by blending and the
  // depth test.
  SpanKernel shaded[2][2];
  // Stacks of untextured layers, each of one colour and depth over all its pixels, that
  // FlatRows lets through and whose pixels are each a buffer word of their own: every
  // pixel goes through the layers in turn, its depth and destination read and written
  // once. By blending and the depth test; the same bits as flat drawing each layer
  // after the other.
  StackKernel flatStack[2][2];
  // UV-textured sprites of one colour in the common pipeline (CommonPipeline).
  SpanKernel commonSprite;
};

// Whether a primitive's rows may go to SpanKernels::constant: untextured, its colour
// and depth constant along each row, no blending, fog, dithering, alpha or
// destination test, a depth test (if on) that passes every pixel, 32-bit frame and
// depth buffers, and pixels that may be drawn several at a time. The same bits as the
// general kernel.
inline bool ConstantRows(const SpanSetup& p, const Planes& pl, bool shaded) {
  return !p.tme && !shaded && !p.abe && !p.fge && !p.ate && !p.date && !p.dither && !p.sequential && !p.frame16 &&
         (!p.zte || (p.ztst == 1 && pl.p[kZ].gx == 0 && p.zpsm != kPsmZ16 && p.zpsm != kPsmZ16s));
}

// The stages of the pipeline most of a race's pixels go through, blending aside: a
// texture modulating the colour, a 24-bit frame buffer, a 24-bit depth buffer written
// through its test, no fog, destination test, PABE, FBA or dithering, COLCLAMP on.
inline bool CommonStages(const SpanSetup& p) {
  return p.tme && p.zte && !p.zmsk && p.frame24 && p.zpsm == kPsmZ24 && !p.date && !p.fge && !p.pabe && p.colclamp &&
         !p.fba && !p.dither && p.tex->tfx == 0;
}
// Whether a textured, blended, depth-tested primitive uses that pipeline, blending
// (Cs - Cd) x As + Cd, for which SpanKernels::common are built. The same bits as the
// general kernel.
inline bool CommonPipeline(const SpanSetup& p) {
  return CommonStages(p) && p.abe && p.ba == 0 && p.bb == 1 && p.bc == 0 && p.bd == 1;
}

// Whether a textured, depth-tested primitive takes those stages without blending
// (opaque surfaces), for which SpanKernels::commonOpaque are built. The same bits as
// the general kernel.
inline bool CommonOpaquePipeline(const SpanSetup& p) { return CommonStages(p) && !p.abe; }

// Whether an untextured primitive's rows may go to SpanKernels::flat: its colour and
// alpha the same along each row (so the alpha test passes or fails a whole row), no
// fog, destination test or dithering, 32-bit or 24-bit frame and depth buffers, and
// pixels that may be drawn several at a time. The same bits as the general kernel.
inline bool FlatRows(const SpanSetup& p, bool shaded) {
  return !p.tme && !shaded && !p.fge && !p.date && !p.dither && !p.sequential && (p.frame32 || p.frame24) &&
         (!p.zte || p.zpsm == kPsmZ32 || p.zpsm == kPsmZ24);
}

// Whether an untextured primitive whose colour varies along its rows may go to
// SpanKernels::shaded: no fog, destination test or dithering, 32-bit or 24-bit frame
// and depth buffers, and pixels that may be drawn several at a time. The same bits as
// the general kernel.
inline bool ShadedRows(const SpanSetup& p) {
  return !p.tme && !p.fge && !p.date && !p.dither && !p.sequential && (p.frame32 || p.frame24) &&
         (!p.zte || p.zpsm == kPsmZ32 || p.zpsm == kPsmZ24);
}

// The kernels of each build; all but the plain one are null where the host compiler does
// not build them.
const SpanKernels* SpanKernelsPortable();
const SpanKernels* SpanKernelsSse41();
const SpanKernels* SpanKernelsAvx2();
const SpanKernels* SpanKernelsAvx512();

enum class SpanIsa { kPortable, kSse41, kAvx2, kAvx512 };
// The best set the processor runs; SetSpanIsa overrides it (tests), false when that
// set is not available on this host.
SpanIsa BestSpanIsa();
bool SetSpanIsa(SpanIsa isa);
const SpanKernels& ActiveSpanKernels();

}  // namespace host::gs::detail
