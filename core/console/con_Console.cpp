/*
 * Builds and wires the program's single console. Get makes the object in state 3, and Init sets up
 * each subsystem's pool so that every pool exists before anything allocates from it; it then
 * registers the console's own commands and binds the backquote key. Key records go to the bindings
 * and the queue runs at once. Registration calls build entries and hand them to the registry.
 * Bind, Unbind and ExecFile build writable argument vectors from constant text, so they reach the
 * same entries a script would. The destructor tears down the subsystems before releasing the pools
 * their contents sit in.
 */
#include "core/console/con_Console.h"

#include <cstdio>
#include <cstring>

#include "core/console/con_AliasTable.h"
#include "core/console/con_Bindings.h"
#include "core/console/con_CommandBuffer.h"
#include "core/console/con_Function.h"
#include "core/console/con_FunctionSet.h"
#include "core/console/con_HeldLines.h"
#include "core/console/con_Refusals.h"
#include "core/console/con_History.h"
#include "core/memory/mem_Heap.h"
#include "core/memory/mem_Pool.h"

namespace {

// The one console; null until the first Get, and null again after Destroy or StartUp.
con_Console* s_pConsole = nullptr;

// Reports an entry registered before Init set up the "command" pool (a full pool stops
// the program instead, con_Function.cpp).
void ReportFull(const char* zone, const char* name) {
  // mend: a "command" pool without a block handed out no block and the entry was
  // built at a null address. The entry is now left out and reported; its variable
  // still takes its initial value, so the owner starts from the same state.
  std::printf("Console: no room to register %s::%s\n", zone, name);
}

// A heap copy of a text, or of zone::name.
char* Join(const char* zone, const char* name) {
  // Size example: zone "cam" and name "next" need 3 + 2 + 4 + 1 = 10 bytes for "cam::next" and its
  // terminator. A null zone drops the two colon bytes, giving a plain copy of name.
  const std::size_t zoneLength = zone != nullptr ? std::strlen(zone) : 0;
  const std::size_t nameLength = std::strlen(name);
  const std::size_t bytes = zoneLength + (zone != nullptr ? 2 : 0) + nameLength + 1;
  char* text = static_cast<char*>(Mem_Alloc(static_cast<int>(bytes)));
  // A failed allocation gives null, which Bind, Unbind and ExecFile check before building argv.
  if (text == nullptr) return nullptr;
  char* p = text;
  if (zone != nullptr) {
    std::memcpy(p, zone, zoneLength);
    p += zoneLength;
    *p++ = ':';
    *p++ = ':';
  }
  // Copying nameLength + 1 bytes brings the terminator along.
  std::memcpy(p, name, nameLength + 1);
  return text;
}

}  // namespace

con_Console* con_Console::Get() {
  // Only the object is made here: m_State starts at kMade, and no subsystem exists until Init.
  if (s_pConsole == nullptr) s_pConsole = new con_Console;
  return s_pConsole;
}

void con_Console::Destroy() {
  delete s_pConsole;
  s_pConsole = nullptr;
}

void con_Console::StartUp() {
  // The pointer is overwritten, not deleted, and the subsystems' start-ups and the history pool's
  // Forget drop the rest in the same way; nothing is destroyed.
  s_pConsole = nullptr;
  con_Bindings::StartUp();
  con_CommandBuffer::StartUp();
  con_AliasTable::StartUp();
  con_FunctionSet::StartUp();
  con_HeldLines::StartUp();
  Con_ForgetRefusals();
  con_History::Pool().Forget();
}

con_Console::~con_Console() {
  // m_pHistory is set only by Init, so a console that was never initialised skips the whole
  // teardown.
  if (m_pHistory == nullptr) return;  // never initialised
  con_Bindings::Destroy();
  con_CommandBuffer::Destroy();
  con_AliasTable::Destroy();
  con_FunctionSet::Destroy();
  // The pools are released only after the four containers above have destroyed their contents,
  // since entries are deleted back into the "command" pool through con_Function's operator delete.
  con_Function::Pool().Release();
  con_CommandBuffer::Pool().Release();
  con_AliasTable::Pool().Release();
  con_Bindings::Pool().Release();
  delete m_pHistory;
  m_pHistory = nullptr;
}

// Shared handler for clear and echo, registered in root: accepts any words and returns 0.
int con_Console::DoNothing(int, char**) { return 0; }

