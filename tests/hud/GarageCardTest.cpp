// The garage's memory-card flow on host cards through the real card manager: saves into
// empty slots and slots holding other tracks, loads from another track's column, the
// missing, full and unformatted cards, and a load that fails under a save.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/card/mc_GarageCard.h"
#include "frontend/card/mc_Manager.h"
#include "hud/garage/garage_Host.h"
#include "hud/garage/garage_Screen.h"
#include "hud/garage/garage_Slots.h"
#include "platform/machine/Machine.h"
#include "platform/mc/McHost.h"
#include "platform/mc/libmc.h"
#include "render/camera/cam_Manager.h"
#include "tests/hud/GarageFakeCar.h"
#include "tests/support/StillCamera.h"
#include "tools/hud/GarageBitmaps.h"
#include "tests/hud/HudTestMachine.h"
#include "tools/frontend/CardIcon.h"

namespace fs = std::filesystem;

namespace {

// A garage host with fixed answers around a real card object. The tyre setters write into the fake
// car, and a load's set-up is read back from the car's fields. The pause flag records what the
// garage asked of the server.
struct CardHost : garage_Host {
  FakeCar car{7};
  mc_GarageCard card;
  // Track 4 is the track a save writes and the column a slot list opens on. Team 3 is the team
  // written with it.
  int track = 4;
  int team = 3;
  float time = 10.0f;
  int paused = 0;
  int HasCar() override { return 1; }
  garage_CarSetup CarSetup() override { return car.Setup(); }
  void SetDryCompound(int c) override { car.tyreCompound = c; }
  void SetWetTyres(int w) override { car.tyreChoice = w; }
  void SendTyreChoice(int, int) override {}
  void SendFuelSetting() override {}
  void SendSetupToSound() override {}
  int TeamIndex() override { return team; }
  int TitleLine(char* text, int size) override {
    std::snprintf(text, static_cast<size_t>(size), "Melbourn - Team - Driver");
    return 1;
  }
  const char* TeamUpperName(int) override { return "TEAM"; }
  int SessionKind() override { return 5; }
  int RaceLaps() override { return 58; }
  float FuelPerLap() override { return 2.5f; }
  int SelectedTrack() override { return track; }
  int SessionTimeMs() override { return 0; }
  float ClientTime() override { return time; }
  void StampLastPause() override {}
  void SetServerPaused(int p) override { paused = p; }
  cam_Camera* MakeCamera(void*) override { return nullptr; }
  hud_Fader* Fader() override { return nullptr; }
  garage_Card* Card() override { return &card; }
};

// Built once in a function-local static and kept for the whole test binary. It holds the HUD
// files, the garage bitmaps and the card icon.
const iso::Tree& CardDisc() {
  static const iso::Tree* tree = [] {
    iso::Tree* t = new iso::Tree;
    AddHudDisc(*t);
    hudfiles::AddGarageBitmaps(*t);
    fedata::AddCardIcon(*t);
    return t;
  }();
  return *tree;
}

// mkdtemp makes a fresh directory for each object. The destructor removes it recursively and
// ignores errors through the error_code.
struct TempDir {
  fs::path path;
  TempDir() {
    char name[] = "/tmp/garagecardXXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Reads the whole file; a file that cannot be opened gives an empty vector.
std::vector<char> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A slot file holding the given tracks (status 2, team 5), each record's front wing its
// track number.
std::vector<std::uint8_t> SlotWith(const std::vector<int>& tracks, const FakeCar& like) {
  // Clear leaves every unlisted track at status 0. Each listed record gets the car's set-up, then
  // its front wing is overwritten with the track number, so a later load shows which track's
  // record reached the car.
  garage_SlotFile file;
  file.Clear();
  FakeCar copy = like;
  for (int t : tracks) {
    file.header.status[t] = 2;
    file.header.team[t] = 5;
    garage_ReadCarSetup(copy.Setup(), file.records[t]);
    file.records[t].frontWing = static_cast<float>(t);
  }
  // The slot file always serialises to kBytes bytes.
  std::vector<std::uint8_t> bytes(garage_SlotFile::kBytes);
  file.ToBytes(bytes.data());
  return bytes;
}

void WriteFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  // Creates the save directory first, so a slot can be placed before the game has written
  // anything.
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The garage open on a host, the card manager's passes run between its frames.
struct Rig {
  // The host is declared before the screen, so it is built first and the screen is constructed
  // with a valid pointer.
  CardHost* host = new CardHost;
  garage_Screen screen{host};
  bool drawn = false;  // frames through the renderer (the screen draws its page)
  Rig() {
    screen.Open();
    // Starts with no button held, so the first press is a fresh edge.
    Release();
  }
  void Frame() {
    // Four passes for each port per frame give the card manager's work room to finish within the
    // frame counts used below.
    for (int i = 0; i < 4; ++i) {
      mc_Manager::Step(0);
      mc_Manager::Step(1);
    }
    // The client's clock stands still, as it does while the pause loop holds the client
    // paused around the garage: the pages time themselves by their frames.
    if (drawn) {
      cam_Manager::Get()->Update(1.0f / 60.0f);
      cam_Manager::Get()->RenderFrame();
    } else {
      screen.Update(0);
    }
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Release() {
    // An all-zero array means no button is held.
    const int none[garage_Screen::kButtons] = {};
    screen.DispatchButtons(0, none);
  }
  // Holding then releasing the button before the frame makes each call exactly one press.
  void Press(int button) {
    int held[garage_Screen::kButtons] = {};
    held[button] = 1;
    screen.DispatchButtons(0, held);
    Release();
    Frame();
  }
  // Side menu, the load (1) or save (2) item, the port page, the slot list read whole.
  void OpenSlotList(int item, int port = 1) {
    Press(garage_Screen::kRight);
    for (int i = 0; i < item; ++i) Press(garage_Screen::kDown);
    Press(garage_Screen::kAccept);
    if (port == 2) Press(garage_Screen::kDown);
    Press(garage_Screen::kAccept);
    // Thirty frames let the card manager read the slot list before the test looks at the state.
    Frames(30);
  }
  // Frames until the flow rests on a page that waits for the player (bounded).
  void Settle() {
    for (int i = 0; i < 600; ++i) {
      const int s = screen.State();
      // The states the tests wait on: 4 the port page, 5 the slot list, 7 the confirmation, 8 the
      // format question and 9 a message. 0 is where a finished flow rests. Frames stop after 600
      // tries.
      if (s == 0 || s == 4 || s == 5 || s == 7 || s == 8 || s == 9) return;
      Frame();
    }
    ADD_FAILURE() << "the card flow did not settle";
  }
};

// A fresh card manager and a temporary card folder in port 0, unless insert is false. The folder
// outlives the machine run, because tmp is destroyed after RunHudMachine returns.
void OnCards(const std::function<void(const fs::path& dir)>& body, bool insert = true) {
  TempDir tmp;
  RunHudMachine(
      [&] {
        mc_Manager::ForgetMachine();
        sceMcInit();
        if (insert) {
          fs::create_directories(tmp.path / "card");
          std::string why;
          ASSERT_TRUE(host::mc::Insert(0, (tmp.path / "card").string(), &why)) << why;
        }
        body(tmp.path / "card");
      },
      &CardDisc());
}

fs::path SlotPath(const fs::path& card, int slot) {
  // File slot numbers count from 0, so the list's first slot is garageslot0.
  return card / "BAQRTU-82731" / ("garageslot" + std::to_string(slot));
}

garage_SlotFile FileAt(const fs::path& path) {
  const std::vector<char> bytes = Bytes(path);
  EXPECT_EQ(bytes.size(), static_cast<size_t>(garage_SlotFile::kBytes));
  // A wrong size is recorded and answered with a default file, so later checks fail instead of
  // reading past the data.
  if (bytes.size() != garage_SlotFile::kBytes) return {};
  return garage_SlotFile::FromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

}  // namespace

TEST(GarageCard, SavesAndLoadsSetupsPerTrackOnTheCard) {
  struct Case {
    const char* name;
    std::vector<int> tracksOnCard;  // slot 0's file before ("" none)
    bool load;                      // load (else save)
    int columnMoves;                // right presses on the slot list (load)
    int state;                      // where the flow rests
  };
  // The load from another column starts on the host's track 4, and five right presses move it to
  // track 9.
  const Case cases[] = {
      {"save into an empty slot", {}, false, 0, 0},
      {"save into a slot holding other tracks", {3, 9}, false, 0, 0},
      {"load from another track's column", {4, 9}, true, 5, 0},
      {"load with the column on a track without a set-up does nothing", {3}, true, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnCards([&](const fs::path& card) {
      Rig rig;
      // The file is written before the slot list is opened, so the list read finds it.
      if (!c.tracksOnCard.empty()) WriteFile(SlotPath(card, 0), SlotWith(c.tracksOnCard, rig.host->car));
      // 0.125 marks the car's own set-up: a save must store it as track 4's front wing, and a
      // refused load must leave it.
      rig.host->car.aeroFront = 0.125f;
      rig.OpenSlotList(c.load ? 1 : 2);
      ASSERT_EQ(rig.screen.State(), 5);
      EXPECT_EQ(rig.host->paused, 1);
      for (int i = 0; i < c.columnMoves; ++i) rig.Press(garage_Screen::kRight);
      rig.Press(garage_Screen::kAccept);
      // Up moves from the default answer to yes.
      if (rig.screen.State() == 7) {  // the confirmation: yes
        rig.Press(garage_Screen::kUp);
        rig.Press(garage_Screen::kAccept);
      }
      rig.Settle();
      EXPECT_EQ(rig.screen.State(), c.state);
      // Once the flow is back at state 0, the garage no longer holds the server paused.
      if (c.state == 0) {
        EXPECT_EQ(rig.host->paused, 0);
      }
      if (c.load) {
        if (c.state == 0) {
          EXPECT_EQ(rig.host->car.aeroFront, 9.0f) << "the car has track 9's set-up";
        } else {
          EXPECT_EQ(rig.host->car.aeroFront, 0.125f);
        }
        return;
      }
      const garage_SlotFile file = FileAt(SlotPath(card, 0));
      for (int t = 0; t < garage_SlotHeader::kTracks; ++t) {
        const bool kept = std::find(c.tracksOnCard.begin(), c.tracksOnCard.end(), t) != c.tracksOnCard.end();
        // After a save, track 4 and every track already in the file hold status 2, and all others
        // hold 0.
        const int expect = t == 4 || kept ? 2 : 0;
        EXPECT_EQ(file.header.status[t], expect) << "track " << t;
        // Other tracks keep their own records and team 5. Only track 4 takes the car's set-up and
        // team 3.
        if (kept && t != 4) {
          EXPECT_EQ(file.records[t].frontWing, static_cast<float>(t));
          EXPECT_EQ(file.header.team[t], 5);
        }
      }
      EXPECT_EQ(file.records[4].frontWing, 0.125f);
      EXPECT_EQ(file.header.team[4], 3);
    });
  }
}

// Two runs on fresh cards must produce identical files, so the saved bytes hold nothing that
// varies from run to run.
TEST(GarageCard, ASaveWritesTheSameBytesOnTwoRuns) {
  std::vector<char> files[2];
  for (auto& bytes : files) {
    OnCards([&](const fs::path& card) {
      Rig rig;
      rig.OpenSlotList(2);
      rig.Press(garage_Screen::kAccept);
      rig.Settle();
      bytes = Bytes(SlotPath(card, 0));
    });
  }
  ASSERT_EQ(files[0].size(), static_cast<size_t>(garage_SlotFile::kBytes));
  EXPECT_EQ(files[0], files[1]);
}

TEST(GarageCard, CardFaultsEndOnTheirMessages) {
  struct Case {
    const char* name;
    int load;
    std::function<void(const fs::path& card)> prepare;
    int expectState;
    int expectMessage;
    int expectSecond;
  };
  // With no card the flow stays on the port page and shows no message. A 60-cluster card and an
  // unformatted card end on messages 429 and 727.
  const Case cases[] = {
      {"no card: the port page stays", 0, [](const fs::path&) { host::mc::Remove(0); }, 4, 0, 0},
      {"low space without the save directory", 0, [](const fs::path&) { host::mc::SetCapacity(0, 60); }, 9, 429, 430},
      {"an unformatted card cannot be loaded from", 1,
       [](const fs::path& card) {
         host::mc::Remove(0);
         fs::create_directories(card);
         std::ofstream(card / ".unformatted");
         std::string why;
         ASSERT_TRUE(host::mc::Insert(0, card.string(), &why)) << why;
       },
       9, 727, 729},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnCards([&](const fs::path& card) {
      c.prepare(card);
      Rig rig;
      rig.Frames(10);
      rig.OpenSlotList(c.load ? 1 : 2);
      // The slot list is accepted only when it was reached; 20 more frames let its read finish
      // first.
      if (rig.screen.State() == 5) {
        rig.Frames(20);
        rig.Press(garage_Screen::kAccept);
        rig.Settle();
      }
      EXPECT_EQ(rig.screen.State(), c.expectState);
      if (c.expectMessage != 0) {
        EXPECT_EQ(rig.screen.MessageText(), c.expectMessage);
        EXPECT_EQ(rig.screen.MessageSecond(), c.expectSecond);
        // Accepting the message closes the flow and lifts the pause.
        rig.Press(garage_Screen::kAccept);
        EXPECT_EQ(rig.screen.State(), 0);
        EXPECT_EQ(rig.host->paused, 0);
      }
    });
  }
}

TEST(GarageCard, AnUnformattedCardIsFormattedAndTheListReadAgain) {
  OnCards([](const fs::path& card) {
    host::mc::Remove(0);
    fs::create_directories(card);
    std::ofstream(card / ".unformatted");
    std::string why;
    ASSERT_TRUE(host::mc::Insert(0, card.string(), &why)) << why;
    Rig rig;
    rig.Frames(10);
    rig.OpenSlotList(2);
    // Saving to an unformatted card asks to format it, and Up then Accept answers yes.
    ASSERT_EQ(rig.screen.State(), 8) << "the format question";
    rig.Press(garage_Screen::kUp);
    rig.Press(garage_Screen::kAccept);
    // State 11 lasts while the format runs, bounded by 400 frames, and 12 shows message 794.
    for (int i = 0; i < 400 && rig.screen.State() == 11; ++i) rig.Frame();
    EXPECT_EQ(rig.screen.State(), 12);
    EXPECT_EQ(rig.screen.MessageText(), 794);
    // The message page leaves by itself within 70 frames and reads the list again.
    rig.Frames(70);
    EXPECT_EQ(rig.screen.State(), 5) << "back on the slot list";
  });
}

// A save into a slot with a file loads that file first; when that load fails the card
// keeps its file and the save reports its failure.
TEST(GarageCard, AFailedLoadUnderASaveLeavesTheSlotAlone) {
  OnCards([](const fs::path& card) {
    Rig rig;
    const std::vector<std::uint8_t> before = SlotWith({3, 9}, rig.host->car);
    WriteFile(SlotPath(card, 0), before);
    rig.OpenSlotList(2);
    rig.Press(garage_Screen::kAccept);
    ASSERT_EQ(rig.screen.State(), 7);
    rig.Press(garage_Screen::kUp);
    // The next card read fails. It is set after the confirmation appears, so the save's read of
    // the existing slot file is the read that fails.
    host::mc::FailNext(kMcCallRead, 1);
    rig.Press(garage_Screen::kAccept);
    rig.Settle();
    EXPECT_EQ(rig.screen.State(), 9);
    EXPECT_EQ(rig.screen.MessageText(), 446);
    const std::vector<char> after = Bytes(SlotPath(card, 0));
    // The file keeps every byte it held before the save.
    EXPECT_TRUE(after.size() == before.size() && std::memcmp(after.data(), before.data(), before.size()) == 0);
  });
}

TEST(GarageCard, SlotChecksRefuseWhatTheGameNeverWrites) {
  FakeCar car{7};
  const std::vector<std::uint8_t> good = SlotWith({2}, car);
  garage_SlotFile file = garage_SlotFile::FromBytes(good.data());
  // 1 accepts the file and 0 refuses it. Track 2 has status 2, so its record is checked.
  EXPECT_EQ(garage_CheckSlotFile(file), 1);
  struct Spoil {
    const char* name;
    void (*apply)(garage_SlotFile&);
  };
  const Spoil spoils[] = {
      {"status 3", [](garage_SlotFile& f) { f.header.status[5] = 3; }},
      {"negative status", [](garage_SlotFile& f) { f.header.status[19] = -1; }},
      {"team past the list", [](garage_SlotFile& f) { f.header.team[2] = 12; }},
      {"five stops", [](garage_SlotFile& f) { f.records[2].stops = 5; }},
      {"a NaN wing", [](garage_SlotFile& f) { f.records[2].frontWing = std::nanf(""); }},
  };
  for (const Spoil& s : spoils) {
    garage_SlotFile spoilt = file;
    s.apply(spoilt);
    EXPECT_EQ(garage_CheckSlotFile(spoilt), 0) << s.name;
  }
  // A record behind status 0 is never used, so it is not checked.
  garage_SlotFile unused = file;
  // Track 7 has status 0, so its bad stop count goes unseen.
  unused.records[7].stops = 99;
  EXPECT_EQ(garage_CheckSlotFile(unused), 1);
}

// The slot list in load mode: slot 1 holding tracks 3 and 5 (the column on track 5 and
// its team named), slot 2 empty, slot 3 holding track 12.
TEST(GarageCard, TheSlotListPicture) {
  OnCards([](const fs::path& card) {
    testsupport::StillCamera still;
    cam_Manager::Get()->Add(&still);
    cam_Manager::Get()->Select(&still);
    {
      Rig rig;
      // Frames now render through the camera, so the screen draws its page.
      rig.drawn = true;
      // Track 5 puts the list's column on track 5, which slot 0 holds.
      rig.host->track = 5;
      WriteFile(SlotPath(card, 0), SlotWith({3, 5}, rig.host->car));
      WriteFile(SlotPath(card, 2), SlotWith({12}, rig.host->car));
      // The same 26 frames before the menu as in the page pictures, so each picture starts from
      // the same point.
      rig.Frames(26);
      rig.OpenSlotList(1);
      ASSERT_EQ(rig.screen.State(), 5);
      // Two fields of host time pass before the current picture is taken.
      host::ConsumeTime(2 * host::kFieldNs);
      ExpectHudGolden(host::display::CurrentPicture(), "garage_slots.png");
      // The screen is closed and the rig destroyed inside the block, before the still camera is
      // removed.
      rig.screen.Close();
    }
    cam_Manager::Get()->Remove(&still);
  });
}

// The card pages as the player sees them: the save's slot list on a blank card, the port
// page without a card, the low-space message, the format question and the failed load.
TEST(GarageCard, TheCardPagePictures) {
  struct Case {
    const char* golden;
    int item;  // side menu: 1 load, 2 save
    std::function<void(const fs::path& card)> prepare;
    bool accept;  // accept on the slot list (after the read)
    int state;    // the page pictured
  };
  const auto unformatted = [](const fs::path& card) {
    host::mc::Remove(0);
    fs::create_directories(card);
    std::ofstream(card / ".unformatted");
    std::string why;
    ASSERT_TRUE(host::mc::Insert(0, card.string(), &why)) << why;
  };
  const Case cases[] = {
      {"garage_slots_empty.png", 2, [](const fs::path&) {}, false, 5},
      {"garage_no_card.png", 2, [](const fs::path&) { host::mc::Remove(0); }, false, 4},
      {"garage_low_space.png", 2, [](const fs::path&) { host::mc::SetCapacity(0, 60); }, true, 9},
      {"garage_format_question.png", 2, unformatted, false, 8},
      {"garage_load_failed.png", 1,
       [](const fs::path& card) {
         // A file holding track 4 gives the host's starting column a set-up, so Accept reaches the
         // load's confirmation.
         FakeCar car{7};
         WriteFile(SlotPath(card, 0), SlotWith({4}, car));
       },
       true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    OnCards([&](const fs::path& card) {
      testsupport::StillCamera still;
      cam_Manager::Get()->Add(&still);
      cam_Manager::Get()->Select(&still);
      {
        c.prepare(card);
        Rig rig;
        rig.drawn = true;
        rig.Frames(26);
        rig.OpenSlotList(c.item);
        if (c.accept && rig.screen.State() == 5) {
          rig.Frames(20);
          rig.Press(garage_Screen::kAccept);
          if (rig.screen.State() == 7) {  // the load's confirmation: yes, and the read fails
            rig.Press(garage_Screen::kUp);
            host::mc::FailNext(kMcCallRead, 1);
            rig.Press(garage_Screen::kAccept);
          }
          rig.Settle();
          // Two more frames draw the page the flow rests on before it is pictured.
          rig.Frames(2);  // the page the flow rests on drawn
        }
        ASSERT_EQ(rig.screen.State(), c.state);
        host::ConsumeTime(2 * host::kFieldNs);
        ExpectHudGolden(host::display::CurrentPicture(), c.golden);
        rig.screen.Close();
      }
      cam_Manager::Get()->Remove(&still);
    });
  }
}
