// The time attack's record table: per track the five fastest laps with who drove them,
// and the spare entry that runs of several players (and any look-up that is not a
// track's own) use. The table is also the body of the memory-card save "timeattack":
// the table, then player 1's settings block (ABS, anti-wheelspin, automatic gears,
// next-corner sign), 5,848 bytes written and read by WriteSave and ReadSave.
//
// Times are integer milliseconds; a place whose lap time is -1 is empty.
#pragma once

#include <cstdint>

#include "server/race/ta_RunRecord.h"

// A place: the driver's name and a second name (team or car), zero-ended within their
// fields, and the lap.
struct ta_RecordPlace {
  char name[20];
  char second[20];
  ta_LapRecord lap;
};
// Five places, fastest first, and the lap counter of the current turn.
struct ta_RecordEntry {
  ta_RecordPlace places[5];
  std::int32_t lapCounter;
};

class ta_RecordTable {
 public:
  static constexpr int kNameBytes = 20;
  static constexpr int kPlaces = 5;
  static constexpr int kTracks = 17;
  static constexpr int kEntries = 18;
  static constexpr int kSpareEntry = 17;
  static constexpr int kPlaceBytes = 64;
  static constexpr int kEntryBytes = kPlaces * kPlaceBytes + 4;   // 324
  static constexpr int kTableBytes = kEntries * kEntryBytes;       // 5,832
  static constexpr int kSettingsWords = 4;
  static constexpr int kSaveBytes = kTableBytes + kSettingsWords * 4;  // 5,848
  static constexpr std::int32_t kBlankTime = 180000;

  using Place = ta_RecordPlace;
  using Entry = ta_RecordEntry;

  // The table, made with its defaults on first use; Destroy frees it.
  static ta_RecordTable* Get();
  static void Destroy();
  // host: forgets the previous machine's table. On the game's start-up list.
  static void ForgetMachine();

  // The defaults: every place a default holder and team text; tracks 0 to 16 their
  // per-track times from the track's base; the spare entry blank.
  ta_RecordTable();

  // With mode 1 the track's own entry; otherwise, and for an index outside the 17
  // tracks, the spare entry.
  Entry* EntryFor(int trackIndex, int mode);
  Entry& EntryAt(int index) { return m_Entries[index]; }
  const Entry& EntryAt(int index) const { return m_Entries[index]; }

  // Every place "- - - - - - - - - -", "- - - - -", 180000 ms with both splits.
  static void MakeBlank(Entry* entry);
  // The place a lap time would take: the leading places holding a time less than or
  // equal to it, counting stopping at an empty place; -1 when it would be sixth.
  static int Rank(const Entry* entry, int time);
  // Puts the lap in before the first place that is empty or slower (a tie goes after
  // the existing time); the places below move down and the fifth falls off. A lap
  // slower than every place changes nothing.
  static void Insert(Entry* entry, const ta_LapRecord& lap, const char* name, const char* second);
  // The lap to beat at the start of a run: the fifth place's time (modulo one hour)
  // plus 30 s, with its splits.
  static ta_LapRecord TargetTime(const Entry* entry);

  // The save "timeattack" of the table and the settings block into out (kSaveBytes),
  // little-endian, field by field.
  void WriteSave(const std::int32_t settings[kSettingsWords], std::uint8_t* out) const;
  // Reads a save of size bytes into the table and settings. A save that is not whole
  // (another size, a lap time below -1, a settings word other than 0 or 1) is refused
  // and nothing changes: false. Names are cut within their fields.
  bool ReadSave(const std::uint8_t* data, int size, std::int32_t settings[kSettingsWords]);

 private:
  Entry m_Entries[kEntries];
};
