#include "platform/display/SdlAudio.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/sound/SoundOutput.h"

namespace host::display {

namespace {

void Fill(void*, Uint8* stream, int bytes) {
  sound::Ring().Pull(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 4);
}

// Runs open with stderr going to a temporary file, then writes back every line but the
// audio libraries' own ("ALSA lib ..."). The boot waits for the window meanwhile, so no
// other line of the program is held back.
template <class Open>
bool WithQuietStderr(Open open) {
  std::fflush(stderr);
  std::FILE* held = std::tmpfile();
  const int saved = held != nullptr ? dup(2) : -1;
  if (saved < 0 || dup2(fileno(held), 2) < 0) {
    if (saved >= 0) close(saved);
    if (held != nullptr) std::fclose(held);
    return open();
  }
  const bool result = open();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::rewind(held);
  char line[1024];
  while (std::fgets(line, sizeof line, held) != nullptr) {
    if (std::strncmp(line, "ALSA lib ", 9) != 0) std::fputs(line, stderr);
  }
  std::fclose(held);
  return result;
}

}  // namespace

SdlAudio::SdlAudio() {
  // The audio libraries under SDL (ALSA's) write their own complaints to stderr when there
  // is no sound card; they are kept off the terminal and SDL's one reason is said.
  const bool opened = WithQuietStderr([this] {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Fill;
    SDL_AudioSpec have{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if the device differs
    if (m_device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return m_device != 0;
  });
  sound::Ring().SetDevice(opened);
  if (!opened) {
    std::fprintf(stderr, "host: no sound: %s\n", SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(m_device, 0);
}

SdlAudio::~SdlAudio() {
  if (m_device == 0) return;
  SDL_CloseAudioDevice(m_device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace host::display
