// Shared pieces of the session tests: console memory with an initialised console (the
// session bases register console commands), area bytes spelled out word by word, and
// a recording receiver for the dispatch walk.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"

namespace nettest {

// Console memory, a fresh heap and an initialised console for each test.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
    host::ClearConsoleMemory();
    Mem_StartUp();
    // An earlier test's machine may have left its console behind in memory that is gone now.
    con_Console::StartUp();
    con_Console::Get()->Init();
  }
  void TearDown() override { con_Console::Destroy(); }
};

// Bytes of an area, built word by word.
class Bytes {
 public:
  Bytes& Word(std::uint32_t w) {
    for (int i = 0; i < 4; ++i) m_Bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return *this;
  }
  Bytes& Float(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    return Word(w);
  }
  // The characters as written, then zeros up to padded bytes.
  Bytes& Text(const std::string& text, int padded) {
    for (int i = 0; i < padded; ++i)
      m_Bytes.push_back(i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]) : 0);
    return *this;
  }
  Bytes& Append(const Bytes& other) {
    m_Bytes.insert(m_Bytes.end(), other.m_Bytes.begin(), other.m_Bytes.end());
    return *this;
  }
  const std::vector<std::uint8_t>& Get() const { return m_Bytes; }
  int Size() const { return static_cast<int>(m_Bytes.size()); }
  // A heap copy for a reader to take.
  std::uint8_t* Copy() const {
    std::uint8_t* copy = new std::uint8_t[m_Bytes.size() + 1];
    std::memcpy(copy, m_Bytes.data(), m_Bytes.size());
    return copy;
  }

 private:
  std::vector<std::uint8_t> m_Bytes;
};

// The committed entries of a message with the end marker after them.
inline std::vector<std::uint8_t> AreaWithMarker(const net_Message& message) {
  return std::vector<std::uint8_t>(message.Area(), message.Area() + message.Used() + 4);
}

// The records of a run of entries, one text each: "type:word,word" for the records it
// knows (types 3, 15 and 11), "type" for the rest.
inline std::vector<std::string> Records(const std::uint8_t* data, int total) {
  std::vector<std::string> out;
  net_MessageReader reader;
  if (total > 0) {
    std::uint8_t* copy = new std::uint8_t[static_cast<std::size_t>(total)];
    std::memcpy(copy, data, static_cast<std::size_t>(total));
    reader.Take(copy, total);
  }
  while (!reader.AtEnd() && reader.NextRecord()) {
    const int type = reader.ReadType();
    std::string text = std::to_string(type);
    if (type == 11) {
      char buffer[300];
      reader.ReadString(buffer, sizeof buffer);
      text += std::string(":") + buffer;
    } else {
      const char* sep = ":";
      while (!reader.AtRecordEnd()) {
        text += sep + std::to_string(reader.ReadInt());
        sep = ",";
      }
    }
    reader.EndRecord();
    out.push_back(text);
  }
  return out;
}

}  // namespace nettest
