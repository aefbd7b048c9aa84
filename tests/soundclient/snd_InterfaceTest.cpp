/*
 * Runs snd_Interface wrappers on a fresh emulated machine whose "sonra.irx" module is replaced by
 * a recorder thread that serves the sound service id and stores each call's function number and
 * 32-bit words. Immediate wrappers reach the recorder as their own function. Batched wrappers are
 * held in a frame batch or an event queue until Flush, which sends them together as one
 * function-74 call, each record led by its function and byte length. Settle sends status call 98,
 * which the recorder drops, so g_Calls is only read once earlier calls have completed. Further
 * tests pin the area size limits, busy flushes, queue merging, session batches and the absence of
 * heap allocations.
 */
#include "soundclient/snd_Interface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/memory/mem_Heap.h"
#include "core/system/sys_StartUp.h"
#include "platform/host/Host.h"
#include "platform/iop/iopkernel.h"
#include "platform/modload/ModuleRegistry.h"
#include "platform/sif/sifcmd.h"
#include "sonra/SndModule.h"
#include "tests/support/DiscImage.h"

namespace {

// A module that stands in for "sonra.irx" and records every call of the sound service:
// its function number and the bytes it sent.
struct Call {
  // The function number the service was called with: 74 for a flushed batch, 75 for a session
  // start, otherwise the wrapper's own command.
  int function;
  // The received data as 32-bit words; size / 4 drops any trailing bytes that do not fill a word.
  std::vector<std::int32_t> words;
};
// Appended on the recorder thread and read by the test body only after Settle. It is cleared
// before each run and before each table row.
std::vector<Call> g_Calls;
iop::sceSifServeData g_Serve;
iop::sceSifQueueData g_Queue;
// Receive buffer registered with the service, 16000 bytes and 64-byte aligned, which the RPC layer
// fills with each request's data before Record sees it.
alignas(64) std::int32_t g_Buffer[4000];
// Every call gets this word as its reply; nothing in these tests writes to it.
std::int32_t g_Answer = 0;

// Calls 98 and 99 are not recorded, so Settle's status query never appears in g_Calls. Example: a
// 12-byte call of function 18 is stored as {18, three words}.
void* Record(int function, void* data, int size) {
  if (function != 98 && function != 99) {
    const auto* w = static_cast<const std::int32_t*>(data);
    g_Calls.push_back({function, std::vector<std::int32_t>(w, w + size / 4)});
  }
  return &g_Answer;
}

// The RPC queue is bound to this thread before the service is registered on it. The loop then
// sleeps until woken and serves every pending request in arrival order.
void RecorderThread(void*) {
  iop::sceSifInitRpc(0);
  iop::sceSifSetRpcQueue(&g_Queue, iop::GetThreadId());
  iop::sceSifRegisterRpc(&g_Serve, snd::kServiceId, Record, g_Buffer, nullptr, nullptr, &g_Queue);
  for (;;) {
    iop::SleepThread();
    while (iop::sceSifServeData* sd = iop::sceSifGetNextRequest(&g_Queue)) iop::sceSifExecRequest(sd);
  }
}

// Module entry point: it starts one serving thread with a 4 KiB stack at priority 85 and returns 0
// at once, without waiting for the thread.
int RecorderStart(int, char**) {
  iop::ThreadParam p{};
  p.attr = iop::TH_C;
  p.thread = RecorderThread;
  p.stacksize = 0x1000;
  p.priority = 85;
  iop::StartThread(iop::CreateThread(&p), nullptr);
  return 0;
}

// Runs body on a fresh machine whose disc carries the I/O processor's modules, with the
// recording module behind "iop/sonra.irx" (or the real module when real is set).
void RunSoundMachine(const std::function<void(snd_Interface*)>& body, bool real = false) {
  host::RegisterIopModule("sonra.irx", real ? SndModule_Start : RecorderStart);
  g_Calls.clear();
  // Tag "snd", no extra disc files and no graphics. The body returns 1 once any gtest expectation
  // has failed, so the machine's status reports it.
  const host::RunResult r = testsupport::RunMachineWithDisc("snd", nullptr, {}, [&] {
    Sys_StartUp();
    snd_Interface::ForgetMachine();
    body(snd_Interface::Get());
    return ::testing::Test::HasFailure() ? 1 : 0;
  }, false);
  host::RegisterIopModule("sonra.irx", SndModule_Start);
  // A nonzero status means either a failed expectation inside the body or a failed run; r.text
  // gives the machine's output.
  EXPECT_EQ(r.status, 0) << r.text;
}

// Lets every call in flight complete (a status call, which the recorder leaves out).
void Settle(snd_Interface* s) { s->Query(98); }

// Splits a struct into words by byte count, so sizeof values not divisible by 4 lose their last
// bytes, matching Record.
std::vector<std::int32_t> Words(const void* p, int bytes) {
  const auto* w = static_cast<const std::int32_t*>(p);
  return std::vector<std::int32_t>(w, w + bytes / 4);
}

}  // namespace

