// The host's options: one table row per option.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/cd/CdDrive.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"

namespace host {

namespace {

// The whole string must be consumed, so "10s" fails. errno catches overflow, isfinite rejects
// "inf" and "nan", and 0 and 1e6 themselves are accepted. The empty check is needed because strtod
// leaves end on the empty string's terminator, which would otherwise pass.
bool Seconds(const std::string& value, double* out, std::string* error) {
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(value.c_str(), &end);
  if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(v) || v < 0 || v > 1e6) {
    *error = "expected a number of seconds (0 to 1000000), got \"" + value + "\"";
    return false;
  }
  *out = v;
  return true;
}

// Every option that goes through Text rejects an empty value. --disc does not use it, which is
// what lets "--disc=" mean no disc.
bool Text(const std::string& value, std::string* out, std::string* error, const char* what) {
  if (value.empty()) {
    *error = std::string("expected ") + what;
    return false;
  }
  *out = value;
  return true;
}

// The clock's start, checked by the drive's own rule so that a date the option takes
// is one the clock accepts at boot.
bool Date(const std::string& value, std::string* out, std::string* error) {
  // The parsed seconds only validate the date; the option keeps the text as it was given.
  std::int64_t seconds;
  if (!cd::ParseClockStart(value, &seconds, error)) return false;
  *out = value;
  return true;
}

// Base 10 with the whole string consumed; negatives and overflow are refused.
bool Count(const std::string& value, long long* out, std::string* error) {
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || errno != 0 || v < 0) {
    *error = "expected a frame number (0 or more), got \"" + value + "\"";
    return false;
  }
  *out = v;
  return true;
}

// The range is checked on the long before narrowing, so the cast to int cannot truncate.
bool Threads(const std::string& value, int* out, std::string* error) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || errno != 0 || v < 0 || v > 16) {
    *error = "expected a number of threads (0 to 16), got \"" + value + "\"";
    return false;
  }
  *out = static_cast<int>(v);
  return true;
}

