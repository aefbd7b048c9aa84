// Rasterisation of the graphics synthesiser model and the set-up of its pixel pipeline.
//
// Positions are 12.4 fixed point. A pixel (x, y) is covered when its sample point,
// the pixel's top-left corner (16x, 16y), lies inside the primitive, with the
// top-left rule on the edges: triangles cover rows ceil(ytop) <= y < ceil(ybottom)
// and on each row ceil(xleft) <= x < ceil(xright); sprites the same half-open
// rectangle. Edge positions are computed exactly (integer division with ceiling), so
// two triangles that share an edge neither leave a gap nor draw a pixel twice.
//
// Attributes (colour, alpha, fog, Z, U, V) are planes in 16.16 fixed point per pixel,
// evaluated exactly at the start of each span and stepped by an integer gradient
// along it; S, T and Q are single-precision planes, divided per pixel. The pixels of
// a span go through a span kernel (GsSpan.h).
#include "platform/gs/GsBands.h"
#include "platform/gs/GsPages.h"
#include "platform/gs/GsSpan.h"
#include "platform/gs/GsState.h"
#include "platform/gs/GsTexelCache.h"
#include "platform/gs/GsTexture.h"
#include "platform/machine/Traces.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <optional>

namespace host::gs::detail {

bool g_spritesHeld = false;

namespace {

using i64 = std::int64_t;
using i128 = __int128;

i64 FloorDiv(i64 n, i64 d) {  // d > 0
  // Without a branch: the sign of an edge's offsets follows no pattern.
  const i64 q = n / d;
  return q - static_cast<i64>((n % d != 0) & (n < 0));
}
i64 CeilDiv(i64 n, i64 d) { return n / d + (n % d > 0); }  // d > 0
i64 Ceil16(i64 n) { return (n + 15) >> 4; }  // CeilDiv(n, 16)

i64 Clamp64(i128 v, i64 limit) {
  if (v > limit) return limit;
  if (v < -limit) return -limit;
  return static_cast<i64>(v);
}

// n / d rounded toward zero, through 64-bit division when n fits (the common case).
i128 Divide(i128 n, i64 d) {
  constexpr i128 kFits = i128{1} << 62;
  if (n < kFits && n > -kFits) return static_cast<i64>(n) / d;
  return n / d;
}

constexpr i64 kGradientLimit = i64{1} << 50;

// ---------------------------------------------------------------------------------
// Memory pages a primitive touches: the span kernels draw several pixels at once
// only where the texture, frame and depth buffers share no page.

// The coordinates a wrap mode gives for a texture of `size` texels.
void WrapRange(int mode, int size, int lo, int hi, int* first, int* last) {
  switch (mode) {
    case 0:
    case 1: *first = 0, *last = size - 1; break;
    case 2: *first = std::min(lo, hi), *last = std::max(lo, hi); break;
    default: *first = 0, *last = lo | hi; break;
  }
}

void AddTexturePages(PageSet& set, const TextureUnit& t) {
  const bool mipmapped = t.mmin >= 2 && t.mmin <= 5;
  const int levels = mipmapped ? t.mxl : 0;
  for (int level = 0; level <= levels; ++level) {
    const int w = std::max(1, (1 << t.tw) >> level), h = std::max(1, (1 << t.th) >> level);
    int u0, u1, v0, v1;
    WrapRange(t.wms, w, t.minu >> level, t.maxu >> level, &u0, &u1);
    WrapRange(t.wmt, h, t.minv >> level, t.maxv >> level, &v0, &v1);
    AddPages(set, t.psm, t.tbp[level], t.tbw[level], std::clamp(u0, 0, 2047), std::clamp(u1, 0, 2047),
             std::clamp(v0, 0, 2047), std::clamp(v1, 0, 2047));
  }
}

// ---------------------------------------------------------------------------------
// Per-primitive set-up of the pixel pipeline.

struct Context {
  const State* state = nullptr;
  SpanSetup span;
  TextureUnit tex;
  std::uint32_t fpsm = 0, fbp = 0, fbw = 0, zpsm = 0, zbp = 0;
  bool iip = false, tme = false, fst = false, fge = false;
  int sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
  int scanmsk = 0;
  // The pages its drawing may write.
  PageSet framePages, depthPages;
  // span.texels were looked up at this write serial (texelsMade).
  bool texelsMade = false;
  std::uint64_t texelsSerial = 0;
  // The stamp of the CLUT colours span.lut holds (ClutColours::stamp).
  std::uint64_t lutStamp = 0;
  // span.lut was looked up for this context. The colours stay while the context does:
  // a CLUT load comes with a TEX0 or TEX2 write, which makes a new context.
  bool lutLooked = false;
  // The planes a triangle works out from its vertices (bit i: Attr i): the ones the
  // pipeline reads, less the colour of flat triangles (taken from the last vertex).
  unsigned gradientPlanes = 0;
  // The planes of this context's triangles, zero where no triangle sets them, and what
  // else they take from the context.
  Planes trianglePlanes;
  TriangleScope triangles;
  // The kernel its rows go to, by whether colour varies along them and whether depth
  // is the same along them, once chosen from `kernelsChosen` (null: none chosen yet).
  const SpanKernels* kernelsChosen = nullptr;
  SpanKernel chosen[2][2] = {};
  // Drawing threads (GsBands.h): whether each of its pixels is a word of memory of its
  // own (else it draws on the caller's thread), the pages of its texture's levels, and
  // the queue's generation it was last admitted to (0: none) with the choice made then.
  bool ownWords = false;
  PageSet texturePages;
  std::uint64_t admitted = 0;
  bool serial = false;
};

// The attributes the pipeline reads: colour always, fog, depth and UV when enabled.
bool AttrUsed(const Context& c, int i) {
  return i <= kA || (i == kF && c.fge) || (i == kZ && c.span.zte) || ((i == kU || i == kV) && c.tme && c.fst);
}

BufferFamily FamilyOf(std::uint32_t psm) {
  switch (psm) {
    case kPsmZ32:
    case kPsmZ24: return BufferFamily::kZ32;
    case kPsmCt16: return BufferFamily::k16;
    case kPsmCt16s: return BufferFamily::k16s;
    case kPsmZ16: return BufferFamily::kZ16;
    case kPsmZ16s: return BufferFamily::kZ16s;
    default: return BufferFamily::k32;
  }
}

// The pages of the scissored part of a buffer, kept for the last buffer and scissor
// asked (frame and depth buffers change far less often than the contexts drawing into
// them).
struct BufferPagesCache {
  bool made = false;
  std::uint32_t psm = 0, bp = 0, bw = 0;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  PageSet pages;
};
BufferPagesCache g_framePages, g_depthPages;

const PageSet& BufferPages(BufferPagesCache& k, std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, int x0, int x1,
                           int y0, int y1) {
  if (k.made && k.psm == psm && k.bp == bp && k.bw == bw && k.x0 == x0 && k.x1 == x1 && k.y0 == y0 && k.y1 == y1)
    return k.pages;
  k.made = true;
  k.psm = psm, k.bp = bp, k.bw = bw, k.x0 = x0, k.x1 = x1, k.y0 = y0, k.y1 = y1;
  k.pages = PageSet{};
  AddPages(k.pages, psm, bp, bw, x0, x1, y0, y1);
  return k.pages;
}

// Whether every pixel of the scissored part of a frame or depth buffer is a word (or,
// at 16 bits, half a word) of its own: the part no wider than the buffer and its pages
// fewer than memory's. Pixels of rows in different bands then never meet in memory.
bool OwnWords(std::uint32_t psm, std::uint32_t bw, int x0, int x1, int y0, int y1) {
  const int rowsPerPage = BitsPerPixel(psm) == 16 ? 64 : 32;
  const i64 first = i64{y0 / rowsPerPage} * bw + x0 / 64, last = i64{y1 / rowsPerPage} * bw + x1 / 64;
  return bw != 0 && x1 < 64 * static_cast<int>(bw) && last - first < kPageCount;
}

bool MakeContext(const State& s, Context* out) {
  Context& c = *out;
  c.state = &s;
  SpanSetup& p = c.span;
  p.mem = Mem();
  const std::uint64_t attr = (s.reg[kRegPrmodecont] & 1) ? s.reg[kRegPrim] : s.reg[kRegPrmode];
  const int ctxt = static_cast<int>(Field(attr, 9, 1));
  c.iip = Field(attr, 3, 1);
  c.tme = p.tme = Field(attr, 4, 1);
  c.fge = p.fge = Field(attr, 5, 1);
  p.abe = Field(attr, 6, 1);
  c.fst = p.fst = Field(attr, 8, 1);
  // Edge antialiasing changes a primitive's edges by a fraction of a pixel: drawing
  // without it is a note for whoever works on the model, not a warning for a player.
  if (Field(attr, 7, 1) && host::TracesOn()) ReportOnce("antialiasing (AA1; the primitives are drawn without it)", attr);

  const std::uint64_t frame = s.reg[kRegFrame1 + ctxt];
  c.fbp = static_cast<std::uint32_t>(Field(frame, 0, 9)) * 32;
  c.fbw = static_cast<std::uint32_t>(Field(frame, 16, 6));
  c.fpsm = static_cast<std::uint32_t>(Field(frame, 24, 6));
  p.fbmsk = static_cast<std::uint32_t>(frame >> 32);
  p.fx = XParts(c.fpsm);
  if (!p.fx) {
    ReportOnce("frame buffer of an 8-bit or 4-bit storage mode", frame);
    return false;
  }
  p.frame24 = c.fpsm == kPsmCt24 || c.fpsm == kPsmZ24;
  p.frame16 = BitsPerPixel(c.fpsm) == 16;
  p.frame32 = !p.frame24 && !p.frame16;
  if (p.frame24) p.fbmsk |= 0xff000000;  // 24-bit formats never write the top byte

  const std::uint64_t zbuf = s.reg[kRegZbuf1 + ctxt];
  c.zbp = static_cast<std::uint32_t>(Field(zbuf, 0, 9)) * 32;
  c.zpsm = 0x30 | static_cast<std::uint32_t>(Field(zbuf, 24, 4));
  p.zmsk = Field(zbuf, 32, 1);
  p.zx = XParts(c.zpsm);
  if (!p.zx) {
    ReportOnce("depth buffer storage mode", zbuf);
    c.zpsm = kPsmZ32;
    p.zx = XParts(c.zpsm);
  }
  p.zpsm = c.zpsm;
  p.zmax = c.zpsm == kPsmZ32 ? 0xffffffff : (c.zpsm == kPsmZ24 ? 0xffffff : 0xffff);

  const std::uint64_t test = s.reg[kRegTest1 + ctxt];
  p.ate = Field(test, 0, 1);
  p.atst = static_cast<int>(Field(test, 1, 3));
  p.aref = static_cast<int>(Field(test, 4, 8));
  p.afail = static_cast<int>(Field(test, 12, 2));
  p.date = Field(test, 14, 1);
  p.datm = Field(test, 15, 1);
  p.zte = Field(test, 16, 1);
  p.ztst = static_cast<int>(Field(test, 17, 2));

  const std::uint64_t alpha = s.reg[kRegAlpha1 + ctxt];
  p.ba = static_cast<int>(Field(alpha, 0, 2));
  p.bb = static_cast<int>(Field(alpha, 2, 2));
  p.bc = static_cast<int>(Field(alpha, 4, 2));
  p.bd = static_cast<int>(Field(alpha, 6, 2));
  p.fix = static_cast<int>(Field(alpha, 32, 8));
  p.pabe = Field(s.reg[kRegPabe], 0, 1);
  p.colclamp = Field(s.reg[kRegColclamp], 0, 1);
  p.fba = Field(s.reg[kRegFba1 + ctxt], 0, 1);
  // Dithering only reaches 16-bit frame buffers; 32-bit and 24-bit ones keep every bit.
  p.dither = Field(s.reg[kRegDthe], 0, 1) && p.frame16;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      int e = static_cast<int>(Field(s.reg[kRegDimx], 16 * y + 4 * x, 3));
      p.dimx[y][x] = e >= 4 ? e - 8 : e;
    }
  }

