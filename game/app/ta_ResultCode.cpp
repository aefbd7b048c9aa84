/*
 * Turns a lap time and a team into a checked 41-bit value and back, using bit-permutation tables
 * read from a data file. Load reads the file and passes its bytes to LoadData, which fills the
 * tables; Make and Check fail until at least one table is loaded. Make reorders the 23 plain bits
 * with a table picked at random, then adds that table's index and a 14-bit check. Format and Parse
 * convert between the value and its 8 characters, and Check undoes Make. One shared instance comes
 * from Get and is freed by Destroy.
 */
#include "game/app/ta_ResultCode.h"

#include <cstdio>

#include "core/files/fs_FileSystem.h"
#include "core/maths/crt_Random.h"
#include "core/memory/mem_Heap.h"

namespace {

ta_ResultCode* s_pCode = nullptr;

constexpr int kIndexShift = ta_ResultCode::kBits;
constexpr int kCheckShift = kIndexShift + 4;
constexpr int kCheckBits = 14;
// 2^41: the check ends at bit 41, so Check refuses any value at or above this.
constexpr std::uint64_t kValueLimit = std::uint64_t{1} << (kCheckShift + kCheckBits);
constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::uint32_t Word(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

ta_ResultCode* ta_ResultCode::Get() {
  if (s_pCode == nullptr) s_pCode = new ta_ResultCode;
  return s_pCode;
}

void ta_ResultCode::Destroy() {
  delete s_pCode;
  s_pCode = nullptr;
}

void ta_ResultCode::ForgetMachine() { s_pCode = nullptr; }

bool ta_ResultCode::Load() {
  int size = 0;
  void* data = fs_FileSystem::Get().Load(kFileName, &size);
  if (data == nullptr) {
    std::printf("ta_ResultCode::Load: no \"%s\"\n", kFileName);
    m_TableCount = 0;
    return false;
  }
  const bool ok = LoadData(static_cast<const std::uint8_t*>(data), size);
  // The tables were copied out, so the buffer is freed whether or not the data was sound.
  Mem_Free(data);
  if (!ok) std::printf("ta_ResultCode::Load: \"%s\" is damaged\n", kFileName);
  return ok;
}

bool ta_ResultCode::LoadData(const std::uint8_t* data, int size) {
  // Cleared first so every early return leaves no tables, including ones from an earlier load.
  m_TableCount = 0;
  if (data == nullptr || size < kHeaderBytes) return false;
  const std::uint32_t count = Word(data + 4);
  const std::uint32_t bits = Word(data + 8);
  if (count < 1 || count > kMaxTables || bits != kBits) return false;
  // count is at most 16, so the product is at most 368 and cannot overflow.
  if (size - kHeaderBytes < static_cast<int>(count) * kBits) return false;
  const std::uint8_t* table = data + kHeaderBytes;
  for (std::uint32_t t = 0; t < count; ++t, table += kBits) {
    std::uint32_t seen = 0;
    for (int i = 0; i < kBits; ++i) {
      // Refuses a byte that names no bit place or a place already taken, so each table is a true
      // permutation.
      if (table[i] >= kBits || (seen >> table[i] & 1u) != 0) return false;
      seen |= 1u << table[i];
      m_Tables[t][i] = table[i];
    }
  }
  // Set only after every table has passed.
  m_TableCount = static_cast<int>(count);
  return true;
}

std::uint32_t ta_ResultCode::CheckOf(std::uint32_t low27) {
  std::uint32_t h = low27 * 0x9E3779B1u;
  h ^= h >> 15;
  h *= 0x85EBCA77u;
  h ^= h >> 13;
  return h & ((1u << kCheckBits) - 1u);
}

bool ta_ResultCode::Make(const ta_LapRecord& lap, int team, std::uint64_t* value) const {
  // The time must fit 19 bits: below 524,288 ms.
  if (m_TableCount == 0 || lap.time < 0 || lap.time >= (1 << kTimeBits) || team < 0 || team > 15) return false;
  const std::uint32_t plain = static_cast<std::uint32_t>(lap.time) | static_cast<std::uint32_t>(team) << kTimeBits;
  const int index = crt::rand() % m_TableCount;
  std::uint32_t permuted = 0;
  // Bit i of the plain value moves to bit m_Tables[index][i]. For example, an entry of 5 at i = 0
  // puts time bit 0 at bit 5.
  for (int i = 0; i < kBits; ++i) permuted |= (plain >> i & 1u) << m_Tables[index][i];
  const std::uint32_t low = permuted | static_cast<std::uint32_t>(index) << kIndexShift;
  *value = low | static_cast<std::uint64_t>(CheckOf(low)) << kCheckShift;
  return true;
}

void ta_ResultCode::Format(std::uint64_t value, char* text) {
  for (int i = 0; i < kCodeChars; ++i) {
    // 36^8 is about 2.82e12, above 2^41 (about 2.20e12), so every valid value fits in 8 digits.
    text[i] = kDigits[value % 36];
    value /= 36;
  }
  text[kCodeChars] = '\0';
}

bool ta_ResultCode::Parse(const char* text, std::uint64_t* value) {
  std::uint64_t sum = 0;
  std::uint64_t scale = 1;
  for (int i = 0; i < kCodeChars; ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'Z')
      digit = c - 'A' + 10;
    else
      return false;
    // Sums up to 36^8 - 1 can pass here; Check refuses those above kValueLimit.
    sum += static_cast<std::uint64_t>(digit) * scale;
    scale *= 36;
  }
  // A ninth character is refused; a shorter text already failed on its terminator.
  if (text[kCodeChars] != '\0') return false;
  *value = sum;
  return true;
}

bool ta_ResultCode::Check(std::uint64_t value, int* time, int* team) const {
  if (value >= kValueLimit) return false;
  const auto low = static_cast<std::uint32_t>(value & ((std::uint64_t{1} << kCheckShift) - 1));
  if (static_cast<std::uint32_t>(value >> kCheckShift) != CheckOf(low)) return false;
  const int index = static_cast<int>(low >> kIndexShift);
  if (index >= m_TableCount) return false;
  std::uint32_t plain = 0;
  // The inverse of Make's loop: bit i is read back from the place where the table put it.
  for (int i = 0; i < kBits; ++i) plain |= (low >> m_Tables[index][i] & 1u) << i;
  *time = static_cast<int>(plain & ((1u << kTimeBits) - 1u));
  *team = static_cast<int>(plain >> kTimeBits);
  return true;
}
