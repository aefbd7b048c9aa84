// The memory-card manager: the only way to the memory cards, for the front end, the time
// attack and the garage. A worker thread (mc_Thread, the lowest priority) steps a small
// request machine per port and, between requests, polls each card's status. Callers on
// the main thread post one request per port (save or load a file, format the card),
// call IsIdle each frame until the port is idle, then read the shared failure flag; the
// card status (present, formatted, free space, changed) can be read at any time.
//
// Request kinds: 39 is a file of the file table by its name (mc_SaveFiles.h); any other
// kind is the options record, which always reads and writes "options" whatever name is
// given (the name still chooses the placeholder that a save frees).
//
// Sharing with the thread takes no lock: every shared word is written whole, and a
// request's fields are written before its state, which the lower-priority thread cannot
// see half made. A request is the thread's from the moment it starts working on it
// until the card call it is in returns: Cancel then only asks, and the port becomes idle
// when the thread lets the request go.
#pragma once

class mc_Thread;

class mc_Manager {
 public:
  static constexpr int kPorts = 2;
  static constexpr int kKindGame = 39;     // game slots, time attack, garage
  static constexpr int kKindOptions = 22;  // the options file
  // A save whose directory cannot be made is tried this many times, then fails.
  static constexpr int kDirectoryAttempts = 3;

  // The card status a poll reports.
  struct CardInfo {
    int type;
    int freeClusters;
    int formatted;
    int present;
    int changed;
  };

  // Initialises the card library, clears both ports' status and requests and starts the
  // thread (once).
  static void Start();
  // Stops the thread and deletes it.
  static void Stop();
  static int IsEnabled() { return 1; }
  // Loads "ICONS\VANTRA.ICO" whole, unless it is loaded; a missing file leaves no icon.
  static void LoadIcon();
  static void FreeIcon();
  static const void* Icon() { return s_pIcon; }
  static int IconSize() { return s_IconSize; }

  static void RequestSave(int port, const char* name, int kind, const void* data, int size);
  static void RequestLoad(int port, const char* name, int kind, void* buffer, int size);
  // Loads the placeholder of a table file instead (is its space still kept?); a name
  // outside the table only sets the failure flag.
  static void RequestLoadPlaceholder(int port, const char* name, int kind, void* buffer, int size);
  static void RequestFormat(int port);
  static int IsIdle(int port);
  static void Cancel(int port);
  static int HasFailed();
  static int IsCardPresent(int port);
  static int PeekCardPresent(int port);
  static int IsFormatted(int port);
  static int GetFreeBytes(int port);
  static int IsCardChanged(int port);
  static void ClearCardChanged(int port);
  // Marks the port's save list as changed, as a new card would: whoever lists the
  // card's saves reads it again (a save that failed may have left it half written).
  static void MarkCardChanged(int port);
  static CardInfo Info(int port);
  // The thread waits after its current pass until Resume (the hidden menu's debug
  // switch); the first pause after start-up lets one more pass run.
  static void Pause();
  static void Resume();
  static int IsPaused();

  // One pass of the thread over a port: a poll step, then a step of its request.
  static void Step(int port);

  // host: forgets the previous machine's icon, thread and state.
  static void ForgetMachine();

 private:
  friend class mc_Thread;
  static void* s_pIcon;
  static int s_IconSize;
};
