// The sound library on a machine: voice transfers in fixed machine time, the looping
// block transfer with its interrupt per half, status and L/R layout as heard at the
// output, device faults for buffers outside I/O-processor memory, the effect areas and a
// reverb impulse inside them, and the WAV output of headless runs.
#include "platform/libsd/libsd.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/Host.h"
#include "platform/iop/iopkernel.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/sound/SoundDevice.h"
#include "platform/spu2/Spu2.h"

namespace {

using u16 = std::uint16_t;
using u32 = std::uint32_t;

std::function<void()> g_body;
volatile int g_done;

// Runs body as a thread of the I/O processor (priority 60) while the main thread waits.
host::RunResult RunOnIop(std::function<void()> body, host::MachineOptions options = {}) {
  g_body = std::move(body);
  g_done = 0;
  return host::RunMachine(options, [] {
    host::LaunchThread(host::Cpu::Iop, [](void*) {
      g_body();
      g_done = 1;
    }, nullptr, 60);
    while (!g_done) host_SpinWait();
    return 0;
  });
}

std::uint8_t* IopAlloc(u32 bytes) { return static_cast<std::uint8_t*>(iop::AllocSysMemory(iop::ALLOC_FIRST, bytes, nullptr)); }

void Sleep(double seconds) { iop::DelayThread(static_cast<u32>(seconds * 1e6)); }

std::string TempFile(const char* name) { return ::testing::TempDir() + name + std::to_string(getpid()) + ".wav"; }

// A WAV file's frames (left, right), after checking its header against its size.
std::vector<std::int16_t> ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(bytes.size(), 44u);
  if (bytes.size() < 44) return {};
  auto u32At = [&](std::size_t at) { return u32{bytes[at]} | u32{bytes[at + 1]} << 8 | u32{bytes[at + 2]} << 16 | u32{bytes[at + 3]} << 24; };
  EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
  EXPECT_EQ(u32At(4), bytes.size() - 8);
  EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(u32At(24), 48000u);
  EXPECT_EQ(bytes[22], 2);
  EXPECT_EQ(bytes[34], 16);
  EXPECT_EQ(u32At(40), bytes.size() - 44);
  std::vector<std::int16_t> frames((bytes.size() - 44) / 2);
  std::memcpy(frames.data(), bytes.data() + 44, frames.size() * 2);
  return frames;
}

// Core 0's input at full level through core 0 into core 1 and out.
void InputToOutput() {
  sceSdSetParam(SD_CORE_0 | SD_P_MMIX, 0x0C0);
  sceSdSetParam(SD_CORE_1 | SD_P_MMIX, 0x00C);
  for (u16 core : {SD_CORE_0, SD_CORE_1}) {
    sceSdSetParam(core | SD_P_MVOLL, 0x3FFF);
    sceSdSetParam(core | SD_P_MVOLR, 0x3FFF);
  }
  sceSdSetParam(SD_CORE_0 | SD_P_BVOLL, 0x7FFE);
  sceSdSetParam(SD_CORE_0 | SD_P_BVOLR, 0x7FFE);
  sceSdSetParam(SD_CORE_1 | SD_P_AVOLL, 0x7FFF);
  sceSdSetParam(SD_CORE_1 | SD_P_AVOLR, 0x7FFF);
}

