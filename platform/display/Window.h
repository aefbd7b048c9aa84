// The host window (SDL2) that shows the display's frames: its own thread owns SDL,
// takes the newest frame from a mailbox and scales it to the largest 4:3 area of the
// window. It also pumps SDL's events and reads the input devices (SdlInput), which it
// publishes for the pad and wheel models, and plays the console's sound (SdlAudio)
// unless it goes to a file. Closing the window stops the machine.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/gs/Gs.h"

namespace host::display {

class Window {
 public:
  // playSound: open the audio device and play the sound device's ring.
  explicit Window(bool playSound);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Waits until the window's thread has opened the window, or failed to: false with the
  // reason (no display, no video driver) when there is none.
  bool WaitOpened(std::string* why);

  // Hands a frame over; a frame not yet shown is replaced. `picture` is left holding a
  // frame the window is done with (the one replaced, or the last one shown), or none,
  // for its caller to fill again.
  void Show(gs::Picture& picture);
  // Waits until the last frame handed over is on the window (or the window ends).
  void WaitShown();

 private:
  void Run();
  void Opened(bool ok, const std::string& failure);

  std::mutex m_lock;
  std::condition_variable m_wake;
  gs::Picture m_pending;
  gs::Picture m_spare;  // the last frame shown, once the window is done with it
  bool m_havePending = false;
  std::uint64_t m_handed = 0;  // frames handed over
  std::uint64_t m_shown = 0;   // the number of the last one on the window (by m_handed)
  bool m_quit = false;
  int m_opened = 0;  // 0 not yet known, 1 open, -1 failed (m_failure says why)
  std::string m_failure;
  bool m_playSound;
  std::thread m_thread;
};

}  // namespace host::display
