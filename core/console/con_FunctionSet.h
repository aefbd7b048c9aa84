// The console registry: every entry of the program in one ordered set, by zone then
// name (strcmp order, case-sensitive), at most one entry per (zone, name).
//
// The registry owns its entries: an entry leaves the set only by being destroyed. A
// tokenised line is dispatched by its first word, cut in place into zone and name:
// "cam::next" is entry next of zone cam, "@cam::next" the same, "::next" entry next of
// the empty zone, and a word without a colon ("next", "@next") names an entry of the
// default zone, the text of con::module ("root" once the console is initialised).
// Unknown names, refused duplicates and removals of what is not registered are silent.
#pragma once

#include <set>

class con_Function;

class con_FunctionSet {
 public:
  static constexpr int kModuleSize = 32;

  // The registry, made empty on first use.
  static con_FunctionSet* Get();
  // Destroys the registry and every entry (program exit; a fresh one is made by the
  // next Get).
  static void Destroy();
  // host: forgets the previous machine's registry and "command" pool: they lay
  // in that machine's console memory and are dropped, not freed. Called by
  // con_Console::StartUp.
  static void StartUp();

  // Sets up the "command" pool with poolBytes and registers the listing commands
  // con::cmds, con::funcs, con::cvars, con::buttons and con::zones.
  void Init(int poolBytes);

  // Adds the entry unless (zone, name) is taken; a refused entry is destroyed, a null
  // one ignored.
  void Insert(con_Function* entry);
  con_Function* Find(const char* zone, const char* name) const;
  // The entry a line's first word names, read as Dispatch reads it (the word is left as
  // it is); null when it names none.
  con_Function* FindWord(const char* word) const;
  // Runs a tokenised line (argc >= 1); argv[0] is cut into zone and name in place.
  // Returns 1 when the line named an entry, else 0.
  int Dispatch(int argc, char** argv);
  // Destroys every entry.
  void Clear();

  // Removal, all with the same result: Remove walks the set in order, Unregister uses
  // the ordered lookup, RemoveZone destroys every entry of the zone.
  void Remove(const char* zone, const char* name);
  void Unregister(const char* zone, const char* name);
  void RemoveZone(const char* zone);

  // The default zone: the buffer behind con::module.
  char* Module() { return m_Module; }
  int Count() const { return static_cast<int>(m_Entries.size()); }

 private:
  struct Key {
    const char* zone;
    const char* name;
  };
  struct Order {
    using is_transparent = void;
    static Key KeyOf(const con_Function* f);
    static Key KeyOf(const Key& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return Less(KeyOf(a), KeyOf(b));
    }
    static bool Less(const Key& a, const Key& b);
  };

  con_FunctionSet();
  ~con_FunctionSet();
  void Destroy(con_Function* entry);

  // The listing commands have nothing to show: the program has no console display.
  int CmdList(int argc, char** argv);
  static int CmdZones(int argc, char** argv);

  std::set<con_Function*, Order> m_Entries;
  char m_Module[kModuleSize];
};
