// Console aliases: a name that stands for a command text.
//
// An alias runs when the first word of a command is exactly its name (case-sensitive),
// before the registry is asked, so an alias can stand in front of any entry name. Its
// text, followed by the command's further words while the whole stays under 255
// characters, goes to the front of the command queue and runs next. Aliases and their
// texts live in the "cmdlinecmd" pool; they are not saved.
#pragma once

#include <cstddef>

class mem_Pool;

// An item with a name, as the console lists them.
class con_NamedItem {
 public:
  explicit con_NamedItem(const char* name) : m_pName(name) {}
  virtual ~con_NamedItem() = default;
  con_NamedItem(const con_NamedItem&) = delete;
  con_NamedItem& operator=(const con_NamedItem&) = delete;

  virtual const char* Describe() { return "ERROR"; }
  virtual int Invoke(int argc, char** argv) { return 0; }
  const char* Name() const { return m_pName; }

 protected:
  const char* m_pName;
};

class con_Alias : public con_NamedItem {
 public:
  static constexpr int kMaxExpansion = 255;

  // Copies name and text into the "cmdlinecmd" pool; null when either does not fit.
  static con_Alias* Make(const char* name, const char* text);
  ~con_Alias() override;

  const char* Describe() override { return m_pText; }
  // Queues the expansion at the front of the command queue; -1 when nothing is queued.
  int Invoke(int argc, char** argv) override;

  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void* p);

 private:
  friend class con_AliasTable;
  con_Alias(const char* name, char* text) : con_NamedItem(name), m_pText(text) {}

  char* m_pText;
  con_Alias* m_pNextInBucket = nullptr;
};

class con_AliasTable {
 public:
  // The alias table, made on first use (it registers con::alias, con::unalias and
  // con::aliases).
  static con_AliasTable* Get();
  // Destroys every alias and the table (program exit).
  static void Destroy();
  // host: forgets the previous machine's alias table and "cmdlinecmd" pool: they lay
  // in that machine's console memory and are dropped, not freed. Called by
  // con_Console::StartUp.
  static void StartUp();

  // Sets up the "cmdline" pool (queued commands) and the "cmdlinecmd" pool (aliases).
  void InitPools(int lineBytes, int aliasBytes);

  // Runs argv[0] as an alias: 1 when it names one (it is then invoked), else 0.
  int Run(int argc, char** argv);
  con_Alias* Find(const char* name) const;

  // con::alias name text: defines an alias; a name already defined keeps its first
  // definition. con::unalias name: deletes one. Fewer words do nothing.
  int CmdAlias(int argc, char** argv);
  int CmdUnalias(int argc, char** argv);
  int CmdAliases(int argc, char** argv);

  static mem_Pool& Pool();

 private:
  static constexpr int kBuckets = 64;

  con_AliasTable();
  ~con_AliasTable();
  static unsigned Hash(const char* name);

  con_Alias* m_Buckets[kBuckets] = {};
};
