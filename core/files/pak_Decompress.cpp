#include "core/files/pak_Decompress.h"

#include <cstring>

#include "core/files/cd_File.h"
#include "core/files/io_Stream.h"

namespace {

constexpr unsigned kWindowMask = pak_kWindowSize - 1;

// The window persists across entries and archives; zero at start-up.
u8 s_Window[pak_kWindowSize];

// The input side: bits taken in place out of the stream's mapped spans, most
// significant bit first, never beyond the entry's stored bytes.
struct BitInput {
  io_Stream* stream = nullptr;
  const u8* next = nullptr;
  const u8* end = nullptr;
  int unmapped = 0;        // stored bytes not yet mapped
  u32 bits = 0;            // pending bits, left-aligned at bit 31 downward
  int count = 0;           // how many bits are pending
  int error = 0;           // set once the input fails
  u8* output = nullptr;     // the output cursor, for the progress count
  u8* accounted = nullptr;  // the output position at the last count

  // Maps the next span; false (with error set) when none is left.
  bool Remap() {
    if (next != nullptr) stream->Consume(end);
    next = end = nullptr;
    if (unmapped <= 0) {
      error = pak_kInputOverrun;
      return false;
    }
    const u8* span = nullptr;
    int n = stream->Map(&span);
    if (n <= 0 || span == nullptr) {
      error = pak_kNotMappable;
      return false;
    }
    if (n > unmapped) n = unmapped;
    unmapped -= n;
    next = span;
    end = span + n;
    cd_BytesRead += static_cast<int>(output - accounted);
    accounted = output;
    return true;
  }

  // Tops the pending bits up to at least 25 (or fails).
  bool Fill() {
    while (count <= 24) {
      if (next == end && !Remap()) return false;
      bits |= static_cast<u32>(*next++) << (24 - count);
      count += 8;
    }
    return true;
  }

  // Takes k (at most 25) bits; the caller has checked that they are pending.
  u32 Take(int k) {
    u32 value = bits >> (32 - k);
    bits <<= k;
    count -= k;
    return value;
  }
};

}  // namespace

// mend: decoding used to run until the end mark whatever the entry's stored size, so a
// damaged entry read on into the next entry or past the end of the pack, and output
// simply stopped at the entry's size. The input is now bounded by the stored size and
// either overrun is reported, so the archive can refuse the entry instead of serving a
// file that is silently cut short or mixed with other data.
int pak_Decompress(io_Stream* stream, void* output, int size, int storedSize) {
  u8* out = static_cast<u8*>(output);
  u8* const outEnd = out + size;
  BitInput in;
  in.stream = stream;
  in.unmapped = storedSize;
  in.output = out;
  in.accounted = out;

  unsigned w = 1;
  int result = 0;
  bool ended = false;
  for (;;) {
    // A token is at most 18 bits (flag, position, length); top up when fewer are
    // pending. Near the end of the entry fewer may remain, which is fine as long as
    // the token in hand is complete.
    if (in.count < 18 && !in.Fill() && in.count < 1) break;
    if (in.Take(1) != 0) {
      if (in.count < 8) break;
      u8 b = static_cast<u8>(in.Take(8));
      if (out == outEnd) {
        result = pak_kOutputOverrun;
        break;
      }
      *out++ = b;
      in.output = out;
      s_Window[w] = b;
      w = (w + 1) & kWindowMask;
      continue;
    }
    if (in.count < 13) break;
    unsigned p = in.Take(13);
    if (p == 0) {
      ended = true;
      break;
    }
    if (in.count < 4) break;
    int n = static_cast<int>(in.Take(4)) + pak_kMinMatch;
    if (outEnd - out < n) {
      result = pak_kOutputOverrun;
      break;
    }
    for (int i = 0; i < n; ++i) {
      u8 b = s_Window[p];
      *out++ = b;
      s_Window[w] = b;
      p = (p + 1) & kWindowMask;
      w = (w + 1) & kWindowMask;
    }
    in.output = out;
  }
  // Without an overrun of the output, the entry is good only when its end mark came
  // within its stored bytes; else the input ran out (or could not be mapped).
  if (result == 0) {
    result = ended ? static_cast<int>(out - static_cast<u8*>(output))
                   : (in.error != 0 ? in.error : pak_kInputOverrun);
  }

  if (in.next != nullptr) stream->Consume(in.next);
  cd_BytesRead += static_cast<int>(out - in.accounted);
  return result;
}

void pak_StartUp() { std::memset(s_Window, 0, sizeof s_Window); }
