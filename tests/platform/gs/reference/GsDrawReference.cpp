// The reference for the drawing of the graphics synthesiser model: the rasteriser and
// the pixel pipeline as they were before the span kernels (platform/gs/GsSpan*), one
// pixel at a time, kept as they were. The differential test draws the same primitives
// through both and compares every pixel. Only the entry point's name differs.
//
// Rasterisation and the pixel pipeline of the graphics synthesiser model.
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
// along it; S, T and Q are single-precision planes, divided per pixel.
#include "platform/gs/GsState.h"
#include "platform/gs/GsTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host::gs::detail {
namespace {

using i64 = std::int64_t;
using i128 = __int128;

constexpr std::uint32_t kAddrMask = kLocalMemorySize - 1;

i64 FloorDiv(i64 n, i64 d) {  // d > 0
  i64 q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}
i64 CeilDiv(i64 n, i64 d) { return -FloorDiv(-n, d); }  // d > 0

i64 Clamp64(i128 v, i64 limit) {
  if (v > limit) return limit;
  if (v < -limit) return -limit;
  return static_cast<i64>(v);
}

constexpr i64 kGradientLimit = i64{1} << 50;
constexpr i64 kValueLimit = i64{1} << 60;

// ---------------------------------------------------------------------------------
// Per-primitive set-up of the pixel pipeline.

struct Context {
  // Frame buffer.
  std::uint32_t fpsm = 0, fbp = 0, fbw = 0, fbmsk = 0;
  const std::uint32_t* fx = nullptr;
  bool frame32 = false, frame24 = false, frame16 = false;
  // Depth buffer.
  std::uint32_t zpsm = 0, zbp = 0, zmax = 0;
  const std::uint32_t* zx = nullptr;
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
  bool iip = false, tme = false, fst = false, fge = false;
  int fogR = 0, fogG = 0, fogB = 0;
  float scaleU = 0, scaleV = 0;  // 2^TW * 16, 2^TH * 16
  TextureUnit tex;
  // Clipping.
  int sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
  int scanmsk = 0;
};

bool MakeContext(const State& s, Context* out) {
  Context& c = *out;
  const std::uint64_t attr = (s.reg[kRegPrmodecont] & 1) ? s.reg[kRegPrim] : s.reg[kRegPrmode];
  const int ctxt = static_cast<int>(Field(attr, 9, 1));
  c.iip = Field(attr, 3, 1);
  c.tme = Field(attr, 4, 1);
  c.fge = Field(attr, 5, 1);
  c.abe = Field(attr, 6, 1);
  c.fst = Field(attr, 8, 1);
  if (Field(attr, 7, 1)) ReportOnce("antialiasing (AA1), drawn without", attr);

  const std::uint64_t frame = s.reg[kRegFrame1 + ctxt];
  c.fbp = static_cast<std::uint32_t>(Field(frame, 0, 9)) * 32;
  c.fbw = static_cast<std::uint32_t>(Field(frame, 16, 6));
  c.fpsm = static_cast<std::uint32_t>(Field(frame, 24, 6));
  c.fbmsk = static_cast<std::uint32_t>(frame >> 32);
  c.fx = XParts(c.fpsm);
  if (!c.fx) {
    ReportOnce("frame buffer of an 8-bit or 4-bit storage mode", frame);
    return false;
  }
  c.frame24 = c.fpsm == kPsmCt24 || c.fpsm == kPsmZ24;
  c.frame16 = BitsPerPixel(c.fpsm) == 16;
  c.frame32 = !c.frame24 && !c.frame16;
  if (c.frame24) c.fbmsk |= 0xff000000;  // 24-bit formats never write the top byte

  const std::uint64_t zbuf = s.reg[kRegZbuf1 + ctxt];
  c.zbp = static_cast<std::uint32_t>(Field(zbuf, 0, 9)) * 32;
  c.zpsm = 0x30 | static_cast<std::uint32_t>(Field(zbuf, 24, 4));
  c.zmsk = Field(zbuf, 32, 1);
  c.zx = XParts(c.zpsm);
  if (!c.zx) {
    ReportOnce("depth buffer storage mode", zbuf);
    c.zpsm = kPsmZ32;
    c.zx = XParts(c.zpsm);
  }
  c.zmax = c.zpsm == kPsmZ32 ? 0xffffffff : (c.zpsm == kPsmZ24 ? 0xffffff : 0xffff);

  const std::uint64_t test = s.reg[kRegTest1 + ctxt];
  c.ate = Field(test, 0, 1);
  c.atst = static_cast<int>(Field(test, 1, 3));
  c.aref = static_cast<int>(Field(test, 4, 8));
  c.afail = static_cast<int>(Field(test, 12, 2));
  c.date = Field(test, 14, 1);
  c.datm = Field(test, 15, 1);
  c.zte = Field(test, 16, 1);
  c.ztst = static_cast<int>(Field(test, 17, 2));

  const std::uint64_t alpha = s.reg[kRegAlpha1 + ctxt];
  c.ba = static_cast<int>(Field(alpha, 0, 2));
  c.bb = static_cast<int>(Field(alpha, 2, 2));
  c.bc = static_cast<int>(Field(alpha, 4, 2));
  c.bd = static_cast<int>(Field(alpha, 6, 2));
  c.fix = static_cast<int>(Field(alpha, 32, 8));
  c.pabe = Field(s.reg[kRegPabe], 0, 1);
  c.colclamp = Field(s.reg[kRegColclamp], 0, 1);
  c.fba = Field(s.reg[kRegFba1 + ctxt], 0, 1);
  // Dithering only reaches 16-bit frame buffers; 32-bit and 24-bit ones keep every bit.
  c.dither = Field(s.reg[kRegDthe], 0, 1) && c.frame16;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      int e = static_cast<int>(Field(s.reg[kRegDimx], 16 * y + 4 * x, 3));
      c.dimx[y][x] = e >= 4 ? e - 8 : e;
    }
  }

  const std::uint64_t fogcol = s.reg[kRegFogcol];
  c.fogR = static_cast<int>(Field(fogcol, 0, 8));
  c.fogG = static_cast<int>(Field(fogcol, 8, 8));
  c.fogB = static_cast<int>(Field(fogcol, 16, 8));
  if (c.tme) {
    c.tex = MakeTextureUnit(s, ctxt, c.fst);
    c.scaleU = static_cast<float>(16 << c.tex.tw);
    c.scaleV = static_cast<float>(16 << c.tex.th);
  }

  const std::uint64_t scissor = s.reg[kRegScissor1 + ctxt];
  c.sx0 = static_cast<int>(Field(scissor, 0, 11));
  c.sx1 = static_cast<int>(Field(scissor, 16, 11));
  c.sy0 = static_cast<int>(Field(scissor, 32, 11));
  c.sy1 = static_cast<int>(Field(scissor, 48, 11));
  c.scanmsk = static_cast<int>(Field(s.reg[kRegScanmsk], 0, 2));
  return c.sx0 <= c.sx1 && c.sy0 <= c.sy1;
}

