// A scripted single race heard through the module with the English commentary of the
// build: the events handed to the CD stream follow the race (introduction, grid, start
// lights, a contact, a lap, a pit entry, a retirement and the results), and the speech
// is in the machine's sound file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/machine/Machine.h"
#include "sonra/commentary/SndCommentary.h"
#include "tests/sonra/SoundTestMachine.h"
#include "tools/commentary/CommentaryFiles.h"
#include "tools/sound/DemoSounds.h"

namespace {

std::vector<std::uint8_t> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether want appears in got in order (other events may come between).
bool InOrder(const std::vector<int>& got, const std::vector<int>& want) {
  std::size_t at = 0;
  for (int e : got)
    if (at < want.size() && e == want[at]) ++at;
  return at == want.size();
}

// The demo sounds with the build's English commentary.
iso::Tree CommentaryDisc() {
  iso::Tree disc;
  sound::AddDemoSounds(disc);
  const std::string dir = std::string(VANTRA_COMMENTARY_DIR) + "/English/";
  for (const char* file : {"comm.wad", "comm.idx", "eventtab.bin"})
    disc.AddFile(std::string("stream\\comment\\English\\") + file, Read(dir + file));
  return disc;
}

// Starts a race session of 20 laps with the commentary on and four cars on the grid.
void StartRace(snd_Interface* s, int kind, snd_Settings settings) {
  s->SetRegion(0);
  s->Init();
  s->SetLanguage(0);
  settings.masterLeft = settings.masterRight = 0x3FFF;
  settings.effectsVolume = settings.effectsVolumeCopy = 100;
  settings.commentaryOn = 1;
  snd_RaceSetup setup{};
  setup.laps = 20;
  s->StartSession(kind, &settings, &setup, 8, 0);
  for (int c = 0; c < 4; ++c) {
    s->CallInt(snd::kClaimCar, c);
    s->ReportGridPosition(c, c);
  }
}

// Runs frames of 60 a second, the script's moments at their frames, the four cars
// standing on the grid and the listener following car 0; then lets the speech finish.
void RunRace(snd_Interface* s, int frames, const std::map<int, std::function<void()>>& script) {
  snd_Listener listener{};
  listener.followedCar = 0;
  listener.viewKind = 2;
  for (int frame = 0; frame < frames; ++frame) {
    if (auto it = script.find(frame); it != script.end()) it->second();
    PlayRaceFrame(s, frame, 4, listener, [](int c, snd_CarState& car) { car.lapDistance = 100 + 5 * c; });
  }
  host::ConsumeTime(200'000'000);
}

}  // namespace

TEST(CommentaryRace, TheSpokenEventsFollowAScriptedRace) {
  iso::Tree disc = CommentaryDisc();
  const std::string wav = ::testing::TempDir() + "commentary_race_" + std::to_string(getpid()) + ".wav";
  std::vector<int> events;
  std::vector<int> gridSubjects;
  RunSoundMachine(
      [&](snd_Interface* s) {
        snd_Settings settings{};
        settings.musicLeft = settings.musicRight = 0x3FFF;
        StartRace(s, snd::kStartSingleRace, settings);
        // The race's moments by frame (60 a second).
        std::map<int, std::function<void()>> script = {
            {10, [&] { s->SignalIntroStart(); }},
            {480, [&] { s->SignalGridStart(); }},
            {1500, [&] { s->ReportStartLights(0); }},
            {1560, [&] { s->ReportStartLights(1); }},
            {1620, [&] { s->ReportStartLights(2); }},
            {1680, [&] { s->ReportStartLights(4); }},
            {1700, [&] { s->StartRace(0); }},
            {1900, [&] { s->ReportCarContact(snd_ContactReport{0, 2, 0, 10, 0, {}}); }},
            {2200, [&] { s->ReportLapTime(snd_LapReport{0, 10, 90000, 0}); }},
            {2300, [&] { s->ReportLapTime(snd_LapReport{1, 10, 91000, 0}); }},
            {2500, [&] { s->ReportPitLaneEnter(1); }},
            {2800, [&] { s->ReportRetired(3); }},
            {3100,
             [&] {
               snd_Results results{};
               std::fill(std::begin(results.order), std::end(results.order), -1);
               results.order[0] = 0;
               results.order[1] = 2;
               results.order[2] = 1;
               s->ReportResults(results);
             }},
        };
        RunRace(s, 3900, script);
        for (int i = 0; i < SndCommentary_SpokenCount(); ++i) {
          const SndSpokenEvent* e = SndCommentary_Spoken(i);
          events.push_back(e->event);
          if (e->event == 27) gridSubjects.push_back(e->subject);
        }
      },
      &disc, wav);
  std::string seen;
  for (int e : events) seen += std::to_string(e) + " ";
  EXPECT_TRUE(InOrder(events, {10, 162, 10, 27, 27, 27, 27, 64, 74, 6, 145, 152, 151, 151, 151})) << seen;
  EXPECT_EQ(gridSubjects, (std::vector<int>{0, 1, 2, 3})) << seen;
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](int e) { return e >= 194; }), 0)
      << "a single race has no team radio: " << seen;
  EXPECT_TRUE(std::count(events.begin(), events.end(), 55) + std::count(events.begin(), events.end(), 50) > 0)
      << "the start lights: " << seen;
  // The speech is heard: the introduction's first seconds are far from silent.
  const std::vector<std::uint8_t> bytes = Read(wav);
  std::remove(wav.c_str());
  ASSERT_GT(bytes.size(), 44u + 4u * 48000u * 4u);
  int peak = 0;
  for (std::size_t at = 44 + 4 * 12000; at + 1 < 44 + 4u * 48000u * 4u; at += 4)
    peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8))));
  EXPECT_GT(peak, 1000);
}

// A race of a weekend with the team radio on: the player's car is told of its flags
// (a sequence of two radio messages), its coming pit stop after a lap, and its finish.
TEST(CommentaryRace, TheTeamRadioSpeaksInAWeekendsRace) {
  iso::Tree disc = CommentaryDisc();
  const std::string wav = ::testing::TempDir() + "commentary_radio_" + std::to_string(getpid()) + ".wav";
  std::vector<int> events;
  RunSoundMachine(
      [&](snd_Interface* s) {
        snd_Settings settings{};
        settings.radioOn = 1;
        StartRace(s, snd::kStartChampionshipRace, settings);
        s->SetCarInfo(0, snd_CarInfo{1, {11, 0, 0, 0}});
        std::map<int, std::function<void()>> script = {
            {10, [&] { s->StartRace(0); }},
            {300, [&] { s->ReportFlag(4); }},
            {1200, [&] { s->ReportLapTime(snd_LapReport{0, 10, 90000, 0}); }},
            {2100, [&] { s->ReportPlayerFinished(0); }},
        };
        RunRace(s, 2900, script);
        for (int i = 0; i < SndCommentary_SpokenCount(); ++i) events.push_back(SndCommentary_Spoken(i)->event);
      },
      &disc, wav);
  std::remove(wav.c_str());
  std::string seen;
  for (int e : events) seen += std::to_string(e) + " ";
  EXPECT_TRUE(InOrder(events, {194, 215, 211, 223})) << seen;
}
