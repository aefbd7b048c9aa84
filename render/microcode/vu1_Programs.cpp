// The VU1 programs: arithmetic helpers, set-up and main entries, the batch dispatch and
// the utility entries.
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/maths/math_Float.h"
#include "platform/devices/DeviceFault.h"
#include "render/microcode/vu1_ConstantBlock.h"
#include "render/microcode/vu1_Microcode.h"
#include "render/microcode/vu1_Programs_local.h"

namespace vu1 {

using CB = vu1_ConstantBlock;

// ---- Programs -----------------------------------------------------------------------

namespace {

const char* const kKindNames[] = {"transform", "lit", "reflection (facing)", "reflection", "sprites",
                                  "coloured strips", "textured strips"};

// Rows r of a 4 x 4 product A × B (A's rows at a, B's at b), in the unit's order.
void MultiplyRows(const Quad* a, const Quad* b, Quad* out, int rows) {
  for (int r = 0; r < rows; ++r) out[r] = ToQuad(Transform(b, ToVec(a[r])));
}

// Loads vf1-vf4, vf13-vf16 and (kinds 1 to 3) vf5-vf8 from the given matrices, and keeps
// the screen matrix at 287-290.
void LoadMatrices(VuUnit& vu, const Kind& k, const Quad* screen, const Quad* clip, const Quad* lights) {
  host::vu::Registers& r = vu.Regs();
  for (int i = 0; i < 4; ++i) {
    r.vf[1 + i] = screen[i];
    r.vf[13 + i] = clip[i];
    vu.Data(CB::kCombinedMatrix + i) = screen[i];
  }
  if (k.kind >= 1 && k.kind <= 3) {
    for (int i = 0; i < 3; ++i) r.vf[5 + i] = lights[i];
    r.vf[8] = vu.Data(CB::kAmbient);
  }
}

const Quad* Rows(VuUnit& vu, std::uint32_t address) {
  vu.Data(address + 3);  // bound check of the last row
  return &vu.Data(address);
}

}  // namespace

const Kind* FindMain(std::uint32_t address) {
  for (const Kind& k : kKinds) {
    if (k.main == address) return &k;
  }
  return nullptr;
}

Batch OpenBatch(VuUnit& vu, const char* program, std::uint32_t inQwords, std::uint32_t outQwords) {
  Batch b{};
  b.top = vu.Top();
  b.out = b.top + CB::kOutputOffset;
  b.n = vu.Data(b.top).w[0] & 0x7fff;
  const std::uint32_t in = 1 + b.n * inQwords;
  const std::uint32_t out = 1 + b.n * outQwords;
  if (in > CB::kOutputOffset || out > CB::kOutputOffset) {
    host::DeviceFault("VU1 %s: a batch of %u at quadword %u needs %u quadwords of input and %u of output; "
                      "each must fit in %u",
                      program, b.n, b.top, in, out, CB::kOutputOffset);
  }
  if (b.out + out > vu.DataQwords()) {
    host::DeviceFault("VU1 %s: the output of a batch of %u at quadword %u (quadwords %u to %u) runs past the "
                      "end of data memory",
                      program, b.n, b.top, b.out, b.out + out - 1);
  }
  return b;
}

std::uint32_t Main(VuUnit& vu, const Kind& k) {
  Quad& current = vu.Data(CB::kCurrentProgram);
  current.w[0] = k.main;
  host::vu::Registers& r = vu.Regs();
  if (k.kind == 4) {
    const Quad* s = Rows(vu, CB::kClipToScreen);
    r.vf[21] = s[0];
    r.vf[27] = s[1];
    r.vf[30] = s[2];
    r.vf[31] = s[3];
  } else {
    r.vi[10] = 0x7fff;
    r.vi[14] = 1024;
  }
  return StopAddress(k);
}

std::uint32_t WorldSetUp(VuUnit& vu, const Kind& k) {
  for (int i = 0; i < 4; ++i) {
    Quad row{};
    row.SetF(i, 1.0f);
    vu.Data(CB::kObjectMatrix + i) = row;
  }
  LoadMatrices(vu, k, Rows(vu, CB::kWorldToScreen), Rows(vu, CB::kWorldToClip), Rows(vu, CB::kLightDirections));
  return Main(vu, k);
}

std::uint32_t ObjectSetUp(VuUnit& vu, const Kind& k) {
  const Quad* object = Rows(vu, CB::kObjectMatrix);
  Quad screen[4], clip[4], lights[3];
  MultiplyRows(object, Rows(vu, CB::kWorldToScreen), screen, 4);
  MultiplyRows(object, Rows(vu, CB::kWorldToClip), clip, 4);
  // The light directions in object space: row r = Σc O[r][c] · L[c], so that a normal in
  // object space meets them as its rotated self meets the world directions.
  const Quad* l = Rows(vu, CB::kLightDirections);
  for (int r = 0; r < 3; ++r) {
    const Vec4 o = ToVec(object[r]);
    lights[r] = ToQuad((ToVec(l[0]) * o.x + ToVec(l[1]) * o.y) + ToVec(l[2]) * o.z);
  }
  LoadMatrices(vu, k, screen, clip, lights);
  return Main(vu, k);
}

namespace {

// "program <main entry> (<kind>)", the name a fault message gives a program; made once,
// not for every batch.
const char* ProgramName(const Kind& k) {
  static const auto names = [] {
    std::array<std::array<char, 48>, kKindCount> n{};
    for (int i = 0; i < kKindCount; ++i) {
      std::snprintf(n[i].data(), n[i].size(), "program %u (%s)", kKinds[i].main, kKindNames[kKinds[i].kind]);
    }
    return n;
  }();
  const std::ptrdiff_t i = &k - kKinds;
  return i >= 0 && i < kKindCount ? names[static_cast<std::size_t>(i)].data() : "program";
}

}  // namespace

std::uint32_t RunBatch(VuUnit& vu, const Kind& k) {
  const Batch b = OpenBatch(vu, ProgramName(k), k.inQwords, k.outQwords);
  vu.Data(CB::kClipAreaOffset).w[0] = 0;
  switch (k.kind) {
    case 1: LightBatch(vu, b); break;
    case 2: ReflectBatch(vu, b, true); break;
    case 3: ReflectBatch(vu, b, false); break;
    case 4: SpriteBatch(vu, b); return StopAddress(k);
    case 5: StripBatch(vu, b, false); return StopAddress(k);
    case 6: StripBatch(vu, b, true); return StopAddress(k);
    default: break;
  }
  if (k.variant == 0) TransformBatch(vu, b, k.inQwords, 0);
  else ClipBatch(vu, b, k.inQwords, 0);
  return StopAddress(k);
}

std::uint32_t JumpToCurrentProgram(VuUnit& vu, const char* from) {
  // The jump takes the address's low bits, as the program counter wraps in micro memory.
  const std::uint32_t address = vu.Data(CB::kCurrentProgram).w[0] % host::vu::kVu1MicroInstructions;
  for (const Kind& k : kKinds) {
    if (address == k.main) return Main(vu, k);
    if (address == k.main - 3) return ObjectSetUp(vu, k);
    if (address == k.main - 8) return WorldSetUp(vu, k);
  }
  host::DeviceFault("VU1 %s: the current program's address at quadword %u is %u, which is not the entry of a "
                    "program",
                    from, CB::kCurrentProgram, address);
}

// ---- Utility entries ----------------------------------------------------------------

namespace {

std::uint32_t SendBlock(VuUnit& vu, const char* program) {
  const Batch b = OpenBatch(vu, program, 1, 1);
  for (std::uint32_t i = 0; i <= b.n; ++i) vu.Data(b.out + i) = vu.Data(b.top + i);
  vu.XgKick(b.out);
  return JumpToCurrentProgram(vu, program);
}

}  // namespace

std::uint32_t PassThrough(VuUnit& vu) { return SendBlock(vu, "program 1914 (GS registers)"); }

std::uint32_t RegisterPatch(VuUnit& vu) {
  const char* const name = "program 1934 (GS registers, patched)";
  const std::uint32_t top = vu.Top();
  if ((vu.Data(top).w[0] & 0x7fff) >= 1) {
    // y word of the first register write = clamp(base - y, minimum, maximum) & mask, in
    // the unit's 16-bit integer arithmetic.
    const Quad& p = vu.Data(CB::kPatch);
    const auto i16 = [](std::uint32_t v) { return static_cast<std::int16_t>(v & 0xffff); };
    Quad& write = vu.Data(top + 1);
    int v = i16(static_cast<std::uint32_t>(i16(p.w[1]) - i16(write.w[1])));
    if (v < i16(p.w[2])) v = i16(p.w[2]);
    if (v > i16(p.w[3])) v = i16(p.w[3]);
    write.w[1] = static_cast<std::uint32_t>(v & i16(p.w[0])) & 0xffff;
  }
  return SendBlock(vu, name);
}

std::uint32_t Nothing(VuUnit&) {
  // A NOP between a debug break and the end bit; it stops after the end bit's delay slot.
  return kVu1_EntryNothing + 2;
}

std::uint32_t FixedStrip(VuUnit& vu) {
  // Output vertices 4, 5, 8 and 9 start a new quad: a strip of twelve draws as three.
  constexpr std::uint64_t kBreaks = 1u << 4 | 1u << 5 | 1u << 8 | 1u << 9;
  const Kind* current = FindMain(vu.Data(CB::kCurrentProgram).w[0]);
  if (current == nullptr || current->kind != 0) return JumpToCurrentProgram(vu, "program 1569 (fixed strip)");
  const Batch b = OpenBatch(vu, "program 1569 (fixed strip)", current->inQwords, current->outQwords);
  vu.Data(CB::kClipAreaOffset).w[0] = 0;
  if (current->variant == 0) TransformBatch(vu, b, current->inQwords, kBreaks);
  else ClipBatch(vu, b, current->inQwords, kBreaks);
  return StopAddress(*current);
}

std::uint32_t ModelList(VuUnit& vu) {
  // One batch of a model list, processed by the program selected now (its layout is the
  // one that program reads); without such a program it goes back to the current one.
  const Kind* current = FindMain(vu.Data(CB::kCurrentProgram).w[0]);
  if (current == nullptr) return JumpToCurrentProgram(vu, "program 1701 (model list)");
  return RunBatch(vu, *current);
}

}  // namespace vu1
