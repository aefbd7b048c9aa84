#include "core/input/evt_EventSystem.h"

#include <cassert>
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

namespace {

constexpr const char* kJournalName = "events.jnl";

evt_EventSystem* s_pSystem = nullptr;
evt_QuitHook s_QuitHook = nullptr;

// host: the journal file in the host's journal place (the disc cannot be written).
class HostJournalFile : public io_DataStream {
 public:
  explicit HostJournalFile(int fd) : m_Fd(fd) {}
  ~HostJournalFile() override { host::journal::Close(m_Fd); }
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

io_Stream* evt_EventSystem::OpenJournal() {
  // host: a journal in the host's journal place comes first; otherwise the file system
  // is asked, which finds a journal that was put on the disc.
  std::vector<u8> bytes;
  if (host::journal::Load(kJournalName, &bytes)) {
    const int size = static_cast<int>(bytes.size());
    void* block = Mem_Alloc(size > 0 ? size : 1);
    if (size > 0) std::memcpy(block, bytes.data(), bytes.size());
    return new io_MemoryStream(block, size, true);
  }
  return fs_FileSystem::Get().Open(kJournalName);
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
    if (!m_pJournalReader) m_pJournalReader = OpenJournal();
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
