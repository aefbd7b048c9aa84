// The host's start routine and the test harness.
//
// The start routine stands for the console's loader: it takes the host's own options,
// maps console memory, boots a fresh machine, runs the program's entry as the main
// thread of the main processor (priority 32) with the program's own arguments, and
// returns the run's exit status (see the statuses in platform/machine/Machine.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/MachineOptions.h"

namespace host {

// One host option: "--name" or "--name=value". A table of these is the whole parser,
// so each device adds its option in one line (platform/host/HostOptions.cpp).
struct HostOption {
  const char* name;
  const char* value;  // placeholder shown by --help; null for a switch
  const char* help;
  // Applies the value (empty for a switch); false with a message when it is bad.
  bool (*apply)(MachineOptions& options, const std::string& value, std::string* error);
};
const std::vector<HostOption>& HostOptions();

// Splits argv into host options and the program's own arguments: host options come
// first; "--" ends them; the first argument that is not a known host option starts the
// program's own. argv[0] stays the program's name. Returns false with a message for a
// bad value or a malformed option. Sets *help when --help was given.
bool ParseHostOptions(int argc, char** argv, MachineOptions* options,
                      std::vector<std::string>* programArgs, bool* help, std::string* error);
// The text --help prints.
std::string HostOptionsHelp(const char* programName);

// The process entry: parses the options, boots, runs entry(argc, argv) with the
// program's own arguments as the main thread, and returns the exit status. --help
// prints programHelp (the program's own arguments), when given, after the options.
int Start(int argc, char** argv, int (*entry)(int argc, char** argv), const char* programHelp = nullptr);

struct RunResult {
  int status = 0;
  std::string text;   // the stop's text (fatal screen, fault, deadlock report)
  std::string trace;  // the scheduling trace when MachineOptions::keepTrace was set
};

// Boots a fresh machine (zeroed console memory, both kernels, the clock, the devices,
// the disc image) and runs body as the main processor's main thread at priority 32.
// Returns when the machine stops: the body's return value is the status, unless a
// halt, fault, deadlock or the time cap stopped it first.
RunResult RunMachine(const MachineOptions& options, std::function<int()> body);

}  // namespace host
