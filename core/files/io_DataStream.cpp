/*
 * Encodes values as little-endian bytes through the stream's own Write and PutByte. Arrays and
 * vectors go out as a 32-bit count followed by their elements, strings as a 32-bit length followed
 * by their bytes, colours as four single bytes, and vectors and matrices as their floats in order.
 */
#include "core/files/io_DataStream.h"

#include <cstring>

#include "core/maths/Matrix33.h"
#include "core/maths/Vector.h"

namespace {

// The bytes of a value in little-endian order, whatever the host's.
template <typename T>
void PutLittle(io_DataStream& s, T value) {
  u8 bytes[sizeof(T)];
  u64 v = 0;
  // The value's bytes are copied into a 64-bit integer and shifted out lowest byte first, one byte
  // per step, for sizeof(T) steps.
  std::memcpy(&v, &value, sizeof(T));
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<u8>(v >> (8 * i));
  s.Write(bytes, static_cast<int>(sizeof(T)));
}

}  // namespace

void io_DataStream::WriteString(const char* s) {
  // No terminator is written; the length prefix alone marks where the string ends.
  const u32 n = static_cast<u32>(std::strlen(s));
  WriteUInt32(n);
  Write(s, static_cast<int>(n));
}

void io_DataStream::WriteInt32(s32 v) { PutLittle(*this, v); }
void io_DataStream::WriteInt16(s16 v) { PutLittle(*this, v); }
void io_DataStream::WriteUInt32(u32 v) { PutLittle(*this, v); }

void io_DataStream::WriteUInt32Pair(u32 a, u32 b) {
  WriteUInt32(a);
  WriteUInt32(b);
}

void io_DataStream::WriteUInt32Array(const u32* values, int count) {
  WriteUInt32(static_cast<u32>(count));
  for (int i = 0; i < count; ++i) WriteUInt32(values[i]);
}

void io_DataStream::WriteUInt32Vector(const std::vector<u32>& values) {
  WriteUInt32Array(values.data(), static_cast<int>(values.size()));
}

void io_DataStream::WriteInt64(s64 v) { PutLittle(*this, v); }
void io_DataStream::WriteUInt16(u16 v) { PutLittle(*this, v); }
void io_DataStream::WriteFloat(float f) { PutLittle(*this, f); }

void io_DataStream::WriteFloat2(float a, float b) {
  WriteFloat(a);
  WriteFloat(b);
}

void io_DataStream::WriteFloatArray(const float* values, int count) {
  WriteUInt32(static_cast<u32>(count));
  for (int i = 0; i < count; ++i) WriteFloat(values[i]);
}

void io_DataStream::WriteFloatVector(const std::vector<float>& values) {
  WriteFloatArray(values.data(), static_cast<int>(values.size()));
}

void io_DataStream::WriteColour(int r, int g, int b, int a) {
  // Each channel is masked to its low 8 bits, so 300 is written as 44.
  PutByte(r & 0xFF);
  PutByte(g & 0xFF);
  PutByte(b & 0xFF);
  PutByte(a & 0xFF);
}

void io_DataStream::WriteFloat4(float a, float b, float c, float d) {
  WriteFloat(a);
  WriteFloat(b);
  WriteFloat(c);
  WriteFloat(d);
}

void io_DataStream::WriteVec4Vector(const std::vector<Vec4>& values) {
  WriteUInt32(static_cast<u32>(values.size()));
  // Only x, y and z of each Vec4 are written, so each element takes 12 bytes after the count and w
  // is dropped.
  for (const Vec4& v : values) WriteVec4AsVec3(v);
}

void io_DataStream::WriteVec3Vector(const std::vector<Vec3>& values) {
  WriteUInt32(static_cast<u32>(values.size()));
  for (const Vec3& v : values) WriteVec3(v);
}

void io_DataStream::WriteVec4AsVec3(const Vec4& v) {
  WriteFloat(v.x);
  WriteFloat(v.y);
  WriteFloat(v.z);
}

void io_DataStream::WriteVec3(const Vec3& v) {
  WriteFloat(v.x);
  WriteFloat(v.y);
  WriteFloat(v.z);
}

void io_DataStream::WriteMatrix33(const Matrix33& m) {
  // Every element of m goes out as a float in its storage order, with no count in front.
  for (float f : m.m) WriteFloat(f);
}

void io_DataStream::WriteVec4(const Vec4& v) { WriteFloat4(v.x, v.y, v.z, v.w); }

void io_DataStream::WriteVec3Float(const Vec3& v, float f) {
  WriteVec3(v);
  WriteFloat(f);
}