  const std::uint64_t fogcol = s.reg[kRegFogcol];
  p.fogR = static_cast<int>(Field(fogcol, 0, 8));
  p.fogG = static_cast<int>(Field(fogcol, 8, 8));
  p.fogB = static_cast<int>(Field(fogcol, 16, 8));
  p.tex = nullptr;
  if (c.tme) {
    c.tex = MakeTextureUnit(s, ctxt, c.fst);
    p.tex = &c.tex;
    p.scaleU = static_cast<float>(16 << c.tex.tw);
    p.scaleV = static_cast<float>(16 << c.tex.th);
  }

  const std::uint64_t scissor = s.reg[kRegScissor1 + ctxt];
  c.sx0 = static_cast<int>(Field(scissor, 0, 11));
  c.sx1 = static_cast<int>(Field(scissor, 16, 11));
  c.sy0 = static_cast<int>(Field(scissor, 32, 11));
  c.sy1 = static_cast<int>(Field(scissor, 48, 11));
  c.scanmsk = p.scanmsk = static_cast<int>(Field(s.reg[kRegScanmsk], 0, 2));
  if (c.sx0 > c.sx1 || c.sy0 > c.sy1) return false;
  p.frameFamily = FamilyOf(c.fpsm);
  p.depthFamily = FamilyOf(c.zpsm);
  p.fbp = c.fbp;
  p.zbp = c.zbp;
  p.fbw = c.fbw;
  p.used = 0;
  for (int i = 0; i < kAttrCount; ++i)
    if (AttrUsed(c, i)) p.used |= 1u << i;
  p.stq = c.tme && !c.fst;
  c.gradientPlanes = c.iip ? p.used : p.used & ~((2u << kA) - 1);
  c.trianglePlanes = Planes{};

  // Pixels go several at a time unless a pixel's reads may see an earlier pixel's
  // writes: a texture in pages the frame or depth buffer also uses, or a frame buffer
  // sharing pages with the depth buffer. A texture held in the top bytes of 32-bit
  // words (PSMT8H, PSMT4HL, PSMT4HH) sees no write of a 32-bit or 24-bit frame buffer
  // whose mask keeps that byte, nor of a 24-bit or masked depth buffer: it is read as
  // memory holds it, several pixels at a time.
  PageSet& framePages = c.framePages;
  PageSet& depthPages = c.depthPages;
  framePages = BufferPages(g_framePages, c.fpsm, c.fbp, c.fbw, c.sx0, c.sx1, c.sy0, c.sy1);
  depthPages = p.zte ? BufferPages(g_depthPages, c.zpsm, c.zbp, c.fbw, c.sx0, c.sx1, c.sy0, c.sy1) : PageSet{};
  c.texelsMade = false;
  p.sequential = p.zte && framePages.Meets(depthPages);
  c.texturePages = PageSet{};
  if (c.tme && !p.sequential) {
    PageSet& texturePages = c.texturePages;
    AddTexturePages(texturePages, c.tex);
    const bool inFrame = texturePages.Meets(framePages), inDepth = texturePages.Meets(depthPages);
    const bool topBytes = c.tex.psm == kPsmT8h || c.tex.psm == kPsmT4hl || c.tex.psm == kPsmT4hh;
    const bool frameKeeps = topBytes && !p.frame16 && (p.fbmsk >> 24) == 0xff;
    const bool depthKeeps = topBytes && (p.zmsk || c.zpsm == kPsmZ24);
    p.sequential = (inFrame && !frameKeeps) || (inDepth && !depthKeeps);
  }
  p.lut = nullptr;
  c.lutStamp = 0;
  c.lutLooked = false;
  c.kernelsChosen = nullptr;
  c.triangles = TriangleScope{c.sx0, c.sx1, c.sy0, c.sy1, c.gradientPlanes, c.iip, c.tme && !c.fst};
  c.ownWords = !p.sequential && OwnWords(c.fpsm, c.fbw, c.sx0, c.sx1, c.sy0, c.sy1) &&
               (!p.zte || OwnWords(c.zpsm, c.fbw, c.sx0, c.sx1, c.sy0, c.sy1));
  c.admitted = 0;
  p.stamp = NewStamp();
  return true;
}

