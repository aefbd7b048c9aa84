/*
 * Turns one phrase text into samples. Rate starts espeak-ng once and registers Collect. Speak then
 * points g_Out at a local buffer while synthesis runs synchronously, so each chunk espeak delivers
 * is appended there. The result is trimmed, resampled in one soxr call from espeak's rate to
 * kSndSpeechRate, and given a closing pause. Because g_Out is shared, only one Speak call may run
 * at a time.
 */
#include "tools/commentary/Speech.h"

#include <espeak-ng/speak_lib.h>
#include <soxr.h>

#include <cstdlib>
#include <stdexcept>

#include "sonra/commentary/snd_CommentaryFiles.h"

namespace commentary {

namespace {

// Non-null only while Speak is synthesising; chunks arriving at other times are dropped.
std::vector<std::int16_t>* g_Out = nullptr;

int Collect(short* samples, int count, espeak_EVENT*) {
  if (samples != nullptr && g_Out != nullptr) g_Out->insert(g_Out->end(), samples, samples + count);
  // Returning 0 lets espeak continue synthesis.
  return 0;
}

// A commentator's pace, which also keeps a language's speech near 10 MB.
constexpr int kWordsPerMinute = 260;

int Rate() {
  // This runs on the first call, and the rate espeak reports is kept. If it throws, the static is
  // left uninitialised and the next call tries again.
  static const int rate = [] {
    const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (r <= 0) throw std::runtime_error("espeak-ng does not start");
    espeak_SetSynthCallback(Collect);
    return r;
  }();
  return rate;
}

// Cuts the quiet at both ends (below 1/256 of full scale).
void Trim(std::vector<std::int16_t>& s) {
  // A sample counts as quiet when its magnitude is below 128. Input that is all quiet becomes
  // empty.
  constexpr int kQuiet = 128;
  std::size_t first = 0;
  while (first < s.size() && std::abs(s[first]) < kQuiet) ++first;
  std::size_t last = s.size();
  while (last > first && std::abs(s[last - 1]) < kQuiet) --last;
  s = std::vector<std::int16_t>(s.begin() + static_cast<std::ptrdiff_t>(first), s.begin() + static_cast<std::ptrdiff_t>(last));
}

}  // namespace

std::vector<std::int16_t> Speak(int language, const std::string& text) {
  if (language < 0 || language >= 7) throw std::runtime_error("no voice for language " + std::to_string(language));
  const int rate = Rate();
  espeak_VOICE voice{};
  // The voice is zero-initialised, so only the language is used to select it.
  voice.languages = kVoices[language];
  if (espeak_SetVoiceByProperties(&voice) != EE_OK)
    throw std::runtime_error(std::string("espeak-ng has no voice ") + kVoices[language]);
  espeak_SetParameter(espeakRATE, kWordsPerMinute, 0);
  std::vector<std::int16_t> raw;
  g_Out = &raw;
  const espeak_ERROR e =
      espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  espeak_Synchronize();
  // Reset before any throw, so g_Out never outlives raw.
  g_Out = nullptr;
  if (e != EE_OK) throw std::runtime_error("espeak-ng cannot speak \"" + text + "\"");
  Trim(raw);
  const double ratio = static_cast<double>(snd::kSndSpeechRate) / rate;
  // Room for the resampled length plus 16 spare samples. At a reported rate of 24000 Hz the ratio
  // is 2, so 1000 samples get a buffer of 2016.
  std::vector<std::int16_t> out(static_cast<std::size_t>(static_cast<double>(raw.size()) * ratio) + 16);
  std::size_t done = 0;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  const soxr_error_t error = soxr_oneshot(rate, snd::kSndSpeechRate, 1, raw.data(), raw.size(), nullptr, out.data(),
                                          out.size(), &done, &io, &quality, &runtime);
  if (error != nullptr) throw std::runtime_error(std::string("resampling failed: ") + error);
  // done is the number of samples soxr actually wrote.
  out.resize(done);
  // At 48 kHz this adds 1200 zero samples.
  out.resize(out.size() + snd::kSndSpeechRate / 40, 0);  // a pause of 25 ms after the phrase
  return out;
}

}  // namespace commentary
