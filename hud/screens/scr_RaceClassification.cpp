#include "hud/screens/scr_RaceClassification.h"

#include <cstdarg>
#include <cstdio>

#include "core/system/Options.h"

namespace {

constexpr int kTimeWrap = 216000000;  // 60 hours of milliseconds

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace

scr_RaceClassification::scr_RaceClassification(int raceLaps, const std::vector<scr_ClassificationRow>& rows,
                                               SeenCallback seen, void* context)
    : m_Rows(static_cast<int>(rows.size())) {
  for (const std::string& line : Lines(raceLaps, rows, g_Options.speedUnit == 1)) std::printf("%s\n", line.c_str());
  if (seen != nullptr) seen(context);
}

const char* scr_RaceClassification::FormatLapTime(int ms) {
  static char buffer[32];
  const int t = ms % kTimeWrap;
  std::snprintf(buffer, sizeof buffer, "%d:%02d.%03d", t / 60000, (t / 1000) % 60, t % 1000);
  return buffer;
}

std::vector<std::string> scr_RaceClassification::Lines(int raceLaps, const std::vector<scr_ClassificationRow>& rows,
                                                       bool metric) {
  std::vector<std::string> lines;
  lines.push_back("RACE CLASSIFICATION");
  lines.push_back(raceLaps == 1 ? Format("AFTER %d LAP", raceLaps) : Format("AFTER %d LAPS", raceLaps));
  lines.push_back(Format("%-3s %-20s %-4s %16s %14s", "", "", "Nat.", "Race Time", "Speed"));
  float leader = 0.0f;
  int mostDown = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const scr_ClassificationRow& row = rows[i];
    std::string time;
    if (i == 0) {
      const int t = static_cast<int>(row.raceTime * 1000.0f) % kTimeWrap;
      time = Format("%02dh%02d.%02d.%03d", t / 3600000, (t / 60000) % 60, (t / 1000) % 60, t % 1000);
      leader = row.raceTime;
    } else if (row.state == 0) {
      if (row.laps < raceLaps) {
        const int down = raceLaps - row.laps;
        if (down > mostDown) mostDown = down;
        time = mostDown == 1 ? Format("%d Lap", mostDown) : Format("%d Laps", mostDown);
      } else {
        const int g = static_cast<int>((row.raceTime - leader) * 1000.0f) % kTimeWrap % 3600000;
        if (g >= 60000) {
          time = Format("+ %02d.%02d:%03d", g / 60000, (g / 1000) % 60, g % 1000);
        } else if (g >= 1000) {
          time = Format("+ %02d:%03d", g / 1000, g % 1000);
        } else {
          time = Format("+ .%03d", g);
        }
      }
    } else {
      time = row.state == 1 ? "DNF" : "DSQ";
    }
    std::string speed;
    if (row.state == 0 && row.rawTime > 0.0f) {
      float v = row.distance / row.rawTime * 2.237f;
      if (metric) v *= 1.6f;
      if (v > 300.0f) v = 1.0f;
      speed = Format(metric ? "%.3f KMH" : "%.3f MPH", static_cast<double>(v));
    }
    lines.push_back(Format("%-3d %-20s %-4s %16s %14s", static_cast<int>(i + 1), row.driver, row.nation, time.c_str(),
                           speed.c_str()));
  }
  return lines;
}
