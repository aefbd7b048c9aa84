#include "tools/wad/Lz.h"

#include <algorithm>

namespace wad {
namespace {

constexpr std::size_t kWindow = 8192;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 18;
constexpr int kMaxChain = 256;     // candidates looked at per position
constexpr unsigned kHashBits = 15;

class BitWriter {
 public:
  void Put(unsigned value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ == 0) out_.push_back(0);
      if ((value >> i) & 1u) out_.back() |= static_cast<std::uint8_t>(0x80u >> used_);
      used_ = (used_ + 1) & 7;
    }
  }
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
  int used_ = 0;  // bits used in the last byte (0: it is full, or there is none)
};

// The window position of output byte i: the write index starts at 1 for each entry.
std::size_t WindowPos(std::size_t i) { return (i + 1) % kWindow; }

class MatchFinder {
 public:
  explicit MatchFinder(std::span<const std::uint8_t> data)
      : data_(data), head_(std::size_t{1} << kHashBits, kNone), prev_(data.size(), kNone) {}

  // Files position i (which needs 3 bytes from i on).
  void Insert(std::size_t i) {
    if (i + kMinMatch > data_.size()) return;
    unsigned h = Hash(i);
    prev_[i] = head_[h];
    head_[h] = i;
  }

  // The longest match for position i among the filed earlier positions: length 0 when
  // none of at least 3 bytes exists.
  std::size_t Longest(std::size_t i, std::size_t* source) const {
    if (i + kMinMatch > data_.size()) return 0;
    const std::size_t limit = std::min(kMaxMatch, data_.size() - i);
    std::size_t best = 0;
    std::size_t candidate = head_[Hash(i)];
    for (int chain = 0; candidate != kNone && chain < kMaxChain; ++chain, candidate = prev_[candidate]) {
      if (i - candidate > kWindow) break;
      // Position 0 of the window cannot be named: that value ends the entry.
      if (WindowPos(candidate) == 0) continue;
      std::size_t n = 0;
      while (n < limit && data_[candidate + n] == data_[i + n]) ++n;
      if (n > best) {
        best = n;
        *source = candidate;
        if (n == limit) break;
      }
    }
    return best >= kMinMatch ? best : 0;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  unsigned Hash(std::size_t i) const {
    unsigned v = (unsigned{data_[i]} << 16) | (unsigned{data_[i + 1]} << 8) | data_[i + 2];
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  std::span<const std::uint8_t> data_;
  std::vector<std::size_t> head_;
  std::vector<std::size_t> prev_;
};

}  // namespace

std::vector<std::uint8_t> LzCompress(std::span<const std::uint8_t> data) {
  BitWriter out;
  MatchFinder finder(data);
  std::size_t filed = 0;  // positions before this one are in the finder
  auto fileUpTo = [&](std::size_t end) {
    for (; filed < end; ++filed) finder.Insert(filed);
  };
  auto literal = [&](std::size_t at) {
    out.Put(1, 1);
    out.Put(data[at], 8);
  };

  std::size_t i = 0;
  while (i < data.size()) {
    fileUpTo(i);
    std::size_t source = 0;
    std::size_t length = finder.Longest(i, &source);
    // One step of lazy matching: a literal now pays when the next position matches
    // longer.
    if (length > 0 && length < kMaxMatch) {
      fileUpTo(i + 1);
      std::size_t nextSource = 0;
      std::size_t next = finder.Longest(i + 1, &nextSource);
      if (next > length) {
        literal(i);
        ++i;
        source = nextSource;
        length = next;
      }
    }
    if (length == 0) {
      literal(i);
      ++i;
      continue;
    }
    out.Put(0, 1);
    out.Put(static_cast<unsigned>(WindowPos(source)), 13);
    out.Put(static_cast<unsigned>(length - kMinMatch), 4);
    i += length;
  }
  out.Put(0, 1);  // the end mark: position 0
  out.Put(0, 13);
  return out.Take();
}

}  // namespace wad
