// The movie player on test machines with a small movie of the muxer's on the disc: a
// whole movie plays through its end marker, the skip lock and the skip buttons of each
// region, a missing movie is skipped, the disc path, and the sound: it starts once its
// buffer is full (or at the end of a short stream), plays the stream's tone into the
// machine's WAV, and the writer stays behind the play position; the demo disc's
// publisher's movie and introduction are heard for as long as their pictures run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/iop/iop_Modules.h"
#include "platform/machine/Machine.h"
#include "core/system/sys_StartUp.h"
#include "core/system/Region.h"
#include "frontend/movie/Vplayer.h"
#include "frontend/movie/VplayerAudio.h"
#include "frontend/runtime/fe_Runtime.h"
#include "soundclient/snd_Interface.h"
#include "platform/image/Png.h"
#include "tests/frontend/FrontEndTestMachine.h"
#include "tests/support/GoldenImage.h"
#include "tools/movie/MovieWriter.h"

namespace {

// 64 x 48, 40 pictures (80 fields, under the 120 of the skip lock is too short to skip,
// so the skip tests take 200 pictures); under the read ring's 320 KB.
const movie::Format kShort{64, 48, 40, 60, 1000.0, 4};
const movie::Format kLong{64, 48, 200, 60, 1000.0, 4};

const iso::Tree& Disc() {
  static const iso::Tree tree = [] {
    iso::Tree t;
    t.AddFile("fife\\short.pss", movie::MovieFile(kShort));
    t.AddFile("fife\\long.pss", movie::MovieFile(kLong));
    // A sound stream of 8 KB: shorter than the I/O-processor buffer.
    movie::Format tiny = kShort;
    tiny.frames = 6;
    std::vector<std::uint8_t> sound = movie::SoundStream(tiny);
    t.AddFile("fife\\tinysound.pss", movie::MuxPss(movie::EncodeVideo(kShort), sound));
    return t;
  }();
  return tree;
}

// A disc holding one of the demo disc's movies (index into movie::DemoMovies()), made
// once per movie: they take a while to code, so only the tests that play one make it.
const iso::Tree& DemoMovieDisc(std::size_t index) {
  static std::map<std::size_t, iso::Tree> discs;
  auto it = discs.find(index);
  if (it == discs.end()) {
    const movie::DiscMovie& m = movie::DemoMovies()[index];
    it = discs.emplace(index, iso::Tree{}).first;
    it->second.AddFile(m.path, movie::MovieFile(m.format));
  }
  return it->second;
}

// The name the game plays a demo movie by ("Vantra_Intro.pss" for "fife\\Vantra_Intro.pss").
std::string DemoMovieName(std::size_t index) {
  const std::string path = movie::DemoMovies()[index].path;
  return path.substr(path.rfind('\\') + 1);
}

constexpr std::size_t kPublisherMovie = 0;
constexpr std::size_t kIntroduction = 1;

struct Played {
  VplayerStats stats{};
  int audioStarted = 0;
  int audioState = -1;
  std::uint32_t audioSent = 0;
};

// Plays name on a front-end machine with the I/O processor's modules started (the
// sound's remote control) and the pad script, core 1's output into wav when given;
// -> the player's figures.
Played Play(const char* name, const std::string& script = "0 pad 0 attach 7\n", int region = 1,
            const std::string& wav = "", const std::string& frameDir = "", const std::string& frameList = "",
            const iso::Tree& disc = Disc()) {
  Played p;
  host::MachineOptions options;
  options.soundOut = wav;
  options.frameDir = frameDir;
  options.frameList = frameList;
  const host::RunResult r = testsupport::RunMachineWithDisc("vplayer", &disc, options, [&] {
    Sys_StartUp();
    Render_StartUp();
    FrontEnd_StartUp();
    if (RenderDevice_Init() != 1) return 1;
    g_Region = region;
    iop_Modules::Get();
    snd_Interface::ForgetMachine();
    snd_Interface::Get()->Init();
    snd_Interface::Get()->SetMasterVolume(100);
    fe_ReadPad();
    Vplayer_Play(name, 512, 512);
    p.stats = Vplayer_LastStats();
    p.audioStarted = g_VplayerAudioStarted;
    p.audioState = VplayerAudio_State();
    p.audioSent = VplayerAudio_BytesSent();
    return ::testing::Test::HasFailure() ? 2 : 0;
  }, true, script);
  EXPECT_EQ(r.status, 0) << r.text;
  return p;
}

// The left channel of a 16-bit stereo WAV.
std::vector<int> LeftChannel(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int> left;
  for (std::size_t i = 44; i + 4 <= bytes.size(); i += 4)
    left.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | static_cast<std::uint8_t>(bytes[i + 1]) << 8));
  return left;
}

