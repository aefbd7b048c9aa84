// A byte buffer that state is written into and read back from, field by field: the
// snapshots of the time-attack ghost and of the instant replay. One transfer routine
// serves both directions (Field writes the value while writing and overwrites it while
// reading), so what is saved and what is restored cannot drift apart. Only plain values
// go in; an object's links to other objects are its own and never travel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

class sv_StateBuffer {
 public:
  // Empties the buffer and starts writing.
  void BeginWrite() {
    m_Bytes.clear();
    m_Writing = true;
    m_Short = false;
  }
  // Starts reading from the first byte.
  void BeginRead() {
    m_Read = 0;
    m_Writing = false;
    m_Short = false;
  }
  bool Writing() const { return m_Writing; }
  std::size_t Size() const { return m_Bytes.size(); }
  // Whether a read went past the bytes written (the value was left as it was).
  bool Short() const { return m_Short; }
  // Whether the whole buffer was read.
  bool AllRead() const { return !m_Short && m_Read == m_Bytes.size(); }

  template <class T>
  void Field(T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values travel");
    Bytes(&value, sizeof value);
  }
  // A vector of plain values: its size, then its elements (read back at that size).
  template <class T>
  void Vector(std::vector<T>& values) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values travel");
    std::uint64_t n = values.size();
    Field(n);
    if (!m_Writing) {
      if (m_Short || n > (m_Bytes.size() - m_Read) / (sizeof(T) == 0 ? 1 : sizeof(T))) {
        m_Short = true;
        return;
      }
      values.resize(static_cast<std::size_t>(n));
    }
    if (n != 0) Bytes(values.data(), static_cast<std::size_t>(n) * sizeof(T));
  }
  void Bytes(void* data, std::size_t size) {
    if (m_Writing) {
      const auto* p = static_cast<const std::uint8_t*>(data);
      m_Bytes.insert(m_Bytes.end(), p, p + size);
    } else if (m_Read + size > m_Bytes.size()) {
      m_Short = true;
    } else {
      std::memcpy(data, m_Bytes.data() + m_Read, size);
      m_Read += size;
    }
  }

 private:
  std::vector<std::uint8_t> m_Bytes;
  std::size_t m_Read = 0;
  bool m_Writing = true;
  bool m_Short = false;
};