// ---------------------------------------------------------------------------------
// The pixel pipeline.

struct Fragment {
  int r, g, b, a, f;
  std::uint32_t z;
  std::int32_t u, v;
  float s, t, q;
};

std::uint32_t Load32(const std::uint8_t* mem, std::uint32_t a) {
  std::uint32_t v;
  std::memcpy(&v, mem + a, 4);
  return v;
}
void Store32(std::uint8_t* mem, std::uint32_t a, std::uint32_t v) { std::memcpy(mem + a, &v, 4); }
std::uint32_t Load16(const std::uint8_t* mem, std::uint32_t a) {
  std::uint16_t v;
  std::memcpy(&v, mem + a, 2);
  return v;
}
void Store16(std::uint8_t* mem, std::uint32_t a, std::uint32_t v) {
  auto h = static_cast<std::uint16_t>(v);
  std::memcpy(mem + a, &h, 2);
}

std::int32_t TexelFixed(float v) {
  // Coordinates far outside any texture (or from Q = 0) saturate instead of overflowing.
  if (!(v > -1073741824.0f)) return v != v ? 0 : -1073741824;
  if (!(v < 1073741824.0f)) return 1073741824;
  // Floor without a library call: truncate, then step down when that rounded up.
  const auto i = static_cast<std::int32_t>(v);
  return static_cast<float>(i) > v ? i - 1 : i;
}