void con_Console::Init() {
  m_State = kClosedIdle;
  // The registry's Init sets up the "command" pool, so it must come before every registration
  // below and before con_CommandBuffer::Get, which registers con::exec.
  m_pRegistry = con_FunctionSet::Get();
  m_pRegistry->Init(kCommandPoolBytes);
  m_pAliases = con_AliasTable::Get();
  // InitPools also sets up the "cmdline" pool that the command buffer queues its lines in.
  m_pAliases->InitPools(kLinePoolBytes, kAliasPoolBytes);
  m_pCommands = con_CommandBuffer::Get();
  m_pHistory = new con_History(kHistoryPoolBytes);
  m_pBindings = con_Bindings::Get();
  m_pBindings->InitPool(kBindingPoolBytes);

  using BindingCommand = con_MemberFunction<con_Bindings>;
  Add(new BindingCommand("con", "bind", m_pBindings, &con_Bindings::CmdBind));
  Add(new BindingCommand("con", "unbind", m_pBindings, &con_Bindings::CmdUnbind));
  Add(new BindingCommand("con", "keynames", m_pBindings, &con_Bindings::CmdKeyNames));
  Add(new BindingCommand("con", "bindings", m_pBindings, &con_Bindings::CmdBindings));
  // con::module writes straight into the registry's module buffer, starting at "root", the zone a
  // bare name resolves to; clear, echo, rem and at are registered there so scripts can name them
  // without a zone.
  AddString("con", "module", m_pRegistry->Module(), con_FunctionSet::kModuleSize, "root", nullptr);
  AddCFunction("root", "clear", &con_Console::DoNothing);
  AddCFunction("root", "echo", &con_Console::DoNothing);
  AddCFunction("root", "rem", &con_Console::DoNothing);
  AddCFunction("root", "at", &con_HeldLines::CmdAt);
  Add(new con_MemberFunction<con_Console>("con", "toggleconsole", this, &con_Console::Toggle));
  // The binding comes last, once con::bind and con::toggleconsole are both registered, because
  // Bind runs through the registry's con::bind entry.
  Bind("`", "con", "toggleconsole");
}

// ---------------------------------------------------------------------------------------
// Input

void con_Console::DispatchKey(const con_KeyRecord& record) {
  // Queues the record on the bindings; nothing runs until Execute.
  con_Bindings::Get()->Dispatch(record);
}

void con_Console::ApplyInputRecords(con_MouseRecord& record) {
  con_Bindings::Get()->ApplyInputRecords(record);
}

void con_Console::ApplyJoystickState(con_JoystickRecord& record) {
  con_Bindings::Get()->ApplyJoystickState(record);
}

int con_Console::InputKey(const con_KeyRecord& record) {
  if (record.flags & 0x80) {
    // The console has no input line: a press only closes it, when its key's press
    // half is bound to exactly the toggle command.
    const char* bound = con_Bindings::Get()->PressCommand(record.key);
    if (bound != nullptr && std::strcmp(bound, "con::toggleconsole") == 0) Toggle();
    return 1;
  }
  // Other records, except those whose repeat is 1, go to the bindings, and the queue runs at once;
  // 0 tells the caller the key was not consumed.
  if (record.repeat != 1) {
    DispatchKey(record);
    Execute();
  }
  return 0;
}

