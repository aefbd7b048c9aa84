// The sound module's race frame: the player set of one player over 22 claimed cars (the
// listener, every car placed, the other-car slots chosen and set, the followed car's
// engine, wheels and loops, crowd and rain), then one engine block mixed from the two
// loops. The demo disc's sounds, with the I/O processor's modules.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/system/sys_StartUp.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "platform/machine/SpinWait.h"
#include "sonra/SndCmd.h"
#include "sonra/engine/SndEngine.h"
#include "soundclient/snd_Interface.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/sound/DemoSounds.h"

namespace {

void BM_SoundRaceFrame(benchmark::State& state) {
  iso::Tree disc;
  mkdisc::AddIopModules(disc);
  sound::AddDemoSounds(disc);
  const std::string path = "/tmp/bench_sonra_" + std::to_string(getpid()) + ".iso";
  iso::WriteImageFile(disc, iso::WriteOptions{}, path);
  host::MachineOptions options;
  options.disc = path;
  host::RunMachine(options, [&state] {
    Sys_StartUp();
    snd_Interface::ForgetMachine();
    snd_Interface* s = snd_Interface::Get();
    s->SetRegion(0);
    s->Init();
    snd_Settings settings{};
    settings.masterLeft = settings.masterRight = 0x3FFF;
    settings.effectsVolume = settings.effectsVolumeCopy = 100;
    snd_RaceSetup setup{};
    setup.laps = 10;
    snd_TrackInfo track{};
    track.standCount = 1;
    track.standFirst[0] = {30, 0, 20, 0};
    s->SetTrackInfo(track);
    s->StartQuickRace(settings, setup, 1, 0);
    for (int c = 0; c < snd::kCarCount; ++c) {
      s->CallInt(snd::kClaimCar, c);
      snd_CarState car{};
      car.carNumber = static_cast<std::uint16_t>(c);
      car.position = {(c % 6) * 25, 0, (c / 6) * 30, 0};
      car.velocity = {0, 0, 40 + c, 0};
      car.gear = 4;
      car.engineRpm = static_cast<std::uint16_t>(9000 + 300 * c);
      car.throttle = 900;
      car.wheelBits[0] = car.wheelBits[1] = 8;
      for (int k = 0; k < 4; ++k) car.surface[k] = static_cast<std::uint8_t>(k == 3 ? 20 : 5);
      s->SetCarState(car);
    }
    snd_Listener listener{};
    listener.rotation[0] = {4096, 0, 0, 0};
    listener.rotation[1] = {0, 4096, 0, 0};
    listener.rotation[2] = {0, 0, 4096, 0};
    listener.viewKind = 2;
    listener.followedCar = 0;
    s->SetListener(listener);
    s->SetRainLevel(3);
    s->Flush();
    s->Call(snd::kNop0);
    // The frame runs where the module runs: on a thread of the I/O processor.
    struct Job {
      benchmark::State* state;
      volatile int done;
    } job{&state, 0};
    host::LaunchThread(
        host::Cpu::Iop,
        [](void* arg) {
          auto* j = static_cast<Job*>(arg);
          static std::int16_t block[kSndEngineBlockSamples];
          for (auto _ : *j->state) {
            SndFrame_RaceFrame();
            SndEngine_MixBlock(block);
            benchmark::DoNotOptimize(block);
          }
          j->done = 1;
        },
        &job, 90);
    while (!job.done) host_SpinWait();
    return 0;
  });
  std::remove(path.c_str());
}
BENCHMARK(BM_SoundRaceFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
