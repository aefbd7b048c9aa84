// A fresh machine for the whole-machine benchmarks: the disc's image written to a
// temporary file (named after the benchmark and this process, removed after the run),
// the display booted before the body runs.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "tools/iso/IsoTree.h"
#include "tools/iso/IsoWriter.h"

inline host::RunResult RunBenchMachine(const std::string& tag, const iso::Tree& disc, const std::function<int()>& body) {
  host::MachineOptions options;
  options.disc = "/tmp/bench_" + tag + "_" + std::to_string(getpid()) + ".iso";
  iso::WriteImageFile(disc, iso::WriteOptions{}, options.disc);
  const host::RunResult result = host::RunMachine(options, [&] {
    host::display::BootGraphics(options);
    return body();
  });
  std::remove(options.disc.c_str());
  return result;
}
