// The classification of a session: one entry per car that has finished, retired or been
// disqualified, kept in classification order (finishers by distance and then time, then
// the cars not classified, then the disqualified ones), and the lap trackers ordered by
// best lap for the practice, qualifying and warm-up positions. The server's race state
// owns one for the running session; the race flow fills it as cars cross the line,
// break down or are classified at the end, and sends its entries to the clients.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class race_GrandPrix;
class race_LapTracker;
class sv_StateBuffer;
class sv_StateHash;

// One classification entry: 40 bytes, the same in memory and in msg_Classification.
struct race_ResultEntry {
  static constexpr int kBytes = 40;
  enum State { kClassified = 0, kNotClassified = 1, kDisqualified = 2 };

  char abbrev[4];    // the first three letters of the surname; empty for a finisher
  std::int32_t state;
  std::int32_t spare;  // the lap tracker's spare word
  float time;        // race time (s), + 25 for a finisher with a black flag; projected
  std::int32_t laps;   // laps credited; -69 when disqualified
  std::int32_t lapsRun;  // the tracker's laps when the entry was made
  std::int32_t carId;
  float odometer;    // driven distance (m), plus a projection's remainder
  float distance;    // the sort distance; -100 when disqualified
  float elapsed;     // like time, without the black-flag addition

  // The 40 bytes as they stand, little-endian words.
  void ReadMessage(const std::uint8_t (&bytes)[kBytes]);
  void WriteMessage(std::uint8_t (&bytes)[kBytes]) const;
};
static_assert(sizeof(race_ResultEntry) == race_ResultEntry::kBytes);

class race_Results {
 public:
  // Added to a finisher's time for each black flag it carries (once, whatever the count).
  static constexpr float kBlackFlagPenalty = 25.0f;
  // The laps credited to a disqualified car, and its sort distance.
  static constexpr int kDisqualifiedLaps = -69;
  static constexpr float kDisqualifiedDistance = -100.0f;

  // The classification of a session of that description, empty; not final.
  explicit race_Results(race_GrandPrix* grandPrix);
  // Deletes every entry.
  ~race_Results();
  race_Results(const race_Results&) = delete;
  race_Results& operator=(const race_Results&) = delete;

  // Every entry goes, both orders are emptied.
  void Clear();
  // Whether a car with that object id has an entry.
  bool Contains(int carId) const;
  // The entry of the tracker's car (by its object id), or null.
  race_ResultEntry* FindEntry(const race_LapTracker* tracker) const;
  // Appends an entry (owned from now on) to the entries in added order.
  void AddEntry(race_ResultEntry* entry);

  // The entry of a car that crossed the finish line after the race was won. An existing
  // entry of the same car comes back unchanged with existed = 1.
  race_ResultEntry* FinishedEntry(race_LapTracker* tracker, race_GrandPrix* grandPrix, int& existed);
  // The entry of a car classified when the race is closed: state 0 a projected finish
  // of a running car, 1 not classified, 2 disqualified; any other state stops the
  // program. An existing entry comes back unchanged with existed = 1.
  race_ResultEntry* FinishedFinal(race_LapTracker* tracker, race_GrandPrix* grandPrix, int& existed, int state);
  race_ResultEntry* FinishedRetired(race_LapTracker* tracker, race_GrandPrix* grandPrix);

  // The best-lap order: (re)inserts the tracker under key bestLap (ms), after equal keys;
  // RemoveLap takes it out (1 when it was in).
  void InsertLap(race_LapTracker* tracker, float bestLap);
  int RemoveLap(race_LapTracker* tracker);
  // 1-based place of the tracker in the best-lap order, -1 when absent.
  int GetPosition(const race_LapTracker* tracker) const;
  // Stores 1, 2, 3 ... in the qualifying place of each tracker's driver, in best-lap
  // order.
  void AssignGridPositions();
  // Once, when the race is classified: a projected car more than a reference lap behind
  // the winner loses a lap per whole reference lap of gap, never more than it still had
  // to run. Without a reference lap (no sector table) nothing changes.
  void LapDownAdjust();
  // The car's driven distance back to n laps when it is beyond n + 1 laps (n the
  // tracker's laps); done before every new entry.
  void ClampOdometer(race_LapTracker* tracker);

  // The entries in classification order, and in the order they were added.
  std::vector<race_ResultEntry*> Classification() const;
  const std::vector<race_ResultEntry*>& Entries() const { return m_Entries; }
  // The trackers in best-lap order.
  std::vector<race_LapTracker*> LapOrder() const;
  int Count() const { return static_cast<int>(m_Entries.size()); }
  race_GrandPrix* GrandPrix() const { return m_pGrandPrix; }

  // The classification rule: whether a goes before b.
  static bool Before(const race_ResultEntry& a, const race_ResultEntry& b);

  int final = 0;

  // The entries (their values), both orders and the final mark saved, or put back in
  // place of the present ones (the instant replay's snapshots).
  void TransferState(sv_StateBuffer& buffer);
  // The final mark, the entries in classification order and the best-lap order (a
  // tracker by its car's object id) into the state hash.
  void HashState(sv_StateHash& hash) const;

 private:
  struct ClassOrder {
    bool operator()(const race_ResultEntry* a, const race_ResultEntry* b) const { return Before(*a, *b); }
  };

  // A new entry of the tracker's car with the common fields, in both orders.
  race_ResultEntry* NewEntry(race_LapTracker* tracker);
  void Insert(race_ResultEntry* entry);

  race_GrandPrix* m_pGrandPrix;
  std::vector<race_ResultEntry*> m_Entries;
  std::multimap<float, race_LapTracker*> m_LapTree;
  std::multiset<race_ResultEntry*, ClassOrder> m_ClassTree;
};

// The reference lap the classification projects with (seconds): the sum of the three
// reference sector times of the skill level in the track's sector table (row 0); 0
// when no table is loaded.
float race_ReferenceLap();
// The lap length of the loaded track's racing line (m); 0 without one.
float race_LapLength();
