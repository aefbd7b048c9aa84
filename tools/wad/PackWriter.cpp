/*
 * Builds pack archives in memory. Add normalises each name, hashes it and rejects bad, repeated or
 * colliding names. It then keeps the data, compressed with LzCompress only when that is smaller.
 * Build lays out the header, the directory with running offsets and the data, in the order the
 * entries were added.
 */
#include "tools/wad/PackWriter.h"

#include <limits>
#include <stdexcept>

#include "tools/wad/Lz.h"

namespace wad {
namespace {

// Only ASCII letters are lowered and "/" becomes "\", so "Tracks/A" and "tracks\a" give one name
// and one hash.
std::string Normalise(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
  }
  return s;
}

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::uint32_t PathHash(std::string_view name) {
  // The seed is the length of the name as given; normalising never changes the length.
  std::uint32_t h = static_cast<std::uint32_t>(name.size());
  for (char c : Normalise(name)) {
    // The character counts as a signed byte.
    h = (h << 4) + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    // Any bits shifted into the top nibble are folded into bits 4 to 7 and then cleared, so h
    // never exceeds 28 bits.
    std::uint32_t g = h & 0xF0000000u;
    if (g != 0) h ^= g >> 24;
    h &= ~g;
  }
  return h;
}

void PackWriter::Add(std::string_view name, std::vector<std::uint8_t> data, Store store) {
  const std::string quoted = "pack entry \"" + std::string(name) + "\": ";
  if (name.empty()) throw std::invalid_argument("pack entry with an empty name");
  if (name.size() > kMaxNameLength) {
    throw std::invalid_argument(quoted + "name longer than " + std::to_string(kMaxNameLength) + " characters");
  }
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      throw std::invalid_argument(quoted + "name holds a control or non-ASCII character");
    }
  }
  if (data.size() > std::numeric_limits<std::int32_t>::max()) {
    throw std::invalid_argument(quoted + "file larger than 2 GB");
  }
  Entry entry;
  entry.name = Normalise(name);
  entry.hash = PathHash(name);
  // Every earlier entry is compared, so adding n entries costs n squared comparisons.
  for (const Entry& other : entries_) {
    if (other.name == entry.name) throw std::invalid_argument(quoted + "added twice");
    if (other.hash == entry.hash) {
      throw std::invalid_argument(quoted + "its name hash equals that of \"" + other.name +
                                  "\"; the pack could not tell the two apart");
    }
  }
  entry.size = static_cast<std::uint32_t>(data.size());
  if (store == Store::Best) {
    std::vector<std::uint8_t> packed = LzCompress(data);
    // A compressed entry must differ in size from its file, or it reads as raw.
    if (packed.size() < data.size()) data = std::move(packed);
  }
  entry.stored = std::move(data);
  entries_.push_back(std::move(entry));
}

std::vector<std::uint8_t> PackWriter::Build() const {
  // The sums are 64-bit so that they cannot wrap before the 2 GB check.
  std::uint64_t offset = 8 + 16 * static_cast<std::uint64_t>(entries_.size());
  std::uint64_t total = offset;
  for (const Entry& e : entries_) total += e.stored.size();
  if (total > std::numeric_limits<std::int32_t>::max()) {
    throw std::length_error("pack larger than 2 GB");
  }
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(total));
  PutWord(out, 0);
  PutWord(out, static_cast<std::uint32_t>(entries_.size()));
  for (const Entry& e : entries_) {
    PutWord(out, e.hash);
    PutWord(out, static_cast<std::uint32_t>(offset));
    PutWord(out, e.size);
    PutWord(out, static_cast<std::uint32_t>(e.stored.size()));
    offset += e.stored.size();
  }
  for (const Entry& e : entries_) out.insert(out.end(), e.stored.begin(), e.stored.end());
  return out;
}

}  // namespace wad
