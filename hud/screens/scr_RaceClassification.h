// The end-of-race results page: "RACE CLASSIFICATION" after the race's laps, then one
// row per car in classification order (position, driver, nationality, race time or gap,
// average speed). The game client makes it when the server asks it to show the
// classification, from its results turned into rows, and is told through the seen
// callback once the page has been seen.
//
// Here the page is printed when it is made and counts as seen at once (there is no
// drawn page and no button to wait for).
#pragma once

#include <string>
#include <vector>

struct scr_ClassificationRow {
  char driver[24];    // the driver's name with initial, in capitals
  char nation[4];     // three-letter nationality
  int state;          // 0 classified, 1 not classified, 2 disqualified
  int laps;           // laps completed
  float raceTime;     // seconds, penalties included
  float rawTime;      // seconds without penalties
  float distance;     // metres driven
};

class scr_RaceClassification {
 public:
  using SeenCallback = void (*)(void* context);

  // Prints the page (Lines, in the options' speed unit), then reports it seen.
  scr_RaceClassification(int raceLaps, const std::vector<scr_ClassificationRow>& rows, SeenCallback seen,
                         void* context);
  scr_RaceClassification(const scr_RaceClassification&) = delete;
  scr_RaceClassification& operator=(const scr_RaceClassification&) = delete;

  // The page's text: the title, the lap line, the headings and one line per row. The
  // leader's column is the race time "%02dh%02d.%02d.%03d"; a classified car behind is
  // laps down ("%d Lap", "%d Laps": the most laps down met so far) or the gap to the
  // leader; "DNF" and "DSQ" for the others. Speeds are metres per race second x 2.237
  // (mph, or x 1.6 km/h when metric), above 300 shown as 1.0.
  static std::vector<std::string> Lines(int raceLaps, const std::vector<scr_ClassificationRow>& rows, bool metric);
  // "%d:%02d.%03d" of ms (modulo 60 hours), into a buffer the next call overwrites.
  static const char* FormatLapTime(int ms);

  int Rows() const { return m_Rows; }

 private:
  int m_Rows;
};