// The frequency of the loud stretch of samples (48 kHz), from the median distance of
// its upward zero crossings; 0 when there is no sound.
double ToneFrequency(const std::vector<int>& s) {
  std::vector<std::size_t> gaps;
  std::size_t last = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0 && std::abs(s[i] - s[i - 1]) > 200) {
      if (last != 0) gaps.push_back(i - last);
      last = i;
    }
  }
  if (gaps.size() < 100) return 0;
  std::sort(gaps.begin(), gaps.end());
  return 48000.0 / static_cast<double>(gaps[gaps.size() / 2]);
}

// How long the sound is heard (seconds of 48 kHz samples): the 10 ms stretches whose
// mean level is above a sixteenth of the tone's (quarter-scale) amplitude.
double HeardSeconds(const std::vector<int>& s) {
  constexpr std::size_t kStretch = 480;
  std::size_t loud = 0;
  for (std::size_t at = 0; at + kStretch <= s.size(); at += kStretch) {
    long long sum = 0;
    for (std::size_t i = at; i < at + kStretch; ++i) sum += std::abs(s[i]);
    if (sum / static_cast<long long>(kStretch) > 8192 / 16) ++loud;
  }
  return static_cast<double>(loud * kStretch) / 48000.0;
}

TEST(Vplayer, AMovieShorterThanTheReadRingPlaysToItsEnd) {
  const VplayerStats s = Play("short.pss").stats;
  EXPECT_EQ(s.opened, 1);
  EXPECT_EQ(s.pictures, kShort.frames);
  EXPECT_EQ(s.skipped, 0);
  // Each picture is shown for two fields; the first fields wait for the first picture.
  EXPECT_GE(s.fieldsShown, 2 * kShort.frames);
  EXPECT_LT(s.missed, 20);
}

struct SkipCase {
  const char* name;
  const char* script;
  int region;
  bool skips;
};

void ExpectSkips(const SkipCase& k) {
  SCOPED_TRACE(k.name);
  const VplayerStats s = Play("long.pss", k.script, k.region).stats;
  EXPECT_EQ(s.skipped, k.skips ? 1 : 0);
  if (k.skips) {
    EXPECT_LT(s.pictures, kLong.frames);
  } else {
    EXPECT_EQ(s.pictures, kLong.frames);
  }
}

// Pad buttons in the script's mask: start 0x8, circle 0x2000, cross 0x4000. The movie
// starts at about field 20, so field 300 is well past the skip lock's 120 fields.
TEST(Vplayer, TheSkipLockHoldsOffAStartHeldFromTheBeginning) {
  ExpectSkips({"start held from the first field", "0 pad 0 attach 7\n0 pad 0 buttons 0x8\n", 1, false});
}

TEST(Vplayer, StartOrCrossPressedAfterTheLockSkips) {
  for (const SkipCase& k : {SkipCase{"start at field 300", "0 pad 0 attach 7\n300 pad 0 buttons 0x8\n310 pad 0 buttons 0\n", 1, true},
                            SkipCase{"cross at field 300", "0 pad 0 attach 7\n300 pad 0 buttons 0x4000\n310 pad 0 buttons 0\n", 0, true}})
    ExpectSkips(k);
}

TEST(Vplayer, CircleSkipsOnlyInJapan) {
  const char* circle = "0 pad 0 attach 7\n300 pad 0 buttons 0x2000\n310 pad 0 buttons 0\n";
  for (const SkipCase& k : {SkipCase{"circle outside Japan", circle, 1, false}, SkipCase{"circle in Japan", circle, 2, true}})
    ExpectSkips(k);
}

