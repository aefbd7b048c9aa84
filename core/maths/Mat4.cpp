/*
 * Provides 4x4 float matrix helpers, stored row-major as m[4*r + c] and applied to column vectors
 * as M*v, along with small vector helpers. Most matrix routines build their result in a temporary
 * and copy it out at the end, so out may be the same object as an input. Single-axis rotations are
 * pre-multiplied onto the given matrix. The look-at, projection, lighting and screen helpers are
 * built from these pieces.
 */
#include "core/maths/Mat4.h"

#include <cstdarg>
#include <cstdio>

namespace {
float& At(Mat4& m, int r, int c) { return m[4 * r + c]; }
float At(const Mat4& m, int r, int c) { return m[4 * r + c]; }

void Assign(Mat4& dst, const Mat4& src) {
  for (int e = 0; e < 16; ++e) dst[e] = src[e];
}

enum class Axis { kX, kY, kZ };

// The rotation of the model tools about one axis, as a 4x4 with (0, 0, 0, 1) last.
void Rotation(Mat4& out, Axis axis, float a) {
  // For kX, row 1 is (0, c, -s) and row 2 is (0, s, c); for kY the -s term is at (0, 2) and +s at
  // (2, 0).
  const float c = Float_Cos(a), s = Float_Sin(a);
  Mat4_SetIdentity(out);
  switch (axis) {
    case Axis::kX:
      At(out, 1, 1) = c, At(out, 1, 2) = -s;
      At(out, 2, 1) = s, At(out, 2, 2) = c;
      break;
    case Axis::kY:
      At(out, 0, 0) = c, At(out, 0, 2) = -s;
      At(out, 2, 0) = s, At(out, 2, 2) = c;
      break;
    case Axis::kZ:
      At(out, 0, 0) = c, At(out, 0, 1) = -s;
      At(out, 1, 0) = s, At(out, 1, 1) = c;
      break;
  }
}

void Rotate(Mat4& out, const Mat4& m, Axis axis, float a) {
  Mat4 r;
  Rotation(r, axis, a);
  // Computes r * m, so the new rotation applies after whatever m already does to a column vector.
  Mat4_Multiply(out, r, m);
}
}  // namespace

void Mat4_SetIdentity(Mat4& m) {
  // Elements 0, 5, 10 and 15 are the diagonal, the only indices from 0 to 15 divisible by 5.
  for (int e = 0; e < 16; ++e) m[e] = (e % 5 == 0) ? 1.0f : 0.0f;
}

void Mat4_Copy(Mat4& dst, const Mat4& src) { Assign(dst, src); }

void Mat4_TransformVec4(Float4& out, const Mat4& m, const Float4& v) {
  float t[4];
  // Each output component is row i of m dotted with v, with w included.
  for (int i = 0; i < 4; ++i) t[i] = ((At(m, i, 0) * v.x + At(m, i, 1) * v.y) + At(m, i, 2) * v.z) + At(m, i, 3) * v.w;
  out = Float4{t[0], t[1], t[2], t[3]};
}

void Mat4_Multiply(Mat4& out, const Mat4& a, const Mat4& b) {
  Mat4 t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      At(t, i, j) = ((At(a, i, 0) * At(b, 0, j) + At(a, i, 1) * At(b, 1, j)) + At(a, i, 2) * At(b, 2, j)) +
                    At(a, i, 3) * At(b, 3, j);
  Assign(out, t);
}

void Mat4_Transpose(Mat4& out, const Mat4& m) {
  Mat4 t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) At(t, i, j) = At(m, j, i);
  Assign(out, t);
}

void Mat4_InvertRigid(Mat4& out, const Mat4& m) {
  Mat4 t;
  // For [R | t], the inverse is [R^T | -R^T t]: each translation entry is minus column i of R
  // dotted with t. This holds only when the upper 3x3 block is orthonormal. The bottom row of m is
  // never read and comes out as (0, 0, 0, 1).
  const float tx = At(m, 0, 3), ty = At(m, 1, 3), tz = At(m, 2, 3);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) At(t, i, j) = At(m, j, i);
    At(t, i, 3) = -((At(m, 0, i) * tx + At(m, 1, i) * ty) + At(m, 2, i) * tz);
  }
  At(t, 3, 0) = 0.0f, At(t, 3, 1) = 0.0f, At(t, 3, 2) = 0.0f, At(t, 3, 3) = 1.0f;
  Assign(out, t);
}

void Mat4_AddTranslation(Mat4& out, const Mat4& m, const Float4& v) {
  Assign(out, m);
  // Adds v to the fourth column, including w into element 15.
  out[3] += v.x;
  out[7] += v.y;
  out[11] += v.z;
  out[15] += v.w;
}