// The texel colour of each CLUT index for the current CLUT buffer, TEX0 and TEXA; made
// again only when one of them has changed.
struct ClutColours {
  std::uint64_t clutStamp = 0;
  std::uint32_t cpsm = 0, csa = 0, ta0 = 0, ta1 = 0;
  bool aem = false, made = false;
  std::uint64_t stamp = 0;  // new whenever the colours are made again
  std::uint32_t colour[256] = {};
};
ClutColours g_clutColours;

const std::uint32_t* ClutColoursFor(const State& s, const TextureUnit& t) {
  ClutColours& k = g_clutColours;
  if (k.made && k.clutStamp == s.clutStamp && k.cpsm == t.cpsm && k.csa == t.csa && k.ta0 == t.ta0 &&
      k.ta1 == t.ta1 && k.aem == t.aem)
    return k.colour;
  k.made = true;
  k.stamp = NewStamp();
  k.clutStamp = s.clutStamp;
  k.cpsm = t.cpsm;
  k.csa = t.csa;
  k.ta0 = t.ta0;
  k.ta1 = t.ta1;
  k.aem = t.aem;
  // As the texture unit reads an entry: 32-bit entries from the two halves of the
  // buffer at CSA's first 16 entries; 16-bit ones expanded with TEXA.
  if (t.cpsm == 0) {
    // Slots from CSA's up to the end of the half, then from its start (loops without a
    // wrap inside, which the compiler turns into vector code).
    const std::uint32_t first = (t.csa & 15) * 16;
    for (std::uint32_t i = 0; i < 256 - first; ++i)
      k.colour[i] = t.clut[first + i] | static_cast<std::uint32_t>(t.clut[first + i + 256]) << 16;
    for (std::uint32_t i = 256 - first; i < 256; ++i)
      k.colour[i] = t.clut[first + i - 256] | static_cast<std::uint32_t>(t.clut[first + i]) << 16;
    return k.colour;
  }
  for (std::uint32_t i = 0; i < 256; ++i) {
    const std::uint32_t c = t.clut[(t.csa * 16 + i) & 511];
    const std::uint32_t rgb = (c & 0x1f) << 3 | ((c >> 5) & 0x1f) << 11 | ((c >> 10) & 0x1f) << 19;
    const std::uint32_t a = (c & 0x8000) ? t.ta1 : ((t.aem && (c & 0x7fff) == 0) ? 0 : t.ta0);
    k.colour[i] = rgb | a << 24;
  }
  return k.colour;
}

bool IsIndexed(std::uint32_t psm) {
  return psm == kPsmT8 || psm == kPsmT4 || psm == kPsmT8h || psm == kPsmT4hl || psm == kPsmT4hh;
}

// Points span.texels at the decoded levels of the context's texture, looked up again
// whenever memory may have changed since the last look-up. Levels stay read from
// memory where the primitive's own writes may reach its texels (pixels one at a time)
// and where the wrap modes may take coordinates outside the texture (region clamp and
// repeat). A texture in the top bytes of a buffer whose writes keep them is decoded:
// nothing the primitive draws changes it.
void LookUpTexels(Context& c) {
  FlushTransferWrites(*c.state);
  const std::uint64_t serial = WriteSerial();
  if (c.texelsMade && c.texelsSerial == serial) return;
  c.texelsMade = true;
  c.texelsSerial = serial;
  SpanSetup& p = c.span;
  std::fill(std::begin(p.texels), std::end(p.texels), nullptr);
  std::fill(std::begin(p.quads), std::end(p.quads), nullptr);
  p.stamp = NewStamp();
  const TextureUnit& t = c.tex;
  if (p.sequential || t.wms > 1 || t.wmt > 1) return;
  TrimDecodedLevels();
  const int levels = t.mmin >= 2 && t.mmin <= 5 ? t.mxl : 0;
  for (int level = 0; level <= levels; ++level)
    p.texels[level] = DecodedLevel(t, level, p.lut, p.lut ? g_clutColours.stamp : 0, &p.quads[level]);
}

// Whether the context's rows go to the drawing threads (GsBands.h); false: they are
// drawn here, after the threads have drawn everything queued. A context whose pixels
// may share words, or that reads from memory a texture in pages it draws into or that
// an open transfer writes, is drawn here; the others are admitted to the queue once a
// generation of it (waiting for it where queued drawing meets theirs).
[[gnu::noinline]] void Admit(Context& c) {
  const SpanSetup& p = c.span;
  bool fromMemory = false;
  if (c.tme) {
    const int levels = c.tex.mmin >= 2 && c.tex.mmin <= 5 ? c.tex.mxl : 0;
    for (int level = 0; level <= levels && level < 7; ++level) fromMemory = fromMemory || !p.texels[level];
  }
  static const PageSet kNone;
  const PageSet& reads = fromMemory ? c.texturePages : kNone;
  c.serial = !c.ownWords || reads.Meets(c.framePages) || (p.zte && reads.Meets(c.depthPages));
  if (const PageSet* open = OpenTransferPages(); open && !c.serial)
    c.serial = c.framePages.Meets(*open) || (p.zte && c.depthPages.Meets(*open)) || reads.Meets(*open);
  if (!c.serial) {
    const BufferLayout layouts[2] = {{p.frameFamily, c.fbp, c.fbw}, {p.depthFamily, c.zbp, c.fbw}};
    const PageSet* pages[2] = {&c.framePages, &c.depthPages};
    AdmitDrawing(layouts, pages, p.zte ? 2 : 1, reads);
  }
  c.admitted = BandGeneration();
}

bool ToBands(Context& c) {
  if (!Banded()) return false;
  if (c.admitted != BandGeneration()) Admit(c);
  if (!c.serial) return true;
  WaitForBands();
  return false;
}

// ---------------------------------------------------------------------------------
// Planes and rows.

i64 AttrValue(const Vertex& v, int attr) {
  switch (attr) {
    case kR: return v.r;
    case kG: return v.g;
    case kB: return v.b;
    case kA: return v.a;
    case kF: return v.f;
    case kZ: return v.z;
    case kU: return v.u;
    default: return v.v;
  }
}

