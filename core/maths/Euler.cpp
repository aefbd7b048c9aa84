/*
 * Decodes packed Euler order codes and builds the rotation matrix that an Euler record describes.
 * Euler_RotationMatrix decodes the order, swaps and negates the angles as the frame and parity
 * bits require, then fills the matrix through the axis indices i, j and k, so one set of formulas
 * covers every axis sequence.
 */
#include "core/maths/Euler.h"

EulerOrder Euler_DecodeOrder(std::uint32_t order) {
  static constexpr int kSafe[4] = {0, 1, 2, 0};
  static constexpr int kNext[4] = {1, 2, 0, 1};
  EulerOrder o{};
  o.f = static_cast<int>(order & 1);
  o.s = static_cast<int>((order >> 1) & 1);
  o.n = static_cast<int>((order >> 2) & 1);
  // kSafe maps an inner-axis field of 3 to axis 0, so every code gives an axis from 0 to 2; kNext
  // gives the next axis in cyclic order.
  o.i = kSafe[(order >> 3) & 3];
  // For code 0, i = 0 and n = 0, so j = kNext[0] = 1 and k = kNext[1] = 2; with parity 1, j
  // becomes 2 and k becomes 1.
  o.j = kNext[o.i + o.n];
  o.k = kNext[o.i + 1 - o.n];
  o.h = o.s ? o.k : o.i;
  return o;
}

void Euler_RotationMatrix(float out[9], const Euler& euler, float (*sine)(float), float (*cosine)(float)) {
  const EulerOrder o = Euler_DecodeOrder(euler.order);
  float ti = euler.x, tj = euler.y, th = euler.z;
  // With rotating axes, the first and third angles swap places.
  if (o.f) {
    const float t = ti;
    ti = th;
    th = t;
  }
  // Odd parity reverses the sense of all three angles.
  if (o.n) {
    ti = -ti;
    tj = -tj;
    th = -th;
  }
  const float ci = cosine(ti), cj = cosine(tj), ch = cosine(th);
  const float si = sine(ti), sj = sine(tj), sh = sine(th);
  const float cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
  const int i = o.i, j = o.j, k = o.k;
  auto m = [out](int r, int c) -> float& { return out[3 * r + c]; };
  // A repeated first axis uses a different set of products.
  if (o.s) {
    m(i, i) = cj;
    m(i, j) = sj * si;
    m(i, k) = sj * ci;
    m(j, i) = sj * sh;
    m(j, j) = -cj * ss + cc;
    m(j, k) = -cj * cs - sc;
    m(k, i) = -sj * ch;
    m(k, j) = cj * sc + cs;
    m(k, k) = cj * cc - ss;
  } else {
    m(i, i) = cj * ch;
    m(i, j) = sj * sc - cs;
    m(i, k) = sj * cc + ss;
    m(j, i) = cj * sh;
    m(j, j) = sj * ss + cc;
    m(j, k) = sj * cs - sc;
    m(k, i) = -sj;
    m(k, j) = cj * si;
    m(k, k) = cj * ci;
  }
}
