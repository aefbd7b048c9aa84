// The input script (--input-script): pads and wheels plugged in and worked on cue, so
// that runs without a person can use them; memory cards inserted, pulled and swapped.
//
// One cue a line, "FIELD pad PORT VERB ARGS" or "FIELD wheel NAME VERB ARGS"; '#' starts
// a comment. Numbers are decimal ("0700" is 700), or hexadecimal after "0x", and each
// must lie in what its device takes, else the line is refused. Pad verbs: attach ID
// (0 to 15), remove, buttons MASK (16 bits), stick INDEX VALUE, pressure INDEX VALUE,
// mode OFFSET. Wheel verbs: attach TYPE USBPORT (a 16-bit kit device type, a port 0 to
// 255), remove, byte OFFSET VALUE, buttons MASK (32 bits). "FIELD card PORT VERB ARGS" works a memory card: insert DIR, swap DIR
// (pull and insert at once), remove; a directory that is no card is reported and the
// port is left as it was. A cue applies once machine field FIELD has begun: every call of the pad
// library and the wheel kit applies the cues that are due first (through their cue
// hooks), so a run repeats exactly. The cues go in field order (cues of one field apply
// in their lines' order); a script with a cue of an earlier field than the one before
// it is refused. The pads' wait for a press (platform/pad/PadWait.h) asks the script
// whether it still has cues to come.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {
struct MachineOptions;
}

namespace host::script {

// A cue of the script.
struct Cue {
  std::uint64_t field = 0;
  std::string line;  // the script line, for messages
  std::vector<std::string> words;
};

// Boot: no cues, the pad library's and the wheel kit's cue hooks and the pads' wait's
// question set, and the script options.inputScript loaded. False with a message for a script that cannot be read.
bool ResetAtBoot(const MachineOptions& options, std::string* error);
// No cues and no wheels named (tests).
void Reset();

// Reads an input script; false with "file:line: message" (nothing is kept then), or
// with a message naming a file that cannot be read (a folder among them).
bool LoadScript(const std::string& path, std::string* error);
bool ParseScript(const std::string& text, const std::string& name, std::string* error);
// Adds further cues to the script's (or to none), each to its place in field order
// after the cues of its field already there: the devices noted beside a replayed input
// journal (platform/journal). Checked as a script's are; false with "name:line:
// message" and nothing added.
bool AddCues(const std::string& text, const std::string& name, std::string* error);
// Applies the cues that are due.
void ApplyDueCues();

}  // namespace host::script