// Every wrapper against the function it calls and the bytes it sends. Batch and queue
// wrappers reach the module with the next flush, as one record of function 74.
TEST(SoundInterface, EachWrapperSendsItsCommandAndPayload) {
  RunSoundMachine([](snd_Interface* s) {
    // SetCarInfo's expected payload puts the car index 8 ahead of the struct's words 3, 10, 11,
    // 12, 0.
    snd_CarInfo info{3, {10, 11, 12, 0}};
    snd_TrackInfo track{};
    track.linePointCount = 500;
    track.standCount = 1;
    track.standFirst[0] = {1, 2, 3, 0};
    snd_CarState state{};
    state.carNumber = 7;
    state.engineRpm = 12000;
    snd_Listener listener{};
    listener.player = 1;
    listener.followedCar = 4;
    snd_ContactReport contact{2, 3, 0x200, 40, 5, {0, 0, 0}};
    snd_LapReport lap{6, 2, 83456, 0};
    snd_Results results{};
    results.order[0] = 9;
    enum Form { kCall, kBatch };
    struct Row {
      const char* name;
      std::function<void()> send;
      Form form;
      int function;  // the command
      std::vector<std::int32_t> payload;
    };
    // Immediate calls without arguments still send one zero word (Init sends {0}), while batched
    // ones without arguments send only their two-word header. PushCarEvent(3, 0x10000, 0x200) is
    // expected as the single word 0x10203, the bitwise OR of its three arguments. ReportRetired
    // and RequestSpeech carry a trailing 0 word after their argument.
    const std::vector<Row> rows = {
        {"Init", [&] { s->Init(); }, kCall, 1, {0}},
        {"Shutdown", [&] { s->Shutdown(); }, kCall, 5, {0}},
        {"SetRegion", [&] { s->SetRegion(1); }, kCall, 6, {1}},
        {"SetLanguage", [&] { s->SetLanguage(4); }, kCall, 2, {4}},
        {"SetTrackInfo", [&] { s->SetTrackInfo(track); }, kCall, 14, Words(&track, sizeof track)},
        {"SetCarInfo", [&] { s->SetCarInfo(8, info); }, kCall, 15, {8, 3, 10, 11, 12, 0}},
        {"SetCarParam", [&] { s->SetCarParam(8, 2); }, kCall, 16, {8, 2}},
        {"QueueCarParam", [&] { s->QueueCarParam(8, 1); }, kBatch, 16, {8, 1}},
        {"ResetSession", [&] { s->ResetSession(); }, kCall, 3, {0}},
        {"RestartRace", [&] { s->RestartRace(); }, kBatch, 4, {}},
        {"SetReplayActive", [&] { s->SetReplayActive(1); }, kBatch, 33, {1}},
        {"HoldSpeechOnResume", [&] { s->HoldSpeechOnResume(); }, kBatch, 34, {}},
        {"SetPresentationView", [&] { s->SetPresentationView(1); }, kBatch, 35, {1}},
        {"SetTimingScreenActive", [&] { s->SetTimingScreenActive(0); }, kBatch, 36, {0}},
        {"SetGarageActive", [&] { s->SetGarageActive(1); }, kBatch, 37, {1}},
        {"StartCarSounds", [&] { s->StartCarSounds(); }, kBatch, 43, {}},
        {"StopCarSounds", [&] { s->StopCarSounds(); }, kBatch, 44, {}},
        {"StopRaceSound", [&] { s->StopRaceSound(); }, kCall, 45, {0}},
        {"SetZoneOverride", [&] { s->SetZoneOverride(1); }, kBatch, 91, {1}},
        {"PlayFrontEndNow", [&] { s->PlayFrontEndNow(2); }, kCall, 66, {2}},
        {"PlayFrontEnd", [&] { s->PlayFrontEnd(3); }, kBatch, 66, {3}},
        {"PlayFrontEndLoop", [&] { s->PlayFrontEndLoop(5); }, kBatch, 67, {5}},
        {"StopFrontEnd", [&] { s->StopFrontEnd(5); }, kBatch, 68, {5}},
        {"SetRadioEnabled", [&] { s->SetRadioEnabled(1); }, kBatch, 9, {1}},
        {"SetCommentaryEnabled", [&] { s->SetCommentaryEnabled(0); }, kBatch, 10, {0}},
        {"StartMusic", [&] { s->StartMusic(1, 3); }, kCall, 38, {1, 3}},
        {"SetMusicOn", [&] { s->SetMusicOn(1); }, kBatch, 39, {1}},
        {"SelectMusicTrack", [&] { s->SelectMusicTrack(2); }, kBatch, 40, {2}},
        {"SetMusicVolume", [&] { s->SetMusicVolume(80); }, kCall, 11, {80}},
        {"SetMasterVolume", [&] { s->SetMasterVolume(90); }, kCall, 12, {90}},
        {"SetEffectsVolume", [&] { s->SetEffectsVolume(70); }, kCall, 13, {70}},
        {"EnterFrontEnd", [&] { s->EnterFrontEnd(); }, kCall, 24, {0}},
        {"SetCarState", [&] { s->SetCarState(state); }, kBatch, 63, Words(&state, sizeof state)},
        {"SetListener", [&] { s->SetListener(listener); }, kBatch, 62, Words(&listener, sizeof listener)},
        {"SetFadeLevel", [&] { s->SetFadeLevel(50); }, kBatch, 21, {50}},
        {"SetEffectsScale", [&] { s->SetEffectsScale(60); }, kBatch, 22, {60}},
        {"SetSessionTimer", [&] { s->SetSessionTimer(3600); }, kCall, 20, {3600}},
        {"SetRainLevelNow", [&] { s->SetRainLevelNow(3); }, kCall, 18, {3}},
        {"SetRainLevel", [&] { s->SetRainLevel(4); }, kBatch, 18, {4}},
        {"SetGameTime", [&] { s->SetGameTime(95); }, kBatch, 19, {95}},
        {"PushCarEvent", [&] { s->PushCarEvent(3, 0x10000, 0x200); }, kBatch, 69, {0x10203}},
        {"PushCarWarning", [&] { s->PushCarWarning(5); }, kBatch, 69, {0x60A05}},
        {"SignalIntro47", [&] { s->SignalIntro47(); }, kBatch, 47, {}},
        {"SignalIntroStart", [&] { s->SignalIntroStart(); }, kBatch, 50, {}},
        {"SignalGridStart", [&] { s->SignalGridStart(); }, kBatch, 51, {}},
        {"ReportRulesEvent", [&] { s->ReportRulesEvent(4, 2, 7); }, kBatch, 83, {4, 2, 7, 0}},
        {"ReportLapTime", [&] { s->ReportLapTime(lap); }, kBatch, 84, {6, 2, 83456, 0}},
        {"ReportGridPosition", [&] { s->ReportGridPosition(3, 0); }, kBatch, 76, {3, 0}},
        {"ReportPosition", [&] { s->ReportPosition(3, 4); }, kBatch, 77, {3, 4}},
        {"ReportCarStatus", [&] { s->ReportCarStatus(3, 0x41); }, kBatch, 79, {3, 0x41}},
        {"ReportCarContact", [&] { s->ReportCarContact(contact); }, kBatch, 78, Words(&contact, sizeof contact)},
        {"ReportCarDamage", [&] { s->ReportCarDamage(3, 1); }, kBatch, 80, {3, 1}},
        {"ReportRetired", [&] { s->ReportRetired(3); }, kBatch, 81, {3, 0}},
        {"ReportPitLaneEnter", [&] { s->ReportPitLaneEnter(3); }, kBatch, 85, {3, 0}},
        {"ReportPitBoxArrive", [&] { s->ReportPitBoxArrive(3); }, kBatch, 86, {3}},
        {"ReportPitStopStart", [&] { s->ReportPitStopStart(3); }, kBatch, 88, {3}},
        {"ReportPitStopTime", [&] { s->ReportPitStopTime(3, 9); }, kBatch, 89, {3, 9}},
        {"ReportPitLaneExit", [&] { s->ReportPitLaneExit(3); }, kBatch, 87, {3}},
        {"ReportHudEvent", [&] { s->ReportHudEvent(1, 2); }, kBatch, 90, {1, 2}},
        {"ReportFlag", [&] { s->ReportFlag(2); }, kBatch, 71, {2}},
        {"ReportStartLights", [&] { s->ReportStartLights(5); }, kBatch, 46, {5}},
        {"SetSoundZone", [&] { s->SetSoundZone(3, 2); }, kBatch, 82, {3, 2}},
        {"ReportPlayerFinished", [&] { s->ReportPlayerFinished(3); }, kBatch, 59, {3}},
        {"ReportResults", [&] { s->ReportResults(results); }, kBatch, 54, Words(&results, sizeof results)},
        {"ShowClassification", [&] { s->ShowClassification(); }, kBatch, 55, {}},
        {"PlayCheer", [&] { s->PlayCheer(); }, kBatch, 58, {}},
        {"StartRace", [&] { s->StartRace(12); }, kBatch, 53, {12}},
        {"SetPaused on", [&] { s->SetPaused(2, 0); }, kCall, 72, {0}},
        {"SetPaused off", [&] { s->SetPaused(0, 1); }, kCall, 73, {1}},
        {"SetSpeechSubject", [&] { s->SetSpeechSubject(3); }, kBatch, 93, {3}},
        {"SetSpeechPlayer", [&] { s->SetSpeechPlayer(4); }, kBatch, 92, {4}},
        {"RequestSpeech", [&] { s->RequestSpeech(17); }, kBatch, 94, {17, 0}},
        {"ClearModuleMemory", [&] { s->ClearModuleMemory(0x80000, 64); }, kCall, 97, {0x80000, 64}},
    };
    // Each row runs alone: Flush pushes any batched record out, and Settle waits for it, so
    // exactly one recorded call must result.
    for (const Row& row : rows) {
      g_Calls.clear();
      row.send();
      s->Flush();
      Settle(s);
      ASSERT_EQ(g_Calls.size(), 1u) << row.name;
      std::vector<std::int32_t> want = row.payload;
      if (row.form == kBatch) {
        // Batched rows are expected as function 74 holding one record: the command, the payload
        // length in bytes, then the payload. Example: SetFadeLevel(50) gives {21, 4, 50}.
        want.insert(want.begin(), {row.function, static_cast<std::int32_t>(4 * row.payload.size())});
        EXPECT_EQ(g_Calls[0].function, 74) << row.name;
      } else {
        EXPECT_EQ(g_Calls[0].function, row.function) << row.name;
      }
      EXPECT_EQ(g_Calls[0].words, want) << row.name;
    }
    // SetPaused(0, 1) is the last pause row run, and afterwards the pause value reads 0.
    EXPECT_EQ(s->PauseValue(), 0);
  });
}

