// Writes track event lists (".tce"), text, one item a line: the number of events, then
// per event its number, the number n of its strings and the n strings.
#pragma once

#include <string>
#include <vector>

namespace track {

struct TrackEvent {
  int id;                            // the point of the list's curve
  std::vector<std::string> strings;  // "handler arguments", 1 to 207 characters each
};

// The file's text, events in the order given. Throws std::invalid_argument for a string
// that is empty, longer than 207 characters or holds a line break, and for a number
// that occurs twice.
std::string EventListText(const std::vector<TrackEvent>& events);

}  // namespace track