void Mat4_RotateX(Mat4& out, const Mat4& m, float a) { Rotate(out, m, Axis::kX, a); }
void Mat4_RotateY(Mat4& out, const Mat4& m, float a) { Rotate(out, m, Axis::kY, a); }
void Mat4_RotateZ(Mat4& out, const Mat4& m, float a) { Rotate(out, m, Axis::kZ, a); }

void Mat4_RotateEuler(Mat4& out, const Mat4& m, const Float4& angles) {
  Mat4 t;
  // Each step pre-multiplies, giving out = Rx * Ry * Rz * m.
  Mat4_RotateZ(t, m, angles.z);
  Mat4_RotateY(t, t, angles.y);
  Mat4_RotateX(out, t, angles.x);
}

void Mat4_LookAt(Mat4& out, const Float4& eye, const Float4& direction, const Float4& up) {
  Float4 side;
  // side = up x direction; after normalising side and forward, upright = forward x side completes
  // the frame. Its columns are side, upright, forward and eye.
  Vec3_Cross(side, up, direction);
  Vec3_NormalisePrecise(side, side);
  Float4 forward = direction;
  Vec3_NormalisePrecise(forward, forward);
  Float4 upright;
  Vec3_Cross(upright, forward, side);
  Mat4 frame;
  Mat4_FromColumns(frame, side, upright, forward, Float4{eye.x, eye.y, eye.z, 1.0f});
  // These row entries come from the w components of side, upright and forward, and direction.w may
  // be nonzero. Clearing them keeps the frame rigid, and inverting it gives the world-to-camera
  // matrix.
  At(frame, 3, 0) = 0.0f, At(frame, 3, 1) = 0.0f, At(frame, 3, 2) = 0.0f;
  Mat4_InvertRigid(out, frame);
}

void Mat4_LookAtRotated(Mat4& out, const Float4& eye, const Float4& direction, const Float4& up,
                        const Float4& angles) {
  Mat4 r;
  // This builds r = Rz * Ry * Rx. It is applied to eye, direction and up, including their w,
  // before the ordinary look-at.
  Mat4_SetIdentity(r);
  Mat4_RotateX(r, r, angles.x);
  Mat4_RotateY(r, r, angles.y);
  Mat4_RotateZ(r, r, angles.z);
  Float4 e, d, u;
  Mat4_TransformVec4(e, r, eye);
  Mat4_TransformVec4(d, r, direction);
  Mat4_TransformVec4(u, r, up);
  Mat4_LookAt(out, e, d, u);
}

void Mat4_Projection(Mat4& out, float d, float sx, float sy, float ox, float oy, float zmin, float zmax, float nearZ,
                     float farZ) {
  // Row 2 maps view z to b*z + a and row 3 copies z into w, so after the divide the depth is b +
  // a/z. It equals zmax at z = nearZ and zmin at z = farZ. x becomes sx*d*x/z + ox.
  const float a = ((farZ * nearZ) * (zmax - zmin)) / (farZ - nearZ);
  const float b = (zmin * farZ - zmax * nearZ) / (farZ - nearZ);
  const Mat4 t = {sx * d, 0.0f, ox, 0.0f, 0.0f, sy * d, oy, 0.0f, 0.0f, 0.0f, b, a, 0.0f, 0.0f, 1.0f, 0.0f};
  Assign(out, t);
}

void Mat4_LightDirections(Mat4& out, const Float4& l0, const Float4& l1, const Float4& l2) {
  const Float4* lights[3] = {&l0, &l1, &l2};
  Float4 rows[3];
  // Each row becomes the negated, normalised light direction, so a row dotted with a surface
  // normal is positive when the normal faces the light. A zero-length light leaves the row's
  // previous contents, because the normalise returns without writing.
  for (int i = 0; i < 3; ++i) {
    const Float4& l = *lights[i];
    rows[i] = Float4{At(out, i, 0), At(out, i, 1), At(out, i, 2), At(out, i, 3)};
    Vec3_NormalisePrecise(rows[i], Float4{-l.x, -l.y, -l.z, -l.w});
  }
  for (int i = 0; i < 3; ++i) {
    At(out, i, 0) = rows[i].x, At(out, i, 1) = rows[i].y, At(out, i, 2) = rows[i].z, At(out, i, 3) = rows[i].w;
  }
  At(out, 3, 0) = 0.0f, At(out, 3, 1) = 0.0f, At(out, 3, 2) = 0.0f, At(out, 3, 3) = 1.0f;
}