// Hands the rows of one primitive to its kernel, a batch at a time. The kernel is
// chosen once from the stages the primitive uses.
class RowBatch {
 public:
  RowBatch(Context& c, const Planes& pl) : m_c(c), m_pl(pl) {
    bool shaded = c.fge && pl.p[kF].gx != 0;
    for (int i = kR; i <= kA; ++i) shaded = shaded || pl.p[i].gx != 0;
    if (!c.lutLooked) LookUpLut(c);
    if (c.tme) LookUpTexels(c);
    // The choice follows from the context's pipeline, the kernels in use, whether colour
    // varies along the rows and whether depth does: kept with the context.
    const bool flatDepth = pl.p[kZ].gx == 0;
    const SpanKernels& kernels = ActiveSpanKernels();
    const SpanKernel kept = c.kernelsChosen == &kernels ? c.chosen[shaded][flatDepth] : nullptr;
    m_kernel = kept ? kept : ChooseKept(c, kernels, pl, shaded, flatDepth);
    m_banded = ToBands(c);
  }
  // Out of line, as they run once a context: the CLUT colours, and the choice of kernel.
  [[gnu::noinline]] static void LookUpLut(Context& c) {
    SpanSetup& p = c.span;
    c.lutLooked = true;
    const std::uint32_t* const lut = c.tme && IsIndexed(c.tex.psm) ? ClutColoursFor(*c.state, c.tex) : nullptr;
    const std::uint64_t lutStamp = lut ? g_clutColours.stamp : 0;
    if (lut != p.lut || lutStamp != c.lutStamp) {
      p.lut = lut;
      c.lutStamp = lutStamp;
      p.stamp = NewStamp();
    }
  }
  [[gnu::noinline]] static SpanKernel ChooseKept(Context& c, const SpanKernels& kernels, const Planes& pl, bool shaded,
                                                 bool flatDepth) {
    if (c.kernelsChosen != &kernels) {
      c.kernelsChosen = &kernels;
      for (auto& row : c.chosen) std::fill(std::begin(row), std::end(row), nullptr);
    }
    SpanKernel& chosen = c.chosen[shaded][flatDepth];
    if (!chosen) chosen = Choose(kernels, c.span, pl, shaded);
    return chosen;
  }
  static SpanKernel Choose(const SpanKernels& kernels, const SpanSetup& p, const Planes& pl, bool shaded) {
    const int tex = p.tme ? (p.fst ? 1 : 2) : 0;
    if (ConstantRows(p, pl, shaded)) return kernels.constant[p.zte];
    if (CommonPipeline(p)) return kernels.common[tex - 1][shaded];
    if (CommonOpaquePipeline(p)) return kernels.commonOpaque[tex - 1][shaded];
    if (FlatRows(p, shaded)) return kernels.flat[p.abe][p.zte];
    if (shaded && ShadedRows(p)) return kernels.shaded[p.abe][p.zte];
    return kernels.kernel[tex][shaded][p.abe][p.zte];
  }
  RowBatch(const RowBatch&) = delete;
  RowBatch& operator=(const RowBatch&) = delete;
  ~RowBatch() { Flush(); }

  // Rows drawn by `kernel` in place of the batch's own (the batch's rows first).
  void Draw(SpanKernel kernel, const SpanRow* rows, int count) {
    Flush();
    if (m_banded)
      QueueRows(m_c.span, kernel, m_pl, rows, count);
    else
      kernel(m_c.span, m_pl, rows, count);
  }

  // Pixels [xa, xb) of row y.
  void Add(int y, int xa, int xb) {
    if (m_count == kRows) Flush();
    m_rows[m_count++] = SpanRow{y, xa, xb};
  }
  // Rows written in place: up to FreeCount() (at least one) at FreeRows(), the first
  // `count` of them then kept with Took.
  SpanRow* FreeRows() { return m_rows + m_count; }
  int FreeCount() const { return kRows - m_count; }
  void Took(int count) {
    m_count += count;
    if (m_count == kRows) Flush();
  }

 private:
  static constexpr int kRows = 256;
  void Flush() {
    if (m_count) {
      if (m_banded)
        QueueRows(m_c.span, m_kernel, m_pl, m_rows, m_count);
      else
        m_kernel(m_c.span, m_pl, m_rows, m_count);
    }
    m_count = 0;
  }

  Context& m_c;
  const Planes& m_pl;
  SpanKernel m_kernel = nullptr;
  bool m_banded = false;
  int m_count = 0;
  SpanRow m_rows[kRows];
};

void SetConstant(Planes& pl, const Vertex& v, bool colourOnly) {
  for (int i = 0; i < kAttrCount; ++i) {
    if (colourOnly && i > kA) break;
    pl.p[i] = Plane{AttrValue(v, i) << 16, 0, 0};
  }
  if (!colourOnly) {
    pl.s = FloatPlane{v.s, 0, 0};
    pl.t = FloatPlane{v.t, 0, 0};
    pl.q = FloatPlane{v.q, 0, 0};
  }
}

// ---------------------------------------------------------------------------------
// Primitives.

// The x of the edge a-b (a.y < b.y) at row y, rounded up: ceil(n / d) with
// n = a.x (b.y - a.y) + (16 y - a.y) (b.x - a.x) and d = 16 (b.y - a.y), kept exact from
// row to row as x d - r (0 <= r < d) without a division per row.
struct EdgeWalk {
  i64 x = 0, r = 0, d = 1, xStep = 0, rStep = 0;
  void Start(const Vertex& a, const Vertex& b, i64 y) {
    const i64 dy = static_cast<i64>(b.y) - a.y, dx = static_cast<i64>(b.x) - a.x;
    d = 16 * dy;
    const i64 n = static_cast<i64>(a.x) * dy + (16 * y - a.y) * dx;
    // x = ceil(n / d) and r from one division (its remainder has n's sign).
    const i64 q = n / d, rem = n % d;
    x = q + (rem > 0);
    r = rem > 0 ? d - rem : -rem;
    // n grows by 16 dx a row: x by floor(16 dx / d), r by what is left.
    const i64 qs = 16 * dx / d, rems = 16 * dx % d;
    xStep = qs - (rems < 0);
    rStep = rems < 0 ? rems + d : rems;
  }
  void Step() {
    // Without a branch: whether the remainder goes below zero follows the edge's
    // slope in no pattern a predictor learns.
    r -= rStep;
    const i64 under = r >> 63;  // -1 when r < 0
    r += d & under;
    x += xStep - under;
  }
};

void DrawPoint(Context& c, const Vertex& v) {
  const i64 x = (static_cast<i64>(v.x) + 8) >> 4, y = (static_cast<i64>(v.y) + 8) >> 4;
  if (x < c.sx0 || x > c.sx1 || y < c.sy0 || y > c.sy1) return;
  Planes pl;
  pl.x0 = 16 * x;
  pl.y0 = 16 * y;
  SetConstant(pl, v, false);
  RowBatch(c, pl).Add(static_cast<int>(y), static_cast<int>(x), static_cast<int>(x) + 1);
}

