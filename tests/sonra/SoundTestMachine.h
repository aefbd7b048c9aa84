// A fresh machine for the sound module's tests: the core started, the disc with the I/O
// processor's modules (the real "iop/sonra.irx" among them) and the test's own files,
// and the sound interface made (so the module is loaded and bound). With a sound file
// the machine's core-1 output is written there as a WAV.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/system/sys_StartUp.h"
#include "platform/host/Host.h"
#include "soundclient/snd_Interface.h"
#include "tests/support/DiscImage.h"
#include "tools/iso/IsoTree.h"

inline host::RunResult RunSoundMachine(const std::function<void(snd_Interface*)>& body, const iso::Tree* disc = nullptr,
                                       const std::string& soundFile = "") {
  host::MachineOptions options;
  const std::string path = ::testing::TempDir() + "sonra_" + std::to_string(getpid()) + ".iso";
  testsupport::WriteDiscWithModules(disc, path);
  options.disc = path;
  options.soundOut = soundFile;
  const host::RunResult r = host::RunMachine(options, [&] {
    Sys_StartUp();
    snd_Interface::ForgetMachine();
    body(snd_Interface::Get());
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  std::remove(path.c_str());
  EXPECT_EQ(r.status, 0) << r.text;
  return r;
}
