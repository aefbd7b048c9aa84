// Model maths: plain floating-point functions on bare arrays of sixteen floats and on
// four-float vectors, in the column-vector convention of the graphics tools.
//
// A Mat4 is row-major, element (r, c) at 4r + c, used as v' = M v; the translation is
// column 3. The model loader uses its identity and copy and the trackside objects its
// vector transform; the look-at, projection and lighting functions serve the model
// tools. Results may alias inputs.
#pragma once

#include "core/maths/Vector.h"

using Mat4 = float[16];

void Mat4_SetIdentity(Mat4& m);
void Mat4_Copy(Mat4& dst, const Mat4& src);
// out(i) = row i . v over four lanes.
void Mat4_TransformVec4(Float4& out, const Mat4& m, const Float4& v);
void Mat4_Multiply(Mat4& out, const Mat4& a, const Mat4& b);  // a b
void Mat4_Transpose(Mat4& out, const Mat4& m);
// For m = [R t; 0 1]: out = [R^T, -R^T t; 0 0 0 1].
void Mat4_InvertRigid(Mat4& out, const Mat4& m);
// out = m with v.x, v.y, v.z, v.w added to column 3.
void Mat4_AddTranslation(Mat4& out, const Mat4& m, const Float4& v);
// out = R m, with the rotations by rows (c = cos a, s = sin a):
// X (1,0,0), (0,c,-s), (0,s,c); Y (c,0,-s), (0,1,0), (s,0,c); Z (c,-s,0), (s,c,0), (0,0,1).
void Mat4_RotateX(Mat4& out, const Mat4& m, float a);
void Mat4_RotateY(Mat4& out, const Mat4& m, float a);
void Mat4_RotateZ(Mat4& out, const Mat4& m, float a);
// out = X(angles.x) Y(angles.y) Z(angles.z) m.
void Mat4_RotateEuler(Mat4& out, const Mat4& m, const Float4& angles);
// side = normalise(up x direction), forward = normalise(direction),
// up' = forward x side; out = the rigid inverse of [side up' forward eye].
void Mat4_LookAt(Mat4& out, const Float4& eye, const Float4& direction, const Float4& up);
// Mat4_LookAt of the three vectors turned by R = Z(angles.z) Y(angles.y) X(angles.x).
void Mat4_LookAtRotated(Mat4& out, const Float4& eye, const Float4& direction, const Float4& up,
                        const Float4& angles);
// [[sx d, 0, ox, 0], [0, sy d, oy, 0], [0, 0, B, A], [0, 0, 1, 0]] with
// A = far near (zmax - zmin) / (far - near), B = (zmin far - zmax near) / (far - near):
// after the divide by w, depth nearZ maps to zmax and depth farZ to zmin.
void Mat4_Projection(Mat4& out, float d, float sx, float sy, float ox, float oy, float zmin, float zmax, float nearZ,
                     float farZ);
// Rows 0-2 = Vec3_NormalisePrecise of -l0, -l1, -l2 (w = -l.w; a zero light leaves its
// row as it was); row 3 = (0, 0, 0, 1).
void Mat4_LightDirections(Mat4& out, const Float4& l0, const Float4& l1, const Float4& l2);
void Mat4_FromColumns(Mat4& out, const Float4& c0, const Float4& c1, const Float4& c2, const Float4& c3);
// n' = clamp(lightMatrix normal, 0, 1) per lane; c = clamp(colour * (colourMatrix n'),
// 0, 255) per lane; out = c truncated.
void Mat4_LightVertexColour(Int4& out, const Mat4& lightMatrix, const Mat4& colourMatrix, const Float4& normal,
                            const Float4& colour);
// p = m v; p.xyz /= p.w; out = (p.x 16, p.y 16, p.z, p.w) with keepDepth, otherwise
// every lane times 16; truncated.
void Mat4_ProjectToScreen(Int4& out, const Mat4& m, const Float4& v, bool keepDepth);
// The title, then the rows' elements times 10 as integers, one line each.
void Mat4_Print(const char* title, const Mat4& m);
// The caller's format with the call's arguments, then the four components as integers.
void Vec4_Print(const char* format, Float4 v, ...) __attribute__((format(printf, 1, 3)));

void Vec4_Add(Float4& out, const Float4& a, const Float4& b);
void Vec4_Subtract(Float4& out, const Float4& a, const Float4& b);
void Vec4_Multiply(Float4& out, const Float4& a, const Float4& b);  // per lane
void Vec4_Scale(Float4& out, const Float4& v, float s);
void Vec4_Copy(Float4& dst, const Float4& src);
// Each lane: lo when below lo, hi when above hi.
void Vec4_Clamp(Float4& out, const Float4& v, float lo, float hi);
void Vec4_ToInt(Int4& out, const Float4& v);  // truncation toward zero
void Vec4_FromInt(Float4& out, const Int4& v);
// a x b, out.w = 0.
void Vec3_Cross(Float4& out, const Float4& a, const Float4& b);
float Vec3_Dot(const Float4& a, const Float4& b);
// The length in double precision; when it is not greater than 0 nothing is written,
// otherwise out.xyz = v.xyz / length and out.w = v.w.
void Vec3_NormalisePrecise(Float4& out, const Float4& v);
