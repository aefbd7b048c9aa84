#include "core/input/evt_EventSystem.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/console/con_Console.h"
#include "core/input/evt_Event.h"
#include "core/input/evt_EventQueue.h"
#include "core/input/evt_Source.h"
#include "core/files/fs_FileSystem.h"
#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/files/io_BufferedWriter.h"
#include "core/files/io_FileWriter.h"
#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "core/system/sys_FrameTimer.h"
#include "platform/journal/HostJournal.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadWait.h"

namespace {

constexpr const char* kJournalName = "events.jnl";

evt_EventSystem* s_pSystem = nullptr;
evt_QuitHook s_QuitHook = nullptr;

// host: the journal file in the host's journal place (the disc cannot be written).
// The pads and wheels plugged in are noted beside it while it is open.
class HostJournalFile : public io_DataStream {
 public:
  explicit HostJournalFile(int fd) : m_Fd(fd) { host::journal::NoteDevices(kJournalName); }
  ~HostJournalFile() override {
    host::journal::EndDeviceNotes();
    host::journal::Close(m_Fd);
  }
  void Flush() override { host::journal::Flush(m_Fd); }
  void Write(const void* src, int n) override {
    if (host::journal::Write(m_Fd, src, n) == n) m_Written += n;
  }
  void PutByte(int b) override {
    const u8 byte = static_cast<u8>(b);
    Write(&byte, 1);
  }
  int Tell() override { return m_Written; }

 private:
  int m_Fd;
  int m_Written = 0;
};

// host: what a journal file holds, found by walking its poll records before a replay.
struct JournalShape {
  int replayBytes = 0;     // what the replay reads: up to the end of the last whole record
  int polls = 0;           // whole poll records
  float lastTime = -1.0f;  // the frame time of the last whole poll that has one (-1: none)
  bool cutShort = false;   // the file ends inside a poll record
  std::string fault;       // why the bytes are no journal ("" when they are one)
};

JournalShape WalkJournal(const u8* bytes, int size) {
  static constexpr int kRecordSize[evt_EventSystem::kSourceCount] = {4, evt_kPadStateSize, evt_kPadStateSize,
                                                                      evt_kWheelRecordSize, evt_kWheelRecordSize};
  static constexpr const char* kSourceName[evt_EventSystem::kSourceCount] = {"the frame time", "pad 0", "pad 1",
                                                                              "wheel 0", "wheel 1"};
  JournalShape shape;
  char why[160];
  int at = 0;
  while (at < size) {
    const int poll = shape.polls + 1;
    float time = -1.0f;
    for (int s = 0; s < evt_EventSystem::kSourceCount; ++s) {
      if (at == size || (bytes[at] == 1 && size - (at + 1) < kRecordSize[s])) {
        // Cut short: a cut record's bytes are not read, so they cannot be taken for the
        // counts and records of the sources after it.
        shape.cutShort = true;
        shape.replayBytes = at == size ? at : at + 1;
        return shape;
      }
      const int n = bytes[at];
      if (n > 1) {
        std::snprintf(why, sizeof why, "byte %d (poll %d, %s) counts %d events, where a source has 0 or 1", at, poll,
                      kSourceName[s], n);
        shape.fault = why;
        return shape;
      }
      ++at;
      if (n == 0) continue;
      if (s == 0) {
        std::memcpy(&time, bytes + at, 4);
        if (!std::isfinite(time) || time < 0.0f) {
          std::snprintf(why, sizeof why, "the frame time at byte %d (poll %d) is %g seconds", at, poll,
                        static_cast<double>(time));
          shape.fault = why;
          return shape;
        }
      } else if (s >= 3) {
        u32 type = 0;
        for (int i = 3; i >= 0; --i) type = type << 8 | bytes[at + i];
        const u32 expected = static_cast<u32>(s == 3 ? evt_kWheel0 : evt_kWheel1);
        if (type != expected) {
          std::snprintf(why, sizeof why, "%s's record at byte %d (poll %d) is of event type %u, not %u",
                        kSourceName[s], at, poll, type, expected);
          shape.fault = why;
          return shape;
        }
      }
      at += kRecordSize[s];
    }
    ++shape.polls;
    if (time >= 0.0f) shape.lastTime = time;
    shape.replayBytes = at;
  }
  return shape;
}

}  // namespace

// The default handlers.

void evt_OnQuit(evt_Event* event) {
  if (s_QuitHook) s_QuitHook();
}

void evt_OnFrameTime(evt_Event* event) { sys_FrameTimer::SetTime(static_cast<evt_FrameTimeEvent*>(event)->m_Seconds); }

void evt_OnConsoleKey(evt_Event* event) {
  con_Console* console = con_Console::Get();
  const con_KeyRecord& record = static_cast<evt_KeyEvent*>(event)->m_Record;
  if (console->State() == con_Console::kOpen) {
    console->InputKey(record);
  } else {
    console->DispatchKey(record);
    console->Execute();
  }
}