// Rows appear in --help in this order. The parser scans every row and keeps the last one whose
// name matches. The switch rows that return an assignment, such as o.headless = true, return true.
const std::vector<HostOption> kOptions = {
    {"disc", "IMAGE", "disc image to boot (default: demo.iso in the build folder; empty: no disc)",
     [](MachineOptions& o, const std::string& v, std::string*) { o.disc = v; return true; }},
    {"headless", nullptr, "no window; runs in virtual time unless --real-time is given",
     [](MachineOptions& o, const std::string&, std::string*) { return o.headless = true; }},
    {"window", nullptr, "show the picture in a window",
     [](MachineOptions& o, const std::string&, std::string*) { o.headless = false; return true; }},
    {"virtual-time", nullptr, "deterministic machine time: the processors take turns",
     [](MachineOptions& o, const std::string&, std::string*) { return o.virtualTime = true; }},
    {"real-time", nullptr, "machine time follows the host clock; the processors run in parallel",
     [](MachineOptions& o, const std::string&, std::string*) { o.virtualTime = false; return true; }},
    {"max-time", "SECONDS", "stop (status 6) when machine time reaches this (0 = never)",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Seconds(v, &o.maxSeconds, e); }},
    {"deadlock-after", "SECONDS",
     "report a deadlock (status 5) when no thread is made ready for this long (default 10)",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Seconds(v, &o.deadlockSeconds, e); }},
    {"frames", "DIR", "write the frames chosen by --frame-list into DIR",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Text(v, &o.frameDir, e, "a directory"); }},
    {"frame-list", "LIST", "frames to write, e.g. 1,5,10-20",
     [](MachineOptions& o, const std::string& v, std::string* e) {
       // The ranges are parsed only to check the list and are then discarded; the option keeps the
       // text. Text runs first, so an empty list fails with "expected a frame list".
       std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
       return Text(v, &o.frameList, e, "a frame list") && display::ParseFrameList(v, &ranges, e);
     }},
    {"sound", "FILE", "write the sound output to FILE (.wav) instead of the audio device",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Text(v, &o.soundOut, e, "a file name"); }},
    {"play-sound", "FILE", "play a sound file of the disc (.vag, e.g. sound/Game2/soundf4.vag) once the program has run",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Text(v, &o.playSound, e, "a disc path"); }},
    {"input-script", "FILE", "plug in and work pads and wheels on cue (runs without a person)",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Text(v, &o.inputScript, e, "a file name"); }},
    {"await-input", "LIST",
     "fields (e.g. 700,704) at whose start the machine, its time standing still, waits until the window's keys or "
     "controllers change, having said so on stderr (a window in virtual time: a program working the window lands "
     "each change on a known field)",
     [](MachineOptions& o, const std::string& v, std::string* e) {
       // As with --frame-list, the field list is parsed only to check it, and the text is what is
       // kept.
       std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
       return Text(v, &o.awaitInput, e, "a field list") && display::ParseFrameList(v, &ranges, e);
     }},
    {"journal-dir", "DIR", "where input journals are read and written",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Text(v, &o.journalDir, e, "a directory"); }},
    {"card0", "DIR", "a memory card in port 0: the host directory DIR (made when missing: a blank card)",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Text(v, &o.card[0], e, "a directory"); }},
    {"card1", "DIR", "a memory card in port 1: the host directory DIR (made when missing: a blank card)",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Text(v, &o.card[1], e, "a directory"); }},
    {"date", "\"YYYY-MM-DD HH:MM:SS\"", "the console clock's time at boot",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Date(v, &o.startDate, e); }},
    {"gs-capture", "FILE",
     "write what the GIF sends the GS during one frame, with the GS's state at its start, to FILE (bench_gs replays it)",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Text(v, &o.gsCapture, e, "a file name"); }},
    {"gs-capture-frame", "N",
     "the frame --gs-capture records: from the program's Nth display-buffer write (from 0) to the next (default 1)",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Count(v, &o.gsCaptureFrame, e); }},
    {"gs-threads", "N",
     "threads drawing the GS's pixels, in bands of rows (default 0: one per processor but one, at least 2, at most 8; 1: none)",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Threads(v, &o.gsThreads, e); }},
    {"kernel-trace", "FILE", "write the kernels' scheduling trace to FILE",
     [](MachineOptions& o, const std::string& v, std::string* e) { return Text(v, &o.kernelTrace, e, "a file name"); }},
    {"traces", nullptr,
     "print the program's own traces on stdout: lines for tests and debugging (the front end's choice, the "
     "sessions, who drives, the pause menu's rows, the laps and classifications, the sound module's speech) that "
     "a plain run leaves out",
     [](MachineOptions& o, const std::string&, std::string*) { return o.traces = true; }},
};

}  // namespace

const std::vector<HostOption>& HostOptions() { return kOptions; }