// The two session forms: one function-75 call holding the settings, the set-up, the
// track and the session command, run before the wrapper returns; records already in
// the batch go in front.
TEST(SoundInterface, ASessionStartIsOneWaitedBatch) {
  RunSoundMachine([](snd_Interface* s) {
    snd_Settings settings{};
    settings.masterLeft = 0x3FFF;
    snd_RaceSetup setup{};
    setup.laps = 30;
    // This game-time record is already in the batch, so it must lead the session call as {19, 4,
    // 1}.
    s->SetGameTime(1);
    s->StartSingleRace(settings, setup, 12, 4);
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(g_Calls[0].function, 75);
    // The words after {19, 4, 1} are record 7 with 40 bytes of settings, then record 8 with 32
    // bytes of set-up.
    std::vector<std::int32_t> want = {19, 4, 1, 7, 40};
    const auto ws = Words(&settings, sizeof settings);
    want.insert(want.end(), ws.begin(), ws.end());
    want.insert(want.end(), {8, 32});
    const auto wr = Words(&setup, sizeof setup);
    want.insert(want.end(), wr.begin(), wr.end());
    // Then record 17 carrying 12 and record 26 carrying 4, the last two arguments of
    // StartSingleRace.
    want.insert(want.end(), {17, 4, 12, 26, 4, 4});
    EXPECT_EQ(g_Calls[0].words, want);
    // The session call empties the batch, and the client stays on its first area.
    EXPECT_EQ(s->BatchWordCount(), 0);
    EXPECT_EQ(s->UsingFirstArea(), 1);  // SendNow keeps the area

    g_Calls.clear();
    s->StartTimeAttack(settings, 3, 2);
    s->StartSplitScreen(settings, setup, 5, 1, 2);
    ASSERT_EQ(g_Calls.size(), 2u);
    // 2 + 10 words of settings plus two 3-word records: time attack sends no set-up block.
    EXPECT_EQ(g_Calls[0].words.size(), 2u + 10 + 3 + 3);  // no set-up block
    // The split-screen call ends with record 31, 8 bytes long, carrying the last two arguments 1
    // and 2.
    EXPECT_EQ(std::vector<std::int32_t>(g_Calls[1].words.end() - 4, g_Calls[1].words.end()),
              (std::vector<std::int32_t>{31, 8, 1, 2}));
  });
}