// Three fields of the introduction, start held from the first field (the skip lock
// keeps it playing): an even and an odd field of one picture (buffer 0's even lines,
// buffer 1's odd ones) and one from later on.
TEST(Vplayer, FieldsOfTheIntroduction) {
  const std::string dir = ::testing::TempDir() + "vplayer_frames_" + std::to_string(getpid());
  const Played p = Play("Vantra_Intro.pss", "0 pad 0 attach 7\n0 pad 0 buttons 0x8\n", 1, "", dir, "60,61,150",
                        DemoMovieDisc(kIntroduction));
  EXPECT_EQ(p.stats.pictures, movie::DemoMovies()[kIntroduction].format.frames);
  for (const char* field : {"000060", "000061", "000150"}) {
    host::image::Image image;
    std::string error;
    ASSERT_TRUE(host::image::ReadPng(dir + "/frame" + field + ".png", &image, &error)) << error;
    host::gs::Picture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgba = image.rgba;
    testsupport::ExpectGolden(picture, std::string("movie/golden/intro_") + field + ".png");
  }
  std::filesystem::remove_all(dir);
}

TEST(Vplayer, AMissingMovieIsReportedOnStderrAndSkipped) {
  ::testing::internal::CaptureStderr();
  const VplayerStats s = Play("nothere.pss").stats;
  const std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.opened, 0);
  EXPECT_NE(out.find("Cannot open '\\FIFE\\NOTHERE.PSS;1'(sceCdSearchFile)"), std::string::npos) << out;
  EXPECT_NE(out.find("Cannot open PSS file, Vplayer.cpp"), std::string::npos) << out;
}

TEST(VplayerAudio, TheSoundStartsOnceItsBufferIsFullAndPlaysTheStreamsTone) {
  struct Case {
    const char* name;
    const char* movie;
  };
  for (const Case& k : {Case{"a stream longer than the buffer", "long.pss"},
                        Case{"a stream shorter than the buffer starts at the end", "tinysound.pss"}}) {
    SCOPED_TRACE(k.name);
    const std::string wav = ::testing::TempDir() + "vplayer_" + std::to_string(getpid()) + ".wav";
    const Played p = Play(k.movie, "0 pad 0 attach 7\n", 1, wav);
    EXPECT_EQ(p.audioStarted, 1);
    EXPECT_EQ(p.audioState, kAudioStopped);
    const double hz = ToneFrequency(LeftChannel(wav));
    std::remove(wav.c_str());
    EXPECT_NEAR(hz, 1000.0, 25.0);  // whole-sample periods: 48 samples
    if (std::string(k.movie) == "long.pss") {
      EXPECT_GE(p.audioSent, static_cast<std::uint32_t>(kVplayerAudioIopBytes));
    }
  }
}

// The demo disc's publisher's movie (330 Hz) and introduction (440 Hz), three seconds
// of pictures each: the tone is heard for as long as the pictures run, not only while
// the sound path's first buffers last.
TEST(VplayerAudio, ADemoMoviesToneLastsAsLongAsItsPictures) {
  for (const std::size_t index : {kPublisherMovie, kIntroduction}) {
    const std::string name = DemoMovieName(index);
    SCOPED_TRACE(name);
    const std::string wav = ::testing::TempDir() + "vplayer_demo_" + std::to_string(getpid()) + ".wav";
    const movie::Format& format = movie::DemoMovies()[index].format;
    const Played p = Play(name.c_str(), "0 pad 0 attach 7\n", 1, wav, "", "", DemoMovieDisc(index));
    const std::vector<int> left = LeftChannel(wav);
    std::remove(wav.c_str());
    EXPECT_EQ(p.stats.pictures, format.frames);
    EXPECT_NEAR(ToneFrequency(left), format.toneHz, 15.0);
    const double pictures = static_cast<double>(format.frames) / movie::kFramesPerSecond;
    const double heard = HeardSeconds(left);
    std::printf("%s: %d Hz tone heard %.2f s, %.2f s of pictures\n", name.c_str(), static_cast<int>(format.toneHz),
                heard, pictures);
    EXPECT_GT(heard, pictures - 0.3);
    EXPECT_LT(heard, pictures + 0.3);
  }
}

TEST(Vplayer, TheDiscPathOfAMovie) {
  struct Case {
    const char* name;
    const char* path;
  };
  for (const Case& k : {Case{"Credits.pss", "\\FIFE\\CREDITS.PSS;1"}, Case{"pelk.pss", "\\FIFE\\PELK.PSS;1"},
                        Case{"intro.pss;2", "\\FIFE\\INTRO.PSS;2"}}) {
    char path[64];
    ASSERT_TRUE(Vplayer_DiscPath(k.name, path, sizeof path));
    EXPECT_STREQ(path, k.path);
  }
  char small[8];
  EXPECT_FALSE(Vplayer_DiscPath("Credits.pss", small, sizeof small));
}

}  // namespace
