// The clipping variants of kinds 0 to 3: every triangle a batch closes is tested
// against the six planes of the view; a triangle wholly outside one plane is dropped,
// one that crosses a plane is cut (Sutherland-Hodgman) and sent as a fan of its own.
#include "platform/devices/DeviceFault.h"
#include "render/microcode/vu1_ConstantBlock.h"
#include "render/microcode/vu1_Programs_local.h"

namespace vu1 {

using CB = vu1_ConstantBlock;

namespace {

// A polygon vertex in the work area: its clip position (for the plane distances), its
// position (for the screen transform, so that an uncut corner lands exactly where the
// strip puts it), colour as floats and texture coordinates.
struct ClipVertex {
  Vec4 clip;
  Vec4 position;
  Vec4 colour;
  Vec4 texture;
};

// A triangle cut by six planes has at most 3 + 6 corners.
constexpr int kMaxCorners = 9;

// The planes in cutting order: -z first, so that nothing behind the eye reaches the
// others. Signed distance, positive outside.
float Distance(const Vec4& c, int plane) {
  switch (plane) {
    case 0: return -c.z - c.w;
    case 1: return c.z - c.w;
    case 2: return -c.x - c.w;
    case 3: return c.x - c.w;
    case 4: return -c.y - c.w;
    default: return c.y - c.w;
  }
}

Vec4 Lerp(Vec4 a, Vec4 b, float t) { return a + (b - a) * t; }

// The point where the edge between an inside corner a (distance da <= 0) and an
// outside corner b (db > 0) meets the plane. The parameter is always taken from the
// inside end, so the two triangles that share an edge cut it at the same point.
ClipVertex Cut(const ClipVertex& a, float da, const ClipVertex& b, float db) {
  const float t = da / (da - db);
  return {Lerp(a.clip, b.clip, t), Lerp(a.position, b.position, t), Lerp(a.colour, b.colour, t),
          Lerp(a.texture, b.texture, t)};
}

int ClipAgainst(const ClipVertex* in, int count, ClipVertex* out, int plane) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const ClipVertex& prev = in[(i + count - 1) % count];
    const ClipVertex& cur = in[i];
    const float dp = Distance(prev.clip, plane);
    const float dc = Distance(cur.clip, plane);
    if (dc <= 0.0f) {
      if (dp > 0.0f) out[n++] = Cut(cur, dc, prev, dp);
      out[n++] = cur;
    } else if (dp <= 0.0f) {
      out[n++] = Cut(prev, dp, cur, dc);
    }
  }
  return n;
}

// Cuts the triangle and, when anything is left, sends it as a fan from the work area in
// use, which then alternates.
void ClipTriangle(VuUnit& vu, const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
  // Two polygon buffers used in turn; each pass adds at most one corner.
  ClipVertex polygons[2][kMaxCorners + 1];
  polygons[0][0] = a;
  polygons[0][1] = b;
  polygons[0][2] = c;
  int count = 3;
  int current = 0;
  for (int plane = 0; plane < 6 && count > 0; ++plane) {
    count = ClipAgainst(polygons[current], count, polygons[1 - current], plane);
    current = 1 - current;
  }
  if (count == 0) return;

  Quad& areaOffset = vu.Data(CB::kClipAreaOffset);
  const std::uint32_t offset = areaOffset.w[0] == CB::kClipAreaStride ? CB::kClipAreaStride : 0;
  const std::uint32_t packet = CB::kClipArea + offset;
  Quad tag = vu.Data(CB::kClipTag);
  tag.w[0] = (tag.w[0] & ~0xffffu) | 0x8000u | static_cast<std::uint32_t>(count);
  vu.Data(packet) = tag;
  for (int i = 0; i < count; ++i) {
    const ClipVertex& v = polygons[current][i];
    const Vec4 s = TransformPoint(&vu.Regs().vf[1], v.position);
    const float q = Reciprocal(s.w);
    const std::uint32_t out = packet + 1 + 3 * static_cast<std::uint32_t>(i);
    vu.Data(out) = ToQuad({v.texture.x * q, v.texture.y * q, v.texture.z * q, v.texture.w});
    vu.Data(out + 1) = ToInt0(v.colour);
    vu.Data(out + 2) = ToFixed4(s * q);
  }
  vu.XgKick(packet);
  areaOffset.w[0] = CB::kClipAreaStride - offset;
}

}  // namespace

void ClipBatch(VuUnit& vu, const Batch& b, std::uint32_t inQwords, std::uint64_t kickOff) {
  const Quad batchTag = vu.Data(b.top);
  // The fan tag of the batch's primitive byte lends its PRIM to the batch's tag.
  const std::uint32_t primByte = batchTag.w[3] & 0xff;
  const Quad& fan = vu.Data(CB::kFanTags + primByte);
  constexpr std::uint32_t kPrimBits = 0x7ffu << 15;  // PRIM in bits 47-57 of the tag
  Quad clipTag = batchTag;
  clipTag.w[1] = (clipTag.w[1] & ~kPrimBits) | (fan.w[1] & kPrimBits);
  vu.Data(CB::kClipTag) = clipTag;
  const bool triangleList = (primByte & 7) == 3;

  vu.Data(b.out) = batchTag;
  ClipVertex recent[3];
  std::uint32_t flags[3] = {0, 0, 0};
  for (std::uint32_t i = 0; i < b.n; ++i) {
    const std::uint32_t in = b.top + 1 + i * inQwords;
    const std::uint32_t out = b.out + 1 + i * 3;
    const Vec4 position = ToVec(vu.Data(in));
    const Vec4 s = TransformPoint(&vu.Regs().vf[1], position);
    const float q = Reciprocal(s.w);
    const Vec4 texture = ToVec(vu.Data(in + 2));
    vu.Data(out) = ToQuad({texture.x * q, texture.y * q, texture.z * q, texture.w});
    vu.Data(out + 1) = vu.Data(in + 1);
    vu.Data(out + 2) = ToFixed4(s * q);

    const Vec4 clip = TransformPoint(&vu.Regs().vf[13], position);
    recent[i % 3] = {clip, position, ToFloat0(vu.Data(in + 1)), texture};
    flags[i % 3] = ClipFlags(clip);

    const bool closes = triangleList ? i % 3 == 2 : i >= 2;
    if (kickOff >> i & 1) {
      vu.Data(out + 2).w[3] |= kNoKick;
      continue;
    }
    if (!closes) continue;
    const std::uint32_t any = flags[0] | flags[1] | flags[2];
    const std::uint32_t all = flags[0] & flags[1] & flags[2];
    if (any == 0) continue;
    if (all == 0) ClipTriangle(vu, recent[(i + 1) % 3], recent[(i + 2) % 3], recent[i % 3]);
    vu.Data(out + 2).w[3] |= kNoKick;
  }
  vu.XgKick(b.out);
}

}  // namespace vu1