bool ParseHostOptions(int argc, char** argv, MachineOptions* options,
                      std::vector<std::string>* programArgs, bool* help, std::string* error) {
  *help = false;
  // programArgs[0] is always the program's name: argv[0], or "game" when argc is 0 or argv[0] is
  // null.
  programArgs->clear();
  programArgs->push_back(argc > 0 && argv[0] ? argv[0] : "game");
  // Holds the names applied without error, for the rule about --headless and --real-time after the
  // loop.
  std::set<std::string> seen;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    // The "--" itself is skipped; every argument after it goes to the program, even one that
    // starts with "--".
    if (arg == "--") {
      ++i;
      break;
    }
    // A prefix test: the first argument not starting with "--" (a plain word or "-x") begins the
    // program's arguments. An unrecognised "--name" does not go to the program; it fails the parse
    // below.
    if (arg.rfind("--", 0) != 0) break;  // the program's own arguments start here
    const std::size_t eq = arg.find('=');
    // The name is the text between "--" and the first "=": for "--max-time=5", eq is 10, and
    // substr(2, 8) gives "max-time".
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    // Checked before the table, so "--help" needs no row and a "=value" after it is ignored.
    // Parsing goes on, so later options are still checked.
    if (name == "help") {
      *help = true;
      continue;
    }
    const HostOption* option = nullptr;
    for (const HostOption& o : kOptions)
      if (name == o.name) option = &o;
    if (!option) {
      *error = "unknown host option \"" + arg + "\" (--help lists them; \"--\" ends them)";
      return false;
    }
    std::string value;
    // A value follows "=", or else it is the next argument. "--max-time 5" consumes "5", and
    // "--disc --headless" makes "--headless" the disc image.
    if (option->value) {
      // "--disc=" yields an empty value, which is not an error at this stage.
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        *error = "--" + name + " needs a value " + option->value;
        return false;
      }
    } else if (eq != std::string::npos) {
      *error = "--" + name + " takes no value";
      return false;
    }
    // Kept apart so that the option's own message is prefixed with "--name: ".
    std::string why;
    if (!option->apply(*options, value, &why)) {
      *error = "--" + name + ": " + why;
      return false;
    }
    seen.insert(name);
  }
  // i now stands after "--", at the first non-option, or at argc.
  for (; i < argc; ++i) programArgs->push_back(argv[i]);
  // This applies in either order: "--headless" alone forces virtual time, while any "--real-time"
  // keeps the value that option set.
  if (seen.count("headless") && !seen.count("real-time")) options->virtualTime = true;
  return true;
}

std::string HostOptionsHelp(const char* programName) {
  std::string out = std::string("usage: ") + (programName ? programName : "game") +
                    " [host options] [--] [program arguments]\n\nhost options:\n";
  for (const HostOption& o : kOptions) {
    std::string left = std::string("  --") + o.name;
    if (o.value) left += std::string("=") + o.value;
    // The left column is padded to 32 characters: "  --max-time=SECONDS" (20 characters) gets 12
    // spaces. An entry of 32 or more characters puts its help on the next line, indented by 32
    // spaces.
    if (left.size() < 32) left.resize(32, ' ');
    else left += "\n" + std::string(32, ' ');
    out += left + o.help + "\n";
  }
  // 8 characters plus 24 spaces lines --help up with the 32-column help text.
  out += std::string("  --help") + std::string(24, ' ') + "this list\n";
  out +=
      "\nin a window, the keyboard is the pad in port 0 (a game controller works it too; a\n"
      "second controller is the pad in port 1):\n"
      "  arrows       the d-pad and the left stick (steering, menus)\n"
      "  X            cross: accept; accelerate in a race\n"
      "  Z            square: brake in a race\n"
      "  C            circle          S     triangle: back in the front end\n"
      "  Enter        start: the pause menu in a race\n"
      "  Backspace    select          Q, E  L1, R1      A, D  L2, R2\n"
      "  Escape       start and triangle: the pause menu in a race, back in the front end\n"
      "  game controller: A cross, B circle, X square, Y triangle, Start, Back select,\n"
      "  the shoulders L1 and R1, the triggers L2 and R2, the sticks and the d-pad\n"
      "closing the window ends the program (status 0).\n"
      "\nexit status:\n"
      "  0  the program ran to its end, or the window was closed\n"
      "  1  the program refused its arguments (an unknown argument or console command,\n"
      "     a command's usage, a value a variable does not take)\n"
      "  2  a host option was refused, or the disc image, a frame folder, a memory card\n"
      "     folder, the input script, the input journal to replay or the window cannot\n"
      "     be used\n"
      "  3  the program stopped on its fatal error screen (its message is printed)\n"
      "  4  a device fault (the report is printed)\n"
      "  5  deadlock: no thread could run (the report is printed)\n"
      "  6  the machine-time cap of --max-time was reached\n"
      "  7  headless, with no input script or its cues and a replayed journal run out,\n"
      "     the program waited for a pad button that nothing can press\n"
      "  8  a race or session run by a console command did not end within its\n"
      "     race-time limit\n";
  return out;
}

}  // namespace host