int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

struct Colour {
  int r, g, b, a;
};

// The source colour: the fragment's colour through the texture function and fog.
template <bool kTextured>
[[gnu::always_inline]] inline Colour SourceColour(const Context& c, const Fragment& f) {
  int r = f.r, g = f.g, b = f.b, a = f.a;
  if constexpr (kTextured) {
    std::int32_t u, v;
    int lod;
    if (c.fst) {
      u = f.u;
      v = f.v;
      lod = c.tex.k;
    } else {
      u = TexelFixed(f.s / f.q * c.scaleU);
      v = TexelFixed(f.t / f.q * c.scaleV);
      lod = LevelOfDetail(c.tex, f.q);
    }
    const std::uint32_t t = SampleTexture(c.tex, u, v, lod);
    const int tr = t & 0xff, tg = (t >> 8) & 0xff, tb = (t >> 16) & 0xff, ta = t >> 24;
    const int av = a;
    switch (c.tex.tfx) {
      case 0:  // modulate, 0x80 = 1.0
        r = (r * tr) >> 7;
        g = (g * tg) >> 7;
        b = (b * tb) >> 7;
        if (c.tex.tcc) a = (av * ta) >> 7;
        break;
      case 1:  // decal
        r = tr;
        g = tg;
        b = tb;
        if (c.tex.tcc) a = ta;
        break;
      case 2:  // highlight
        r = ((r * tr) >> 7) + av;
        g = ((g * tg) >> 7) + av;
        b = ((b * tb) >> 7) + av;
        if (c.tex.tcc) a = ta + av;
        break;
      default:  // highlight 2
        r = ((r * tr) >> 7) + av;
        g = ((g * tg) >> 7) + av;
        b = ((b * tb) >> 7) + av;
        if (c.tex.tcc) a = ta;
        break;
    }
    r = std::min(r, 255);
    g = std::min(g, 255);
    b = std::min(b, 255);
    a = std::min(a, 255);
  }

  if (c.fge) {
    const int fog = f.f;
    r = (fog * r + (255 - fog) * c.fogR) >> 8;
    g = (fog * g + (255 - fog) * c.fogG) >> 8;
    b = (fog * b + (255 - fog) * c.fogB) >> 8;
  }
  return {r, g, b, a};
}

// What a pixel that reaches the buffers writes.
struct Writes {
  bool frame, depth;
  std::uint32_t fbmsk;
};

// The alpha test; false when the pixel is dropped entirely.
[[gnu::always_inline]] inline bool AlphaTest(const Context& c, int a, Writes* w) {
  *w = {true, c.zte && !c.zmsk, c.fbmsk};
  if (!c.ate) return true;
  bool pass;
  switch (c.atst) {
    case 0: pass = false; break;
    case 1: pass = true; break;
    case 2: pass = a < c.aref; break;
    case 3: pass = a <= c.aref; break;
    case 4: pass = a == c.aref; break;
    case 5: pass = a >= c.aref; break;
    case 6: pass = a > c.aref; break;
    default: pass = a != c.aref; break;
  }
  if (pass) return true;
  switch (c.afail) {
    case 0: return false;                   // keep: nothing written
    case 1: w->depth = false; break;        // frame buffer only
    case 2: w->frame = false; break;        // depth buffer only
    default:                                // colour without alpha or depth
      w->depth = false;
      if (c.frame32) w->fbmsk |= 0xff000000;
      break;
  }
  return true;
}

