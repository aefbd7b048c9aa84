/*
 * Rewrites a pack archive in memory. It reads the header and directory into a list of entries,
 * checking that each one lies within the file. It then erases the named entries and points each
 * replaced entry at its new bytes. Finally it writes a fresh header and directory with recomputed
 * offsets, followed by each entry's data in the same order. Words are read and written
 * little-endian.
 */
#include "tools/wad/PackEdit.h"

#include <algorithm>
#include <stdexcept>

#include "tools/wad/PackWriter.h"

namespace wad {
namespace {

// The header holds two words (the first word and the entry count); each directory entry holds four
// words.
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kEntryBytes = 16;

std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct Entry {
  std::uint32_t hash, offset, size, stored;
  const std::vector<std::uint8_t>* replacement;  // the new data, stored raw; null: as stored
};

}  // namespace

std::vector<std::uint8_t> RemoveEntries(const std::vector<std::uint8_t>& pack, const std::vector<std::string>& names) {
  return EditEntries(pack, names, {});
}

std::vector<std::uint8_t> EditEntries(const std::vector<std::uint8_t>& pack, const std::vector<std::string>& names,
                                      const std::vector<EntryData>& replaced) {
  if (pack.size() < kHeaderBytes) throw std::invalid_argument("the pack is shorter than its header");
  const std::uint32_t count = Word(pack, 4);
  // Dividing instead of multiplying count by kEntryBytes keeps a huge count from overflowing the
  // test.
  if (count > (pack.size() - kHeaderBytes) / kEntryBytes) {
    throw std::invalid_argument("the pack's " + std::to_string(count) + " entries do not fit its " +
                                std::to_string(pack.size()) + " bytes");
  }
  std::vector<Entry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderBytes + kEntryBytes * i;
    const Entry e{Word(pack, at), Word(pack, at + 4), Word(pack, at + 8), Word(pack, at + 12), nullptr};
    // The offset is tested first so that pack.size() - e.offset cannot wrap below zero.
    if (e.offset > pack.size() || e.stored > pack.size() - e.offset) {
      throw std::invalid_argument("entry " + std::to_string(i) + " lies outside the pack");
    }
    entries.push_back(e);
  }
  // Only the first entry with the name's hash is found. A name listed twice, or both removed and
  // replaced, throws on its second lookup because the entry is already gone.
  const auto find = [&entries](const std::string& name) {
    const std::uint32_t hash = PathHash(name);
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.hash == hash; });
    if (it == entries.end()) throw std::invalid_argument("the pack holds no \"" + name + "\"");
    return it;
  };
  for (const std::string& name : names) entries.erase(find(name));
  // A raw entry is one whose stored size equals its size.
  for (const EntryData& entry : replaced) {
    Entry& e = *find(entry.name);
    // Setting size equal to stored makes the reader take the new data as raw.
    e.size = e.stored = static_cast<std::uint32_t>(entry.data.size());
    // The pointer aims into replaced, which outlives this call, so the data is only copied when
    // the output is written.
    e.replacement = &entry.data;
  }
  std::vector<std::uint8_t> out;
  // The first word is copied unchanged.
  PutWord(out, Word(pack, 0));
  PutWord(out, static_cast<std::uint32_t>(entries.size()));
  // Data starts right after the new, shorter directory, and each offset is the running sum of
  // stored sizes. With two entries of 5 and 7 bytes, they start at 40 and 45.
  std::uint32_t offset = static_cast<std::uint32_t>(kHeaderBytes + kEntryBytes * entries.size());
  for (const Entry& e : entries) {
    PutWord(out, e.hash);
    PutWord(out, offset);
    PutWord(out, e.size);
    PutWord(out, e.stored);
    offset += e.stored;
  }
  for (const Entry& e : entries) {
    if (e.replacement != nullptr)
      out.insert(out.end(), e.replacement->begin(), e.replacement->end());
    else
      out.insert(out.end(), pack.begin() + e.offset, pack.begin() + e.offset + e.stored);
  }
  return out;
}

}  // namespace wad