// The rows of a triangle in the scissor's rows [yStart, yEnd]: its planes worked out
// into pl, out.Begin(pl) once they are (not when no row has a pixel inside the
// scissor), then its rows that have pixels and that out.Own keeps written at
// out.FreeRows() (at most out.FreeCount() at a time) and kept with out.Took. The same
// for a triangle drawn here (InlineRows) and one a drawing thread draws the rows of its
// bands of (BandRows).
template <typename Out>
void TriangleRows(const TriangleScope& t, const Vertex* in, i64 yStart, i64 yEnd, Planes& pl, Out& out) {
  // The vertices by y, vertices of equal y kept in their order.
  // (Conditional moves, not branches: the order follows no pattern.)
  const Vertex* v[3] = {&in[0], &in[1], &in[2]};
  auto order = [&v](int a, int b) {
    const bool swap = v[b]->y < v[a]->y;
    const Vertex* const lo = swap ? v[b] : v[a];
    const Vertex* const hi = swap ? v[a] : v[b];
    v[a] = lo;
    v[b] = hi;
  };
  order(0, 1);
  order(1, 2);
  order(0, 1);
  const Vertex &v0 = *v[0], &v1 = *v[1], &v2 = *v[2];
  const i64 area = static_cast<i64>(v1.x - v0.x) * (v2.y - v0.y) - static_cast<i64>(v2.x - v0.x) * (v1.y - v0.y);
  if (area == 0) return;

  // The edges' x at each row, rounded up (the first pixel at or right of them): the
  // long edge v0-v2, and the short edge v0-v1 above v1, v1-v2 from it on.
  // Rows [yStart, yMid) lie above v1 (16 y < v1.y), the rest from it on.
  const bool longEdgeLeft = area > 0;  // the middle vertex lies right of the long edge
  const i64 yMid = std::clamp<i64>(Ceil16(v1.y), yStart, yEnd + 1);
  const i64 sx0 = t.sx0, sx1 = t.sx1 + 1;
  EdgeWalk longEdge, shortEdge;
  longEdge.Start(v0, v2, yStart);
  if (yStart < yMid)
    shortEdge.Start(v0, v1, yStart);
  else
    shortEdge.Start(v1, v2, yStart);
  // The first row with a pixel inside the scissor, before any plane is worked out: thin
  // and far triangles often cover none.
  i64 yFirst = yStart;
  for (;;) {
    const i64 xl = longEdge.x, xs = shortEdge.x;
    if (std::max<i64>(longEdgeLeft ? xl : xs, sx0) < std::min<i64>(longEdgeLeft ? xs : xl, sx1)) break;
    if (++yFirst > yEnd) return;
    longEdge.Step();
    shortEdge.Step();
    if (yFirst == yMid) shortEdge.Start(v1, v2, yMid);
  }

  // The ones this context's triangles set are all set again below, the others stay as
  // they are (zero).
  pl.x0 = v0.x;
  pl.y0 = v0.y;
  const i64 ex1 = v1.x - v0.x, ey1 = v1.y - v0.y, ex2 = v2.x - v0.x, ey2 = v2.y - v0.y;
  auto gradients = [&](int i, i64 a0, i64 a1, i64 a2) {
    const i64 d1 = a1 - a0, d2 = a2 - a0;
    Plane& p = pl.p[i];
    p.base = a0 << 16;
    // Attribute differences are below 2^34 and edge sizes below 2^18, so the cross
    // products fit 64 bits; scaled by 2^20 they do too while below 2^42.
    const i64 nx = d1 * ey2 - d2 * ey1, ny = d2 * ex1 - d1 * ex2;
    constexpr i64 kFits = i64{1} << 42;
    auto gradient = [area](i64 n) {
      return n < kFits && n > -kFits ? std::clamp(n * (16 << 16) / area, -kGradientLimit, kGradientLimit)
                                     : Clamp64(Divide(i128{n} * (16 << 16), area), kGradientLimit);
    };
    p.gx = gradient(nx);
    p.gy = gradient(ny);
  };
  // Kicked vertices lie less than 2^17 apart (a loaded state's queued ones may lie
  // anywhere): colour and fog, which differ by less than 2^8, then give cross products
  // below 2^26 and gradients below 2^46, inside the limit with no test. (ey1 lies
  // between 0 and ey2; each of the others lies in [-2^17, 2^17) when it plus 2^17 is
  // below 2^18, and so is their bitwise or.)
  constexpr i64 kNear = i64{1} << 17;
  const bool near = (static_cast<std::uint64_t>(ex1 + kNear) | static_cast<std::uint64_t>(ex2 + kNear) |
                     static_cast<std::uint64_t>(ey2 + kNear)) < 2 * kNear;
  // A channel's gradients follow from its differences alone: a channel the same at
  // every vertex (alpha, mostly) has none, and one whose differences are those of the
  // channel before (grey light: red, green and blue alike) takes its gradients without
  // dividing again.
  i64 lastD1 = 0, lastD2 = 0, lastGx = 0, lastGy = 0;
  auto byteGradients = [&](int i, i64 a0, i64 a1, i64 a2) {
    const i64 d1 = a1 - a0, d2 = a2 - a0;
    Plane& p = pl.p[i];
    p.base = a0 << 16;
    if ((d1 | d2) == 0) {
      p.gx = p.gy = 0;
      return;
    }
    if (d1 != lastD1 || d2 != lastD2) {
      lastD1 = d1, lastD2 = d2;
      lastGx = (d1 * ey2 - d2 * ey1) * (16 << 16) / area;
      lastGy = (d2 * ex1 - d1 * ex2) * (16 << 16) / area;
    }
    p.gx = lastGx;
    p.gy = lastGy;
  };
  // Each attribute read straight from the vertices (no choice by index per plane).
  const unsigned used = t.gradientPlanes;
  // The colour the same at every vertex (most of a race's triangles): no gradients,
  // the four channels compared at once.
  auto colour = [](const Vertex& vertex) {
    std::uint32_t rgba;
    std::memcpy(&rgba, reinterpret_cast<const unsigned char*>(&vertex) + offsetof(Vertex, r), 4);
    return rgba;
  };
  static_assert(offsetof(Vertex, g) == offsetof(Vertex, r) + 1 && offsetof(Vertex, b) == offsetof(Vertex, r) + 2 &&
                offsetof(Vertex, a) == offsetof(Vertex, r) + 3);
  constexpr unsigned kColour = (2u << kA) - 1;
  if ((used & kColour) == kColour && colour(v0) == colour(v1) && colour(v0) == colour(v2)) {
    pl.p[kR] = Plane{i64{v0.r} << 16, 0, 0};
    pl.p[kG] = Plane{i64{v0.g} << 16, 0, 0};
    pl.p[kB] = Plane{i64{v0.b} << 16, 0, 0};
    pl.p[kA] = Plane{i64{v0.a} << 16, 0, 0};
    if (used & 1u << kF) byteGradients(kF, v0.f, v1.f, v2.f);
  } else if (near) {
    if (used & 1u << kR) byteGradients(kR, v0.r, v1.r, v2.r);
    if (used & 1u << kG) byteGradients(kG, v0.g, v1.g, v2.g);
    if (used & 1u << kB) byteGradients(kB, v0.b, v1.b, v2.b);
    if (used & 1u << kA) byteGradients(kA, v0.a, v1.a, v2.a);
    if (used & 1u << kF) byteGradients(kF, v0.f, v1.f, v2.f);
  } else {
    if (used & 1u << kR) gradients(kR, v0.r, v1.r, v2.r);
    if (used & 1u << kG) gradients(kG, v0.g, v1.g, v2.g);
    if (used & 1u << kB) gradients(kB, v0.b, v1.b, v2.b);
    if (used & 1u << kA) gradients(kA, v0.a, v1.a, v2.a);
    if (used & 1u << kF) gradients(kF, v0.f, v1.f, v2.f);
  }
  if (used & 1u << kZ) gradients(kZ, v0.z, v1.z, v2.z);
  if (used & 1u << kU) gradients(kU, v0.u, v1.u, v2.u);
  if (used & 1u << kV) gradients(kV, v0.v, v1.v, v2.v);
  if (t.stq) {
    // Both gradients of a plane in the two lanes of one division (the same bits as two
    // scalar ones): x (d1 ey2 - d2 ey1) / farea, y (d2 ex1 - d1 ex2) / farea.
    typedef double D2 __attribute__((vector_size(16)));
    const D2 farea = D2{} + static_cast<double>(area) / 16.0;  // 1/16 px^2 -> gradients per pixel
    const D2 e1 = {static_cast<double>(ey2), static_cast<double>(ex1)};
    const D2 e2 = {static_cast<double>(ey1), static_cast<double>(ex2)};
    auto floatPlane = [&](float a0, float a1, float a2) {
      const double d1 = static_cast<double>(a1) - a0, d2 = static_cast<double>(a2) - a0;
      const D2 g = (D2{d1, d2} * e1 - D2{d2, d1} * e2) / farea;
      return FloatPlane{a0, static_cast<float>(g[0]), static_cast<float>(g[1])};
    };
    pl.s = floatPlane(v0.s, v1.s, v2.s);
    pl.t = floatPlane(v0.t, v1.t, v2.t);
    pl.q = floatPlane(v0.q, v1.q, v2.q);
  }
  if (!t.iip) SetConstant(pl, in[2], true);  // flat: the colour of the last vertex

  // The rows from the first with a pixel on (that out keeps), the edges where the
  // search left them.
  out.Begin(pl);
  // Written straight into the batch's free rows: every row is stored and only a row
  // with pixels kept (no branch on it, no count kept in memory from row to row).
  auto rows = [&](i64 from, i64 to) {
    for (i64 y = from; y < to;) {
      SpanRow* const first = out.FreeRows();
      SpanRow* next = first;
      const i64 stop = std::min<i64>(to, y + out.FreeCount());
      for (; y < stop; ++y) {
        const i64 xl = longEdge.x, xs = shortEdge.x;
        const i64 xa = std::max<i64>(longEdgeLeft ? xl : xs, sx0), xb = std::min<i64>(longEdgeLeft ? xs : xl, sx1);
        *next = SpanRow{static_cast<int>(y), static_cast<int>(xa), static_cast<int>(xb)};
        next += (xa < xb) & out.Own(y);
        longEdge.Step();
        shortEdge.Step();
      }
      out.Took(static_cast<int>(next - first));
    }
  };
  if (yFirst < yMid) {
    rows(yFirst, yMid);
    if (yMid <= yEnd) shortEdge.Start(v1, v2, yMid);
  }
  rows(std::max(yFirst, yMid), yEnd + 1);
}


