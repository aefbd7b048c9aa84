// The host window (SDL2) that shows the display's frames: its own thread owns SDL,
// takes the newest frame from a mailbox and scales it to the largest 4:3 area of the
// window. It also pumps SDL's events and reads the input devices (SdlInput), which it
// publishes for the pad and wheel models, and plays the console's sound (SdlAudio)
// unless it goes to a file. Closing the window stops the machine.
#pragma once

#include <condition_variable>
#include <mutex>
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

  // Hands a frame over; a frame not yet shown is replaced.
  void Show(gs::Picture picture);

 private:
  void Run();

  std::mutex m_lock;
  std::condition_variable m_wake;
  gs::Picture m_pending;
  bool m_havePending = false;
  bool m_quit = false;
  bool m_playSound;
  std::thread m_thread;
};

}  // namespace host::display
