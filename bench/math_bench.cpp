// The maths library's hot operations: the vector and matrix products of cameras,
// culling and skinning, quaternion blends of animation, and the deterministic
// elementary functions the simulation calls every step.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/maths/Matrix33.h"
#include "core/maths/Matrix44.h"
#include "core/maths/Quaternion.h"
#include "core/maths/Vector.h"
#include "core/maths/crt_Random.h"
#include "core/maths/math_Float.h"

namespace {

// Scales rand by 2/2^31 and subtracts 1, taking 0..2^31-1 onto [-1, 1); for example, 2^30 gives 0.
float NextUnit() { return static_cast<float>(crt::rand()) * (2.0f / 2147483648.0f) - 1.0f; }

// A rotation about two axes plus a translation of (1, 2, 3), so products involve every element and
// are not identity cases.
Matrix44 SampleMatrix44() {
  Matrix44 m;
  Matrix44::RotationY(m, 0.7f);
  Matrix44::RotateX(m, m, 0.3f);
  m.m[3][0] = 1.0f, m.m[3][1] = 2.0f, m.m[3][2] = 3.0f;
  return m;
}

void BM_Vec3_Cross(benchmark::State& state) {
  Vec4 a{0.3f, 0.5f, 0.8f, 1.0f}, b{-0.6f, 0.2f, 0.1f, 1.0f}, out;
  for (auto _ : state) {
    Vec3::Cross(a, out, b);
    // The inputs never change, so DoNotOptimize and ClobberMemory keep each iteration's store from
    // being dropped or hoisted out of the loop.
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Vec3_Cross);

void BM_Vec3_NormaliseInPlace(benchmark::State& state) {
  Vec4 v{0.3f, 0.5f, 0.8f, 1.0f};
  for (auto _ : state) {
    // A fresh copy on each iteration, so every call normalises the same vector of length about
    // 0.99 rather than one already of unit length.
    Vec4 w = v;
    Vec3::NormaliseInPlace(w);
    benchmark::DoNotOptimize(w);
  }
}
BENCHMARK(BM_Vec3_NormaliseInPlace);

void BM_Matrix44_Transform(benchmark::State& state) {
  const Matrix44 m = SampleMatrix44();
  Vec4 v{1.0f, 2.0f, 3.0f, 1.0f}, out;
  for (auto _ : state) {
    Matrix44::Transform(m, out, v);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Matrix44_Transform);

void BM_Matrix44_TransformArray(benchmark::State& state) {
  const Matrix44 m = SampleMatrix44();
  const int count = static_cast<int>(state.range(0));
  std::vector<Vec4> in(count), out(count);
  // A fixed seed gives the same 256 points on every run; items processed counts points, not calls.
  crt::srand(7);
  for (Vec4& v : in) v = Vec4{NextUnit(), NextUnit(), NextUnit(), 1.0f};
  for (auto _ : state) {
    Matrix44::TransformArray(m, out.data(), in.data(), count);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Matrix44_TransformArray)->Arg(256);

void BM_Matrix44_PreMultiply(benchmark::State& state) {
  const Matrix44 other = SampleMatrix44();
  Matrix44 m = SampleMatrix44();
  for (auto _ : state) {
    // m is updated in place, so each iteration multiplies the result of the previous one.
    Matrix44::PreMultiply(m, other);
    benchmark::DoNotOptimize(m);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Matrix44_PreMultiply);

void BM_Matrix33_Multiply(benchmark::State& state) {
  Matrix33 a, b, out;
  Matrix33::FromEuler(a, Euler{0, 0.1f, 0.2f, 0.3f});
  Matrix33::FromEuler(b, Euler{0, -0.4f, 0.5f, 0.6f});
  for (auto _ : state) {
    Matrix33::Multiply(out, a, b);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Matrix33_Multiply);

void BM_Quaternion_Multiply(benchmark::State& state) {
  Quaternion q{0.9f, 0.1f, 0.3f, 0.2f};
  const Quaternion r{0.8f, -0.2f, 0.4f, 0.1f};
  for (auto _ : state) {
    // Copying q first keeps the input of every multiply the same.
    Quaternion p = q;
    Quaternion::Multiply(p, r);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_Quaternion_Multiply);

void BM_Quaternion_Lerp(benchmark::State& state) {
  const Quaternion a{0.9f, 0.1f, 0.3f, 0.2f}, b{-0.8f, 0.2f, -0.4f, 0.1f};
  for (auto _ : state) {
    Quaternion q = a;
    // Blends a quarter of the way from a toward b, starting again from a on each iteration.
    Quaternion::Lerp(q, b, 0.25f);
    benchmark::DoNotOptimize(q);
  }
}
BENCHMARK(BM_Quaternion_Lerp);

void BM_Quaternion_Nlerp(benchmark::State& state) {
  const Quaternion a{0.9f, 0.1f, 0.3f, 0.2f}, b{-0.8f, 0.2f, -0.4f, 0.1f};
  for (auto _ : state) {
    Quaternion q = a;
    Quaternion::Nlerp(q, b, 0.5f);
    benchmark::DoNotOptimize(q);
  }
}
BENCHMARK(BM_Quaternion_Nlerp);

void BM_Float_SinCos(benchmark::State& state) {
  float x = 0.1f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Float_Sin(x) + Float_Cos(x));
    // x steps by 0.01 and wraps from above 6 back to -6, so the input varies and the call cannot
    // be hoisted.
    x += 0.01f;
    if (x > 6.0f) x = -6.0f;
  }
}
BENCHMARK(BM_Float_SinCos);

void BM_Float_Atan2(benchmark::State& state) {
  float y = -3.0f;
  for (auto _ : state) {
    // y sweeps -3 to 3 in steps of 0.01 against a fixed x of 1.5, covering angles on both sides of
    // zero.
    benchmark::DoNotOptimize(Float_Atan2(y, 1.5f));
    y += 0.01f;
    if (y > 3.0f) y = -3.0f;
  }
}
BENCHMARK(BM_Float_Atan2);

void BM_Float_Pow(benchmark::State& state) {
  float x = 0.5f;
  for (auto _ : state) {
    // The base sweeps 0.5 to 4 in steps of 0.01 with a fixed exponent of 2.2.
    benchmark::DoNotOptimize(Float_Pow(x, 2.2f));
    x += 0.01f;
    if (x > 4.0f) x = 0.5f;
  }
}
BENCHMARK(BM_Float_Pow);

}  // namespace