// Records are accepted while the area's used length stays below its size: a record
// that would reach exactly 8192 (or 4096) bytes is refused, one word less fits.
TEST(SoundInterface, ARecordReachingTheAreaSizeIsRefused) {
  RunSoundMachine([](snd_Interface* s) {
    static std::int32_t block[2048] = {};
    // 8184 bytes of payload plus the 8-byte header is exactly 8192, so the record is refused and
    // the batch stays empty.
    s->AddCommand(63, block, 8184);  // exactly 8192 with its header
    EXPECT_EQ(s->BatchWordCount(), 0);
    // 8180 + 8 = 8188 bytes, which is 2047 words, one word below the limit.
    s->AddCommand(63, block, 8180);
    EXPECT_EQ(s->BatchWordCount(), 2047);
    s->AddCommandEmpty(4);  // 8188 + 8 would pass the size
    EXPECT_EQ(s->BatchWordCount(), 2047);
    s->ResetQueues();
    // The queue's limit is 4096 bytes: 4088 + 8 is refused, while 4084 + 8 fits as 1023 words.
    s->QueueCommand(83, block, 4088);
    EXPECT_EQ(s->QueueWordCount(), 0);
    s->QueueCommand(83, block, 4084);
    EXPECT_EQ(s->QueueWordCount(), 1023);
    s->ResetQueues();
    // A count of 2 after both calls means the negative size added nothing, while the empty record
    // added its two header words.
    s->AddCommand(63, nullptr, -4);
    s->AddCommand(4, nullptr, 0);
    EXPECT_EQ(s->BatchWordCount(), 2);
  });
}

