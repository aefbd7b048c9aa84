// The one queue of console command lines, and the console script format.
//
// All console input (script files, key bindings, aliases, calls from code) passes
// through this queue. Text handed to it is split into commands at semicolons outside
// double quotes; executing takes commands from the front, breaks each into at most 32
// words, offers them to the alias table and otherwise dispatches them through the
// registry.
//
// The script format, which every description and set-up file relies on:
// - LF and CR both end a line; empty lines are skipped.
// - A line that begins with "//" is a comment. "//" anywhere else is an ordinary word.
// - ";" separates commands, except between double quotes.
// - Only spaces separate words (a tab belongs to the word). A word that begins with a
//   double quote runs to the next double quote and may hold spaces and ";".
// - The first word names an alias or an entry: zone::name, or name alone for the zone
//   held by con::module. A variable takes exactly one value word.
#pragma once

class io_Stream;
class mem_Pool;

class con_CommandBuffer {
 public:
  static constexpr int kMaxPieces = 32;  // commands taken from one text
  static constexpr int kMaxWords = 32;   // words of one command

  // The command buffer, made on first use (it registers con::exec).
  static con_CommandBuffer* Get();
  // Destroys the buffer and every queued line (program exit).
  static void Destroy();
  // host: forgets the previous machine's command buffer and "cmdline" pool: they lay
  // in that machine's console memory and are dropped, not freed. Called by
  // con_Console::StartUp.
  static void StartUp();

  // Splits text in place into commands and appends them to the back of the queue; a
  // null text does nothing. Callers whose text must survive pass a copy.
  void Add(char* text);
  // Splits text and inserts its commands at the front, in their order.
  void AddFront(char* text);
  // Executes from the front until the queue is empty, lines queued meanwhile included.
  void ExecuteAll();
  // Executes the first queued command, if any.
  void ExecuteOne();
  bool IsEmpty() const { return m_pHead == nullptr; }

  // con::exec: runs the script file argv[1] line by line. -1 when the file cannot be
  // loaded (or its name leaves the disc), else 0.
  int CmdExec(int argc, char** argv);
  // Runs each non-empty line read from an open stream; returns 0.
  int ExecStream(io_Stream* stream);

  // Counts one alias expansion; false once the expansions made since the queue was
  // last empty pass the limit, so an alias that (directly or not) expands to itself
  // ends instead of filling the queue for ever.
  bool NoteAliasExpansion();
  static constexpr int kMaxAliasExpansions = 1024;
  static constexpr int kMaxExecDepth = 16;

  // Splitting and tokenising, in place (also used by the tests and the fuzz target).
  // Split fills pieces (at most kMaxPieces) and returns their count; Tokenise fills
  // argv (at most kMaxWords) and returns the word count.
  static int Split(char* text, char** pieces);
  static int Tokenise(char* text, char** argv);

  // The "cmdline" pool holding the queued lines (set up by con_AliasTable::InitPools).
  static mem_Pool& Pool();

 private:
  struct Line;

  con_CommandBuffer();
  ~con_CommandBuffer();
  Line* MakeLine(const char* text);
  void FreeLine(Line* line);
  void RunLines(char* text, int length);

  Line* m_pHead = nullptr;
  Line* m_pTail = nullptr;
  int m_Expansions = 0;
  int m_ExecDepth = 0;
};

// Queues "con::exec " followed by the name and executes the whole queue at once.
void Con_ExecScript(const char* name);

// True when a file or directory name given to the console stays inside the disc: not
// empty, relative (no leading "\" or "/"), no device prefix (no ":") and no ".."
// component. Names from scripts, key bindings and the console pass this test before
// anything runs or mounts them.
bool Con_IsDiscName(const char* name);
