/*
 * Builds disc images for emulated test machines and runs code on them. The given tree is copied,
 * I/O processor modules are added unless "iop/ioprp23.img" exists, and the image is written to a
 * temporary file, as is an optional input script. Both files are deleted after the run.
 */
#include "tests/support/DiscImage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/display/Display.h"

#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"

namespace testsupport {

namespace {

// Files are copied first, then subfolders recursively, with names joined by backslashes.
void CopyFolder(const iso::Tree::Folder& folder, const std::string& prefix, iso::Tree& to) {
  for (const auto& [name, file] : folder.files) to.AddFile(prefix + name, file.data);
  for (const auto& [name, sub] : folder.folders) CopyFolder(*sub, prefix + name + "\\", to);
}

}  // namespace

void WriteDiscWithModules(const iso::Tree* disc, const std::string& path) {
  iso::Tree tree;
  if (disc) CopyFolder(disc->Root(), "", tree);
  // Whether modules are added depends only on this one entry.
  if (!tree.Find("iop/ioprp23.img")) mkdisc::AddIopModules(tree);
  iso::WriteImageFile(tree, iso::WriteOptions{}, path);
}

std::string MadeDemoDisc() {
  const char* build = std::getenv("VANTRA_BUILD_DIR");
  // Empty when the variable is unset or the image is missing.
  if (!build) return {};
  const std::string made = std::string(build) + "/tests/game/demo.iso";
  return std::filesystem::exists(made) ? made : std::string();
}

host::RunResult RunMachineWithDisc(const std::string& tag, const iso::Tree* disc, host::MachineOptions options,
                                   const std::function<int()>& body, bool graphics, const std::string& inputScript) {
  // The process id keeps concurrent test processes from writing the same image.
  const std::string stem = ::testing::TempDir() + tag + "_" + std::to_string(getpid());
  WriteDiscWithModules(disc, stem + ".iso");
  options.disc = stem + ".iso";
  if (!inputScript.empty()) {
    std::ofstream(stem + ".script") << inputScript;
    options.inputScript = stem + ".script";
  }
  host::RunResult result = host::RunMachine(options, [&] {
    if (graphics) host::display::BootGraphics(options);
    return body();
  });
  // Cleanup runs whatever the result, and the result is returned unchanged.
  std::remove(options.disc.c_str());
  if (!inputScript.empty()) std::remove(options.inputScript.c_str());
  return result;
}

}  // namespace testsupport
