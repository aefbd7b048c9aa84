/*
 * Renders track events as ".tce" text, one number or string per line. It refuses repeated event
 * numbers and any string that would break the one-item-a-line format.
 */
#include "tools/track/EventListWriter.h"

#include <set>
#include <stdexcept>

namespace track {

std::string EventListText(const std::vector<TrackEvent>& events) {
  std::string out = std::to_string(events.size()) + "\n";
  std::set<int> seen;
  for (const TrackEvent& e : events) {
    // std::set::insert returns false for a number already seen, so a second event with id 4 throws
    // whatever its strings are.
    if (!seen.insert(e.id).second) throw std::invalid_argument("event " + std::to_string(e.id) + " occurs twice");
    out += std::to_string(e.id) + "\n" + std::to_string(e.strings.size()) + "\n";
    for (const std::string& s : e.strings) {
      // A line break would split one string over two lines and shift every item after it.
      if (s.empty() || s.size() > 207 || s.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("event string \"" + s + "\" is empty, too long or holds a line break");
      out += s + "\n";
    }
  }
  return out;
}

}  // namespace track