// A triangle's rows in a drawing thread's bands, into its kernel for them.
class BandRows {
 public:
  BandRows(const SpanSetup& p, const TriangleShared& t, TriangleWork& w, const std::uint8_t* owner, int me)
      : m_p(p), m_t(t), m_w(w), m_owner(owner), m_me(me) {}
  ~BandRows() {
    if (m_count) m_kernel(m_p, *m_pl, m_w.rows, m_count);
  }
  BandRows(const BandRows&) = delete;
  BandRows& operator=(const BandRows&) = delete;

  void Begin(const Planes& pl) {
    m_pl = &pl;
    bool shaded = m_p.fge && pl.p[kF].gx != 0;
    for (int i = kR; i <= kA; ++i) shaded = shaded || pl.p[i].gx != 0;
    const bool flatDepth = pl.p[kZ].gx == 0;
    if (m_w.kernels != m_t.kernels) {
      m_w.kernels = m_t.kernels;
      for (auto& row : m_w.chosen) std::fill(std::begin(row), std::end(row), nullptr);
    }
    SpanKernel& chosen = m_w.chosen[shaded][flatDepth];
    if (!chosen) chosen = RowBatch::Choose(*m_t.kernels, m_p, pl, shaded);
    m_kernel = chosen;
  }
  bool Own(i64 y) const { return m_owner[(y >> 3) & 255] == m_me; }
  SpanRow* FreeRows() { return m_w.rows + m_count; }
  int FreeCount() const { return kRows - m_count; }
  void Took(int count) {
    m_count += count;
    if (m_count == kRows) {
      m_kernel(m_p, *m_pl, m_w.rows, m_count);
      m_count = 0;
    }
  }

 private:
  static constexpr int kRows = kTriangleWorkRows;
  const SpanSetup& m_p;
  const TriangleShared& m_t;
  TriangleWork& m_w;
  const std::uint8_t* m_owner;
  int m_me;
  const Planes* m_pl = nullptr;
  SpanKernel m_kernel = nullptr;
  int m_count = 0;
};

// A triangle's rows drawn here, into the batch of its context's kernel.
class InlineRows {
 public:
  explicit InlineRows(Context& c) : m_c(c) {}
  void Begin(const Planes& pl) { m_batch.emplace(m_c, pl); }
  static constexpr bool Own(i64) { return true; }
  SpanRow* FreeRows() { return m_batch->FreeRows(); }
  int FreeCount() const { return m_batch->FreeCount(); }
  void Took(int count) { m_batch->Took(count); }

 private:
  Context& m_c;
  std::optional<RowBatch> m_batch;
};

// A triangle handed to the drawing threads, its context's CLUT colours and texels
// looked up first, as a batch of its rows would; false where the context draws here.
bool ToThreads(Context& c, const Vertex* in, i64 yStart, i64 yEnd) {
  if (!c.lutLooked) RowBatch::LookUpLut(c);
  if (c.tme) LookUpTexels(c);
  if (!ToBands(c)) return false;
  QueueTriangle(c.span, TriangleShared{c.triangles, &ActiveSpanKernels()}, static_cast<int>(yStart),
                static_cast<int>(yEnd), in);
  return true;
}

void DrawTriangle(Context& c, const Vertex* in) {
  // A triangle wholly left or right of the scissor covers no pixel of it: its right
  // edges lie at or left of the first column's samples, or its left edges right of the
  // last column's. Neither this nor the rows it covers depends on the vertices' order,
  // so a quarter of a race's triangles go before they are put in order.
  const i64 xMin = std::min(std::min(in[0].x, in[1].x), in[2].x);
  const i64 xMax = std::max(std::max(in[0].x, in[1].x), in[2].x);
  if (xMax <= 16 * i64{c.sx0} || xMin > 16 * i64{c.sx1}) return;

  // The rows the triangle covers inside the scissor; none: nothing to set up.
  const i64 yStart = std::max<i64>(Ceil16(std::min(std::min(in[0].y, in[1].y), in[2].y)), c.sy0);
  const i64 yEnd = std::min<i64>(Ceil16(std::max(std::max(in[0].y, in[1].y), in[2].y)) - 1, c.sy1);
  if (yStart > yEnd) return;

  // With drawing threads, the triangle is set up by the threads whose bands it meets.
  if (Banded() && ToThreads(c, in, yStart, yEnd)) return;
  InlineRows out(c);
  TriangleRows(c.triangles, in, yStart, yEnd, c.trianglePlanes, out);
}

}  // namespace

void DrawQueuedTriangle(const SpanSetup& setup, const TriangleShared& shared, const QueuedTriangle& t,
                        TriangleWork& work, const std::uint8_t* owner, int me) {
  if (work.stamp != setup.stamp) {
    work.stamp = setup.stamp;
    work.planes = Planes{};
    work.kernels = nullptr;
  }
  BandRows out(setup, shared, work, owner, me);
  TriangleRows(shared.scope, t.v, t.yStart, t.yEnd, work.planes, out);
}

// A block's 64 words lie together whatever the arrangement inside it.
void FillBlocks(const BlockFill& f, const std::uint8_t* owner, int me) {
  typedef std::uint32_t V4 __attribute__((vector_size(16)));
  std::uint8_t* const mem = Mem();
  const std::uint32_t* const xParts = XParts(f.psm);
  const std::uint32_t keep = f.keep;
  const V4 set = V4{} + (f.value & ~keep), kept = V4{} + keep;
  for (int by = f.by0; by < f.by1; ++by) {
    if (owner && owner[by & 255] != me) continue;
    const std::uint32_t row = RowPart(f.psm, f.bp, f.bw, static_cast<std::uint32_t>(8 * by));
    for (int bx = f.bx0; bx < f.bx1; ++bx) {
      std::uint8_t* const block = mem + ((xParts[(8 * bx) & 2047] + row) & (kLocalMemorySize - 1));
      for (int i = 0; i < 256; i += 16) {
        V4 w = set;
        if (keep != 0) {
          std::memcpy(&w, block + i, 16);
          w = (w & kept) | set;
        }
        std::memcpy(block + i, &w, 16);
      }
    }
  }
}

