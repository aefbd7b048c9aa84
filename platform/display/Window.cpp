#include "platform/display/Window.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/display/SdlAudio.h"
#include "platform/display/SdlInput.h"
#include "platform/machine/Machine.h"

namespace host::display {

Window::Window(bool playSound) : m_playSound(playSound), m_thread([this] { Run(); }) {}

Window::~Window() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_quit = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void Window::Show(gs::Picture& picture) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    std::swap(m_pending, picture);
    if (!m_havePending) std::swap(picture, m_spare);
    m_havePending = true;
    ++m_handed;
  }
  m_wake.notify_all();
}

void Window::WaitShown() {
  std::unique_lock<std::mutex> guard(m_lock);
  m_wake.wait(guard, [this] { return m_quit || m_opened <= 0 || m_shown == m_handed; });
}

bool Window::WaitOpened(std::string* why) {
  std::unique_lock<std::mutex> guard(m_lock);
  m_wake.wait(guard, [this] { return m_opened != 0; });
  if (m_opened < 0 && why) *why = m_failure;
  return m_opened > 0;
}

void Window::Opened(bool ok, const std::string& failure) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_opened = ok ? 1 : -1;
    if (!ok) m_failure = failure;
  }
  m_wake.notify_all();
}

void Window::Run() {
  // mend: a window that could not be opened (no display) was reported in one line and
  // the machine ran on unseen, in real time, for ever; the boot now waits for the window
  // and refuses to start without it.
  // Without a display SDL falls back on drivers that show nothing ("offscreen",
  // "dummy"): such a window is none, unless SDL_VIDEODRIVER asks for a driver by name.
  const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!chosen && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    Opened(false, "no display: DISPLAY and WAYLAND_DISPLAY are not set");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Opened(false, SDL_GetError());
    return;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!chosen && driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Opened(false, std::string("no display: SDL found only its \"") + driver + "\" video driver");
    return;
  }
  SDL_Window* window = SDL_CreateWindow("Vantra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                        SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (!renderer) {
    Opened(false, SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  // The input devices live on this thread with the window, and go before it.
  std::optional<SdlInput> input;
  input.emplace();
  std::optional<SdlAudio> audio;
  if (m_playSound) audio.emplace();
  Opened(true, "");
  for (;;) {
    gs::Picture picture;
    bool have = false;
    std::uint64_t number = 0;
    {
      std::unique_lock<std::mutex> guard(m_lock);
      m_wake.wait_for(guard, std::chrono::milliseconds(16), [this] { return m_quit || m_havePending; });
      if (m_quit) break;
      if (m_havePending) {
        picture = std::move(m_pending);
        m_havePending = false;
        have = true;
        number = m_handed;
      }
    }
    // The frame taken is on the window once this pass ends.
    struct Shown {
      Window* window;
      bool have;
      std::uint64_t number;
      ~Shown() {
        if (!have) return;
        {
          std::lock_guard<std::mutex> guard(window->m_lock);
          window->m_shown = number;
        }
        window->m_wake.notify_all();
      }
    } shown{this, have, number};
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) host::Halt(kExitOk, "the window was closed");
    }
    input->Update();
    if (!have || picture.width <= 0 || picture.height <= 0) continue;
    if (!texture || textureWidth != picture.width || textureHeight != picture.height) {
      if (texture) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, picture.width,
                                  picture.height);
      textureWidth = picture.width;
      textureHeight = picture.height;
    }
    SDL_UpdateTexture(texture, nullptr, picture.rgba.data(), picture.width * 4);
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_spare = std::move(picture);
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    // The largest 4:3 area, centred: the television's shape whatever the buffer's.
    SDL_Rect area{0, 0, w, w * 3 / 4};
    if (area.h > h) area = {0, 0, h * 4 / 3, h};
    area.x = (w - area.w) / 2;
    area.y = (h - area.h) / 2;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &area);
    SDL_RenderPresent(renderer);
  }
  audio.reset();
  input.reset();
  if (texture) SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace host::display