// The destination alpha test on a frame buffer with alpha (not 24-bit).
[[gnu::always_inline]] inline bool DestinationPasses(const Context& c, const std::uint8_t* mem, std::uint32_t faddr) {
  const bool destBit = c.frame16 ? (Load16(mem, faddr) >> 15) & 1 : Load32(mem, faddr) >> 31;
  return destBit == c.datm;
}

// The depth test of z (already limited to the buffer's range), writing it on a pass
// when asked.
[[gnu::always_inline]] inline bool DepthPasses(const Context& c, std::uint8_t* mem, std::uint32_t zaddr, std::uint32_t z,
                                               bool write) {
  std::uint32_t zd;
  if (c.zpsm == kPsmZ32) zd = Load32(mem, zaddr);
  else if (c.zpsm == kPsmZ24) zd = Load32(mem, zaddr) & 0xffffff;
  else zd = Load16(mem, zaddr);
  bool pass;
  switch (c.ztst) {
    case 0: pass = false; break;
    case 1: pass = true; break;
    case 2: pass = z >= zd; break;
    default: pass = z > zd; break;
  }
  if (!pass) return false;
  if (write) {
    if (c.zpsm == kPsmZ32) Store32(mem, zaddr, z);
    else if (c.zpsm == kPsmZ24) Store32(mem, zaddr, (Load32(mem, zaddr) & 0xff000000) | z);
    else Store16(mem, zaddr, z);
  }
  return true;
}

// A frame-buffer write: the stored bits and the bits of the buffer that are kept.
struct FrameWord {
  std::uint32_t value, keep;
};

// The final colour (after blending and dithering) limited, given FBA and packed in
// the frame buffer's format, with the write mask in the same format.
[[gnu::always_inline]] inline FrameWord PackFrame(const Context& c, int r, int g, int b, int a, std::uint32_t fbmsk) {
  if (c.colclamp) {
    r = Clamp255(r);
    g = Clamp255(g);
    b = Clamp255(b);
  } else {
    r &= 0xff;
    g &= 0xff;
    b &= 0xff;
  }
  if (c.fba) a |= 0x80;
  if (c.frame16) {
    const std::uint32_t m = (fbmsk >> 3 & 0x1f) | (fbmsk >> 11 & 0x1f) << 5 | (fbmsk >> 19 & 0x1f) << 10 |
                            (fbmsk >> 31) << 15;
    const std::uint32_t v = static_cast<std::uint32_t>(r >> 3 | (g >> 3) << 5 | (b >> 3) << 10 | (a >> 7) << 15);
    return {v, m};
  }
  const std::uint32_t v = static_cast<std::uint32_t>(r | g << 8 | b << 16) | static_cast<std::uint32_t>(a) << 24;
  return {v, fbmsk};
}

[[gnu::always_inline]] inline void StoreFrame(const Context& c, std::uint8_t* mem, std::uint32_t faddr, FrameWord w) {
  if (c.frame16) Store16(mem, faddr, (Load16(mem, faddr) & w.keep) | (w.value & ~w.keep));
  else if (w.keep == 0) Store32(mem, faddr, w.value);
  else Store32(mem, faddr, (Load32(mem, faddr) & w.keep) | (w.value & ~w.keep));
}