void evt_OnMouse(evt_Event* event) {
  con_Console* console = con_Console::Get();
  if (console->State() == con_Console::kOpen) return;
  console->ApplyInputRecords(static_cast<evt_MouseEvent*>(event)->m_Record);
  console->Execute();
}

void evt_OnJoystick(evt_Event* event) {
  con_Console* console = con_Console::Get();
  if (console->State() == con_Console::kOpen) return;
  console->ApplyJoystickState(static_cast<evt_JoystickEvent*>(event)->m_Record);
  console->Execute();
}

void evt_OnPad0(evt_Event* event) { inp_PadManager::Get()->Parse(0, event); }
void evt_OnPad1(evt_Event* event) { inp_PadManager::Get()->Parse(1, event); }
void evt_OnWheel0(evt_Event* event) { inp_WheelManager::Get()->Parse(0, event); }
void evt_OnWheel1(evt_Event* event) { inp_WheelManager::Get()->Parse(1, event); }

// The event system.

evt_EventSystem* evt_EventSystem::Get() {
  if (!s_pSystem) s_pSystem = new evt_EventSystem;
  return s_pSystem;
}

evt_EventSystem* evt_EventSystem::Made() { return s_pSystem; }

void evt_EventSystem::Destroy() {
  delete s_pSystem;
  s_pSystem = nullptr;
}

void evt_EventSystem::StartUp() {
  s_pSystem = nullptr;
  s_QuitHook = nullptr;
}

void evt_EventSystem::SetQuitHook(evt_QuitHook hook) { s_QuitHook = hook; }

evt_EventSystem::evt_EventSystem() {
  m_Sources[0] = new evt_FrameTimeSource;
  m_Sources[1] = new evt_PadSource(0);
  m_Sources[2] = new evt_PadSource(1);
  m_Sources[3] = new evt_WheelSource(0);
  m_Sources[4] = new evt_WheelSource(1);
  SetDefaultHandlers();
}

evt_EventSystem::~evt_EventSystem() {
  for (evt_Source* source : m_Sources) delete source;
  delete m_pJournalWriter;
  delete m_pJournalReader;
}

void evt_EventSystem::SetHandlers(const evt_Handler handlers[9]) {
  std::memcpy(m_Handlers, handlers, sizeof m_Handlers);
}

void evt_EventSystem::GetHandlers(evt_Handler handlers[9]) const {
  std::memcpy(handlers, m_Handlers, sizeof m_Handlers);
}

void evt_EventSystem::SetDefaultHandlers() {
  static constexpr evt_Handler kDefaults[evt_kTypeCount] = {
      evt_OnQuit, evt_OnFrameTime, evt_OnConsoleKey, evt_OnMouse, evt_OnJoystick,
      evt_OnPad0, evt_OnPad1,      evt_OnWheel0,     evt_OnWheel1,
  };
  SetHandlers(kDefaults);
}

void evt_EventSystem::Poll(evt_EventQueue* queue) {
  for (evt_Source* source : m_Sources) {
    if (m_Playback) {
      if (!m_pJournalReader || m_pJournalReader->Available() <= 0) {
        // The replay ends here: this source yields nothing in this poll, the rest of
        // the poll is live.
        delete m_pJournalReader;
        m_pJournalReader = nullptr;
        m_Playback = 0;
        ReportReplayEnd();
        // A recording that runs alongside keeps its poll record whole.
        if (m_Record && m_pJournalWriter) m_pJournalWriter->PutByte(0);
        continue;
      }
      // The live poll still runs and its events are dropped: the devices' own traffic
      // (the pad's requests, the wheel kit's enumeration and its worker) is then the
      // recording's, so a replay spends the same machine time and shows the same fields.
      const int live = source->EventCount();
      for (int i = 0; i < live; ++i) delete source->Poll();
      const int n = m_pJournalReader->ReadByte();
      for (int i = 0; i < n; ++i) {
        if (evt_Event* event = source->ReadEvent(m_pJournalReader)) queue->Push(event);
      }
      continue;
    }
    const int n = source->EventCount();
    const bool record = m_Record && m_pJournalWriter;
    if (record) m_pJournalWriter->PutByte(n);
    for (int i = 0; i < n; ++i) {
      evt_Event* event = source->Poll();
      if (!event) continue;
      if (record) source->WriteEvent(m_pJournalWriter, event);
      queue->Push(event);
    }
  }
  // host: each poll's records are written out at once, so a run that the machine
  // stops where the program cannot flush (the machine-time cap, a deadlock, a device
  // fault) keeps every poll it recorded; the buffer alone held back up to its size.
  if (m_Record && m_pJournalWriter) m_pJournalWriter->Flush();
}

void evt_EventSystem::Dispatch(evt_EventQueue* queue) {
  while (evt_Event* event = queue->Pop()) {
    const int type = event->Type();
    assert(type >= 0 && type < evt_kTypeCount);
    m_Handlers[type](event);
    delete event;
  }
}

