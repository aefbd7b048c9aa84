// Memory fill and copy, moving the widest unit that the alignment of the addresses
// and the length allow.
#pragma once

// Stores n copies of the byte: as n / 4 words when dst and n are both multiples of 4,
// else byte by byte from the last byte down to the first. Returns dst.
void* Mem_Fill(void* dst, int byte, int n);
// Copies n bytes, by the common alignment of dst, src and n: 8-byte moves from the
// front when all are multiples of 8, else 4-byte moves from the front when all are
// multiples of 4, else byte moves from the last byte down when any is odd, else
// 2-byte moves from the front. Overlapping ranges are copied move by move in that
// order (the game never copies between overlapping ranges). Returns dst.
void* Mem_Copy(void* dst, const void* src, int n);