template <bool kTextured>
[[gnu::always_inline]] inline void ShadePixel(const Context& c, std::uint8_t* mem, int x, int y, std::uint32_t frow,
                                              std::uint32_t zrow, const Fragment& f) {
  const Colour src = SourceColour<kTextured>(c, f);
  int r = src.r, g = src.g, b = src.b, a = src.a;
  Writes w;
  if (!AlphaTest(c, a, &w)) return;

  const std::uint32_t faddr = (c.fx[x] + frow) & kAddrMask;
  if (c.date) {
    // 24-bit frame buffers hold no alpha: the destination test lets nothing through.
    if (c.frame24) return;
    if (!DestinationPasses(c, mem, faddr)) return;
  }
  if (c.zte && !DepthPasses(c, mem, (c.zx[x] + zrow) & kAddrMask, std::min(f.z, c.zmax), w.depth)) return;
  if (!w.frame || w.fbmsk == 0xffffffff) return;

  if (c.abe && (!c.pabe || (a & 0x80))) {
    // The destination as RGBA8; 24-bit buffers read alpha 0x80, 16-bit ones 0x80 or 0.
    std::uint32_t dest;
    if (c.frame16) {
      const std::uint32_t d = Load16(mem, faddr);
      dest = (d & 0x1f) << 3 | ((d >> 5) & 0x1f) << 11 | ((d >> 10) & 0x1f) << 19 | ((d & 0x8000) ? 0x80000000u : 0);
    } else {
      dest = Load32(mem, faddr);
      if (c.frame24) dest = (dest & 0xffffff) | 0x80000000u;
    }
    const int cs[3] = {r, g, b};
    const int cd[3] = {static_cast<int>(dest & 0xff), static_cast<int>((dest >> 8) & 0xff),
                       static_cast<int>((dest >> 16) & 0xff)};
    const int ad = static_cast<int>(dest >> 24);
    const int factor = c.bc == 0 ? a : (c.bc == 1 ? ad : (c.bc == 2 ? c.fix : 0));
    int out[3];
    for (int i = 0; i < 3; ++i) {
      const int va = c.ba == 0 ? cs[i] : (c.ba == 1 ? cd[i] : 0);
      const int vb = c.bb == 0 ? cs[i] : (c.bb == 1 ? cd[i] : 0);
      const int vd = c.bd == 0 ? cs[i] : (c.bd == 1 ? cd[i] : 0);
      out[i] = (((va - vb) * factor) >> 7) + vd;
    }
    r = out[0];
    g = out[1];
    b = out[2];
  }
  if (c.dither) {
    const int d = c.dimx[y & 3][x & 3];
    r += d;
    g += d;
    b += d;
  }
  StoreFrame(c, mem, faddr, PackFrame(c, r, g, b, a, w.fbmsk));
}

// ---------------------------------------------------------------------------------
// Interpolation.

enum Attr { kR, kG, kB, kA, kF, kZ, kU, kV, kAttrCount };

// value(px, py) = base + floor((gx * (16 px - x0) + gy * (16 py - y0)) / 16), in 16.16.
struct Plane {
  i64 base = 0, gx = 0, gy = 0;
  i64 At(i64 x0, i64 y0, i64 px, i64 py) const {
    i128 d = static_cast<i128>(gx) * (16 * px - x0) + static_cast<i128>(gy) * (16 * py - y0);
    i128 q = d >= 0 ? d / 16 : -((-d + 15) / 16);
    return Clamp64(static_cast<i128>(base) + q, kValueLimit);
  }
};

struct FloatPlane {
  float base = 0, gx = 0, gy = 0;  // per pixel
  float At(float x0, float y0, int px, int py) const {
    return base + gx * (static_cast<float>(px) - x0) + gy * (static_cast<float>(py) - y0);
  }
};

// The attribute planes of a primitive, anchored at (x0, y0) in 1/16 pixel.
struct Planes {
  i64 x0 = 0, y0 = 0;
  Plane p[kAttrCount];
  FloatPlane s, t, q;
};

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

std::uint32_t ClampZ(i64 v) { return v < 0 ? 0 : (v > 0xffffffffll ? 0xffffffffu : static_cast<std::uint32_t>(v)); }
std::int32_t ClampI32(i64 v) {
  return static_cast<std::int32_t>(std::clamp<i64>(v, -(i64{1} << 30), i64{1} << 30));
}
int ClampByte(i64 v) { return static_cast<int>(std::clamp<i64>(v, 0, 255)); }

// Span drawing. A primitive picks one span function for all its rows from the
// stages it uses, so the per-pixel loop evaluates and steps only the attributes
// those stages read; an attribute nobody reads is never computed.

using SpanFunction = void (*)(const Context& c, std::uint8_t* mem, const Planes& pl, int y, int xa, int xb);

bool RowMasked(const Context& c, int y) { return (c.scanmsk == 2 && (y & 1) == 0) || (c.scanmsk == 3 && (y & 1) == 1); }