TEST(Libsd, AVoiceTransferTakesItsMachineTimeAndRunsTheChannelsHandler) {
  static std::vector<std::pair<int, std::uint64_t>> calls;
  calls.clear();
  const auto r = RunOnIop([] {
    ASSERT_EQ(sceSdInit(SD_INIT_COLD), 0);
    sceSdSetTransIntrHandler(1, [](int channel, void*) {
      calls.emplace_back(channel, host::Now());
      return 1;
    }, nullptr);
    std::uint8_t* buffer = IopAlloc(4096);
    for (int i = 0; i < 4096; ++i) buffer[i] = static_cast<std::uint8_t>(i * 7);
    const std::uint64_t start = host::Now();
    ASSERT_EQ(sceSdVoiceTrans(1, SD_TRANS_MODE_WRITE | SD_TRANS_BY_IO, buffer, 0x5100, 4096), 4096);
    EXPECT_EQ(sceSdVoiceTransStatus(1, SD_TRANS_STATUS_CHECK), 0u);
    EXPECT_EQ(sceSdVoiceTrans(1, SD_TRANS_MODE_WRITE | SD_TRANS_BY_IO, buffer, 0x6100, 16), -1);  // busy
    EXPECT_EQ(sceSdBlockTrans(1, SD_TRANS_MODE_WRITE | SD_BLOCK_LOOP, buffer, 4096), -1);
    EXPECT_EQ(sceSdVoiceTransStatus(1, SD_TRANS_STATUS_WAIT), 1u);
    const std::uint64_t took = host::Now() - start;
    EXPECT_GE(took, host::sound::kTransferSetupNs + 4096 * host::sound::kTransferByteNs);
    EXPECT_LT(took, host::sound::kTransferSetupNs + 4096 * host::sound::kTransferByteNs + 1'000'000);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 1);
    host::sound::WithChip([&](host::spu2::Spu2& chip) {
      EXPECT_EQ(std::memcmp(chip.Memory() + 0x5100 / 2, buffer, 4096), 0);
    });
    // Read back, on the other channel.
    std::uint8_t* back = IopAlloc(4096);
    ASSERT_EQ(sceSdVoiceTrans(0, SD_TRANS_MODE_READ, back, 0x5100, 4096), 4096);
    EXPECT_EQ(sceSdVoiceTransStatus(0, SD_TRANS_STATUS_WAIT), 1u);
    EXPECT_EQ(std::memcmp(back, buffer, 4096), 0);
    EXPECT_EQ(calls.size(), 1u);  // channel 0 has no handler
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The looping block transfer: 8 blocks of 1024 bytes in two halves. The handler runs
// each time the core has taken a half's last block, 1024 samples apart; the status then
// names the other half and the next block's address; at the output each block's first
// 512 bytes are the left samples and the next 512 the right, in order, looping.
TEST(Libsd, ALoopingBlockTransferInterruptsEachHalfAndPlaysLeftThenRight) {
  static std::vector<std::uint64_t> times;
  static std::vector<u32> status;
  static std::uint8_t* buffer;
  static int sema;
  times.clear();
  status.clear();
  const std::string wav = TempFile("libsd_block");
  host::MachineOptions options;
  options.soundOut = wav;
  auto value = [](int block, int i, int side) {
    return static_cast<std::int16_t>(side ? -(1 + block * 1000 + i) : 1 + block * 1000 + i);
  };
  const auto r = RunOnIop(
      [&] {
        sceSdInit(SD_INIT_COLD);
        InputToOutput();
        buffer = IopAlloc(8192);
        auto* s = reinterpret_cast<std::int16_t*>(buffer);
        for (int b = 0; b < 8; ++b)
          for (int i = 0; i < 256; ++i) {
            s[b * 512 + i] = value(b, i, 0);
            s[b * 512 + 256 + i] = value(b, i, 1);
          }
        iop::SemaParam sp{1, 0, 0, 16};
        sema = iop::CreateSema(&sp);
        sceSdSetTransIntrHandler(0, [](int, void*) {
          times.push_back(host::Now());
          status.push_back(sceSdBlockTransStatus(0, 0));
          iop::iSignalSema(sema);
          return 1;
        }, nullptr);
        Sleep(0.0013);
        EXPECT_EQ(sceSdBlockTrans(0, SD_TRANS_MODE_WRITE | SD_BLOCK_LOOP, buffer, 8192), 0);
        EXPECT_EQ(sceSdBlockTransStatus(0, 0) >> 24, 0u);
        for (int i = 0; i < 6; ++i) iop::WaitSema(sema);
        EXPECT_EQ(sceSdBlockTrans(0, SD_TRANS_MODE_STOP, nullptr, 0), 0);
        Sleep(0.05);
      },
      options);
  ASSERT_EQ(r.status, 0) << r.text;
  ASSERT_EQ(times.size(), 6u);
  const u32 base = static_cast<u32>(buffer - host::IopRam());
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_EQ(status[i] >> 24, i % 2 == 0 ? 1u : 0u) << i;
    EXPECT_EQ(status[i] & 0xFFFFFF, base + (i % 2 == 0 ? 4096u : 0u)) << i;
    if (i > 0) {
      EXPECT_NEAR(static_cast<double>(times[i] - times[i - 1]), 1024 * 62500 / 3.0, 1.0) << i;
    }
  }
  const auto frames = ReadWav(wav);
  std::size_t first = 0;
  while (first < frames.size() / 2 && frames[2 * first] == 0) ++first;
  const std::size_t start = static_cast<std::size_t>(host::sound::SamplesDue(1'300'000));
  EXPECT_GE(first, start);
  EXPECT_LE(first, start + 512);
  // The stop after the sixth interrupt cuts the block then playing (the 23rd), so the
  // 22 blocks before it are heard whole.
  constexpr int kHeard = 22 * 256;
  ASSERT_GE(frames.size() / 2, first + kHeard);
  for (int n = 0; n < kHeard; ++n) {
    const std::size_t f = first + static_cast<std::size_t>(n);
    ASSERT_EQ(frames[2 * f], value(n / 256 % 8, n % 256, 0)) << n;
    ASSERT_EQ(frames[2 * f + 1], value(n / 256 % 8, n % 256, 1)) << n;
  }
  std::remove(wav.c_str());
}

TEST(Libsd, BuffersOutsideTheIopMemoryAreDeviceFaults) {
  static std::uint8_t outside[64];
  const struct {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"a voice transfer from host memory",
       [] { sceSdVoiceTrans(0, SD_TRANS_MODE_WRITE, outside, 0x5100, 64); }},
      {"a voice transfer running past the 2 MB",
       [] { sceSdVoiceTrans(0, SD_TRANS_MODE_WRITE, host::IopRam() + host::kIopRamSize - 32, 0x5100, 64); }},
      {"a block transfer running past the 2 MB",
       [] { sceSdBlockTrans(1, SD_TRANS_MODE_WRITE | SD_BLOCK_LOOP, host::IopRam() + host::kIopRamSize - 2048, 4096); }},
  };
  for (const auto& c : cases) {
    const auto r = RunOnIop([&] {
      sceSdInit(SD_INIT_COLD);
      c.call();
    });
    EXPECT_EQ(r.status, host::kExitDeviceFault) << c.what;
    EXPECT_NE(r.text.find("2 MB"), std::string::npos) << c.what << ": " << r.text;
  }
}

