// Kind 4: screen-aligned sprites around projected centres, culled against the view.
#include <algorithm>
#include <cmath>

#include "render/microcode/vu1_ConstantBlock.h"
#include "render/microcode/vu1_Programs_local.h"

namespace vu1 {

using CB = vu1_ConstantBlock;

namespace {

bool OutsideXy(Vec4 corner, float w) {
  const float limit = std::fabs(w);
  return corner.x > limit || corner.x < -limit || corner.y > limit || corner.y < -limit;
}

// A clip-space corner through the clip-to-screen rows kept in vf21, vf27, vf30, vf31,
// divided by its w.
Vec4 ToScreen(const host::vu::Registers& r, Vec4 c) {
  const Vec4 s = ((ToVec(r.vf[21]) * c.x + ToVec(r.vf[27]) * c.y) + ToVec(r.vf[30]) * c.z) + ToVec(r.vf[31]) * c.w;
  return s * Reciprocal(s.w);
}

}  // namespace

void SpriteBatch(VuUnit& vu, const Batch& b) {
  const host::vu::Registers& r = vu.Regs();
  const Vec4 sizeVector = ToVec(vu.Data(CB::kSpriteSize));
  const Quad constants = vu.Data(CB::kSpriteConstants);
  const float limit = constants.F(2);
  const float guard = constants.F(3);
  const Quad uv0 = ToQuad({0.0f, 0.0f, 0.0f, 1.0f});
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < b.n; ++i) {
    const std::uint32_t in = b.top + 1 + 2 * i;
    const Vec4 centre = ToVec(vu.Data(in));
    const Vec4 c = TransformPoint(&r.vf[13], centre);
    const Vec4 radius = sizeVector * centre.w;
    const Vec4 first = c + radius;
    const Vec4 second = c - radius;
    const float w = c.w + guard;
    if (OutsideXy(first, w) || OutsideXy(second, w)) continue;
    if (std::fabs(first.z) > std::fabs(first.w)) continue;
    const Vec4 s1 = ToScreen(r, first);
    const Vec4 s2 = ToScreen(r, second);
    // Minima first; x and y kept inside the GS's coordinate range.
    const auto clampXy = [limit](float v) { return std::min(std::max(v, 0.0f), limit); };
    const Vec4 lo = {clampXy(std::min(s1.x, s2.x)), clampXy(std::min(s1.y, s2.y)), std::min(s1.z, s2.z),
                     std::min(s1.w, s2.w)};
    const Vec4 hi = {clampXy(std::max(s1.x, s2.x)), clampXy(std::max(s1.y, s2.y)), std::max(s1.z, s2.z),
                     std::max(s1.w, s2.w)};
    const std::uint32_t out = b.out + 1 + 5 * kept;
    vu.Data(out) = vu.Data(in + 1);
    vu.Data(out + 1) = uv0;
    vu.Data(out + 2) = ToFixed4(lo);
    vu.Data(out + 3) = constants;
    vu.Data(out + 4) = ToFixed4(hi);
    ++kept;
  }
  Quad tag = vu.Data(b.top);
  tag.w[0] = (tag.w[0] & ~0xffffu) | 0x8000u | kept;
  vu.Data(b.out) = tag;
  vu.XgKick(b.out);
}

}  // namespace vu1
