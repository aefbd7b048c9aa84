// The memory-card manager: the only way to the memory cards, for the front end, the time
// attack and the garage. Callers post one request per port (save or load a file, format
// the card) and poll until the port is idle, then read the shared failure flag; the card
// status (present, formatted, free space, changed) can be read at any time.
//
// Here the card library is not connected yet: no card is ever present, every request
// ends at once and fails, and the icon is read from the disc.
#pragma once

class mc_Manager {
 public:
  static constexpr int kPorts = 2;
  static constexpr int kKindGame = 39;     // game slots, time attack, garage
  static constexpr int kKindOptions = 22;  // the options file

  static void Start();
  static void Stop();
  static int IsEnabled() { return 1; }
  // Loads "ICONS\VANTRA.ICO" whole, unless it is loaded; a missing file leaves no icon.
  static void LoadIcon();
  static void FreeIcon();
  static const void* Icon() { return s_pIcon; }
  static int IconSize() { return s_IconSize; }

  static void RequestSave(int port, const char* name, int kind, const void* data, int size);
  static void RequestLoad(int port, const char* name, int kind, void* buffer, int size);
  static void RequestFormat(int port);
  static int IsIdle(int port);
  static void Cancel(int port);
  static int HasFailed() { return s_Failed; }
  static int IsCardPresent(int port);
  static int PeekCardPresent(int port);
  static int IsFormatted(int port);
  static int GetFreeBytes(int port);
  static int IsCardChanged(int port);
  static void ClearCardChanged(int port);
  // Holds the card thread between requests (the hidden menu's debug switch) and lets it
  // go on; with no card library connected only the word changes.
  static void Pause() { s_Paused = 1; }
  static void Resume() { s_Paused = 0; }
  static int IsPaused() { return s_Paused; }

  // host: forgets the previous machine's icon and state.
  static void ForgetMachine();

 private:
  static void* s_pIcon;
  static int s_IconSize;
  static int s_Failed;
  static int s_Paused;
};
