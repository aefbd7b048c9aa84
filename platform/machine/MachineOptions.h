// The options a machine boots with: the start routine fills them from the host's
// options (platform/host), the test harness from each test, and every device model's
// reset at boot reads its own.
#pragma once

#include <string>

namespace host {

struct MachineOptions {
  std::string disc;                 // --disc: disc image to boot ("" = no disc)
  bool virtualTime = true;          // --virtual-time / --real-time
  bool headless = true;             // --headless / --window
  double maxSeconds = 0;            // --max-time: cap on machine time (0 = none)
  double deadlockSeconds = 10;      // --deadlock-after: all blocked this long is a deadlock
  std::string frameDir;             // --frames: where dumped frames go
  std::string frameList;            // --frame-list: which frames to dump ("1,5,10-20")
  std::string soundOut;             // --sound: where the sound output goes (a .wav file)
  std::string playSound;            // --play-sound: a sound file of the disc played at boot
  std::string inputScript;          // --input-script: cues for scripted pads and wheels
  std::string awaitInput;           // --await-input: fields that wait for the window's input ("700,704")
  std::string journalDir;           // --journal-dir: where input journals are read and written
  std::string card[2];              // --card0, --card1: the host directory of each port's memory card
  std::string startDate;            // --date: the clock's start, "YYYY-MM-DD HH:MM:SS"
  std::string gsCapture;            // --gs-capture: file for one frame's GS input
  long long gsCaptureFrame = 1;     // --gs-capture-frame: which frame (from 0)
  int gsThreads = 0;                // --gs-threads: the GS model's drawing threads (0: automatic)
  std::string kernelTrace;          // --kernel-trace: write the scheduling trace to a file
  bool traces = false;              // --traces: print the program's own traces (platform/machine/Traces.h)
  bool stopWhenPadsAwaited = false;  // the start routine: nobody at the pads (headless; platform/pad/PadWait.h)
  bool keepTrace = false;           // tests: hand the scheduling trace back in RunResult
  bool hostThreads = false;         // tests: a host thread per console thread in virtual time too
};

}  // namespace host
