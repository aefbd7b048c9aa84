#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/input/evt_Event.h"
#include "core/system/FatalErrorScreen.h"
#include "platform/machine/Machine.h"
#include "core/system/sys_FrameTimer.h"
#include "tests/core/InputMachine.h"
#include "tests/core/TestDisc.h"
#include "tools/mkdisc/IopModules.h"

namespace {

// One frame's events as bytes: type, then the payload.
using Frame = std::vector<std::vector<u8>>;

std::vector<u8> Bytes(evt_Event* e) {
  std::vector<u8> out{static_cast<u8>(e->Type())};
  auto add = [&](const void* p, std::size_t n) {
    out.insert(out.end(), static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
  };
  if (e->Type() == evt_kFrameTime) add(&static_cast<evt_FrameTimeEvent*>(e)->m_Seconds, 4);
  if (e->Type() == evt_kPad0 || e->Type() == evt_kPad1) add(static_cast<evt_PadEvent*>(e)->m_Data, 20);
  if (e->Type() == evt_kWheel0 || e->Type() == evt_kWheel1) add(static_cast<evt_WheelEvent*>(e)->m_Data, 36);
  return out;
}

// Polls and dispatches one frame; returns what was queued.
Frame RunFrame() {
  evt_EventQueue* queue = evt_EventQueue::Get();
  evt_EventSystem::Get()->Poll(queue);
  Frame frame;
  for (int i = 0; i < queue->Count(); ++i) frame.push_back(Bytes(queue->At(i)));
  evt_EventSystem::Get()->Dispatch(queue);
  return frame;
}

std::string TempPlace() {
  const std::string dir = ::testing::TempDir() + "journal_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  return dir;
}

std::vector<u8> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

TEST(InputJournal, ARecordedRunReplaysTheSameEventsFrameForFrame) {
  const std::string place = TempPlace();
  const host::RunResult r = RunInput([&] {
    host::journal::SetPlace(place);
    host::pad::AttachPad(0, 7);
    const int wheel = host::lgdev::AttachDevice(18, 2);
    evt_EventSystem::Get()->SetJournal(1, 0, 0);
    std::vector<Frame> recorded;
    for (int f = 0; f < 40; ++f) {
      host::pad::SetButtons(0, static_cast<u16>(f & 4 ? 0x4000 : 0));
      host::pad::SetStick(0, 2, static_cast<u8>(f * 6));
      host::lgdev::SetRecordByte(wheel, 1, static_cast<u8>(255 - f));
      recorded.push_back(RunFrame());
      inp_WheelManager::Get()->ServiceRing();  // the worker's share of the frame
    }
    const float pressedAtEnd = inp_PadManager::Get()->Value(0, 5);
    evt_EventSystem::Destroy();  // flushes the journal

    // Replay with the devices unplugged: the replay plugs them in again as noted beside
    // the journal, but polls them only for their traffic; every event comes from the
    // file.
    inp_PadManager::Get()->ResetAll();
    host::pad::RemovePad(0);
    host::lgdev::RemoveDevice(wheel);
    sys_FrameTimer::StartUp();
    evt_EventSystem::Get()->SetJournal(0, 1, 0);
    ASSERT_TRUE(evt_EventSystem::Get()->Replaying());
    for (int f = 0; f < 40; ++f) ASSERT_EQ(RunFrame(), recorded[static_cast<std::size_t>(f)]) << "frame " << f;
    EXPECT_EQ(inp_PadManager::Get()->Value(0, 5), pressedAtEnd);
    ASSERT_NE(inp_PadManager::Get()->Device(0), nullptr);
    float lastTime;
    std::memcpy(&lastTime, &recorded.back()[0][1], 4);
    EXPECT_EQ(sys_FrameTimer::GetTime(), lastTime);
    // The file is used up: the next poll ends the replay at its frame time, which yields
    // nothing; the rest of it is live.
    const Frame after = RunFrame();
    EXPECT_FALSE(evt_EventSystem::Get()->Replaying());
    for (const std::vector<u8>& event : after) EXPECT_NE(event[0], evt_kFrameTime);
    // A live frame after that has its frame time again.
    ASSERT_FALSE(RunFrame().empty());
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The journal holds the devices' input, not which devices were plugged in: those are
// noted beside it as they come and go, and a replay in a new machine with nothing
// plugged in meets the same pads and wheels at the same frames.
TEST(InputJournal, AReplayPlugsInThePadsAndWheelsTheRecordingHad) {
  const std::string place = TempPlace() + "/plugs";
  mkdir(place.c_str(), 0700);
  // Each frame's devices: pad 0's terminal ID (0: none) and the wheels present. (Kept
  // outside the heaps: each machine's goes with it.)
  using Devices = std::pair<int, int>;
  auto devices = [] {
    int wheels = 0;
    for (int device = 1; device <= 4; ++device) wheels += host::lgdev::View(device).present ? 1 : 0;
    return Devices(host::pad::View(0).currentId, wheels);
  };
  constexpr int kFrames = 40;
  std::array<Devices, kFrames> recorded{};
  host::RunResult r = RunInput([&] {
    host::journal::SetPlace(place);
    evt_EventSystem::Get()->SetJournal(1, 0, 0);
    int wheel = 0;
    for (int f = 0; f < kFrames; ++f) {
      if (f == 2) host::pad::AttachPad(0, 7);
      if (f == 10) wheel = host::lgdev::AttachDevice(18, 2);
      if (f == 20) host::pad::SwitchMode(0, 0);  // the pad's own mode button
      if (f == 25) host::lgdev::RemoveDevice(wheel);
      if (f == 30) host::pad::RemovePad(0);
      RunFrame();
      recorded[f] = devices();
      host::ConsumeTime(host::kFieldNs);
    }
    evt_EventSystem::Destroy();
  });
  ASSERT_EQ(r.status, 0) << r.text;
  ASSERT_EQ(recorded[1], Devices(0, 0));
  ASSERT_EQ(recorded[12], Devices(7, 1));
  ASSERT_EQ(recorded[22], Devices(4, 1));
  ASSERT_EQ(recorded[35], Devices(0, 0));
  r = RunInput([&] {
    host::journal::SetPlace(place);
    evt_EventSystem::Get()->SetJournal(0, 1, 0);
    ASSERT_TRUE(evt_EventSystem::Get()->Replaying()) << evt_EventSystem::Get()->JournalFault();
    for (int f = 0; f < kFrames; ++f) {
      RunFrame();
      EXPECT_EQ(devices(), recorded[f]) << "frame " << f;
      host::ConsumeTime(host::kFieldNs);
    }
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(InputJournal, APollRecordHoldsACountPerSourceThenItsRecords) {
  const std::string place = TempPlace();
  const host::RunResult r = RunInput([&] {
    host::journal::SetPlace(place);
    host::pad::AttachPad(0, 4);
    evt_EventSystem::Get()->SetJournal(1, 0, 0);
    Frame last;
    for (int f = 0; f < 12; ++f) last = RunFrame();
    ASSERT_EQ(last.size(), 2u) << "frame time, then pad 0";
    EXPECT_EQ(last[0][0], evt_kFrameTime);
    EXPECT_EQ(last[1][0], evt_kPad0);
    evt_EventSystem::Get()->FlushJournal();
    const std::vector<u8> file = ReadFile(place + "/events.jnl");
    ASSERT_GE(file.size(), 29u);
    const u8* poll = file.data() + file.size() - 29;
    EXPECT_EQ(poll[0], 1);
    EXPECT_EQ(std::memcmp(poll + 1, last[0].data() + 1, 4), 0);
    EXPECT_EQ(poll[5], 1);
    EXPECT_EQ(std::memcmp(poll + 6, last[1].data() + 1, 20), 0);
    EXPECT_EQ(poll[26], 0);
    EXPECT_EQ(poll[27], 0);
    EXPECT_EQ(poll[28], 0);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// A recording that ends on the fatal error screen keeps every poll up to the failure,
// though the journal writer's buffer was never full.
TEST(InputJournal, TheFatalErrorScreenFlushesTheRecording) {
  const std::string place = TempPlace();
  const host::RunResult r = RunInput([&] {
    host::journal::SetPlace(place);
    evt_EventSystem::Get()->SetJournal(1, 0, 0);
    for (int f = 0; f < 20; ++f) RunFrame();
    FatalErrorScreen("stopped after %d polls", 20);
  });
  EXPECT_EQ(r.status, host::kExitFatal) << r.text;
  // Each poll: a count per source, and the frame time's 4 bytes (no pad, no wheel).
  EXPECT_EQ(ReadFile(place + "/events.jnl").size(), 20u * (evt_EventSystem::kSourceCount + 4));
}

// Every poll is in the file as soon as it is made: a run the machine stops (the
// machine-time cap) flushes nothing, and its replay must still have the whole run.
TEST(InputJournal, EachPollIsWrittenOutAtOnce) {
  const std::string place = TempPlace();
  const host::RunResult r = RunInput([&] {
    host::journal::SetPlace(place);
    evt_EventSystem::Get()->SetJournal(1, 0, 0);
    for (int f = 0; f < 20; ++f) RunFrame();
    EXPECT_EQ(ReadFile(place + "/events.jnl").size(), 20u * (evt_EventSystem::kSourceCount + 4));
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(InputJournal, ATruncatedRecordYieldsNothingAndEndsTheReplay) {
  const std::string place = TempPlace();
  const host::RunResult r = RunInput([&] {
    host::journal::SetPlace(place);
    // A frame time record cut after two bytes.
    std::FILE* f = std::fopen((place + "/events.jnl").c_str(), "wb");
    const u8 bytes[] = {1, 0, 0};
    std::fwrite(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    evt_EventSystem::Get()->SetJournal(0, 1, 0);
    EXPECT_TRUE(RunFrame().empty());
    EXPECT_FALSE(evt_EventSystem::Get()->Replaying());
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// A file asked for replay that is no journal (a count other than 0 or 1, a frame time
// that is no time, a wheel record of another type), cannot be read or is not there is
// not replayed: replay stays off, and the fault names the file and what is wrong.
TEST(InputJournal, AJournalThatCannotBeReplayedIsRefusedWithItsFault) {
  std::vector<u8> wheelOfType9{1, 0, 0, 0x80, 0x3f, 0, 0, 1, 9};
  wheelOfType9.resize(8 + 44, 0);
  wheelOfType9.push_back(0);
  const struct Case {
    const char* name;
    std::vector<u8> bytes;  // the file's bytes; a folder in its place when empty
    const char* fault;
  } cases[] = {
      {"count 2", {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x80, 0x3f, 2},
       "is not an input journal: byte 14 (poll 2, pad 0) counts 2 events"},
      {"no time", {1, 0, 0, 0xc0, 0x7f, 0, 0, 0, 0}, "the frame time at byte 1 (poll 1) is nan seconds"},
      {"wheel type", wheelOfType9, "wheel 0's record at byte 8 (poll 1) is of event type 9, not 7"},
      {"a folder", {}, "/events.jnl\" cannot be read: Is a directory"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string place = TempPlace() + "/refused" + std::to_string(n++);
    mkdir(place.c_str(), 0700);
    if (c.bytes.empty()) {
      mkdir((place + "/events.jnl").c_str(), 0700);
    } else {
      std::ofstream(place + "/events.jnl", std::ios::binary)
          .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    const host::RunResult r = RunInput([&] {
      host::journal::SetPlace(place);
      evt_EventSystem::Get()->SetJournal(0, 1, 0);
      EXPECT_FALSE(evt_EventSystem::Get()->Replaying()) << c.name;
      const std::string& fault = evt_EventSystem::Get()->JournalFault();
      EXPECT_NE(fault.find(place + "/events.jnl"), std::string::npos) << fault;
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
    });
    EXPECT_EQ(r.status, 0) << r.text;
  }
  // And none at all.
  const host::RunResult r = RunInput([&] {
    host::journal::SetPlace(TempPlace() + "/nowhere");
    evt_EventSystem::Get()->SetJournal(0, 1, 0);
    EXPECT_FALSE(evt_EventSystem::Get()->Replaying());
    EXPECT_NE(evt_EventSystem::Get()->JournalFault().find("there is no input journal"), std::string::npos);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// A journal cut inside a wheel record: its whole records replay, and the cut record's
// bytes are not taken for the counts and records after it (here they would make a pad
// event in the next poll). The replay ends at the next source; the next poll is live.
TEST(InputJournal, AJournalCutInsideARecordReplaysItsWholeRecordsOnly) {
  const std::string place = TempPlace();
  std::vector<u8> bytes{1, 0, 0, 0x80, 0x3f, 0, 0, 0, 0,  // poll 1: 1 s
                        1, 0, 0, 0, 0x40, 0, 0, 1};       // poll 2: 2 s, then wheel 0's
  // 43 bytes of its 44: a 7, then what would be a count 0 for the frame time and a pad 0
  // record (count 1, 20 bytes) were they read on.
  bytes.insert(bytes.end(), {7, 0, 1});
  bytes.resize(bytes.size() + 40, 0);
  std::ofstream(place + "/events.jnl", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const host::RunResult r = RunInput([&] {
    host::journal::SetPlace(place);
    evt_EventSystem::Get()->SetJournal(0, 1, 0);
    ASSERT_TRUE(evt_EventSystem::Get()->Replaying());
    ASSERT_EQ(RunFrame().size(), 1u);
    EXPECT_EQ(sys_FrameTimer::GetTime(), 1.0f);
    ASSERT_EQ(RunFrame().size(), 1u);
    EXPECT_EQ(sys_FrameTimer::GetTime(), 2.0f);
    EXPECT_FALSE(evt_EventSystem::Get()->Replaying());
    const Frame live = RunFrame();
    ASSERT_EQ(live.size(), 1u) << "the live frame time alone";
    EXPECT_EQ(live[0][0], evt_kFrameTime);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// Without a journal place the journal is looked for through the file system (a journal
// put on the disc); without one there, replay stays off.
TEST(InputJournal, WithoutAPlaceTheJournalIsFoundThroughTheFileSystem) {
  for (bool onDisc : {true, false}) {
    iso::Tree tree;
    tree.AddFile("readme.txt", "disc");
    mkdisc::AddIopModules(tree);  // the managers start the I/O processor's modules
    // One poll: a frame time of 2.5 seconds and nothing else.
    const std::string poll("\x01\x00\x00\x20\x40\x00\x00\x00\x00", 9);
    if (onDisc) tree.AddFile("events.jnl", poll);
    const host::RunResult r = RunWithDisc(tree, [&] {
      host::pad::Reset();
      host::lgdev::Reset();
      host::journal::SetPlace("");
      inp_PadManager::StartUp();
      inp_WheelManager::StartUp();
      evt_EventSystem::StartUp();
      evt_EventQueue::StartUp();
      evt_EventSystem::Get()->SetJournal(0, 1, 0);
      EXPECT_EQ(evt_EventSystem::Get()->Replaying(), onDisc ? 1 : 0);
      const Frame frame = RunFrame();
      ASSERT_EQ(frame.size(), 1u);
      if (onDisc) { EXPECT_EQ(sys_FrameTimer::GetTime(), 2.5f); }
    });
    EXPECT_EQ(r.status, 0) << r.text;
  }
}

int s_QuitCalls = 0;

TEST(EventSystem, QuitEventsCallTheQuitHookAndHandlerTablesTakeOverPads) {
  const host::RunResult r = RunInput([] {
    // Without a registered hook a quit event does nothing; with one, it calls it.
    evt_EventQueue* queue = evt_EventQueue::Get();
    s_QuitCalls = 0;
    queue->Push(new evt_QuitEvent);
    evt_EventSystem::Get()->Dispatch(queue);
    evt_EventSystem::SetQuitHook([] { ++s_QuitCalls; });
    queue->Push(new evt_QuitEvent);
    evt_EventSystem::Get()->Dispatch(queue);
    EXPECT_EQ(s_QuitCalls, 1);

    // A table whose pad handler ignores the event leaves the pad's state alone.
    host::pad::AttachPad(0, 4);
    for (int f = 0; f < 12; ++f) RunFrame();
    host::pad::SetButtons(0, 0x4000);
    evt_Handler table[9];
    evt_EventSystem::Get()->GetHandlers(table);
    table[evt_kPad0] = [](evt_Event*) {};
    evt_EventSystem::Get()->SetHandlers(table);
    RunFrame();
    EXPECT_EQ(inp_PadManager::Get()->Value(0, 5), 0.0f);
    evt_EventSystem::Get()->SetDefaultHandlers();
    RunFrame();
    EXPECT_EQ(inp_PadManager::Get()->Value(0, 5), 1.0f);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