void Mat4_FromColumns(Mat4& out, const Float4& c0, const Float4& c1, const Float4& c2, const Float4& c3) {
  // Element (r, c) is component r of column vector c.
  const Mat4 t = {c0.x, c1.x, c2.x, c3.x, c0.y, c1.y, c2.y, c3.y, c0.z, c1.z, c2.z, c3.z, c0.w, c1.w, c2.w, c3.w};
  Assign(out, t);
}

void Mat4_LightVertexColour(Int4& out, const Mat4& lightMatrix, const Mat4& colourMatrix, const Float4& normal,
                            const Float4& colour) {
  Float4 lit;
  // Per-light intensities are clamped to 0..1, so lights behind the surface add nothing. They are
  // then mixed by the colour matrix, tinted by colour and clamped to 0..255 before conversion.
  Mat4_TransformVec4(lit, lightMatrix, normal);
  Vec4_Clamp(lit, lit, 0.0f, 1.0f);
  Float4 c;
  Mat4_TransformVec4(c, colourMatrix, lit);
  Vec4_Multiply(c, colour, c);
  Vec4_Clamp(c, c, 0.0f, 255.0f);
  Vec4_ToInt(out, c);
}

void Mat4_ProjectToScreen(Int4& out, const Mat4& m, const Float4& v, bool keepDepth) {
  Float4 p;
  Mat4_TransformVec4(p, m, v);
  // This is the perspective divide; w itself is not divided.
  p.x /= p.w;
  p.y /= p.w;
  p.z /= p.w;
  // x and y are scaled by 16. With keepDepth, z and w are converted unscaled; otherwise they are
  // scaled by 16 as well.
  const Int4 r{Float_ToInt(p.x * 16.0f), Float_ToInt(p.y * 16.0f),
               keepDepth ? Float_ToInt(p.z) : Float_ToInt(p.z * 16.0f),
               keepDepth ? Float_ToInt(p.w) : Float_ToInt(p.w * 16.0f)};
  out = r;
}

void Mat4_Print(const char* title, const Mat4& m) {
  std::printf("%s", title);
  // Values are printed times 10 as integers, so 1.5 shows as 15.
  for (int r = 0; r < 4; ++r)
    std::printf("\t[%8d,%8d,%8d,%8d]\n\r", Float_ToInt(At(m, r, 0) * 10.0f), Float_ToInt(At(m, r, 1) * 10.0f),
                Float_ToInt(At(m, r, 2) * 10.0f), Float_ToInt(At(m, r, 3) * 10.0f));
}

void Vec4_Print(const char* format, Float4 v, ...) {
  va_list args;
  va_start(args, v);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\t[%8d,%8d,%8d,%8d]\n\r", Float_ToInt(v.x), Float_ToInt(v.y), Float_ToInt(v.z), Float_ToInt(v.w));
}

void Vec4_Add(Float4& out, const Float4& a, const Float4& b) { out = Float4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

void Vec4_Subtract(Float4& out, const Float4& a, const Float4& b) {
  out = Float4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

void Vec4_Multiply(Float4& out, const Float4& a, const Float4& b) {
  out = Float4{a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

void Vec4_Scale(Float4& out, const Float4& v, float s) { out = Float4{v.x * s, v.y * s, v.z * s, v.w * s}; }

void Vec4_Copy(Float4& dst, const Float4& src) { dst = src; }

void Vec4_Clamp(Float4& out, const Float4& v, float lo, float hi) {
  auto clamp = [lo, hi](float f) { return f < lo ? lo : f > hi ? hi : f; };
  out = Float4{clamp(v.x), clamp(v.y), clamp(v.z), clamp(v.w)};
}

void Vec4_ToInt(Int4& out, const Float4& v) {
  out = Int4{Float_ToInt(v.x), Float_ToInt(v.y), Float_ToInt(v.z), Float_ToInt(v.w)};
}

void Vec4_FromInt(Float4& out, const Int4& v) {
  out = Float4{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z), static_cast<float>(v.w)};
}

void Vec3_Cross(Float4& out, const Float4& a, const Float4& b) {
  out = Float4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float Vec3_Dot(const Float4& a, const Float4& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

void Vec3_NormalisePrecise(Float4& out, const Float4& v) {
  // The length is computed in double precision; w passes through unchanged.
  const double x = v.x, y = v.y, z = v.z;
  const double length = Double_Sqrt((x * x + y * y) + z * z);
  // A zero, negative or NaN length leaves out unwritten.
  if (!(length > 0.0)) return;
  out = Float4{static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length), v.w};
}
