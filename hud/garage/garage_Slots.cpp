/*
 * Converts the garage slot header and whole slot file to and from little-endian byte buffers, and
 * checks a decoded file. PutWord and GetWord move one 32-bit word, least significant byte first;
 * the header puts its status words at offset 0 and its team words at 80, and the records follow at
 * garage_SetupRecord::kBytes strides after the header. The check functions gate a file read from a
 * card: the header first, then the record of each track whose status is non-zero.
 */
#include "hud/garage/garage_Slots.h"

#include <cstring>

namespace {

void PutWord(std::uint8_t* out, std::int32_t v) {
  // Going through an unsigned word keeps the shifts defined for negative values, so a team of -1
  // is written as four 0xFF bytes.
  const auto w = static_cast<std::uint32_t>(v);
  for (int b = 0; b < 4; ++b) out[b] = static_cast<std::uint8_t>(w >> (8 * b));
}

std::int32_t GetWord(const std::uint8_t* in) {
  std::uint32_t w = 0;
  for (int b = 0; b < 4; ++b) w |= static_cast<std::uint32_t>(in[b]) << (8 * b);
  // Converting back to signed turns those four 0xFF bytes into -1 again.
  return static_cast<std::int32_t>(w);
}

}  // namespace

void garage_SlotHeader::ToBytes(std::uint8_t* out) const {
  for (int i = 0; i < kTracks; ++i) {
    PutWord(out + 4 * i, status[i]);
    PutWord(out + 80 + 4 * i, team[i]);
  }
}

garage_SlotHeader garage_SlotHeader::FromBytes(const std::uint8_t* in) {
  garage_SlotHeader h;
  for (int i = 0; i < kTracks; ++i) {
    h.status[i] = GetWord(in + 4 * i);
    h.team[i] = GetWord(in + 80 + 4 * i);
  }
  return h;
}

// Zeroes the header and every record at once, so each track ends with status 0 and no set-up.
void garage_SlotFile::Clear() { std::memset(this, 0, sizeof(*this)); }

void garage_SlotFile::ToBytes(std::uint8_t* out) const {
  header.ToBytes(out);
  // Record i begins at garage_SlotHeader::kBytes + garage_SetupRecord::kBytes * i, directly after
  // the header.
  for (int i = 0; i < garage_SlotHeader::kTracks; ++i)
    records[i].ToBytes(out + garage_SlotHeader::kBytes + garage_SetupRecord::kBytes * i);
}

garage_SlotFile garage_SlotFile::FromBytes(const std::uint8_t* in) {
  garage_SlotFile f;
  f.header = garage_SlotHeader::FromBytes(in);
  for (int i = 0; i < garage_SlotHeader::kTracks; ++i)
    f.records[i] = garage_SetupRecord::FromBytes(in + garage_SlotHeader::kBytes + garage_SetupRecord::kBytes * i);
  return f;
}

int garage_CheckSlotHeader(const garage_SlotHeader& header) {
  for (int i = 0; i < garage_SlotHeader::kTracks; ++i) {
    const std::int32_t s = header.status[i];
    if (s < 0 || s > 2) return 0;
    // The team is checked only where a set-up exists, so a track with status 0 may hold any team
    // word.
    if (s != 0 && (header.team[i] < -1 || header.team[i] > garage_kMaxTeamIndex)) return 0;
  }
  return 1;
}

int garage_CheckSlotFile(const garage_SlotFile& file) {
  if (!garage_CheckSlotHeader(file.header)) return 0;
  for (int i = 0; i < garage_SlotHeader::kTracks; ++i) {
    // Records of tracks with status 0 are not checked at all.
    if (file.header.status[i] != 0 && !garage_CheckSetupRecord(file.records[i])) return 0;
  }
  return 1;
}