// The effect areas ending at 0x1CFFFF and 0x1FFFFF: EEA keeps only its 128 KB granule,
// so core 0's hall ends at 0x1DFFFF; both halls lie above the samples' 0x1BFFFF and
// apart. An impulse sent to core 0's hall writes nothing outside its area and dies away.
TEST(Libsd, TheHallsStayInTheirAreasAndAnImpulseDiesAway) {
  const std::string wav = TempFile("libsd_hall");
  host::MachineOptions options;
  options.soundOut = wav;
  static std::vector<u16> before;
  static u32 area[2][2];
  const auto r = RunOnIop(
      [] {
        sceSdInit(SD_INIT_COLD);
        sceSdSetAddr(SD_CORE_0 | SD_A_EEA, 0x1CFFFF);
        sceSdSetAddr(SD_CORE_1 | SD_A_EEA, 0x1FFFFF);
        const sceSdEffectAttr hall{SD_EFFECT_MODE_HALL | SD_EFFECT_MODE_CLEAR, 0x4000, 0x4000, 100, 100};
        for (int core = 0; core < 2; ++core) {
          sceSdSetCoreAttr(static_cast<u16>(core) | SD_C_EFFECT_ENABLE, 1);
          EXPECT_EQ(sceSdSetEffectAttr(core, &hall), 0);
          area[core][0] = sceSdGetAddr(static_cast<u16>(core) | SD_A_ESA);
          area[core][1] = sceSdGetAddr(static_cast<u16>(core) | SD_A_EEA);
          sceSdSetParam(static_cast<u16>(core) | SD_P_EVOLL, 0x7FFE);
          sceSdSetParam(static_cast<u16>(core) | SD_P_EVOLR, 0x7FFE);
          sceSdSetParam(static_cast<u16>(core) | SD_P_MVOLL, 0x3FFF);
          sceSdSetParam(static_cast<u16>(core) | SD_P_MVOLR, 0x3FFF);
        }
        sceSdEffectAttr back{};
        sceSdGetEffectAttr(0, &back);
        EXPECT_EQ(back.delay, 100);
        sceSdSetParam(SD_CORE_1 | SD_P_AVOLL, 0x7FFF);
        sceSdSetParam(SD_CORE_1 | SD_P_AVOLR, 0x7FFF);
        // A one-shot impulse: one loud sample, then silence.
        std::uint8_t* sample = IopAlloc(64);
        std::memset(sample, 0, 64);
        sample[0] = 0x00;  // shift 0, filter 0
        sample[2] = 0x07;  // 7 << 12
        sample[17] = 0x01; // the second block ends the sample
        sceSdVoiceTrans(1, SD_TRANS_MODE_WRITE | SD_TRANS_BY_IO, sample, 0x5100, 32);
        sceSdVoiceTransStatus(1, SD_TRANS_STATUS_WAIT);
        host::sound::WithChip([](host::spu2::Spu2& chip) {
          before.assign(chip.Memory(), chip.Memory() + host::spu2::kMemoryHalfwords);
        });
        sceSdSetAddr(SD_CORE_0 | SD_VOICE(0) | SD_VA_SSA, 0x5100);
        sceSdSetParam(SD_CORE_0 | SD_VOICE(0) | SD_VP_PITCH, 0x1000);
        sceSdSetParam(SD_CORE_0 | SD_VOICE(0) | SD_VP_ADSR1, 0x000F);
        sceSdSetParam(SD_CORE_0 | SD_VOICE(0) | SD_VP_VOLL, 0x3FFF);
        sceSdSetParam(SD_CORE_0 | SD_VOICE(0) | SD_VP_VOLR, 0x3FFF);
        sceSdSetSwitch(SD_CORE_0 | SD_S_VMIXEL, 1);
        sceSdSetSwitch(SD_CORE_0 | SD_S_VMIXER, 1);
        sceSdSetSwitch(SD_CORE_0 | SD_S_KON, 1);
        Sleep(0.2);
        host::sound::WithChip([](host::spu2::Spu2& chip) {
          bool wrote = false;
          for (u32 byte = area[0][0]; byte <= area[0][1]; byte += 2) wrote |= chip.Memory()[byte / 2] != 0;
          EXPECT_TRUE(wrote);
        });
        Sleep(2.8);
        host::sound::WithChip([](host::spu2::Spu2& chip) {
          for (u32 h = 0; h < host::spu2::kMemoryHalfwords; ++h) {
            const u32 byte = 2 * h;
            if (byte >= area[0][0] && byte <= area[0][1]) continue;
            ASSERT_EQ(chip.Memory()[h], before[h]) << "sound memory byte 0x" << std::hex << byte;
          }
        });
      },
      options);
  ASSERT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(area[0][0], 0x1D0000u);
  EXPECT_EQ(area[0][1], 0x1DFFFFu);
  EXPECT_EQ(area[1][0], 0x1F0000u);
  EXPECT_EQ(area[1][1], 0x1FFFFFu);
  const auto frames = ReadWav(wav);
  auto energy = [&](double from, double to) {
    double e = 0;
    for (auto f = static_cast<std::size_t>(from * 48000); f < static_cast<std::size_t>(to * 48000) && 2 * f < frames.size(); ++f)
      e += double(frames[2 * f]) * frames[2 * f] + double(frames[2 * f + 1]) * frames[2 * f + 1];
    return e;
  };
  const double early = energy(0.0, 0.5), late = energy(2.5, 3.0);
  EXPECT_GT(early, 0);
  EXPECT_LT(late, early / 100) << early << " " << late;
  std::remove(wav.c_str());
}