namespace {

// The blocks of a fill, here or by the drawing threads.
void Fill(bool banded, const BlockFill& f) {
  if (banded)
    QueueFill(f);
  else
    FillBlocks(f);
}

// A sprite of one colour and depth that tests nothing (SpanKernels::constant) over
// 32-bit buffers is a fill: its whole blocks are filled here, a block at a time, and
// only the rows and columns of the blocks it covers in part go to the kernel. No
// pixel reads another's result, so the order of the writes does not matter.
// Returns false where the sprite does not go this way.
bool FillSprite(Context& c, const Planes& pl, i64 xa, i64 xb, i64 ya, i64 yb) {
  const SpanSetup& p = c.span;
  if (!ConstantRows(p, pl, false) || p.scanmsk >= 2) return false;
  const int bx0 = static_cast<int>((xa + 7) >> 3), bx1 = static_cast<int>(xb >> 3);
  const int by0 = static_cast<int>((ya + 7) >> 3), by1 = static_cast<int>(yb >> 3);
  if (bx0 >= bx1 || by0 >= by1) return false;
  const bool banded = ToBands(c);
  const auto byte = [](const Plane& plane) { return static_cast<std::uint32_t>(std::clamp<i64>(plane.base >> 16, 0, 255)); };
  const std::uint32_t alpha = byte(pl.p[kA]);
  if (p.fbmsk != 0xffffffffu) {
    const std::uint32_t colour = byte(pl.p[kR]) | byte(pl.p[kG]) << 8 | byte(pl.p[kB]) << 16 |
                                 (p.fba ? alpha | 0x80 : alpha) << 24;
    Fill(banded, BlockFill{c.fpsm, c.fbp, c.fbw, bx0, bx1, by0, by1, colour, p.fbmsk});
  }
  if (p.zte && !p.zmsk) {
    const std::uint32_t depth =
        static_cast<std::uint32_t>(std::min<i64>(std::clamp<i64>(pl.p[kZ].base >> 16, 0, 0xffffffffll), p.zmax));
    Fill(banded, BlockFill{c.zpsm, c.zbp, c.fbw, bx0, bx1, by0, by1, depth, p.zpsm == kPsmZ32 ? 0 : 0xff000000u});
  }
  // The rest: whole rows above and below the blocks, the columns beside them.
  RowBatch spans(c, pl);
  for (i64 y = ya; y < yb; ++y) {
    if (y >= 8 * by0 && y < 8 * by1) {
      if (xa < 8 * bx0) spans.Add(static_cast<int>(y), static_cast<int>(xa), 8 * bx0);
      if (8 * bx1 < xb) spans.Add(static_cast<int>(y), 8 * bx1, static_cast<int>(xb));
    } else {
      spans.Add(static_cast<int>(y), static_cast<int>(xa), static_cast<int>(xb));
    }
  }
  return true;
}

// Sprites held back to be drawn as one stack: consecutive untextured sprites of one
// context over the same pixels (the render device's depth-fog tint sends columns of
// them at rising depth). The layers go to SpanKernels::flatStack, which reads and
// writes each pixel's buffer words once for all of them, when something else is about
// to be drawn or to touch memory (DrawHeldSprites).
struct HeldStack {
  int count = 0;
  i64 xa = 0, xb = 0, ya = 0, yb = 0;
  Planes layers[kStackLayers];
};
HeldStack g_held;
std::uint64_t g_heldNs = 0;  // host time drawing held stacks, while profiling

// Whether a sprite's pixels may be held for a stack: the flat kernel's pipeline
// (FlatRows) and not the constant one, and every pixel a buffer word of its own (its
// columns inside the buffer's width, its rows' pages fewer than memory's), so that
// drawing a pixel's layers together changes no bit from drawing them one after the
// other.
bool Stackable(const Context& c, const Planes& pl, i64 xa, i64 xb, i64 ya, i64 yb) {
  const SpanSetup& p = c.span;
  if (!FlatRows(p, false) || ConstantRows(p, pl, false)) return false;
  const i64 width = std::min<i64>(64 * i64{c.fbw}, 2048);
  return xb <= width && ((yb - 1) / 32 - ya / 32 + 1) * i64{c.fbw} <= kPageCount;
}

void DrawHeld(Context& c) {
  HeldStack& h = g_held;
  const int n = h.count;
  h.count = 0;
  if (n == 1) {
    RowBatch spans(c, h.layers[0]);
    for (i64 y = h.ya; y < h.yb; ++y) spans.Add(static_cast<int>(y), static_cast<int>(h.xa), static_cast<int>(h.xb));
    return;
  }
  const StackKernel kernel = ActiveSpanKernels().flatStack[c.span.abe][c.span.zte];
  if (ToBands(c))
    return QueueStack(c.span, kernel, h.layers, n, static_cast<int>(h.xa), static_cast<int>(h.xb),
                      static_cast<int>(h.ya), static_cast<int>(h.yb));
  constexpr int kRows = 256;
  SpanRow rows[kRows];
  for (i64 y = h.ya; y < h.yb;) {
    int count = 0;
    for (; count < kRows && y < h.yb; ++count, ++y)
      rows[count] = SpanRow{static_cast<int>(y), static_cast<int>(h.xa), static_cast<int>(h.xb)};
    kernel(c.span, h.layers, n, rows, count);
  }
}

// Holds a stackable sprite, drawing the stack held first where it covers other pixels
// or is full.
void HoldSprite(const Planes& pl, i64 xa, i64 xb, i64 ya, i64 yb) {
  HeldStack& h = g_held;
  if (h.count != 0 && (h.count == kStackLayers || h.xa != xa || h.xb != xb || h.ya != ya || h.yb != yb))
    DrawHeldSprites();
  if (h.count == 0) h.xa = xa, h.xb = xb, h.ya = ya, h.yb = yb;
  h.layers[h.count++] = pl;
  g_spritesHeld = true;
}

void DrawSprite(Context& c, const Vertex* in) {
  // Colour, Z and fog of the second vertex; U (S) follows x and V (T) follows y.
  Vertex a = in[0], b = in[1];
  if (a.x > b.x) {
    std::swap(a.x, b.x);
    std::swap(a.u, b.u);
    std::swap(a.s, b.s);
  }
  if (a.y > b.y) {
    std::swap(a.y, b.y);
    std::swap(a.v, b.v);
    std::swap(a.t, b.t);
  }
  if (a.x == b.x || a.y == b.y) return;
  Planes pl;
  pl.x0 = a.x;
  pl.y0 = a.y;
  SetConstant(pl, in[1], false);
  // U and V differ by less than 2^14, so the scaled differences fit 64 bits.
  pl.p[kU] = Plane{static_cast<i64>(a.u) << 16,
                   Clamp64(i64{b.u - a.u} * (16 << 16) / (i64{b.x} - a.x), kGradientLimit), 0};
  pl.p[kV] = Plane{static_cast<i64>(a.v) << 16, 0,
                   Clamp64(i64{b.v - a.v} * (16 << 16) / (i64{b.y} - a.y), kGradientLimit)};
  pl.s = FloatPlane{a.s, static_cast<float>((static_cast<double>(b.s) - a.s) * 16.0 / (b.x - a.x)), 0};
  pl.t = FloatPlane{a.t, 0, static_cast<float>((static_cast<double>(b.t) - a.t) * 16.0 / (b.y - a.y))};
  const i64 xa = std::max<i64>(CeilDiv(a.x, 16), c.sx0), xb = std::min<i64>(CeilDiv(b.x, 16), c.sx1 + 1);
  const i64 ya = std::max<i64>(CeilDiv(a.y, 16), c.sy0), yb = std::min<i64>(CeilDiv(b.y, 16), c.sy1 + 1);
  if (xa >= xb || ya >= yb) return;
  if (Stackable(c, pl, xa, xb, ya, yb)) return HoldSprite(pl, xa, xb, ya, yb);
  DrawHeldSprites();
  if (FillSprite(c, pl, xa, xb, ya, yb)) return;
  RowBatch spans(c, pl);  // the texture looked up
  if (c.tme && c.fst && CommonPipeline(c.span)) {
    // Text and HUD sprites: rows that may read their texels a row at a time.
    const SpanKernel kernel = ActiveSpanKernels().commonSprite;
    constexpr int kRows = 64;
    SpanRow rows[kRows];
    for (i64 y = ya; y < yb;) {
      int count = 0;
      for (; count < kRows && y < yb; ++count, ++y)
        rows[count] = SpanRow{static_cast<int>(y), static_cast<int>(xa), static_cast<int>(xb)};
      spans.Draw(kernel, rows, count);
    }
    return;
  }
  for (i64 y = ya; y < yb; ++y) spans.Add(static_cast<int>(y), static_cast<int>(xa), static_cast<int>(xb));
}

void DrawLine(Context& c, const Vertex* in) {
  // One pixel per column (or row) of the major axis, half-open like the other
  // primitives: from ceil(start) up to but not including ceil(end). The minor
  // coordinate is rounded to the nearest pixel.
  Vertex a = in[0], b = in[1];
  const i64 dx = static_cast<i64>(b.x) - a.x, dy = static_cast<i64>(b.y) - a.y;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  if ((xMajor ? dx : dy) < 0) std::swap(a, b);
  const i64 major = xMajor ? static_cast<i64>(b.x) - a.x : static_cast<i64>(b.y) - a.y;
  if (major == 0) return;
  const i64 minor = xMajor ? static_cast<i64>(b.y) - a.y : static_cast<i64>(b.x) - a.x;
  Planes pl;
  pl.x0 = a.x;
  pl.y0 = a.y;
  for (int i = 0; i < kAttrCount; ++i) {
    // Attributes differ by less than 2^33, so the scaled differences fit 64 bits.
    const i64 g = Clamp64((AttrValue(b, i) - AttrValue(a, i)) * (16 << 16) / major, kGradientLimit);
    pl.p[i] = xMajor ? Plane{AttrValue(a, i) << 16, g, 0} : Plane{AttrValue(a, i) << 16, 0, g};
  }
  auto fp = [&](float fa, float fb) {
    const float g = static_cast<float>((static_cast<double>(fb) - fa) * 16.0 / static_cast<double>(major));
    return xMajor ? FloatPlane{fa, g, 0} : FloatPlane{fa, 0, g};
  };
  pl.s = fp(a.s, b.s);
  pl.t = fp(a.t, b.t);
  pl.q = fp(a.q, b.q);
  if (!c.iip) SetConstant(pl, in[1], true);
  const i64 start = CeilDiv(xMajor ? a.x : a.y, 16), end = CeilDiv(xMajor ? b.x : b.y, 16);
  const i64 a0 = xMajor ? a.x : a.y, m0 = xMajor ? a.y : a.x;
  RowBatch spans(c, pl);
  for (i64 i = start; i < end; ++i) {
    const i64 m = m0 + FloorDiv((16 * i - a0) * minor, major);  // minor position in 1/16
    const i64 j = (m + 8) >> 4;
    const i64 px = xMajor ? i : j, py = xMajor ? j : i;
    if (px < c.sx0 || px > c.sx1 || py < c.sy0 || py > c.sy1) continue;
    // The planes vary along the major axis only, so the minor position does not matter.
    spans.Add(static_cast<int>(py), static_cast<int>(px), static_cast<int>(px) + 1);
  }
}

// The context of the last primitive, kept while no register it reads has changed.
Context g_context;
std::uint64_t g_contextStamp = 0;  // the State::contextStamp it was made for; 0: none
bool g_contextDrawable = false;
bool g_contextDrew = false;  // a primitive has been drawn with it

void DrawPrimitiveUnprofiled(State& s, int type, const Vertex* v) {
  // A held stack goes on only with sprites of its context.
  if (g_held.count != 0 && (type != 6 || s.contextStamp != g_contextStamp)) DrawHeldSprites();
  if (s.contextStamp != g_contextStamp) {
    // The pages the context leaving may have written count as written now.
    FlushDrawingWrites();
    g_contextDrawable = MakeContext(s, &g_context);
    g_contextStamp = s.contextStamp;
  }
  if (!g_contextDrawable) return;
  Context& c = g_context;
  // A transfer that only compares its words goes on writing them before the
  // primitive may draw where they go.
  if (const PageSet* transfer = MatchingTransferPages()) {
    if (c.framePages.Meets(*transfer) || (c.span.zte && c.depthPages.Meets(*transfer))) StopMatchingTransfer(s);
  }
  g_contextDrew = true;
  switch (type) {
    case 0: DrawPoint(c, v[0]); break;
    case 1:
    case 2: DrawLine(c, v); break;
    case 3:
    case 4:
    case 5: DrawTriangle(c, v); break;
    case 6: DrawSprite(c, v); break;
    default: break;
  }
}

DrawProfile g_profile;

}  // namespace

