// Test support: a scratch folder, and the standard Debian ISO 9660 tools (isoinfo,
// xorriso) run on an image, so that tests check images against readers other than ours.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace isotest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantra-iso-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs a shell command (every argument the tests pass is a path they made); returns
// its exit status and what it printed on standard output.
inline int Run(const std::string& command, std::string* out = nullptr) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  const int status = pclose(pipe);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every file of the image as isoinfo lists it: "\DIR\NAME.EXT;1" (the names recorded
// in the primary directory), in directory order. Empty when isoinfo fails.
inline std::vector<std::string> IsoinfoFiles(const std::string& image) {
  std::string text;
  if (Run("isoinfo -l -i " + Quote(image), &text) != 0) return {};
  std::vector<std::string> files;
  std::string dir;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::string heading = "Directory listing of ";
    if (line.rfind(heading, 0) == 0) {
      dir = line.substr(heading.size());
      for (char& c : dir) c = c == '/' ? '\\' : c;
      continue;
    }
    // File lines start with the mode; the name follows the "]" of the extent column.
    if (line.size() < 2 || line[0] != '-') continue;
    const std::size_t bracket = line.find("] ");
    if (bracket == std::string::npos) continue;
    std::string name = line.substr(bracket + 2);
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    files.push_back(dir + name);
  }
  return files;
}

// Extracts the whole image with xorriso into folder; false when it fails.
inline bool XorrisoExtract(const std::string& image, const std::string& folder) {
  return Run("xorriso -osirrox on -indev " + Quote(image) + " -extract / " + Quote(folder)) == 0;
}

// Every regular file under folder, keyed by its path relative to folder with "\".
inline std::map<std::string, std::vector<std::uint8_t>> FilesUnder(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string key = std::filesystem::relative(entry.path(), folder).string();
    for (char& c : key) c = c == '/' ? '\\' : c;
    files[key] = ReadFile(entry.path());
  }
  return files;
}

}  // namespace isotest