// The fragment's colour and fog at the start of a span.
[[gnu::always_inline]] inline void StartColour(const i64* val, Fragment* f) {
  f->r = ClampByte(val[kR] >> 16);
  f->g = ClampByte(val[kG] >> 16);
  f->b = ClampByte(val[kB] >> 16);
  f->a = ClampByte(val[kA] >> 16);
  f->f = ClampByte(val[kF] >> 16);
}

// Draws pixels [xa, xb) of row y with the planes evaluated exactly at xa. kShaded:
// colour or fog changes along the row; otherwise they are taken once.
template <bool kTextured, bool kShaded>
void DrawSpanWith(const Context& c, std::uint8_t* mem, const Planes& pl, int y, int xa, int xb) {
  if (xa >= xb || RowMasked(c, y)) return;
  const bool uv = kTextured && c.fst, stq = kTextured && !c.fst;
  i64 val[kAttrCount] = {}, step[kAttrCount] = {};
  for (int i = 0; i < kAttrCount; ++i) {
    const bool used = i <= kA || (i == kF && c.fge) || (i == kZ && c.zte) || ((i == kU || i == kV) && uv);
    if (!used) continue;
    val[i] = pl.p[i].At(pl.x0, pl.y0, xa, y);
    step[i] = pl.p[i].gx;
  }
  float s = 0, t = 0, q = 0;
  if (stq) {
    const float fx0 = static_cast<float>(pl.x0) / 16.0f, fy0 = static_cast<float>(pl.y0) / 16.0f;
    s = pl.s.At(fx0, fy0, xa, y);
    t = pl.t.At(fx0, fy0, xa, y);
    q = pl.q.At(fx0, fy0, xa, y);
  }
  const std::uint32_t frow = RowPart(c.fpsm, c.fbp, c.fbw, static_cast<std::uint32_t>(y));
  const std::uint32_t zrow = RowPart(c.zpsm, c.zbp, c.fbw, static_cast<std::uint32_t>(y));
  Fragment f{};
  StartColour(val, &f);
  for (int x = xa; x < xb; ++x) {
    if constexpr (kShaded) StartColour(val, &f);
    f.z = ClampZ(val[kZ] >> 16);
    if constexpr (kTextured) {
      f.u = ClampI32(val[kU] >> 16);
      f.v = ClampI32(val[kV] >> 16);
      f.s = s;
      f.t = t;
      f.q = q;
    }
    ShadePixel<kTextured>(c, mem, x, y, frow, zrow, f);
    if constexpr (kShaded) {
      for (int i = kR; i <= kF; ++i) val[i] += step[i];
    }
    val[kZ] += step[kZ];
    if constexpr (kTextured) {
      val[kU] += step[kU];
      val[kV] += step[kV];
      s += pl.s.gx;
      t += pl.t.gx;
      q += pl.q.gx;
    }
  }
}

// A span of one colour with no texture, blending or dithering (clears, flat
// fills): the written word is the same for every pixel, so the loop only runs the
// destination and depth tests and stores it.
void DrawFlatSpan(const Context& c, std::uint8_t* mem, const Planes& pl, int y, int xa, int xb) {
  if (xa >= xb || RowMasked(c, y)) return;
  i64 val[kAttrCount] = {};
  for (int i = kR; i <= kF; ++i) val[i] = pl.p[i].At(pl.x0, pl.y0, xa, y);
  Fragment f{};
  StartColour(val, &f);
  const Colour src = SourceColour<false>(c, f);
  Writes w;
  if (!AlphaTest(c, src.a, &w)) return;
  if (c.date && c.frame24) return;  // no alpha to test: nothing passes
  const bool frameOut = w.frame && w.fbmsk != 0xffffffff;
  const FrameWord word = PackFrame(c, src.r, src.g, src.b, src.a, w.fbmsk);
  i64 z = 0, zstep = 0;
  if (c.zte) {
    z = pl.p[kZ].At(pl.x0, pl.y0, xa, y);
    zstep = pl.p[kZ].gx;
  }
  const std::uint32_t frow = RowPart(c.fpsm, c.fbp, c.fbw, static_cast<std::uint32_t>(y));
  const std::uint32_t zrow = RowPart(c.zpsm, c.zbp, c.fbw, static_cast<std::uint32_t>(y));
  for (int x = xa; x < xb; ++x, z += zstep) {
    const std::uint32_t faddr = (c.fx[x] + frow) & kAddrMask;
    if (c.date && !DestinationPasses(c, mem, faddr)) continue;
    if (c.zte && !DepthPasses(c, mem, (c.zx[x] + zrow) & kAddrMask, std::min(ClampZ(z >> 16), c.zmax), w.depth)) continue;
    if (frameOut) StoreFrame(c, mem, faddr, word);
  }
}

