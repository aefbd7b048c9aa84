#include "tests/support/DiscImage.h"

#include <cstdlib>
#include <filesystem>

#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"

namespace testsupport {

namespace {

void CopyFolder(const iso::Tree::Folder& folder, const std::string& prefix, iso::Tree& to) {
  for (const auto& [name, file] : folder.files) to.AddFile(prefix + name, file.data);
  for (const auto& [name, sub] : folder.folders) CopyFolder(*sub, prefix + name + "\\", to);
}

}  // namespace

void WriteDiscWithModules(const iso::Tree* disc, const std::string& path) {
  iso::Tree tree;
  if (disc) CopyFolder(disc->Root(), "", tree);
  if (!tree.Find("iop/ioprp23.img")) mkdisc::AddIopModules(tree);
  iso::WriteImageFile(tree, iso::WriteOptions{}, path);
}

std::string MadeDemoDisc() {
  const char* build = std::getenv("VANTRA_BUILD_DIR");
  if (!build) return {};
  const std::string made = std::string(build) + "/tests/game/demo.iso";
  return std::filesystem::exists(made) ? made : std::string();
}

}  // namespace testsupport