// Headless runs are repeatable to the byte, and a run that stops on the fatal screen
// leaves a complete file of every sample due by the stop.
TEST(Libsd, HeadlessRunsWriteTheSameWavAndAStopLeavesItComplete) {
  auto run = [](const std::string& wav, bool fatal) {
    host::MachineOptions options;
    options.soundOut = wav;
    static bool s_fatal;
    s_fatal = fatal;
    return RunOnIop(
        [] {
          sceSdInit(SD_INIT_COLD);
          InputToOutput();
          sceSdSetParam(SD_CORE_0 | SD_P_MMIX, 0xFC0);
          sceSdSetParam(SD_CORE_0 | SD_P_EVOLL, 0x3FFF);
          sceSdSetAddr(SD_CORE_0 | SD_A_EEA, 0x1CFFFF);
          sceSdSetCoreAttr(SD_CORE_0 | SD_C_EFFECT_ENABLE, 1);
          const sceSdEffectAttr hall{SD_EFFECT_MODE_HALL, 0x4000, 0x4000, 0, 0};
          sceSdSetEffectAttr(0, &hall);
          std::uint8_t* stream = IopAlloc(4096);
          for (int i = 0; i < 4096; ++i) stream[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 3));
          sceSdBlockTrans(0, SD_TRANS_MODE_WRITE | SD_BLOCK_LOOP, stream, 4096);
          Sleep(0.2);
          if (s_fatal) host::Halt(host::kExitFatal, "stopped on purpose");
        },
        options);
  };
  const std::string a = TempFile("libsd_run_a"), b = TempFile("libsd_run_b"), c = TempFile("libsd_run_c");
  EXPECT_EQ(run(a, false).status, 0);
  EXPECT_EQ(run(b, false).status, 0);
  const auto fa = ReadWav(a), fb = ReadWav(b);
  EXPECT_GT(fa.size(), 2u * 48000 / 10);
  EXPECT_EQ(fa, fb);
  const auto stopped = run(c, true);
  EXPECT_EQ(stopped.status, host::kExitFatal);
  const auto fc = ReadWav(c);
  EXPECT_NEAR(static_cast<double>(fc.size() / 2), 0.2 * 48000, 2);
  ASSERT_GE(fa.size(), fc.size());
  EXPECT_TRUE(std::equal(fc.begin(), fc.end(), fa.begin()));
  for (const std::string& f : {a, b, c}) std::remove(f.c_str());
}

}  // namespace
