// What the commentator says, per language: the phrase texts and the event table that
// puts them together. Each speech event has a short line (a generic remark for events
// without a line of their own); a line is cut into phrases at its slots, which are
// choices by speech variable shared by every line: the subject's name (22 drivers and
// "the field" for subject 22), the team (11 teams and a generic one for team 11), the
// place (details 0-21) and the circuit (track ids 0-16). Lines for events whose requests
// carry no subject use no driver, team or place slot. Japanese is written in kana.
#pragma once

#include <string>
#include <vector>

#include "tools/commentary/EventTabWriter.h"

namespace commentary {

struct Script {
  std::vector<std::string> texts;  // phrase i's text
  Bytes eventtab;
};

// Throws std::logic_error for a line that breaks the rules above.
Script BuildScript(int language);

// The events whose requests name no car (their lines choose by no subject, team or
// place).
bool EventWithoutSubject(int event);

}  // namespace commentary
