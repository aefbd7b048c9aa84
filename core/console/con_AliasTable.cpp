/*
 * Keeps console aliases in a 64-bucket chained hash table, each alias packed with copies of its
 * name and text into one block of the "cmdlinecmd" pool. The table's constructor registers
 * CmdAlias and CmdUnalias as console commands, and those two add and remove records. The command
 * buffer calls Run with each command's words. When the first word names an alias, Invoke puts the
 * alias text, followed by the remaining words, at the front of the buffer. The buffer counts these
 * expansions and refuses them past its limit. Get makes the table on first use, StartUp drops it
 * without freeing anything, and Destroy deletes every chain.
 */
#include "core/console/con_AliasTable.h"

#include <cstring>
#include <new>

#include "core/console/con_CommandBuffer.h"
#include "core/console/con_Function.h"
#include "core/console/con_FunctionSet.h"
#include "core/memory/mem_Pool.h"

namespace {

// Null until the first Get; StartUp clears it without deleting.
con_AliasTable* s_pAliases = nullptr;

}  // namespace

// ---------------------------------------------------------------------------------------
// con_Alias

con_Alias* con_Alias::Make(const char* name, const char* text) {
  // The record, its name and its text share one block of the pool.
  const std::size_t nameBytes = std::strlen(name) + 1;
  // Layout example: name "q" and text "quit" need sizeof(con_Alias) + 2 + 5 bytes, with the name
  // right after the record and the text right after the name's terminator.
  const std::size_t textBytes = std::strlen(text) + 1;
  const std::size_t bytes = sizeof(con_Alias) + nameBytes + textBytes;
  // A size above 0x7FFFFFFF gives null, the same result as a full pool.
  if (bytes > 0x7FFFFFFF) return nullptr;
  void* block = Con_PoolNew(con_AliasTable::Pool(), bytes);
  if (block == nullptr) return nullptr;
  char* nameCopy = static_cast<char*>(block) + sizeof(con_Alias);
  char* textCopy = nameCopy + nameBytes;
  std::memcpy(nameCopy, name, nameBytes);
  std::memcpy(textCopy, text, textBytes);
  // Placement new builds the record at the start of the block, so the alias pointer is the block
  // itself, which operator delete hands back whole.
  return new (block) con_Alias(nameCopy, textCopy);
}

con_Alias::~con_Alias() = default;

// Deleting an alias returns the record, its name and its text to the pool in one step.
void con_Alias::operator delete(void* p) {
  Con_PoolDelete(con_AliasTable::Pool(), p);
}

int con_Alias::Invoke(int argc, char** argv) {
  const std::size_t textLength = std::strlen(m_pText);
  // A text of 255 or more characters queues nothing.
  if (textLength >= kMaxExpansion) return -1;
  con_CommandBuffer* commands = con_CommandBuffer::Get();
  // The expansion limit is checked before anything is built, so a refused expansion leaves the
  // queue unchanged.
  if (!commands->NoteAliasExpansion()) return -1;
  char expansion[kMaxExpansion + 1];
  std::memcpy(expansion, m_pText, textLength + 1);
  std::size_t length = textLength;
  for (int i = 1; i < argc; ++i) {
    const std::size_t argLength = std::strlen(argv[i]);
    // Each word needs room for a space, itself and the terminator: text "say" (3) plus argument
    // "hi" (2) needs 3+2+2 = 7 ≤ 255 and gives "say hi". The first word that does not fit ends the
    // appending, even if later words are shorter.
    if (length + argLength + 2 > kMaxExpansion) break;
    expansion[length++] = ' ';
    std::memcpy(expansion + length, argv[i], argLength + 1);
    length += argLength;
  }
  // The expansion runs before anything that was queued earlier.
  commands->AddFront(expansion);
  return 0;
}

// ---------------------------------------------------------------------------------------
// con_AliasTable

con_AliasTable* con_AliasTable::Get() {
  // The first call builds the table, which registers its three console commands.
  if (s_pAliases == nullptr) s_pAliases = new con_AliasTable;
  return s_pAliases;
}

void con_AliasTable::Destroy() {
  delete s_pAliases;
  s_pAliases = nullptr;
}

void con_AliasTable::StartUp() {
  // The old table and pool blocks are dropped, not freed.
  s_pAliases = nullptr;
  Pool().Forget();
}

mem_Pool& con_AliasTable::Pool() {
  // A function-local static, so the pool exists before any alias is made and remains after the
  // table is destroyed.
  static mem_Pool pool("cmdlinecmd");
  return pool;
}

con_AliasTable::con_AliasTable() {
  using Command = con_MemberFunction<con_AliasTable>;
  con_FunctionSet* registry = con_FunctionSet::Get();
  registry->Insert(new Command("con", "alias", this, &con_AliasTable::CmdAlias));
  registry->Insert(new Command("con", "unalias", this, &con_AliasTable::CmdUnalias));
  registry->Insert(new Command("con", "aliases", this, &con_AliasTable::CmdAliases));
}

con_AliasTable::~con_AliasTable() {
  // The bucket head is advanced before each delete, so every bucket ends empty.
  for (con_Alias*& head : m_Buckets) {
    while (head != nullptr) {
      con_Alias* alias = head;
      head = alias->m_pNextInBucket;
      delete alias;
    }
  }
}

void con_AliasTable::InitPools(int lineBytes, int aliasBytes) {
  con_CommandBuffer::Pool().Init(lineBytes);
  Pool().Init(aliasBytes);
}

unsigned con_AliasTable::Hash(const char* name) {
  unsigned h = 2166136261u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
    h = (h ^ *p) * 16777619u;
  }
  // FNV-1a over the name's bytes, reduced to a bucket index from 0 to 63.
  return h % kBuckets;
}

con_Alias* con_AliasTable::Find(const char* name) const {
  for (con_Alias* a = m_Buckets[Hash(name)]; a != nullptr; a = a->m_pNextInBucket) {
    if (std::strcmp(a->Name(), name) == 0) return a;
  }
  return nullptr;
}

int con_AliasTable::Run(int argc, char** argv) {
  if (argc < 1) return 0;
  con_Alias* alias = Find(argv[0]);
  if (alias == nullptr) return 0;
  // Run returns 1 even when Invoke queued nothing, so the word is never passed on to the registry
  // as a command.
  alias->Invoke(argc, argv);
  return 1;
}

int con_AliasTable::CmdAlias(int argc, char** argv) {
  if (argc < 3) return 0;
  if (Find(argv[1]) != nullptr) return 0;  // the first definition stays
  con_Alias* alias = con_Alias::Make(argv[1], argv[2]);
  if (alias == nullptr) return 0;
  // The new alias goes in at the head of its bucket.
  con_Alias*& head = m_Buckets[Hash(alias->Name())];
  alias->m_pNextInBucket = head;
  head = alias;
  return 0;
}

int con_AliasTable::CmdUnalias(int argc, char** argv) {
  if (argc < 2) return 0;
  // Walking the links themselves lets the bucket head and an inner link be unlinked in the same
  // way.
  for (con_Alias** link = &m_Buckets[Hash(argv[1])]; *link != nullptr;
       link = &(*link)->m_pNextInBucket) {
    con_Alias* alias = *link;
    if (std::strcmp(alias->Name(), argv[1]) == 0) {
      *link = alias->m_pNextInBucket;
      delete alias;
      return 0;
    }
  }
  return 0;
}

// Lists nothing.
int con_AliasTable::CmdAliases(int, char**) { return 0; }
