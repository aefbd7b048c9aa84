// The introduction movie as the game plays it: the program's own start-up (the module
// start-ups and GameMain with no arguments: America, where the publisher's movie comes
// first) on a disc with the demo movies, the boot's pages worked by a pad as a player
// would (accept on the card screens). Three fields of the second movie, the
// introduction, are compared with goldens: an even and an odd field of one picture and
// one from later on, counted from the movie's first field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/system/Region.h"
#include "frontend/movie/Vplayer.h"
#include "frontend/screens/fe_ScreenBootCardCheck.h"
#include "frontend/screens/fe_ScreenLanguage.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "frontend/runtime/fe_Runtime.h"
#include "game/app/Game_StartUp.h"
#include "game/app/main.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "platform/inputscript/InputScript.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadHost.h"
#include "tests/support/DiscImage.h"
#include "tests/support/GoldenImage.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/movie/MovieWriter.h"
#include "tools/strings/StringTableWriter.h"

namespace {

constexpr u16 kCross = 0x4000;
constexpr u16 kRight = 0x0020;

// The fields taken, counted from the movie's first field.
constexpr unsigned long long kFields[3] = {60, 61, 150};

struct Boot {
  bool playing = false;
  int movies = 0;  // movies started
  unsigned long long movieStart = 0;
  unsigned long long screenSince = 0;
  int (*screen)(int) = nullptr;
  std::vector<host::gs::Picture> fields;
};
Boot* s_Boot = nullptr;

void Observe() {
  host::script::ApplyDueCues();
  host::HostCodeScope scope;
  Boot& b = *s_Boot;
  const unsigned long long field = host::FieldCount();
  const VplayerStats movie = Vplayer_LastStats();
  if (movie.opened && movie.pictures == 0) {
    // The movie is playing (its figures are written at its end).
    host::pad::SetButtons(0, 0);
    if (!b.playing) {
      b.playing = true;
      ++b.movies;
      b.movieStart = field;
    }
    const std::size_t next = b.fields.size();
    if (b.movies == 2 && next < 3 && field - b.movieStart >= kFields[next])
      b.fields.push_back(host::display::CurrentPicture());
    // The run ends with the third field: this disc has no pack archive, so the front end
    // that follows the movie finds none of its pictures (the game mounts the pack in
    // front of the disc, and the front end's files are looked up there only).
    if (b.fields.size() == 3) host::Halt(host::kExitOk, "the movie's fields are taken");
    return;
  }
  b.playing = false;
  if (b.fields.size() == 3) host::Halt(host::kExitOk, "the movie's fields are taken");
  // The language and card screens: accept (and "yes" to going on without a card) once
  // the screen has stood a while.
  if (g_ScreenHandler != b.screen) {
    b.screen = g_ScreenHandler;
    b.screenSince = field;
  }
  u16 held = 0;
  const bool press = field - b.screenSince >= 40 && (field - b.screenSince) % 8 < 2;
  if (press && g_ScreenHandler == fe_ScreenLanguage) held = kCross;
  if (press && (g_ScreenHandler == fe_ScreenBootCardCheck || g_ScreenHandler == fe_ScreenPopup))
    held = g_ScreenHandler == fe_ScreenPopup && g_PopupAnswer == 0 ? kRight : kCross;
  host::pad::SetButtons(0, held);
}

}  // namespace

TEST(BootMovie, TheIntroductionsFieldsAsTheGamesStartUpPlaysIt) {
  static const iso::Tree disc = [] {
    iso::Tree t;
    strings::AddLanguageFiles(t);
    fedata::AddFrontEndData(t);
    movie::AddDemoMovies(t);
    return t;
  }();
  Boot boot;
  s_Boot = &boot;
  host::MachineOptions options;
  options.maxSeconds = 90;  // the boot takes about 20 s of machine time, the movie 3 s
  const host::RunResult r = testsupport::RunMachineWithDisc("bootmovie", &disc, options, [&] {
    RunModuleStartups();
    host::pad::SetCueHook(&Observe);
    char* argv[] = {nullptr};
    return GameMain(0, argv);
  }, true, testsupport::kPadInPortZero);
  host::pad::SetCueHook(nullptr);
  s_Boot = nullptr;
  EXPECT_EQ(r.status, host::kExitOk) << r.text;
  EXPECT_EQ(boot.movies, 2);  // the publisher's, then the introduction
  ASSERT_EQ(boot.fields.size(), 3u) << "the introduction was not reached";
  for (int i = 0; i < 3; ++i)
    testsupport::ExpectGolden(boot.fields[i], std::string(VANTRA_FRONTEND_GOLDEN_DIR) + "/boot_intro_" +
                                                  std::to_string(kFields[i]) + ".png");
}
