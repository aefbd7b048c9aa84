// The commentary's phrases spoken: espeak-ng's voice for each language reads a phrase
// text, and the result is resampled to 48 kHz mono 16-bit with libsoxr (one thread, so
// the bytes are the same on every run of one espeak-ng version). Leading and trailing
// quiet is cut and a pause of 25 ms closes every phrase.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace commentary {

// espeak-ng voices by language number (0 English .. 6 Japanese).
inline constexpr const char* kVoices[7] = {"en-gb", "de", "fr-fr", "it", "es", "fi", "ja"};

// The samples of text (UTF-8) in the language's voice. Throws std::runtime_error when
// the synthesiser or the voice cannot be had.
std::vector<std::int16_t> Speak(int language, const std::string& text);

}  // namespace commentary
