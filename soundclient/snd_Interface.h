// The sound interface: the game's side of the sound module. Here: the hooks around
// movies and FLIC animations, which do nothing.
#pragma once

class snd_Interface {
 public:
  // The singleton, constructed on first use.
  static snd_Interface* Get();
  // Destroys the singleton (program exit); a call without one does nothing.
  static void Destroy();
  // host: forgets the previous machine's interface (it lay in that machine's console
  // memory: dropped, not freed). On the render start-up list.
  static void ForgetMachine();

  // Called before a movie or FLIC animation starts and after it ends; empty.
  void BeginMovie() {}
  void EndMovie() {}

 private:
  snd_Interface() = default;
  ~snd_Interface() = default;
};