// At most five contact reports between two sent flushes; a flush that finds the last
// batch still in flight drops the frame batch, keeps the queue, and does not reset the
// count. Nothing is sent when both areas are empty.
TEST(SoundInterface, ABusyFlushDropsTheBatchAndKeepsTheQueue) {
  RunSoundMachine([](snd_Interface* s) {
    // With both the batch and the queue empty, Flush makes no call at all.
    s->Flush();
    Settle(s);
    EXPECT_TRUE(g_Calls.empty());
    snd_ContactReport contact{1, 3, 0x100, 9, 2, {0, 0, 0}};
    // Only five of the six contact reports are queued. Each takes 10 words (two header words and 8
    // payload words), for 50 in total.
    for (int i = 0; i < 6; ++i) s->ReportCarContact(contact);
    EXPECT_EQ(s->ContactReports(), 5);
    EXPECT_EQ(s->QueueWordCount(), 5 * 10);
    s->SetGameTime(1);
    // A sending flush switches the client to its other batch area.
    s->Flush();  // in flight now
    EXPECT_EQ(s->UsingFirstArea(), 0);
    s->SetGameTime(2);
    s->ReportFlag(3);
    // The earlier call is still in flight, so the game-time-2 batch is discarded, while the 3-word
    // flag record {71, 4, 3} stays queued.
    s->Flush();  // busy: game time 2 is dropped, the flag waits
    EXPECT_EQ(s->BatchWordCount(), 0);
    EXPECT_EQ(s->QueueWordCount(), 3);
    Settle(s);
    s->SetGameTime(3);
    s->Flush();
    Settle(s);
    // The first call is the game-time-1 record plus the 50 contact words. The second is the new
    // batch followed by the waiting flag.
    ASSERT_EQ(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls[0].words.size(), 3u + 50);
    EXPECT_EQ(g_Calls[1].words, (std::vector<std::int32_t>{19, 4, 3, 71, 4, 3}));
    // The contact count resets only on a flush that sends, and the area alternates back to the
    // first.
    EXPECT_EQ(s->ContactReports(), 0);
    EXPECT_EQ(s->UsingFirstArea(), 1);
  });
}