SpanFunction ChooseSpan(const Context& c, const Planes& pl) {
  bool shaded = c.fge && pl.p[kF].gx != 0;
  for (int i = kR; i <= kA; ++i) shaded = shaded || pl.p[i].gx != 0;
  if (c.tme) return shaded ? DrawSpanWith<true, true> : DrawSpanWith<true, false>;
  if (!shaded && !c.abe && !c.dither) return DrawFlatSpan;
  return shaded ? DrawSpanWith<false, true> : DrawSpanWith<false, false>;
}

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

void DrawPoint(const Context& c, const Vertex& v) {
  const i64 x = (static_cast<i64>(v.x) + 8) >> 4, y = (static_cast<i64>(v.y) + 8) >> 4;
  if (x < c.sx0 || x > c.sx1 || y < c.sy0 || y > c.sy1) return;
  Planes pl;
  pl.x0 = 16 * x;
  pl.y0 = 16 * y;
  SetConstant(pl, v, false);
  ChooseSpan(c, pl)(c, Mem(), pl, static_cast<int>(y), static_cast<int>(x), static_cast<int>(x) + 1);
}

void DrawTriangle(const Context& c, const Vertex* in) {
  const Vertex* v[3] = {&in[0], &in[1], &in[2]};
  std::stable_sort(v, v + 3, [](const Vertex* a, const Vertex* b) { return a->y < b->y; });
  const Vertex &v0 = *v[0], &v1 = *v[1], &v2 = *v[2];
  const i64 area = static_cast<i64>(v1.x - v0.x) * (v2.y - v0.y) - static_cast<i64>(v2.x - v0.x) * (v1.y - v0.y);
  if (area == 0) return;

  Planes pl;
  pl.x0 = v0.x;
  pl.y0 = v0.y;
  const i64 ex1 = v1.x - v0.x, ey1 = v1.y - v0.y, ex2 = v2.x - v0.x, ey2 = v2.y - v0.y;
  for (int i = 0; i < kAttrCount; ++i) {
    const i128 d1 = AttrValue(v1, i) - AttrValue(v0, i), d2 = AttrValue(v2, i) - AttrValue(v0, i);
    Plane& p = pl.p[i];
    p.base = AttrValue(v0, i) << 16;
    p.gx = Clamp64((d1 * ey2 - d2 * ey1) * (16 << 16) / area, kGradientLimit);
    p.gy = Clamp64((d2 * ex1 - d1 * ex2) * (16 << 16) / area, kGradientLimit);
  }
  const double farea = static_cast<double>(area) / 16.0;  // 1/16 px^2 -> gradients per pixel
  auto floatPlane = [&](float a0, float a1, float a2) {
    const double d1 = static_cast<double>(a1) - a0, d2 = static_cast<double>(a2) - a0;
    return FloatPlane{a0, static_cast<float>((d1 * ey2 - d2 * ey1) / farea),
                      static_cast<float>((d2 * ex1 - d1 * ex2) / farea)};
  };
  pl.s = floatPlane(v0.s, v1.s, v2.s);
  pl.t = floatPlane(v0.t, v1.t, v2.t);
  pl.q = floatPlane(v0.q, v1.q, v2.q);
  if (!c.iip) SetConstant(pl, in[2], true);  // flat: the colour of the last vertex

  // Exact x of an edge at row y, rounded up: the first pixel at or right of it.
  auto edgeX = [](const Vertex& a, const Vertex& b, i64 y) {
    const i64 dy = b.y - a.y;
    return CeilDiv(static_cast<i64>(a.x) * dy + (16 * y - a.y) * (b.x - a.x), 16 * dy);
  };
  const bool longEdgeLeft = area > 0;  // the middle vertex lies right of the long edge
  const i64 yStart = std::max<i64>(CeilDiv(v0.y, 16), c.sy0);
  const i64 yEnd = std::min<i64>(CeilDiv(v2.y, 16) - 1, c.sy1);
  std::uint8_t* mem = Mem();
  const SpanFunction drawSpan = ChooseSpan(c, pl);
  for (i64 y = yStart; y <= yEnd; ++y) {
    const i64 xl = edgeX(v0, v2, y);
    const i64 xs = 16 * y < v1.y ? edgeX(v0, v1, y) : edgeX(v1, v2, y);
    i64 xa = longEdgeLeft ? xl : xs, xb = longEdgeLeft ? xs : xl;
    xa = std::max<i64>(xa, c.sx0);
    xb = std::min<i64>(xb, c.sx1 + 1);
    if (xa < xb) drawSpan(c, mem, pl, static_cast<int>(y), static_cast<int>(xa), static_cast<int>(xb));
  }
}