bool evt_EventSystem::OpenJournal() {
  // host: a journal in the host's journal place comes first; otherwise the file system
  // is asked, which finds a journal that was put on the disc.
  const std::string path = host::journal::PathIn(kJournalName);
  std::vector<u8> bytes;
  std::string why;
  bool inPlace = false;
  if (host::journal::Load(kJournalName, &bytes, &why)) {
    m_JournalName = "\"" + path + "\"";
    inPlace = true;
  } else if (!why.empty()) {
    m_JournalFault = "the input journal \"" + path + "\" cannot be read: " + why;
    return false;
  } else if (io_Stream* stream = fs_FileSystem::Get().Open(kJournalName)) {
    m_JournalName = std::string("\"") + kJournalName + "\" of the disc";
    bytes.resize(static_cast<std::size_t>(stream->Available() > 0 ? stream->Available() : 0));
    if (!bytes.empty()) stream->Read(bytes.data(), static_cast<int>(bytes.size()));
    delete stream;
  } else {
    m_JournalFault = path.empty() ? std::string("there is no input journal: no journal place is named (--journal-dir) "
                                                "and the disc has no ") + kJournalName
                                  : "there is no input journal \"" + path + "\" (nor " + kJournalName + " on the disc)";
    return false;
  }
  const int size = static_cast<int>(bytes.size());
  const JournalShape shape = WalkJournal(bytes.data(), size);
  // mend: a file that is no journal was replayed as one, its bytes taken for counts and
  // records: made-up pad and wheel states reached the game. It is not replayed.
  if (!shape.fault.empty()) {
    m_JournalFault = "the file " + m_JournalName + " is not an input journal: " + shape.fault;
    return false;
  }
  // host: the journal holds the pads' and wheels' input, not which of them were plugged
  // in; the replay plugs in those noted beside it, as the recording had them.
  if (inPlace && !host::journal::PlugNotedDevices(kJournalName, &why)) {
    m_JournalFault = why;
    return false;
  }
  void* block = Mem_Alloc(size > 0 ? size : 1);
  if (size > 0) std::memcpy(block, bytes.data(), bytes.size());
  // mend: the bytes of a cut last record were read as the counts of the sources after
  // it, and could make up a pad or wheel event; the reader now ends with the last whole
  // record, so the cut record yields nothing and the replay ends at the next source.
  m_pJournalReader = new io_MemoryStream(block, shape.replayBytes, true);
  m_JournalPolls = shape.polls;
  m_JournalLastTime = shape.lastTime;
  m_JournalCutShort = shape.cutShort;
  return true;
}

void evt_EventSystem::ReportReplayEnd() const {
  // host: a journal that ends short of a whole poll record, or holds none, says where
  // its replay ended; then the pads' wait for a press knows nothing is replayed now.
  const unsigned long long field = host::FieldCount();
  const char* name = m_JournalName.c_str();
  if (m_JournalCutShort && m_JournalPolls == 0) {
    std::fprintf(stderr, "The input journal %s is cut short inside its first poll: the replay ended there (machine "
                 "field %llu); the input is live from there on\n", name, field);
  } else if (m_JournalCutShort) {
    char last[64] = "";
    if (m_JournalLastTime >= 0.0f)
      std::snprintf(last, sizeof last, " (the last at %.3f s of game time)", static_cast<double>(m_JournalLastTime));
    std::fprintf(stderr, "The input journal %s is cut short inside poll %d, after %d whole poll%s%s: the replay "
                 "ended there (machine field %llu); the input is live from there on\n", name, m_JournalPolls + 1,
                 m_JournalPolls, m_JournalPolls == 1 ? "" : "s", last, field);
  } else if (m_JournalPolls == 0) {
    std::fprintf(stderr, "The input journal %s is empty: the replay ended at once (machine field %llu); the input is "
                 "live from there on\n", name, field);
  }
  host::pad::NoteReplayEnded("the input journal " + m_JournalName + " replayed to its end after " +
                             std::to_string(m_JournalPolls) + (m_JournalPolls == 1 ? " whole poll" : " whole polls"));
}

io_DataStream* evt_EventSystem::CreateJournalFile() {
  // host: the file writer cannot write to the disc, so a recording goes to the host's
  // journal place when one is named; without one it goes to the file writer, which
  // writes nothing, as on the console.
  const int fd = host::journal::OpenWrite(kJournalName);
  if (fd >= 0) return new HostJournalFile(fd);
  return new io_FileWriter(kJournalName);
}

void evt_EventSystem::SetJournal(int record, int playback, int append) {
  m_Record = record;
  m_Playback = playback;
  m_Append = append;
  if (playback) {
    m_JournalFault.clear();
    if (!m_pJournalReader) OpenJournal();
    if (!m_pJournalReader) m_Playback = 0;
  } else if (record) {
    if (!m_pJournalWriter) m_pJournalWriter = new io_BufferedWriter(CreateJournalFile(), kJournalBufferSize);
  }
}

int evt_EventSystem::FlushJournal() {
  if (!m_pJournalWriter) return 0;
  m_pJournalWriter->Flush();
  return 1;
}
