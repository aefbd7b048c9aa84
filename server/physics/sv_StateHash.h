// A hash of simulation state, for telling two runs apart: the state hash of a race
// (vantrasv_Server::StateHash) feeds every value a simulation step reads into one of
// these, so two runs with equal hashes took the same steps. Floats go in by their bits
// (so -0 and 0, or two NaNs, differ as the simulation would make them differ).
//
// 64-bit FNV-1a over the bytes of each value, little-endian words.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/maths/Matrix33R.h"
#include "core/maths/Vector.h"

class sv_StateHash {
 public:
  void AddBytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      m_Value ^= p[i];
      m_Value *= 0x100000001b3ull;
    }
  }
  void AddInt(std::int64_t value) { AddBytes(&value, sizeof value); }
  void AddFloat(float value) { AddInt(std::bit_cast<std::uint32_t>(value)); }
  void AddVec4(const Vec4& v) {
    AddFloat(v.x);
    AddFloat(v.y);
    AddFloat(v.z);
    AddFloat(v.w);
  }
  void AddMatrix(const Matrix33R& m) {
    for (const auto& row : m.m)
      for (int c = 0; c < 3; ++c) AddFloat(row[c]);
  }

  std::uint64_t Value() const { return m_Value; }

 private:
  std::uint64_t m_Value = 0xcbf29ce484222325ull;
};
