// The start routine and the test harness: boot a fresh machine and run a main thread.
#include "platform/host/Host.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/cd/CdDrive.h"
#include "platform/display/Display.h"
#include "platform/input/HostInput.h"
#include "platform/inputscript/InputScript.h"
#include "platform/journal/HostJournal.h"
#include "platform/libsd/libsd.h"
#include "platform/lgdev/LgDevHost.h"
#include "platform/mc/McHost.h"
#include "platform/pad/PadHost.h"
#include "platform/machine/Machine.h"
#include "platform/modload/ModuleRegistry.h"
#include "platform/machine/MachineCore.h"
#include "platform/machine/Traces.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/host/PlaySound.h"
#include "platform/sound/SoundDevice.h"

namespace host {

namespace {

// The main thread's priority as the game's thread module sets it before its entry.
constexpr int kMainThreadPriority = 32;

// A device model's reset at boot: it clears the model's state for a fresh machine and
// may schedule its first events. False with a message fails the boot (status 2).
using DeviceReset = bool (*)(const MachineOptions& options, std::string* error);

// Every device model, reset in this order at each boot, after the kernels and the
// clock. The disc drive's entry also mounts options.disc (an image it cannot use fails
// the boot).
bool BootGraphicsAtBoot(const MachineOptions& options, std::string* error) {
  return display::BootGraphics(options, error);
}

// No host input devices until the window (booted with the graphics) publishes them.
bool ResetHostInputAtBoot(const MachineOptions&, std::string*) {
  input::Reset();
  return true;
}

// The sound processor and its library; last, since its output file is the one thing a
// failing boot would have to close.
bool ResetSoundAtBoot(const MachineOptions& options, std::string* error) {
  libsd::Reset();
  return sound::ResetAtBoot(options, error);
}

constexpr std::array<DeviceReset, 11> kDeviceResets{
    cd::ResetAtBoot,     ResetHostInputAtBoot, BootGraphicsAtBoot,   ResetIopLinkAtBoot,
    lgdev::ResetAtBoot,  pad::ResetAtBoot,     mc::ResetAtBoot,      script::ResetAtBoot,
    journal::ResetAtBoot, playsound::ResetAtBoot, ResetSoundAtBoot,
};

// The demo disc that the run script builds beside the build's executables
// (BUILD/demo.iso for BUILD/game/game).
std::string DefaultDiscImage() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "demo.iso";
  std::string path(exe, static_cast<std::size_t>(n));
  for (int up = 0; up < 2; ++up) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "demo.iso";
    path.resize(slash);
  }
  return path + "/demo.iso";
}

std::uint64_t SecondsToNs(double s) { return static_cast<std::uint64_t>(std::llround(s * 1e9)); }

}  // namespace

RunResult RunMachine(const MachineOptions& options, std::function<int()> body) {
  RunResult result;
  std::string error;
  if (!MapConsoleMemory(&error)) {
    result.status = kExitBadOptions;
    result.text = error;
    return result;
  }
  ClearConsoleMemory();
  SetTraces(options.traces);

  core::BootConfig config;
  config.virtualTime = options.virtualTime;
  config.maxNs = SecondsToNs(options.maxSeconds);
  config.deadlockNs = SecondsToNs(options.deadlockSeconds);
  config.keepTrace = options.keepTrace;
  config.hostThreads = options.hostThreads;
  config.traceFile = options.kernelTrace;
  core::Boot(config);

  for (DeviceReset reset : kDeviceResets) {
    if (!reset(options, &error)) {
      core::Discard();
      display::ShutdownGraphics();
      result.status = kExitBadOptions;
      result.text = error;
      return result;
    }
  }

  core::RunOutcome out = core::Run(kMainThreadPriority, [&body] {
    const int status = body();
    playsound::PlayAndWait();
    return status;
  });
  sound::FinishAtStop(out.stopNs);
  display::FinishFrames();
  display::ShutdownGraphics();
  result.status = out.status;
  result.text = std::move(out.text);
  result.trace = std::move(out.trace);
  return result;
}

int Start(int argc, char** argv, int (*entry)(int argc, char** argv), const char* programHelp) {
  MachineOptions options;
  // A window in real time where there is a display to open one on; headless and in
  // virtual time otherwise.
  const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  options.headless = !haveDisplay;
  options.virtualTime = !haveDisplay;
  options.disc = DefaultDiscImage();
  std::vector<std::string> args;
  bool help = false;
  std::string error;
  const char* name = argc > 0 && argv[0] ? argv[0] : "game";
  if (!ParseHostOptions(argc, argv, &options, &args, &help, &error)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return kExitBadOptions;
  }
  if (help) {
    std::fputs(HostOptionsHelp(name).c_str(), stdout);
    if (programHelp) std::printf("\n%s", programHelp);
    return kExitOk;
  }
  std::vector<char*> programArgv;
  for (std::string& a : args) programArgv.push_back(a.data());
  programArgv.push_back(nullptr);
  const int programArgc = static_cast<int>(args.size());
  // Without a window nobody can press a pad: once the input script's cues and a replayed
  // journal have run out (or with none), a run that waits for a press stops (status 7)
  // rather than waiting for ever.
  options.stopWhenPadsAwaited = options.headless;

  RunResult r = RunMachine(options, [&] { return entry(programArgc, programArgv.data()); });
  // Deadlocks, faults and the time cap have printed their reports already.
  if (r.status == kExitBadOptions || r.status == kExitFatal)
    std::fprintf(stderr, "%s: %s\n", name, r.text.c_str());
  return r.status;
}

}  // namespace host
