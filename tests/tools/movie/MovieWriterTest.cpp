// The movie muxer: its files read as MPEG-2 program streams to Debian's ffprobe, with
// the pictures and the length asked for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/movie/MovieWriter.h"

namespace {

// Asks the shell whether ffprobe is on the PATH, and skips rather than fails when it is not.
bool HaveFfprobe() { return std::system("command -v ffprobe > /dev/null 2>&1") == 0; }

// Only standard output is captured, so callers append 2>&1 to see errors. The exit status is
// dropped, so checks rest on the printed text alone.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
  pclose(p);
  return out;
}

TEST(MovieWriter, FfprobeReadsAnMpeg2ProgramStream) {
  if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed (scripts/setup.sh installs ffmpeg)";
  // The first three fields are the width, height and picture count that ffprobe must report below.
  const movie::Format format{512, 384, 20, 200, 330.0, 3};
  const std::vector<std::uint8_t> file = movie::MovieFile(format);
  EXPECT_EQ(file.size() % movie::kPackBytes, 0u);
  // The process id in the name keeps parallel runs from sharing one file.
  const std::string path = ::testing::TempDir() + "movie_" + std::to_string(getpid()) + ".pss";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                              static_cast<std::streamsize>(file.size()));
  const std::string out = Shell("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                              "format=format_name:stream=codec_name,width,height,nb_read_frames -of default=nw=1 " +
                              path + " 2>&1");
  // The file is removed before the checks, so a failing check leaves nothing behind.
  std::remove(path.c_str());
  EXPECT_NE(out.find("format_name=mpeg"), std::string::npos) << out;
  EXPECT_NE(out.find("codec_name=mpeg2video"), std::string::npos) << out;
  EXPECT_NE(out.find("width=512"), std::string::npos) << out;
  EXPECT_NE(out.find("height=384"), std::string::npos) << out;
  EXPECT_NE(out.find("nb_read_frames=20"), std::string::npos) << out;
}

TEST(MovieWriter, RefusesSpecsOutOfRange) {
  // Each format has one field out of range, and each must throw instead of writing a file.
  for (const movie::Format& bad : {movie::Format{640, 480}, movie::Format{520, 512}, movie::Format{512, 0},
                                 movie::Format{512, 512, 0}}) {
    EXPECT_THROW(movie::MovieFile(bad), std::invalid_argument) << bad.width << " x " << bad.height;
  }
}

}  // namespace
