// The one console of the program: it owns the registry, the alias table, the command
// buffer, the key bindings and the input history, registers the console's own
// commands, and decides whether key input drives the bindings or the console.
//
// There is no console display: no text output and no line editor. The working parts
// are the registry, scripts, aliases, bindings and the open/closed state that routes
// key input. State 3 lasts from the first Get to Init; then 0 is open (key presses
// are consumed by the console), 1 and 2 are closed (keys go to the bindings). The
// backquote key toggles 2 -> 0 -> 1 -> 2.
//
// Memory, by pool: "command" 65536 bytes (entries), "cmdline" 2048 (queued commands),
// "cmdlinecmd" 2048 (aliases), "bindings" 2048 (bound commands), "con_InputLine" 1024
// (history).
//
// host: the console's pools were 8192 bytes for entries and 1024 for aliases, sized for
// its 4-byte pointers. Here an entry holds 8-byte pointers and sits 8-byte aligned: an
// int variable takes 80 bytes of the pool instead of 48, a member command 88. The
// "command" pool holds the largest load at one time: the console's own entries, the
// permanent variables and commands every subsystem registers (several hundred), and a
// description script's keys while it runs (a track description registers about 60, a
// team set-up part about 55); 65536 bytes hold about 800 int variables. A full
// "command" pool stops the program on the fatal error screen, naming the pool. Aliases
// hold three pointers each, so their pool is doubled. Queued commands are smaller here
// than on the console (their words are not kept in the record), and bound commands and
// history lines are plain text, so those pools keep their sizes.
#pragma once

class con_AliasTable;
class con_Bindings;
class con_CommandBuffer;
class con_Function;
class con_FunctionSet;
class con_History;
class inp_Control;
class io_Stream;
struct con_JoystickRecord;
struct con_KeyRecord;
struct con_MouseRecord;

class con_Console {
 public:
  enum State { kOpen = 0, kClosed = 1, kClosedIdle = 2, kMade = 3 };

  static constexpr int kCommandPoolBytes = 65536;
  static constexpr int kLinePoolBytes = 2048;
  static constexpr int kAliasPoolBytes = 2048;
  static constexpr int kBindingPoolBytes = 2048;
  static constexpr int kHistoryPoolBytes = 1024;

  // The console, made on first use in state 3 (nothing else is created then).
  static con_Console* Get();
  // Tears the console down in the reverse order of its making: the bindings, the
  // command buffer, the alias table and the registry destroy their contents, then the
  // pools are released and the history destroyed (program exit).
  static void Destroy();
  // host: forgets the previous machine's console: the console, the registry, the alias
  // table, the command buffer, the bindings and the five pools lay in that machine's
  // console memory and are dropped, not freed. On the core's start-up list.
  static void StartUp();

  // Start-up, once, before the subsystems register their entries.
  void Init();

  int State() const { return m_State; }
  void SetState(int state) { m_State = state; }

  // Input records: queued on the bindings, not run.
  void DispatchKey(const con_KeyRecord& record);
  void ApplyInputRecords(con_MouseRecord& record);
  void ApplyJoystickState(con_JoystickRecord& record);
  // The key handler while the console is open: 1 when the key was consumed.
  int InputKey(const con_KeyRecord& record);

  // Runs con::bind keyName zone::name / con::unbind keyName.
  void Bind(const char* keyName, const char* zone, const char* name);
  void Unbind(const char* keyName);

  // Releases the lines held by "at" whose frame has come, then runs the command buffer
  // until its queue is empty.
  void Execute();
  // Runs a script file at once (without queuing con::exec); -1 when it is missing.
  int ExecFile(const char* name);
  // Runs each line of an open stream; returns 0.
  int ExecStream(io_Stream* stream);
  // con::toggleconsole: 0 -> 1 -> 2 -> 0; state 3 stays. Returns 0.
  int Toggle(int argc = 0, char** argv = nullptr);

  // Registration. Each builds an entry in the "command" pool and adds it; a zone and
  // name already registered keep their first entry. A full pool stops the program on
  // the fatal error screen. Before Init the entry is left out and reported, and a
  // variable still takes its initial value.
  void Add(con_Function* entry);
  void AddCFunction(const char* zone, const char* name, int (*fn)(int argc, char** argv));
  void AddBool(const char* zone, const char* name, int* variable, int initial, int* changed);
  void AddInt(const char* zone, const char* name, int* variable, int initial, int* changed);
  void AddFloat(const char* zone, const char* name, float* variable, int* changed, float initial);
  void AddString(const char* zone, const char* name, char* buffer, int size, const char* initial,
                 int* changed);
  void AddControl(const char* zone, const char* name, inp_Control* control);
  void Remove(const char* zone, const char* name);
  void Unregister(const char* zone, const char* name);
  void RemoveZone(const char* zone);

  con_History* History() { return m_pHistory; }

 private:
  con_Console() = default;
  ~con_Console();
  // Runs the entry zone::name with argv, when it is registered.
  void Run(const char* zone, const char* name, int argc, char** argv);
  static int DoNothing(int argc, char** argv);

  int m_State = kMade;
  con_History* m_pHistory = nullptr;
  con_FunctionSet* m_pRegistry = nullptr;
  con_AliasTable* m_pAliases = nullptr;
  con_CommandBuffer* m_pCommands = nullptr;
  con_Bindings* m_pBindings = nullptr;
};