int con_Console::Toggle(int, char**) {
  // Starting from kClosedIdle, three calls go 2 -> 0 -> 1 -> 2; kMade falls to default and stays.
  switch (m_State) {
    case kClosedIdle: m_State = kOpen; break;
    case kOpen: m_State = kClosed; break;
    case kClosed: m_State = kClosedIdle; break;
    default: break;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Commands and scripts

void con_Console::Run(const char* zone, const char* name, int argc, char** argv) {
  // An unregistered zone::name is skipped without a word, and the entry's result is dropped.
  if (con_Function* entry = con_FunctionSet::Get()->Find(zone, name)) entry->Invoke(argc, argv);
}

void con_Console::Bind(const char* keyName, const char* zone, const char* name) {
  // mend: the key name and zone::name were built in two 64-byte buffers without a
  // length check, and a camera's name used as its zone can be longer than that. Both
  // are now built in blocks of their own size.
  char* key = Join(nullptr, keyName);
  // Both texts go into heap copies sized to fit, because argv needs writable char pointers and a
  // zone may be of any length.
  char* command = Join(zone, name);
  if (key != nullptr && command != nullptr) {
    // The array gives argv[0] a writable copy of the command word.
    char word[] = "bind";
    char* argv[] = {word, key, command};
    Run("con", "bind", 3, argv);
  }
  Mem_Free(key);
  Mem_Free(command);
}

void con_Console::Unbind(const char* keyName) {
  char* key = Join(nullptr, keyName);
  if (key != nullptr) {
    char word[] = "unbind";
    char* argv[] = {word, key};
    Run("con", "unbind", 2, argv);
  }
  Mem_Free(key);
}

void con_Console::Execute() {
  // Held lines whose frame has come are queued first, so they run in this same pass along with
  // anything they queue.
  con_HeldLines::ReleaseDue();
  con_CommandBuffer::Get()->ExecuteAll();
}

int con_Console::ExecFile(const char* name) {
  // CmdExec is called directly, so the script runs now instead of waiting behind queued commands;
  // the copy gives it a writable argv[1].
  char* copy = Join(nullptr, name);
  if (copy == nullptr) return -1;
  char word[] = "exec";
  char* argv[] = {word, copy};
  const int result = con_CommandBuffer::Get()->CmdExec(2, argv);
  Mem_Free(copy);
  return result;
}

int con_Console::ExecStream(io_Stream* stream) {
  return con_CommandBuffer::Get()->ExecStream(stream);
}

// ---------------------------------------------------------------------------------------
// Registration

void con_Console::Add(con_Function* entry) { con_FunctionSet::Get()->Insert(entry); }

// The entry comes from con_Function's operator new, which gives null only before Init has set up
// the pool; in that case the name is reported.
void con_Console::AddCFunction(const char* zone, const char* name, int (*fn)(int, char**)) {
  con_Function* entry = new con_CFunction(zone, name, fn);
  if (entry == nullptr) ReportFull(zone, name);
  Add(entry);
}

void con_Console::AddBool(const char* zone, const char* name, int* variable, int initial,
                          int* changed) {
  con_Function* entry = new con_BoolVar(zone, name, variable, initial, changed);
  // Before Init the variable still gets its initial value here, just as the constructor would have
  // written it.
  if (entry == nullptr) {
    ReportFull(zone, name);
    *variable = initial;
  }
  Add(entry);
}

void con_Console::AddInt(const char* zone, const char* name, int* variable, int initial,
                         int* changed) {
  con_Function* entry = new con_IntVar(zone, name, variable, initial, changed);
  if (entry == nullptr) {
    ReportFull(zone, name);
    *variable = initial;
  }
  Add(entry);
}

void con_Console::AddFloat(const char* zone, const char* name, float* variable, int* changed,
                           float initial) {
  // AddFloat takes changed before initial; the constructor takes them the other way round.
  con_Function* entry = new con_FloatVar(zone, name, variable, initial, changed);
  if (entry == nullptr) {
    ReportFull(zone, name);
    *variable = initial;
  }
  Add(entry);
}

void con_Console::AddString(const char* zone, const char* name, char* buffer, int size,
                            const char* initial, int* changed) {
  con_Function* entry = new con_StringVar(zone, name, buffer, size, initial, changed);
  if (entry == nullptr) {
    ReportFull(zone, name);
    if (size > 0) {
      // snprintf cuts the initial text to size - 1 characters, as con_StringVar::Store does; a
      // size of 0 or less leaves the buffer untouched.
      std::snprintf(buffer, static_cast<std::size_t>(size), "%s", initial != nullptr ? initial : "");
    }
  }
  Add(entry);
}

void con_Console::AddControl(const char* zone, const char* name, inp_Control* control) {
  con_Function* entry = new con_ControlCommand(zone, name, control);
  if (entry == nullptr) ReportFull(zone, name);
  Add(entry);
}

void con_Console::Remove(const char* zone, const char* name) {
  con_FunctionSet::Get()->Remove(zone, name);
}

void con_Console::Unregister(const char* zone, const char* name) {
  con_FunctionSet::Get()->Unregister(zone, name);
}

void con_Console::RemoveZone(const char* zone) { con_FunctionSet::Get()->RemoveZone(zone); }
