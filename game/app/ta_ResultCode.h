// The code challenge's result code: a good lap and the player's racing team turned into
// eight characters the player can write down, and read back.
//
// The value packs 41 bits: bits 0-22 the lap time (ms, 19 bits) and the team index
// (4 bits) with their bits reordered by one of the data file's permutation tables;
// bits 23-26 the table's index, drawn from the program's generator; bits 27-40 a check
// over the 27 bits below it. It is written as exactly 8 base-36 digits ("0"-"9",
// "A"-"Z"), least significant first.
//
// The data file "tracks\textures\tacode.bin", little-endian: a header word (read, not
// used), the table count (1 to 16), the bits a table orders (23), then the tables,
// each 23 bytes: byte i is the place bit i of time and team goes to, every place once.
#pragma once

#include <cstdint>

#include "game/app/ta_RecordTable.h"

class ta_ResultCode {
 public:
  static constexpr const char* kFileName = "tracks\\textures\\tacode.bin";
  static constexpr int kMaxTables = 16;
  static constexpr int kBits = 23;
  static constexpr int kTimeBits = 19;
  static constexpr int kCodeChars = 8;
  static constexpr int kHeaderBytes = 12;

  // The generator, made on first use; Destroy frees it and its tables.
  static ta_ResultCode* Get();
  static void Destroy();
  // host: forgets the previous machine's generator. On the game's start-up list.
  static void ForgetMachine();

  // Reads the data file whole; false (and no tables) when it is missing or not sound.
  bool Load();
  // Takes the tables from a data file's bytes; false, with no tables, when the file is
  // short, its counts are out of range or a table is not a permutation.
  bool LoadData(const std::uint8_t* data, int size);
  int TableCount() const { return m_TableCount; }

  // The value of a lap and a team (0 to 15): false when no tables are loaded or the lap
  // time is negative or does not fit its 19 bits.
  bool Make(const ta_LapRecord& lap, int team, std::uint64_t* value) const;
  // The value as 8 characters and a terminator (text holds 9).
  static void Format(std::uint64_t value, char* text);
  // The value of a text of 8 digits: false for another length or a character that is
  // not a digit.
  static bool Parse(const char* text, std::uint64_t* value);
  // The time and team of a value: false when the value is out of range, names no
  // loaded table or its check does not match.
  bool Check(std::uint64_t value, int* time, int* team) const;

 private:
  static std::uint32_t CheckOf(std::uint32_t low27);
  std::uint8_t m_Tables[kMaxTables][kBits] = {};
  int m_TableCount = 0;
};
