// The classification of a session: one entry per car that has finished, retired or been
// disqualified, in classification order. The race flow fills it (lap completion,
// retirements, the end of a session); the server clears it at every grid set-up and
// looks cars up in it when a client asks for the next car to view.
#pragma once

#include <vector>

class race_GrandPrix;
class race_LapTracker;

// One classification entry.
struct race_ResultEntry {
  race_LapTracker* tracker;  // the car's lap tracker
  int status;                // 0 classified, 1 not classified (retired), 2 disqualified
  int laps;
  int time;                  // ms: race time, or best lap outside a race
};

class race_Results {
 public:
  // The results of a session of that description, empty.
  explicit race_Results(race_GrandPrix* description);
  race_Results(const race_Results&) = delete;
  race_Results& operator=(const race_Results&) = delete;

  // Every entry goes.
  void Clear();
  // The entry of the car with that tracker, or null when it has none.
  const race_ResultEntry* Find(const race_LapTracker* tracker) const;
  int Count() const { return static_cast<int>(m_Entries.size()); }
  race_GrandPrix* Description() const { return m_pDescription; }

 private:
  race_GrandPrix* m_pDescription;
  std::vector<race_ResultEntry> m_Entries;
};
