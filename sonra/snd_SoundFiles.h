// The sound files of the disc that the sound module reads: the effect banks (their
// file names, flags, rates and volumes, as the module's bank tables hold them), the
// music tracks of each region and the engine sample sets with the engine speeds their
// loops were recorded at. The disc's generator (tools/sound) builds the files from the
// same tables, so the two cannot drift apart.
#pragma once

#include <array>
#include <cstdint>

namespace snd {

// ---- Effect banks ----------------------------------------------------------------------

// One entry of a bank table as the module's data holds it (44 bytes): the file name
// (zero-padded), word 0 (0 in every entry), the flag word copied into the bank for the
// voice layer, and the sample rate in Hz.
struct SndBankEntry {
  char name[32];
  std::uint32_t word0;
  std::uint32_t flag;
  std::uint32_t rate;
};
static_assert(sizeof(SndBankEntry) == 44);

// A bank file (.vag) starts with a 64-byte header that the upload skips: the rate comes
// from the table.
inline constexpr std::uint32_t kSndBankHeaderBytes = 64;

// The bank loader's sound memory: from 0x5100, 1,814,271 bytes up to 0x1BFFFF. Each bank
// takes its file size plus 64 bytes, rounded up to 64.
inline constexpr std::uint32_t kSndSpuMemStart = 0x5100;
inline constexpr std::uint32_t kSndSpuMemBytes = 0x1BAEFF;
inline constexpr std::uint32_t SndBankSpuBytes(std::uint32_t fileBytes) { return (fileBytes + 64 + 63) / 64 * 64; }

inline constexpr int kSndGameBankCount = 56;
inline constexpr int kSndFrontEndBankCount = 18;

namespace detail {

constexpr void Copy(char* to, const char* from, int& at) {
  while (*from) to[at++] = *from++;
}

// "sound/Game/sound" + letter + digit + ".vag" for 0-29, "sound/Game2/..." for 30-55;
// the letter counts the tens from a, the digit is the index mod 10.
constexpr SndBankEntry GameBank(int k, std::uint32_t flag, std::uint32_t rate) {
  SndBankEntry e{};
  int at = 0;
  Copy(e.name, k < 30 ? "sound/Game/sound" : "sound/Game2/sound", at);
  e.name[at++] = static_cast<char>('a' + k / 10);
  e.name[at++] = static_cast<char>('0' + k % 10);
  Copy(e.name, ".vag", at);
  e.flag = flag;
  e.rate = rate;
  return e;
}

// Front-end banks: sounda0-a3, sound3j, sounda4-a9, soundb0-b6 in "sound/Fend/".
constexpr SndBankEntry FrontEndBank(int k) {
  SndBankEntry e{};
  int at = 0;
  Copy(e.name, "sound/Fend/sound", at);
  if (k == 4) {
    Copy(e.name, "3j", at);
  } else {
    const int n = k < 4 ? k : k - 1;  // a0.. a9 then b0.. b6
    e.name[at++] = static_cast<char>('a' + n / 10);
    e.name[at++] = static_cast<char>('0' + n % 10);
  }
  Copy(e.name, ".vag", at);
  e.flag = 1;
  e.rate = 22050;
  return e;
}

struct GameBankRow {
  std::uint32_t flag, rate;
  std::uint16_t volume;
};

constexpr GameBankRow GameRow(int k) {
  if (k <= 1 || k == 4) return {1, 22050, 1024};
  if (k <= 3) return {1, 15000, 400};
  if (k == 5) return {0, 24000, 800};
  if (k == 6) return {0, 22050, 546};
  if (k == 7) return {0, 48000, 650};
  if (k == 8) return {0, 22050, 1024};
  if (k == 9) return {0, 22050, 650};
  if (k == 10) return {0, 48000, 1024};
  if (k <= 13) return {1, 37000, 982};
  if (k == 14) return {1, 6000, 620};
  if (k == 15) return {0, 18000, 540};
  if (k <= 39) return {1, 22050, 1024};
  if (k == 40) return {1, 16000, 650};
  if (k == 41 || k == 44) return {0, 22050, 1024};
  if (k <= 43) return {1, 22050, 1024};
  if (k == 45) return {0, 20000, 400};
  if (k == 46) return {0, 20000, 800};
  if (k <= 48) return {0, 22050, 460};
  if (k <= 50) return {0, 22050, 350};
  if (k == 51) return {1, 11025, 784};
  if (k <= 53) return {1, 22050, 784};
  if (k == 54) return {1, 22050, 1024};
  return {0, 22050, 1024};  // 55
}

}  // namespace detail

// The in-game banks (0-55) and their volumes in 1024ths.
inline constexpr std::array<SndBankEntry, kSndGameBankCount> kSndGameBanks = [] {
  std::array<SndBankEntry, kSndGameBankCount> t{};
  for (int k = 0; k < kSndGameBankCount; ++k)
    t[static_cast<std::size_t>(k)] = detail::GameBank(k, detail::GameRow(k).flag, detail::GameRow(k).rate);
  return t;
}();
inline constexpr std::array<std::uint16_t, kSndGameBankCount> kSndGameBankVolumes = [] {
  std::array<std::uint16_t, kSndGameBankCount> t{};
  for (int k = 0; k < kSndGameBankCount; ++k) t[static_cast<std::size_t>(k)] = detail::GameRow(k).volume;
  return t;
}();

// The front-end banks (0-17): all 22050 Hz, volume 1024 except the last (0).
inline constexpr std::array<SndBankEntry, kSndFrontEndBankCount> kSndFrontEndBanks = [] {
  std::array<SndBankEntry, kSndFrontEndBankCount> t{};
  for (int k = 0; k < kSndFrontEndBankCount; ++k) t[static_cast<std::size_t>(k)] = detail::FrontEndBank(k);
  return t;
}();
inline constexpr std::array<std::uint16_t, kSndFrontEndBankCount> kSndFrontEndBankVolumes = [] {
  std::array<std::uint16_t, kSndFrontEndBankCount> t{};
  for (int k = 0; k < kSndFrontEndBankCount; ++k) t[static_cast<std::size_t>(k)] = k == 17 ? 0 : 1024;
  return t;
}();

// ---- Music -------------------------------------------------------------------------------

// Raw 16-bit PCM at 48 kHz in the sound processor's block layout (each 1024 bytes: 256
// left samples, then 256 right); the whole file is one loop.
inline constexpr const char* kSndMusicEurope[] = {"stream\\music\\frontend.pcm"};
inline constexpr const char* kSndMusicJapan[] = {"stream\\music\\fejap.pcm"};
inline constexpr const char* kSndMusicAmerica[] = {
    "stream\\music\\frontend.pcm", "stream\\music\\song1.pcm", "stream\\music\\song2.pcm",
    "stream\\music\\song3.pcm",    "stream\\music\\song4.pcm", "stream\\music\\song5.pcm",
    "stream\\music\\song6.pcm",    "stream\\music\\song7.pcm", "stream\\music\\song8.pcm",
};

// ---- Engine sample sets ------------------------------------------------------------------

// Raw 16-bit little-endian mono PCM at 48 kHz, one loop per file, recorded at its
// reference engine speed. Sets 0-10 belong to the teams (car / 2), each a low-revving
// loop ("es_" + code + "1.pcm") and a high-revving one ("... 2.pcm"); set 11, the split
// screen's, has the one file "estream1.pcm" for both. The speeds are halfwords 1 and 2
// of each set's engine parameter record.
inline constexpr const char* kSndEngineFolder = "sound\\Estream\\";
inline constexpr int kSndEngineSetCount = 12;
inline constexpr std::uint32_t kSndEngineStoreBytes = 512000;  // both loops of a set

struct SndEngineSet {
  char low[16];   // file names in kSndEngineFolder
  char high[16];
  std::uint16_t lowRpm;
  std::uint16_t highRpm;
};

inline constexpr std::array<SndEngineSet, kSndEngineSetCount> kSndEngineSets = {{
    {"es_arv1.pcm", "es_arv2.pcm", 9110, 17500},
    {"es_bel1.pcm", "es_bel2.pcm", 9240, 17300},
    {"es_cor1.pcm", "es_cor2.pcm", 8960, 17650},
    {"es_dun1.pcm", "es_dun2.pcm", 9400, 17800},
    {"es_elk1.pcm", "es_elk2.pcm", 9050, 17100},
    {"es_fen1.pcm", "es_fen2.pcm", 8800, 16900},
    {"es_gri1.pcm", "es_gri2.pcm", 9320, 17450},
    {"es_hal1.pcm", "es_hal2.pcm", 9180, 17550},
    {"es_ivo1.pcm", "es_ivo2.pcm", 8900, 17200},
    {"es_jar1.pcm", "es_jar2.pcm", 9500, 17900},
    {"es_kes1.pcm", "es_kes2.pcm", 9000, 17000},
    {"estream1.pcm", "estream1.pcm", 12000, 12000},
}};

}  // namespace snd
