// The call game code makes while it waits for a person to press a pad button (the front
// end reading its pads). On the console someone can always pick up a pad; a headless run
// has nobody at its pads (the start routine marks it, MachineOptions::stopWhenPadsAwaited),
// only what it was given to drive them: an input script's cues and a replayed input
// journal. Once those have run out (or with none) a wait for a press would last for
// ever, so such a run stops kPadWaitSeconds of machine time after it began to wait, with
// kExitNobodyAtThePads and a message saying what drove it and naming the options that
// drive a run. A wait is the front end reading its pads call after call: a pause of more
// than kPadWaitGapSeconds between two calls (a race, a load) ends it, and the next call
// begins a new one. Anywhere else the call does nothing.
#pragma once

#include <string>

namespace host::pad {

inline constexpr double kPadWaitSeconds = 10.0;
inline constexpr double kPadWaitGapSeconds = 1.0;

// Whether input is still to come from the input script (platform/inputscript registers
// it at boot): true while cues are left to apply; false once none are, with *what
// describing the script for the stop's message ("" when the run has none).
using ScriptInputToCome = bool (*)(std::string* what);
void SetScriptInputToCome(ScriptInputToCome hook);
// The input journal's replay has run out (the input event system, when it ends): what
// for the stop's message, e.g. "the input journal \"x/events.jnl\" replayed to its end".
void NoteReplayEnded(const std::string& what);

}  // namespace host::pad

void host_AwaitPadPress();