void DrawHeldStack() {
  g_spritesHeld = false;
  if (g_held.count == 0) return;
  if (!g_profile.on) return DrawHeld(g_context);
  const auto start = std::chrono::steady_clock::now();
  DrawHeld(g_context);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  g_profile.ns[kDrawSprite] += static_cast<std::uint64_t>(ns.count());
  g_heldNs += static_cast<std::uint64_t>(ns.count());
}

void FlushDrawingWrites() {
  DrawHeldSprites();
  if (!g_contextDrew) return;
  // Textures in the top bytes of words see no write of a buffer that keeps them.
  const SpanSetup& p = g_context.span;
  MarkWritten(g_context.framePages, !p.frame16 && (p.fbmsk >> 24) == 0xff);
  if (p.zte) MarkWritten(g_context.depthPages, p.zmsk || p.zpsm == kPsmZ24);
  g_contextDrew = false;
}

DrawProfile& Profile() { return g_profile; }

namespace {

// Out of line, so that DrawPrimitive takes no stack frame of its own when not profiling.
[[gnu::noinline]] void DrawPrimitiveProfiled(State& s, int type, const Vertex* v) {
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t heldBefore = g_heldNs;
  DrawPrimitiveUnprofiled(s, type, v);
  // Held stacks drawn on the way count as sprites (DrawHeldSprites), not as this.
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start) -
                  std::chrono::nanoseconds(g_heldNs - heldBefore);
  const bool textured = g_contextDrawable && g_context.tme;
  const DrawKind kind = type == 6 ? kDrawSprite
                        : type < 3 ? kDrawPointOrLine
                                   : (textured ? kDrawTexturedTriangle : kDrawUntextured);
  g_profile.ns[kind] += static_cast<std::uint64_t>(ns.count());
  ++g_profile.primitives[kind];
}

}  // namespace

void DrawPrimitive(State& s, int type, const Vertex* v) {
  if (g_profile.on) return DrawPrimitiveProfiled(s, type, v);
  DrawPrimitiveUnprofiled(s, type, v);
}

}  // namespace host::gs::detail
