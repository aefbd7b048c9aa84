/*
 * Holds one .vag file read from the disc at boot and plays it once on the I/O processor after the
 * program's entry has returned. ResetAtBoot clears the shared Player, finds and reads the file,
 * checks its header and size, and keeps the samples after the 64-byte header, padded to whole
 * 16-byte blocks, together with the header's rate. PlayAndWait, on the main thread, sets playing,
 * launches Play as an I/O-processor thread and spins until Play clears the flag or the machine
 * stops. Play resets the sound library, uploads the samples, keys voice 0 on, waits for its end or
 * a time limit, then keys it off.
 */
#include "platform/host/PlaySound.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/cd/CdDrive.h"
#include "platform/iop/iopkernel.h"
#include "platform/libsd/libsd.h"
#include "platform/machine/Machine.h"

namespace host::playsound {

namespace {

constexpr std::uint32_t kHeaderBytes = 64;      // the header and its zero block
constexpr std::uint32_t kSpuAddress = 0x5100;   // where the sound module's samples start
constexpr std::uint32_t kSpuEnd = 0x1C0000;     // below the effect work areas
constexpr int kPlayerPriority = 60;

struct Player {
  std::vector<std::uint8_t> adpcm;
  std::uint32_t rate = 0;
  // Volatile because the player thread clears it while PlayAndWait polls it from another thread.
  volatile bool playing = false;
};

// The one player state: ResetAtBoot fills it at each boot and Play reads it later.
Player g;

std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void Play(void*) {
  sceSdInit(SD_INIT_COLD);
  for (std::uint16_t core : {SD_CORE_0, SD_CORE_1}) {
    sceSdSetParam(core | SD_P_MVOLL, 0x3FFF);
    sceSdSetParam(core | SD_P_MVOLR, 0x3FFF);
  }
  sceSdSetParam(SD_CORE_1 | SD_P_AVOLL, 0x7FFF);
  sceSdSetParam(SD_CORE_1 | SD_P_AVOLR, 0x7FFF);

  const auto size = static_cast<std::uint32_t>(g.adpcm.size());
  auto* buffer = static_cast<std::uint8_t*>(::iop::AllocSysMemory(::iop::ALLOC_FIRST, size, nullptr));
  if (buffer) {
    std::memcpy(buffer, g.adpcm.data(), size);
    if (sceSdVoiceTrans(1, SD_TRANS_MODE_WRITE | SD_TRANS_BY_IO, buffer, kSpuAddress, size) >= 0)
      sceSdVoiceTransStatus(1, SD_TRANS_STATUS_WAIT);
    ::iop::FreeSysMemory(buffer);

    const std::uint16_t voice = SD_CORE_0 | SD_VOICE(0);
    // A pitch of 4096 plays at 48 kHz, so the value scales with the file's rate: 24000 Hz gives
    // 24000 * 4096 / 48000 = 2048. Values above 0x3FFF are capped at 0x3FFF.
    const std::uint32_t pitch = g.rate * 4096 / 48000;
    sceSdSetAddr(voice | SD_VA_SSA, kSpuAddress);
    sceSdSetParam(voice | SD_VP_PITCH, static_cast<std::uint16_t>(pitch > 0x3FFF ? 0x3FFF : pitch));
    sceSdSetParam(voice | SD_VP_ADSR1, 0x000F);  // at once to full, and held there
    sceSdSetParam(voice | SD_VP_ADSR2, 0x0000);
    sceSdSetParam(voice | SD_VP_VOLL, 0x3FFF);
    sceSdSetParam(voice | SD_VP_VOLR, 0x3FFF);
    sceSdSetSwitch(SD_CORE_0 | SD_S_VMIXL, 1);
    sceSdSetSwitch(SD_CORE_0 | SD_S_VMIXR, 1);
    sceSdSetSwitch(SD_CORE_0 | SD_S_KON, 1);
    // Until the voice has passed its last block; a file without an end plays for as
    // long as its blocks last.
    const std::uint64_t blocks = size / 16;
    // Each 16-byte block decodes to 28 samples, and 100 ms is added as a margin. For example,
    // 16000 bytes is 1000 blocks, or 28000 samples; at 44100 Hz that is 634920634 ns plus the
    // margin.
    const std::uint64_t longest = Now() + blocks * 28 * 1'000'000'000ull / g.rate + 100'000'000;
    ::iop::DelayThread(1000);
    while (!(sceSdGetSwitch(SD_CORE_0 | SD_S_ENDX) & 1) && Now() < longest) ::iop::DelayThread(5000);
    sceSdSetSwitch(SD_CORE_0 | SD_S_KOFF, 1);
    ::iop::DelayThread(20000);  // the release
  } else {
    std::fprintf(stderr, "host: --play-sound: no I/O-processor memory for %u bytes\n", size);
  }
  // Cleared on both branches, so PlayAndWait stops waiting even when no memory could be had.
  g.playing = false;
  ::iop::ExitDeleteThread();
}

}  // namespace

bool ResetAtBoot(const MachineOptions& options, std::string* error) {
  g.adpcm.clear();
  g.rate = 0;
  g.playing = false;
  if (options.playSound.empty()) return true;
  const std::string& path = options.playSound;
  cd::DiscFile file;
  const cd::IsoImage* image = cd::Image();
  if (!image || !cd::SearchFile(path, &file)) {
    *error = "--play-sound: \"" + path + "\" is not on the disc";
    return false;
  }
  // The file is read in whole 2048-byte sectors and then cut to its size: a 5000-byte file reads 3
  // sectors (6144 bytes) and is resized to 5000.
  std::vector<std::uint8_t> bytes((file.size + 2047) / 2048 * 2048);
  if (image->ReadSectors(file.lsn, static_cast<std::uint32_t>(bytes.size() / 2048), bytes.data()) !=
      cd::IsoImage::ReadResult::kOk) {
    *error = "--play-sound: \"" + path + "\" cannot be read from the disc";
    return false;
  }
  bytes.resize(file.size);
  // The rate is read only when the header is complete, so bytes 0x10 to 0x13 are in range.
  const std::uint32_t rate = bytes.size() >= kHeaderBytes ? Be32(&bytes[0x10]) : 0;
  // The <= check demands at least one byte of samples after the header.
  if (bytes.size() <= kHeaderBytes || std::memcmp(bytes.data(), "VAGp", 4) != 0 || rate == 0) {
    *error = "--play-sound: \"" + path + "\" is not a sound file (.vag)";
    return false;
  }
  if (bytes.size() - kHeaderBytes > kSpuEnd - kSpuAddress) {
    *error = "--play-sound: \"" + path + "\" does not fit the sound memory";
    return false;
  }
  g.adpcm.assign(bytes.begin() + kHeaderBytes, bytes.end());
  // Zero-pads the samples to whole 16-byte blocks: 100 bytes become 112.
  g.adpcm.resize((g.adpcm.size() + 15) / 16 * 16, 0);
  g.rate = rate;
  return true;
}

void PlayAndWait() {
  if (g.adpcm.empty()) return;
  g.playing = true;
  if (LaunchThread(Cpu::Iop, Play, nullptr, kPlayerPriority) < 0) {
    std::fprintf(stderr, "host: --play-sound: the player could not be started\n");
    return;
  }
  while (g.playing && !Stopping()) host_SpinWait();
}

}  // namespace host::playsound
