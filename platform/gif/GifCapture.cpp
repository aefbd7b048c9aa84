/*
 * Records what the GIF sends the GS model, stores the recording as bytes or a file, and plays it
 * back. BeginCapture snapshots the GS state and points g_captureWrites at the capture's write
 * list, which the GIF's GS sink appends to until EndCapture detaches it and hands the capture
 * over. The byte form is an 8-byte tag, the state's length as 8 little-endian bytes, the state,
 * the write count as 8 bytes, then one record per write. A replay loads the saved state, then
 * sends the writes in recorded order.
 */
#include "platform/gif/GifCapture.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/gs/Gs.h"
#include "platform/gs/GsRegisters.h"

namespace host::gif {

// The recording the GS binding appends to (GifGsOutput.cpp); null when none runs.
std::vector<CaptureWrite>* g_captureWrites = nullptr;

namespace {

constexpr char kTag[8] = {'V', 'G', 'S', 'C', 'A', 'P', '0', '1'};
// One write record: the address byte, then the 64-bit value as 8 little-endian bytes.
constexpr std::size_t kWriteBytes = 9;

Capture g_capture;
bool g_capturing = false;

void PutLe(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint64_t GetLe(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  // Builds the value from the highest byte down, so the bytes 0x01 0x02 read with bytes = 2 give
  // 0x0201.
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

}  // namespace

void BeginCapture() {
  // Resetting first drops the writes of any capture that was begun and never ended.
  g_capture = Capture{};
  g_capture.state = gs::SaveState();
  g_capturing = true;
  g_captureWrites = &g_capture.writes;
}

bool Capturing() { return g_capturing; }

Capture EndCapture() {
  g_captureWrites = nullptr;
  // The pointer is cleared in every case; without a running capture the result is empty.
  if (!g_capturing) return Capture{};
  g_capturing = false;
  return std::move(g_capture);
}

std::vector<std::uint8_t> EncodeCapture(const Capture& capture) {
  std::vector<std::uint8_t> out(sizeof kTag + 8 + capture.state.size());
  // The header and state are already sized; reserving the count and the records keeps the pushes
  // below from reallocating.
  out.reserve(out.size() + 8 + capture.writes.size() * kWriteBytes);
  std::memcpy(out.data(), kTag, sizeof kTag);
  for (int i = 0; i < 8; ++i) out[sizeof kTag + i] = static_cast<std::uint8_t>(capture.state.size() >> (8 * i));
  if (!capture.state.empty()) std::memcpy(out.data() + sizeof kTag + 8, capture.state.data(), capture.state.size());
  PutLe(out, capture.writes.size(), 8);
  for (const CaptureWrite& w : capture.writes) {
    out.push_back(w.address);
    PutLe(out, w.value, 8);
  }
  return out;
}

bool DecodeCapture(const std::uint8_t* data, std::size_t size, Capture* out, std::string* error) {
  auto refuse = [error](const std::string& why) {
    if (error) *error = "GS capture: " + why;
    return false;
  };
  if (size < sizeof kTag + 8 || std::memcmp(data, kTag, sizeof kTag) != 0) return refuse("not a capture file");
  std::size_t at = sizeof kTag;
  const std::uint64_t stateBytes = GetLe(data + at, 8);
  at += 8;
  // Compared before subtracting, so an oversized length cannot wrap; at least the 8-byte write
  // count must remain.
  if (stateBytes > size - at || size - at - stateBytes < 8) return refuse("cut short in the GS state");
  Capture c;
  c.state.assign(data + at, data + at + stateBytes);
  at += stateBytes;
  const std::uint64_t count = GetLe(data + at, 8);
  at += 8;
  // Dividing instead of multiplying keeps count * kWriteBytes from overflowing before the
  // exact-length check below.
  if (count > (size - at) / kWriteBytes) return refuse("cut short in the writes");
  if ((size - at) != count * kWriteBytes) return refuse("bytes after the last write");
  c.writes.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i, at += kWriteBytes) {
    const std::uint8_t address = data[at];
    // Besides the GS register addresses, only the image-data marker is accepted.
    if (address >= gs::kRegCount && address != kCaptureImageData)
      return refuse("write " + std::to_string(i) + " has register address " + std::to_string(address));
    c.writes.push_back({address, GetLe(data + at + 1, 8)});
  }
  *out = std::move(c);
  return true;
}

bool WriteCaptureFile(const std::string& path, const Capture& capture, std::string* error) {
  const std::vector<std::uint8_t> bytes = EncodeCapture(capture);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is checked too, as buffered bytes may fail to reach the file only at close.
  if (std::fclose(f) != 0 || !written) {
    if (error) *error = "cannot write \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool ReadCaptureFile(const std::string& path, Capture* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read \"" + path + "\"";
    return false;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching end of file is expected here; only bad() marks a failed read.
  if (in.bad()) {
    if (error) *error = "cannot read \"" + path + "\"";
    return false;
  }
  return DecodeCapture(bytes.data(), bytes.size(), out, error);
}

bool LoadCaptureState(const Capture& capture, std::string* error) {
  return gs::LoadState(capture.state.data(), capture.state.size(), error);
}

void ReplayCaptureWrites(const Capture& capture) {
  // Image words that follow one another go in one call, as the GIF sends an IMAGE
  // tag's words: gathered as the bytes the GIF would hold, lowest byte first, into a
  // buffer that only grows (not cleared: a run writes every word it sends).
  std::unique_ptr<std::uint64_t[]> image;
  std::size_t room = 0;
  const CaptureWrite* w = capture.writes.data();
  const CaptureWrite* const end = w + capture.writes.size();
  while (w != end) {
    if (w->address != kCaptureImageData) {
      gs::WriteRegister(w->address, w->value);
      ++w;
      continue;
    }
    const CaptureWrite* runEnd = w + 1;
    while (runEnd != end && runEnd->address == kCaptureImageData) ++runEnd;
    const auto words = static_cast<std::size_t>(runEnd - w);
    if (words > room) {
      // Doubling bounds reallocations: room 0 and a run of 5 give 5; a later run of 7 gives max(7,
      // 10) = 10.
      room = std::max(words, 2 * room);
      image = std::make_unique_for_overwrite<std::uint64_t[]>(room);
    }
    for (std::size_t k = 0; k < words; ++k) {
      std::uint64_t v = w[k].value;
      // The GS takes the bytes lowest first, so a big-endian host swaps each word to match that
      // layout.
      if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
      image[k] = v;
    }
    gs::WriteHwregWords(reinterpret_cast<const std::uint8_t*>(image.get()), words);
    w = runEnd;
  }
}

}  // namespace host::gif
