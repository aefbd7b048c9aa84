// The output interface: a sink of bytes (Flush, Write, PutByte, Tell) with typed
// writers built on it. Every multi-byte value goes out little-endian, element by
// element, through Write or PutByte, so a derived sink sees exactly these bytes.
#pragma once

#include <vector>

#include "platform/ee/eetypes.h"

struct Vec3;
struct Vec4;
struct Matrix33;

class io_DataStream {
 public:
  virtual ~io_DataStream() = default;

  // The sink.
  virtual void Flush() {}
  virtual void Write(const void* src, int n) = 0;
  virtual void PutByte(int b) = 0;
  virtual int Tell() = 0;

  // Typed writers (shared by every sink).
  virtual void WriteNothing() {}
  virtual void WriteString(const char* s);  // u32 length, then the characters
  virtual void WriteInt32(s32 v);
  virtual void WriteInt16(s16 v);
  virtual void WriteUInt32(u32 v);
  virtual void WriteUInt32Pair(u32 a, u32 b);
  virtual void WriteUInt32Array(const u32* values, int count);  // count, then values
  virtual void WriteUInt32Vector(const std::vector<u32>& values);
  virtual void WriteInt64(s64 v);
  virtual void WriteUInt16(u16 v);
  virtual void WriteFloat(float f);
  virtual void WriteFloat2(float a, float b);
  virtual void WriteFloatArray(const float* values, int count);  // count, then values
  virtual void WriteFloatVector(const std::vector<float>& values);
  virtual void WriteColour(int r, int g, int b, int a);  // the low byte of each
  virtual void WriteFloat4(float a, float b, float c, float d);
  virtual void WriteVec4Vector(const std::vector<Vec4>& values);  // count, then x y z of each
  virtual void WriteVec3Vector(const std::vector<Vec3>& values);  // count, then x y z of each
  virtual void WriteVec4AsVec3(const Vec4& v);                    // x, y, z; w is not written
  virtual void WriteVec3(const Vec3& v);
  virtual void WriteMatrix33(const Matrix33& m);  // nine floats, row by row
  virtual void WriteVec4(const Vec4& v);
  virtual void WriteVec3Float(const Vec3& v, float f);
  virtual void WriteNothing2() {}
  virtual void WriteNothing3() {}
};
