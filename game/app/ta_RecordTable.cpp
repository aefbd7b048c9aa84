#include "game/app/ta_RecordTable.h"

#include <cstring>

namespace {

ta_RecordTable* s_pTable = nullptr;

// The holders of the default places, the same five in every entry.
constexpr const char* kDefaultNames[ta_RecordTable::kPlaces][2] = {
    {"J. Hartley", "Vantra Works"}, {"M. Okoro", "Vantra Works"},  {"L. Brandt", "Test Team"},
    {"S. Ferraz", "Test Team"},     {"K. Ito", "Timing Crew"},
};

// Each track's base in seconds: the first default lap is one minute and that.
constexpr int kTrackBase[ta_RecordTable::kTracks] = {41, 51, 21, 30, 30, 21, 25, 26, 26, 24, 21, 35, 20, 58, 31, 19, 40};

constexpr std::int32_t kHourMs = 3600000;

// Copies a name into a field, cut to leave its terminator.
void CopyName(char (&field)[ta_RecordTable::kNameBytes], const char* name) {
  std::memset(field, 0, sizeof field);
  if (name == nullptr) return;
  for (int i = 0; i < ta_RecordTable::kNameBytes - 1 && name[i] != '\0'; ++i) field[i] = name[i];
}

void PutWord(std::uint8_t*& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
  out[2] = static_cast<std::uint8_t>(v >> 16);
  out[3] = static_cast<std::uint8_t>(v >> 24);
  out += 4;
}

std::int32_t GetWord(const std::uint8_t*& in) {
  const std::uint32_t v = static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
                          static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
  in += 4;
  return static_cast<std::int32_t>(v);
}

}  // namespace

ta_RecordTable* ta_RecordTable::Get() {
  if (s_pTable == nullptr) s_pTable = new ta_RecordTable;
  return s_pTable;
}

void ta_RecordTable::Destroy() {
  delete s_pTable;
  s_pTable = nullptr;
}

void ta_RecordTable::ForgetMachine() { s_pTable = nullptr; }

ta_RecordTable::ta_RecordTable() {
  for (Entry& entry : m_Entries) entry = Entry{};
  for (Entry& entry : m_Entries)
    for (int p = 0; p < kPlaces; ++p) {
      CopyName(entry.places[p].name, kDefaultNames[p][0]);
      CopyName(entry.places[p].second, kDefaultNames[p][1]);
    }
  for (int track = 0; track < kTracks; ++track) {
    int b = kTrackBase[track];
    int c = 60;
    for (Place& place : m_Entries[track].places) {
      const std::int32_t time = (b + c) * 1000;
      place.lap = {time, time, time};
      b += 5;
      if (b >= 60) {
        c += 60;
        b = 0;
      }
    }
  }
  MakeBlank(&m_Entries[kSpareEntry]);
}

ta_RecordTable::Entry* ta_RecordTable::EntryFor(int trackIndex, int mode) {
  // mend: only the upper bound of the track index was checked, so a negative index
  // reached memory before the table; any index outside the tracks takes the spare entry.
  if (mode == 1 && trackIndex >= 0 && trackIndex < kTracks) return &m_Entries[trackIndex];
  return &m_Entries[kSpareEntry];
}

void ta_RecordTable::MakeBlank(Entry* entry) {
  for (Place& place : entry->places) {
    CopyName(place.name, "- - - - - - - - - -");
    CopyName(place.second, "- - - - -");
    place.lap = {kBlankTime, kBlankTime, kBlankTime};
  }
}

int ta_RecordTable::Rank(const Entry* entry, int time) {
  int rank = 0;
  while (rank < kPlaces) {
    const std::int32_t held = entry->places[rank].lap.time;
    if (held == -1 || held > time) break;
    ++rank;
  }
  return rank < kPlaces ? rank : -1;
}

void ta_RecordTable::Insert(Entry* entry, const ta_LapRecord& lap, const char* name, const char* second) {
  int at = 0;
  while (at < kPlaces && entry->places[at].lap.time != -1 && entry->places[at].lap.time <= lap.time) ++at;
  if (at == kPlaces) return;
  for (int p = kPlaces - 1; p > at; --p) entry->places[p] = entry->places[p - 1];
  Place& place = entry->places[at];
  CopyName(place.name, name);
  CopyName(place.second, second);
  place.lap = lap;
}

ta_LapRecord ta_RecordTable::TargetTime(const Entry* entry) {
  const Place& fifth = entry->places[kPlaces - 1];
  return {fifth.lap.time % kHourMs + 30000, fifth.lap.split1, fifth.lap.split2};
}

void ta_RecordTable::WriteSave(const std::int32_t settings[kSettingsWords], std::uint8_t* out) const {
  for (const Entry& entry : m_Entries) {
    for (const Place& place : entry.places) {
      std::memcpy(out, place.name, kNameBytes);
      std::memcpy(out + kNameBytes, place.second, kNameBytes);
      out += 2 * kNameBytes;
      PutWord(out, place.lap.time);
      PutWord(out, place.lap.split1);
      PutWord(out, place.lap.split2);
      std::memset(out, 0, 12);
      out += 12;
    }
    PutWord(out, entry.lapCounter);
  }
  for (int w = 0; w < kSettingsWords; ++w) PutWord(out, settings[w]);
}

bool ta_RecordTable::ReadSave(const std::uint8_t* data, int size, std::int32_t settings[kSettingsWords]) {
  if (data == nullptr || size != kSaveBytes) return false;
  // Read into a copy first: a damaged save changes nothing.
  Entry entries[kEntries];
  std::int32_t words[kSettingsWords];
  const std::uint8_t* in = data;
  for (Entry& entry : entries) {
    for (Place& place : entry.places) {
      // mend: names from the card were taken as they stood, and a name without its
      // terminator ran on into the next field and beyond; each is cut within its field.
      std::memcpy(place.name, in, kNameBytes);
      std::memcpy(place.second, in + kNameBytes, kNameBytes);
      place.name[kNameBytes - 1] = '\0';
      place.second[kNameBytes - 1] = '\0';
      in += 2 * kNameBytes;
      place.lap.time = GetWord(in);
      place.lap.split1 = GetWord(in);
      place.lap.split2 = GetWord(in);
      in += 12;
      if (place.lap.time < -1) return false;
    }
    entry.lapCounter = GetWord(in);
  }
  for (std::int32_t& word : words) {
    word = GetWord(in);
    if (word != 0 && word != 1) return false;
  }
  std::memcpy(m_Entries, entries, sizeof m_Entries);
  for (int w = 0; w < kSettingsWords; ++w) settings[w] = words[w];
  return true;
}
