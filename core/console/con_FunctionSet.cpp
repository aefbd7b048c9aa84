#include "core/console/con_FunctionSet.h"

#include <cstring>
#include <string>

#include "core/console/con_Function.h"
#include "core/memory/mem_Pool.h"

namespace {

con_FunctionSet* s_pRegistry = nullptr;

const char* OrEmpty(const char* s) { return s != nullptr ? s : ""; }

}  // namespace

con_FunctionSet::Key con_FunctionSet::Order::KeyOf(const con_Function* f) {
  return Key{OrEmpty(f->Zone()), OrEmpty(f->Name())};
}

bool con_FunctionSet::Order::Less(const Key& a, const Key& b) {
  const int byZone = std::strcmp(OrEmpty(a.zone), OrEmpty(b.zone));
  if (byZone != 0) return byZone < 0;
  return std::strcmp(OrEmpty(a.name), OrEmpty(b.name)) < 0;
}

con_FunctionSet* con_FunctionSet::Get() {
  if (s_pRegistry == nullptr) s_pRegistry = new con_FunctionSet;
  return s_pRegistry;
}

void con_FunctionSet::Destroy() {
  delete s_pRegistry;
  s_pRegistry = nullptr;
}

void con_FunctionSet::StartUp() {
  s_pRegistry = nullptr;
  con_Function::Pool().Forget();
}

con_FunctionSet::con_FunctionSet() { m_Module[0] = '\0'; }

con_FunctionSet::~con_FunctionSet() { Clear(); }

void con_FunctionSet::Init(int poolBytes) {
  con_Function::Pool().Init(poolBytes);
  using Listing = con_MemberFunction<con_FunctionSet>;
  Insert(new Listing("con", "cmds", this, &con_FunctionSet::CmdList));
  Insert(new Listing("con", "funcs", this, &con_FunctionSet::CmdList));
  Insert(new Listing("con", "cvars", this, &con_FunctionSet::CmdList));
  Insert(new Listing("con", "buttons", this, &con_FunctionSet::CmdList));
  Insert(new con_CFunction("con", "zones", &con_FunctionSet::CmdZones));
}

int con_FunctionSet::CmdList(int, char**) { return 0; }

int con_FunctionSet::CmdZones(int, char**) { return 0; }

void con_FunctionSet::Insert(con_Function* entry) {
  if (entry == nullptr) return;
  if (!m_Entries.insert(entry).second) delete entry;  // the first registration wins
}

con_Function* con_FunctionSet::Find(const char* zone, const char* name) const {
  const auto it = m_Entries.find(Key{zone, name});
  return it != m_Entries.end() ? *it : nullptr;
}

void con_FunctionSet::Destroy(con_Function* entry) {
  m_Entries.erase(entry);
  delete entry;
}

void con_FunctionSet::Clear() {
  while (!m_Entries.empty()) Destroy(*m_Entries.begin());
}

void con_FunctionSet::Remove(const char* zone, const char* name) {
  for (con_Function* entry : m_Entries) {
    if (std::strcmp(OrEmpty(entry->Zone()), OrEmpty(zone)) == 0 &&
        std::strcmp(OrEmpty(entry->Name()), OrEmpty(name)) == 0) {
      Destroy(entry);
      return;
    }
  }
}

void con_FunctionSet::Unregister(const char* zone, const char* name) {
  if (con_Function* entry = Find(zone, name)) Destroy(entry);
}

void con_FunctionSet::RemoveZone(const char* zone) {
  for (auto it = m_Entries.begin(); it != m_Entries.end();) {
    con_Function* entry = *it;
    if (std::strcmp(OrEmpty(entry->Zone()), OrEmpty(zone)) == 0) {
      it = m_Entries.erase(it);
      delete entry;
    } else {
      ++it;
    }
  }
}

con_Function* con_FunctionSet::FindWord(const char* word) const {
  const char* colon = std::strchr(word, ':');
  // No zone written: the whole word (an at-sign included) in the default zone.
  if (colon == nullptr) return Find(m_Module, word);
  // mend: the name was always taken two characters after the first colon, so a word
  // with a single colon ("cam:next", "cam:") named a cut-off entry or read past the
  // word's end. The separator must be two colons; anything else names nothing.
  if (colon[1] != ':') return nullptr;
  const char* start = word[0] == '@' ? word + 1 : word;
  const std::string zone(start, static_cast<std::size_t>(colon - start));
  return Find(zone.c_str(), colon + 2);
}

int con_FunctionSet::Dispatch(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr) return 0;
  con_Function* entry = FindWord(argv[0]);
  // The word is cut in place at its zone's end ("cam::next" leaves "cam"), whether or
  // not it names an entry.
  char* word = argv[0];
  char* colon = std::strchr(word, ':');
  if (colon != nullptr && colon[1] == ':' && (word[0] == '@' ? word[1] : word[0]) != ':') *colon = '\0';
  if (entry == nullptr) return 0;
  entry->Invoke(argc, argv);
  return 1;
}
