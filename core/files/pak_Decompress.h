// LZ decompression of pack entries.
//
// The coder is LZSS over an 8,192-byte window: a bit stream read most significant bit
// first; flag 1 is followed by a literal byte; flag 0 by a 13-bit window position p and
// a 4-bit length L (p 0 ends the entry; otherwise L + 3 bytes are copied from window
// position p on). The window write index starts at 1 for each entry; the window itself
// persists across entries (zero at start-up). One decompression at a time.
#pragma once

class io_Stream;

inline constexpr int pak_kWindowSize = 8192;
inline constexpr int pak_kMinMatch = 3;
inline constexpr int pak_kMaxMatch = 18;

// Results of pak_Decompress besides the count of bytes produced.
inline constexpr int pak_kInputOverrun = -1;   // the stored bytes ran out before the end mark
inline constexpr int pak_kOutputOverrun = -2;  // the entry decodes to more than its size
inline constexpr int pak_kNotMappable = -3;    // the stream cannot be read in place

// Decodes one compressed entry from the stream's current position into output (size
// bytes), reading at most storedSize bytes in place through Map and Consume. Returns
// the bytes produced (up to the end mark), or one of the errors above. The bytes
// produced are added to cd_BytesRead as decoding goes.
int pak_Decompress(io_Stream* stream, void* output, int size, int storedSize);

// host: zeroes the window, as at power-on (the start routine's start-up list calls it on
// every new machine).
void pak_StartUp();