// The event queue joins the frame batch only while the merged batch stays within 8192
// bytes; otherwise it waits for the next flush.
TEST(SoundInterface, AQueueThatDoesNotFitWaitsForTheNextFlush) {
  RunSoundMachine([](snd_Interface* s) {
    static std::int32_t block[1536] = {};
    // A 6000-byte record is 1502 words and the 3000-byte queue record is 752 words. Merged they
    // would be 9016 bytes, over 8192, so the first flush sends the batch alone.
    s->AddCommand(63, block, 6000);
    s->QueueCommand(83, block, 3000);
    s->Flush();
    Settle(s);
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(g_Calls[0].words.size(), 2u + 1500);
    EXPECT_EQ(s->QueueWordCount(), 752);
    // The batch is now empty, so the waiting queue goes out by itself as 752 words.
    s->Flush();
    Settle(s);
    ASSERT_EQ(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls[1].words.size(), 752u);
  });
}

// The per-frame path writes in place: a frame's records and flushes allocate nothing.
TEST(SoundInterface, FlushesAllocateNothing) {
  RunSoundMachine([](snd_Interface* s) {
    snd_CarState state{};
    // Allocations on both heaps are counted before and after 20 frames, each with 22 car states, a
    // game time, a flag and a flush.
    const int before = Mem_GlobalHeap().Allocations() + Mem_SmallHeap().Allocations();
    for (int frame = 0; frame < 20; ++frame) {
      for (int car = 0; car < 22; ++car) s->SetCarState(state);
      s->SetGameTime(frame);
      s->ReportFlag(frame);
      s->Flush();
    }
    EXPECT_EQ(Mem_GlobalHeap().Allocations() + Mem_SmallHeap().Allocations(), before);
  });
}
