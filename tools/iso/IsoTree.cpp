/*
 * Checks disc paths against ISO 9660 level-2 naming and keeps files in a tree of folder maps.
 * Components is the one checker: it splits a path, upper-cases it and throws std::invalid_argument
 * for any bad part. DiscPath and AddFile use it directly, while Find turns its errors into a null
 * result. AddFile first checks the path against the existing tree without changing anything, and
 * only then creates folders, so a refused path leaves the tree as it was.
 */
#include "tools/iso/IsoTree.h"

#include <stdexcept>

namespace iso {
namespace {

// Compared with parts.size() - 1, the number of folders in the path.
constexpr std::size_t kMaxFolderDepth = 7;  // folders below the root: 8 levels in all
constexpr std::size_t kMaxPathLength = 255;
// Compared with the file name's length minus its dot.
constexpr std::size_t kMaxFileName = 30;    // name and extension, without the "."
constexpr std::size_t kMaxFolderName = 31;

[[noreturn]] void Bad(std::string_view path, const std::string& why) {
  throw std::invalid_argument("disc path \"" + std::string(path) + "\": " + why);
}

bool IsDChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Splits path into upper-cased components, checking each one.
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  std::size_t start = 0;
  // One leading separator is skipped, so "/" alone fails with "no file name".
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) start = 1;
  if (start >= path.size()) Bad(path, "no file name");
  // The loop runs one step past the end to flush the last component, so a trailing or doubled
  // separator yields an empty name and throws.
  for (std::size_t i = start; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      if (current.empty()) Bad(path, "empty name between separators");
      parts.push_back(current);
      current.clear();
      continue;
    }
    char c = path[i];
    // Only ASCII a-z is folded; any other character is kept and later rejected by IsDChar.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    current.push_back(c);
  }
  // parts holds at least one name here, so the subtraction cannot wrap. Example:
  // "a/b/c/d/e/f/g/h/x.bin" has 8 folders and throws.
  if (parts.size() - 1 > kMaxFolderDepth) Bad(path, "more than 8 folder levels");
  if (path.size() - start > kMaxPathLength) Bad(path, "longer than 255 characters");
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string& folder = parts[i];
    if (folder.size() > kMaxFolderName) Bad(path, "folder name \"" + folder + "\" longer than 31 characters");
    for (char c : folder) {
      if (!IsDChar(c)) Bad(path, "folder name \"" + folder + "\" holds a character other than A-Z, 0-9 or _");
    }
  }
  std::string& file = parts.back();
  // Example: "." becomes empty and then fails at the "no file name" check.
  if (!file.empty() && file.back() == '.') file.pop_back();  // "NAME." is "NAME"
  std::size_t dots = 0;
  for (char c : file) {
    if (c == '.') {
      ++dots;
    } else if (!IsDChar(c)) {
      Bad(path, "file name \"" + file + "\" holds a character other than A-Z, 0-9, _ or one .");
    }
  }
  if (dots > 1) Bad(path, "file name \"" + file + "\" holds more than one .");
  if (file.size() - dots == 0) Bad(path, "no file name");
  if (file.size() - dots > kMaxFileName) Bad(path, "file name \"" + file + "\" longer than 30 characters");
  return parts;
}

}  // namespace

std::string Tree::DiscPath(std::string_view path) {
  std::string out;
  for (const std::string& part : Components(path)) {
    if (!out.empty()) out.push_back('\\');
    out += part;
  }
  return out;
}

void Tree::AddFile(std::string_view path, std::vector<std::uint8_t> data) {
  const std::vector<std::string> parts = Components(path);
  // File sizes must fit the 32-bit size field of a directory record.
  if (data.size() > 0xffffffffu) Bad(path, "larger than 4 GB");
  // Check the whole path first, so that a refused file leaves the tree as it was.
  const Folder* existing = &root_;
  // The walk stops once a folder is absent, since nothing below it can collide.
  for (std::size_t i = 0; existing && i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // At the last step a file of the same name is a duplicate; earlier, a file where a folder is
    // needed blocks the path.
    if (existing->files.count(parts[i])) Bad(path, last ? "added twice" : "\"" + parts[i] + "\" is already a file");
    auto it = existing->folders.find(parts[i]);
    if (last && it != existing->folders.end()) Bad(path, "\"" + parts[i] + "\" is already a folder");
    existing = it == existing->folders.end() ? nullptr : it->second.get();
  }
  Folder* folder = &root_;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    // operator[] inserts an empty pointer for a new name, which the next line fills.
    std::unique_ptr<Folder>& next = folder->folders[parts[i]];
    if (!next) next = std::make_unique<Folder>();
    folder = next.get();
  }
  folder->files.emplace(parts.back(), File{std::move(data)});
}

void Tree::AddFile(std::string_view path, std::string_view text) {
  AddFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

const Tree::File* Tree::Find(std::string_view path) const {
  std::vector<std::string> parts;
  try {
    parts = Components(path);
  } catch (const std::invalid_argument&) {
    // An invalid path reads as not found rather than throwing.
    return nullptr;
  }
  const Folder* folder = &root_;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto it = folder->folders.find(parts[i]);
    if (it == folder->folders.end()) return nullptr;
    folder = it->second.get();
  }
  auto it = folder->files.find(parts.back());
  return it == folder->files.end() ? nullptr : &it->second;
}

}  // namespace iso
