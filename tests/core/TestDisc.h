// Small disc images for the file tests, run on a fresh machine.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/files/cd_File.h"
#include "core/files/fs_FileSystem.h"
#include "core/memory/mem_Heap.h"
#include "core/files/pak_Decompress.h"
#include "core/system/sys_StartUp.h"
#include "platform/host/Host.h"
#include "tools/iso/IsoTree.h"
#include "tools/iso/IsoWriter.h"

// Bytes 0, 1, 2, ... (mod 251, so no period lines up with a sector or buffer).
inline std::vector<u8> Pattern(std::size_t n, unsigned salt = 0) {
  std::vector<u8> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<u8>((i + salt) % 251);
  return v;
}

inline std::vector<u8> Text(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

// Writes the tree as an image file and runs body on a fresh machine with it in the
// drive; body's checks run on the main processor's main thread. Returns the run.
inline host::RunResult RunWithDisc(const iso::Tree& tree, const std::function<void()>& body) {
  const std::string path = ::testing::TempDir() + "core_files_" + std::to_string(getpid()) + ".iso";
  iso::WriteImageFile(tree, iso::WriteOptions{}, path);
  host::MachineOptions options;
  options.disc = path;
  host::RunResult result = host::RunMachine(options, [&] {
    Sys_StartUp();
    body();
    return 0;
  });
  std::remove(path.c_str());
  return result;
}