void DrawSprite(const Context& c, const Vertex* in) {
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
  pl.p[kU] = Plane{static_cast<i64>(a.u) << 16, Clamp64(i128{b.u - a.u} * (16 << 16) / (b.x - a.x), kGradientLimit), 0};
  pl.p[kV] = Plane{static_cast<i64>(a.v) << 16, 0, Clamp64(i128{b.v - a.v} * (16 << 16) / (b.y - a.y), kGradientLimit)};
  pl.s = FloatPlane{a.s, static_cast<float>((static_cast<double>(b.s) - a.s) * 16.0 / (b.x - a.x)), 0};
  pl.t = FloatPlane{a.t, 0, static_cast<float>((static_cast<double>(b.t) - a.t) * 16.0 / (b.y - a.y))};
  const i64 xa = std::max<i64>(CeilDiv(a.x, 16), c.sx0), xb = std::min<i64>(CeilDiv(b.x, 16), c.sx1 + 1);
  const i64 ya = std::max<i64>(CeilDiv(a.y, 16), c.sy0), yb = std::min<i64>(CeilDiv(b.y, 16), c.sy1 + 1);
  std::uint8_t* mem = Mem();
  const SpanFunction drawSpan = ChooseSpan(c, pl);
  for (i64 y = ya; y < yb; ++y) drawSpan(c, mem, pl, static_cast<int>(y), static_cast<int>(xa), static_cast<int>(xb));
}

void DrawLine(const Context& c, const Vertex* in) {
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
    const i64 g = Clamp64(i128{AttrValue(b, i) - AttrValue(a, i)} * (16 << 16) / major, kGradientLimit);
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
  std::uint8_t* mem = Mem();
  const SpanFunction drawSpan = ChooseSpan(c, pl);
  for (i64 i = start; i < end; ++i) {
    const i64 m = m0 + FloorDiv((16 * i - a0) * minor, major);  // minor position in 1/16
    const i64 j = (m + 8) >> 4;
    const i64 px = xMajor ? i : j, py = xMajor ? j : i;
    if (px < c.sx0 || px > c.sx1 || py < c.sy0 || py > c.sy1) continue;
    // The planes vary along the major axis only, so the minor position does not matter.
    drawSpan(c, mem, pl, static_cast<int>(py), static_cast<int>(px), static_cast<int>(px) + 1);
  }
}

}  // namespace

void ReferenceDrawPrimitive(State& s, int type, const Vertex* v) {
  Context c;
  if (!MakeContext(s, &c)) return;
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

}  // namespace host::gs::detail
