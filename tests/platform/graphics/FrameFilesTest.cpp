// The frames a run writes under --frames: the hash list, the chosen pictures, the
// picture the machine shows when it stops, and the folder they go into.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/system/FatalErrorScreen.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "platform/image/Png.h"
#include "platform/machine/Machine.h"
#include "tests/support/GoldenImage.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder, removed afterwards.
struct TempDir {
  fs::path path;
  TempDir() {
    char name[] = "/tmp/vantra_frames_XXXXXX";
    path = ::mkdtemp(name);
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// frames.txt as (frame, hash) lines.
std::vector<std::pair<unsigned long long, std::string>> HashLines(const fs::path& dir) {
  std::vector<std::pair<unsigned long long, std::string>> lines;
  std::ifstream in(dir / "frames.txt");
  unsigned long long frame;
  std::string hash;
  while (in >> frame >> hash) lines.emplace_back(frame, hash);
  return lines;
}

std::string FramePng(const fs::path& dir, unsigned long long frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame%06llu.png", frame);
  return (dir / name).string();
}

// The fatal error screen halts the machine in the middle of a field: the picture it
// shows then is the run's last frame, listed and written like every other.
TEST(FrameFiles, TheFatalScreenIsTheLastFrameWritten) {
  TempDir dir;
  host::MachineOptions options;
  options.frameDir = dir.path.string();
  options.frameList = "0-1000";
  testing::internal::CaptureStderr();
  const host::RunResult r = host::RunMachine(options, [] {
    FatalErrorScreen("Couldn't open %s\nsize %d, 100%% gone", "tracks\\monza.txt", 42);
    return 0;
  });
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(r.status, host::kExitFatal);

  const auto lines = HashLines(dir.path);
  ASSERT_FALSE(lines.empty());
  const auto& hashes = host::display::FrameHashes();
  ASSERT_EQ(lines.size(), hashes.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].first, i);
  char last[24];
  std::snprintf(last, sizeof last, "%016llx", static_cast<unsigned long long>(hashes.back()));
  EXPECT_EQ(lines.back().second, last);

  host::image::Image shown;
  std::string error;
  ASSERT_TRUE(host::image::ReadPng(FramePng(dir.path, lines.back().first), &shown, &error)) << error;
  host::gs::Picture picture;
  picture.width = shown.width;
  picture.height = shown.height;
  picture.rgba = shown.rgba;
  // The same picture as the screen's own golden (GoldenFrame.FatalErrorScreenShowsItsText).
  testsupport::ExpectGolden(picture, "golden/fatal.png");
}

// A run that ends normally writes the field in progress as its last frame too.
TEST(FrameFiles, ARunThatReturnsListsTheFieldInProgress) {
  TempDir dir;
  host::MachineOptions options;
  options.frameDir = dir.path.string();
  const host::RunResult r = host::RunMachine(options, [] {
    host::ConsumeTime(3 * host::kFieldNs + host::kFieldNs / 2);
    return 0;
  });
  ASSERT_EQ(r.status, 0) << r.text;
  const auto lines = HashLines(dir.path);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back().first, 3u);
}

// The frame folder is made when it does not exist (parents too); a path that cannot
// be a folder refuses the boot with a message naming it, before anything runs.
TEST(FrameFiles, TheFolderIsMadeOrTheBootRefused) {
  TempDir dir;
  host::MachineOptions options;
  options.frameDir = (dir.path / "new" / "frames").string();
  options.frameList = "0";
  bool ran = false;
  host::RunResult r = host::RunMachine(options, [&ran] {
    ran = true;
    host::ConsumeTime(2 * host::kFieldNs);
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
  EXPECT_TRUE(ran);
  EXPECT_TRUE(fs::exists(dir.path / "new" / "frames" / "frames.txt"));
  EXPECT_TRUE(fs::exists(dir.path / "new" / "frames" / "frame000000.png"));

  std::ofstream(dir.path / "file") << "not a folder";
  for (const fs::path& bad : {dir.path / "file", dir.path / "file" / "below"}) {
    SCOPED_TRACE(bad.string());
    options.frameDir = bad.string();
    ran = false;
    r = host::RunMachine(options, [&ran] {
      ran = true;
      return 0;
    });
    EXPECT_EQ(r.status, host::kExitBadOptions);
    EXPECT_FALSE(ran);
    EXPECT_NE(r.text.find(bad.string()), std::string::npos) << r.text;
  }
}

}  // namespace
