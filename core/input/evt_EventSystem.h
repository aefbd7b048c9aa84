// The input event system: the one door through which frame time, pads and wheels reach
// the game. Once a frame every loop that reads input calls Poll, which fills the
// frame's queue from the sources (frame time, pad ports 0 and 1, wheels 0 and 1, in
// that order) or replays them from the input journal, and then Dispatch, which hands
// each event to the handler of its type in a nine-entry table and deletes it. Because
// the frame clock is itself an event, a replayed journal replays time as well.
//
// The input journal "events.jnl": no header, no markers, no checksum; one poll record
// for each Poll while recording: for each source in order, one byte n (the source's
// events in this poll), then n records in the source's form (little-endian): frame
// time 4 bytes (float); pad 20 bytes (status and ID byte, 16 button bits, four stick
// bytes, twelve pressures); wheel 44 bytes (32-bit event type, four bytes without
// meaning, 36 bytes of wheel state). A replay ends at the first source whose turn
// finds the journal empty; that source yields nothing and the rest of that poll, and
// every poll after it, is live.
//
// host: a journal is walked whole before it is replayed. A file that is no journal (a
// count other than 0 or 1, a frame time that is no time, a wheel record of another
// type) is not replayed, and one cut short inside a record is replayed up to the end of
// its last whole record; its end, and an empty journal's, is reported on stderr when
// the replay gets there. The pads' wait for a press (platform/pad/PadWait.h) is told
// when a replay has run out. A journal recorded into the host's journal place has the
// pads and wheels plugged in while it was recorded noted beside it, and its replay
// plugs them in on the same machine fields (platform/journal/HostJournal.h), so that
// the replayed records reach the same devices without an input script.
//
// Taking over input: a unit that needs the input for itself installs a complete table
// of its own with SetHandlers and calls SetDefaultHandlers when it ends. Tables do not
// nest. Main thread only.
#pragma once

#include <string>

class evt_Event;
class evt_EventQueue;
class evt_Source;
class io_DataStream;
class io_Stream;

using evt_Handler = void (*)(evt_Event* event);
// What the default quit handler does: the application above the core registers it (it
// sets the application's session-end flag to 1).
using evt_QuitHook = void (*)();

// The default handlers.
void evt_OnQuit(evt_Event* event);          // the registered quit hook, if any
void evt_OnFrameTime(evt_Event* event);     // the game clock = the event's seconds
void evt_OnConsoleKey(evt_Event* event);    // console open: InputKey; else the bindings
void evt_OnMouse(evt_Event* event);         // console closed: the bindings
void evt_OnJoystick(evt_Event* event);      // console closed: the bindings
void evt_OnPad0(evt_Event* event);          // the pad manager parses port 0
void evt_OnPad1(evt_Event* event);
void evt_OnWheel0(evt_Event* event);        // the wheel manager parses wheel 0
void evt_OnWheel1(evt_Event* event);

class evt_EventSystem {
 public:
  static constexpr int kSourceCount = 5;
  static constexpr int kJournalBufferSize = 0x4000;

  // The event system, made on first use: journal off, the five sources, the default
  // handler table.
  static evt_EventSystem* Get();
  // The event system if it has been made, else null (the fatal error screen).
  static evt_EventSystem* Made();
  // Destroys the sources, the journal writer (which flushes it) and the reader
  // (program exit).
  static void Destroy();
  // host: forgets the previous machine's event system and quit hook.
  static void StartUp();
  // Registers what the default quit handler does (null: nothing). The application
  // registers it from its start-up, after the core's.
  static void SetQuitHook(evt_QuitHook hook);

  // Appends this frame's events to the queue.
  void Poll(evt_EventQueue* queue);
  // Empties the queue: each event in order goes to the handler of its type in the table
  // in force at that moment, then is deleted.
  void Dispatch(evt_EventQueue* queue);
  void SetHandlers(const evt_Handler handlers[9]);
  void GetHandlers(evt_Handler handlers[9]) const;
  void SetDefaultHandlers();

  // Sets the three journal values. Playback opens "events.jnl" as the journal reader
  // (replay stays off when there is none, or it cannot be read or is no journal);
  // otherwise record creates the journal writer. A reader or writer made by an earlier
  // call stays in place (idle unless its flag is set again). The append value is kept
  // and not used.
  void SetJournal(int record, int playback, int append);
  // host: why the last SetJournal that asked for playback could not open a journal to
  // replay, naming the file ("" when it could).
  const std::string& JournalFault() const { return m_JournalFault; }
  // Flushes the journal writer to its file; 0 when there is none, else 1.
  int FlushJournal();

  int Recording() const { return m_Record; }
  int Replaying() const { return m_Playback; }

 private:
  evt_EventSystem();
  ~evt_EventSystem();
  // Opens the journal reader, or says why not in m_JournalFault.
  bool OpenJournal();
  // The replay has run out: reports a journal cut short or empty, and tells the pads' wait.
  void ReportReplayEnd() const;
  static io_DataStream* CreateJournalFile();

  int m_Record = 0;
  int m_Playback = 0;
  int m_Append = 0;
  io_DataStream* m_pJournalWriter = nullptr;
  io_Stream* m_pJournalReader = nullptr;
  evt_Source* m_Sources[kSourceCount] = {};
  evt_Handler m_Handlers[9] = {};
  // host: the replayed journal, for messages: its file, its whole poll records and the
  // frame time of the last (-1: none), and whether it ends inside a poll record.
  std::string m_JournalName;
  std::string m_JournalFault;
  int m_JournalPolls = 0;
  float m_JournalLastTime = -1.0f;
  bool m_JournalCutShort = false;
};
