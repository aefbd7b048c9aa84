// The window's audio device (SDL2): plays the console's sound from the audio ring that
// the sound device fills as the machine clock runs (platform/sound/SoundOutput.h),
// 48 kHz 16-bit stereo. Opened and closed on the window's thread, which owns SDL; SDL's
// callback thread only drains the ring, which counts its underruns and overruns.
#pragma once

#include <SDL.h>

namespace host::display {

class SdlAudio {
 public:
  // Opens SDL's audio subsystem and the default output device and starts playing; with
  // no device a message is printed and the program runs silent.
  SdlAudio();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

 private:
  SDL_AudioDeviceID m_device = 0;
};

}  // namespace host::display
