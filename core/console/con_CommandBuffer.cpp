#include "core/console/con_CommandBuffer.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/console/con_AliasTable.h"
#include "core/console/con_Function.h"
#include "core/console/con_FunctionSet.h"
#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/memory/mem_Heap.h"
#include "core/memory/mem_Pool.h"

// One queued command. host: the console kept the command's 32 word pointers in the
// record too; with host pointers twice the size that would halve what the 2048-byte
// pool holds, so the words are found again when the command runs (they are used only
// then).
struct con_CommandBuffer::Line {
  Line* pNext;
  Line* pPrev;
  char text[1];  // the command, terminated; the record is allocated to fit it
};

namespace {

con_CommandBuffer* s_pBuffer = nullptr;

bool IsBlank(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 1 && u <= 32 && u != '\n') || u >= 0x80;
}

}  // namespace

con_CommandBuffer* con_CommandBuffer::Get() {
  if (s_pBuffer == nullptr) s_pBuffer = new con_CommandBuffer;
  return s_pBuffer;
}

void con_CommandBuffer::Destroy() {
  delete s_pBuffer;
  s_pBuffer = nullptr;
}

void con_CommandBuffer::StartUp() {
  s_pBuffer = nullptr;
  Pool().Forget();
}

mem_Pool& con_CommandBuffer::Pool() {
  static mem_Pool pool("cmdline");
  return pool;
}

con_CommandBuffer::con_CommandBuffer() {
  con_FunctionSet::Get()->Insert(new con_MemberFunction<con_CommandBuffer>(
      "con", "exec", this, &con_CommandBuffer::CmdExec));
}

con_CommandBuffer::~con_CommandBuffer() {
  while (m_pHead != nullptr) {
    Line* line = m_pHead;
    m_pHead = line->pNext;
    FreeLine(line);
  }
  m_pTail = nullptr;
}

// ---------------------------------------------------------------------------------------
// Splitting and tokenising

int con_CommandBuffer::Split(char* text, char** pieces) {
  int count = 0;
  if (text == nullptr || text[0] == '\0') return 0;
  if (text[0] == '/' && text[1] == '/') return 0;
  char* p = text;
  for (;;) {
    if (count == kMaxPieces) return count;  // the rest of the text is dropped
    pieces[count++] = p;
    bool quoted = false;
    while (*p != '\0') {
      if (*p == '"') {
        quoted = !quoted;
      } else if (*p == ';' && !quoted) {
        break;
      }
      ++p;
    }
    if (*p == '\0') return count;
    *p++ = '\0';
    if (*p == '\0') return count;
  }
}

int con_CommandBuffer::Tokenise(char* text, char** argv) {
  int argc = 0;
  if (text == nullptr || text[0] == '\0') return 0;
  char* p = text;
  for (;;) {
    while (IsBlank(*p)) ++p;
    // A word starts here even at the end of the text: trailing blanks give one last,
    // empty word.
    const bool quoted = *p == '"';
    if (quoted) ++p;
    argv[argc++] = p;
    if (quoted) {
      while (*p != '\0' && *p != '"' && *p != '\n') ++p;
    } else {
      while (*p != '\0' && *p != ' ' && *p != '\n') ++p;
    }
    if (*p == '\0') return argc;
    *p++ = '\0';
    if (*p == '\0' || argc == kMaxWords) return argc;
  }
}

// ---------------------------------------------------------------------------------------
// The queue

con_CommandBuffer::Line* con_CommandBuffer::MakeLine(const char* text) {
  const int length = static_cast<int>(std::strlen(text));
  Line* line = static_cast<Line*>(
      Con_PoolNew(Pool(), offsetof(Line, text) + static_cast<std::size_t>(length) + 1));
  if (line == nullptr) {
    // mend: a full "cmdline" pool handed out no block and the command was written
    // through a null pointer. The command is now dropped and reported.
    std::printf("Console: no room to queue '%s'\n", text);
    return nullptr;
  }
  line->pNext = nullptr;
  line->pPrev = nullptr;
  std::memcpy(line->text, text, static_cast<std::size_t>(length) + 1);
  return line;
}

void con_CommandBuffer::FreeLine(Line* line) { Con_PoolDelete(Pool(), line); }

void con_CommandBuffer::Add(char* text) {
  char* pieces[kMaxPieces];
  const int count = Split(text, pieces);
  for (int i = 0; i < count; ++i) {
    Line* line = MakeLine(pieces[i]);
    if (line == nullptr) continue;
    line->pPrev = m_pTail;
    if (m_pTail != nullptr) {
      m_pTail->pNext = line;
    } else {
      m_pHead = line;
    }
    m_pTail = line;
  }
}

void con_CommandBuffer::AddFront(char* text) {
  char* pieces[kMaxPieces];
  const int count = Split(text, pieces);
  for (int i = count - 1; i >= 0; --i) {
    Line* line = MakeLine(pieces[i]);
    if (line == nullptr) continue;
    line->pNext = m_pHead;
    if (m_pHead != nullptr) {
      m_pHead->pPrev = line;
    } else {
      m_pTail = line;
    }
    m_pHead = line;
  }
}

void con_CommandBuffer::ExecuteOne() {
  Line* line = m_pHead;
  if (line == nullptr) return;
  m_pHead = line->pNext;
  if (m_pHead != nullptr) {
    m_pHead->pPrev = nullptr;
  } else {
    m_pTail = nullptr;
  }
  char* argv[kMaxWords];
  const int argc = Tokenise(line->text, argv);
  if (!con_AliasTable::Get()->Run(argc, argv) && argc >= 1) {
    con_FunctionSet::Get()->Dispatch(argc, argv);
  }
  FreeLine(line);
}

void con_CommandBuffer::ExecuteAll() {
  while (m_pHead != nullptr) ExecuteOne();
  m_Expansions = 0;
}

bool con_CommandBuffer::NoteAliasExpansion() {
  // mend: an alias whose expansion runs itself again kept the queue busy for ever.
  // Expansions are counted until the queue empties; past the limit an alias no longer
  // expands, so the queue drains.
  if (m_Expansions >= kMaxAliasExpansions) return false;
  ++m_Expansions;
  return true;
}

// ---------------------------------------------------------------------------------------
// Scripts

bool Con_IsDiscName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  if (name[0] == '\\' || name[0] == '/') return false;
  if (std::strchr(name, ':') != nullptr) return false;
  const char* part = name;
  for (const char* p = name;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (*p == '\0') return true;
      part = p + 1;
    }
  }
}

void con_CommandBuffer::RunLines(char* text, int length) {
  // Every line break becomes a terminator; each non-empty line then runs at once,
  // together with whatever was queued before it.
  int lastBreak = -1;
  for (int i = 0; i < length; ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      text[i] = '\0';
      lastBreak = i;
    }
  }
  int start = 0;
  while (start <= lastBreak) {
    char* line = text + start;
    start += static_cast<int>(std::strlen(line)) + 1;
    if (start > lastBreak + 1) start = lastBreak + 1;  // a 0 byte inside the line
    if (line[0] != '\0') {
      Add(line);
      ExecuteAll();
    }
  }
  // mend: a last line without a line break went through a 208-byte buffer without a
  // length check. It is now copied into a block of its own size.
  const int rest = length - (lastBreak + 1);
  if (rest > 0 && text[lastBreak + 1] != '\0') {
    char* last = static_cast<char*>(Mem_Alloc(rest + 1));
    if (last == nullptr) return;
    std::memcpy(last, text + lastBreak + 1, static_cast<std::size_t>(rest));
    last[rest] = '\0';
    Add(last);
    ExecuteAll();
    Mem_Free(last);
  }
}

int con_CommandBuffer::CmdExec(int argc, char** argv) {
  if (argc < 2) return -1;
  const char* name = argv[1];
  // mend: any name was loaded, so a script or a key binding could run a file from
  // outside the disc (a device prefix, an absolute path, ".."). Such names now fail
  // like a missing file.
  if (!Con_IsDiscName(name)) return -1;
  // mend: a script that runs itself (directly or through others) nested without end
  // and overflowed the stack. Nesting is now limited; a deeper exec fails.
  if (m_ExecDepth >= kMaxExecDepth) return -1;
  int size = 0;
  char* text = static_cast<char*>(fs_FileSystem::Get().Load(name, &size));
  if (text == nullptr) return -1;
  ++m_ExecDepth;
  RunLines(text, size);
  --m_ExecDepth;
  Mem_Free(text);
  return 0;
}

int con_CommandBuffer::ExecStream(io_Stream* stream) {
  // mend: lines were read into a 400-byte buffer without a length check. The buffer
  // now grows with the line.
  int capacity = 400;
  char* line = static_cast<char*>(Mem_Alloc(capacity));
  if (line == nullptr) return 0;
  int length = 0;
  for (;;) {
    const bool atEnd = stream->Available() <= 0;
    const int c = atEnd ? 0 : stream->ReadByte();
    if (c == '\n' || c == '\r' || c == 0) {
      if (length > 0) {
        line[length] = '\0';
        Add(line);
        ExecuteAll();
        length = 0;
      }
      if (atEnd) break;
      continue;
    }
    if (length + 1 >= capacity) {
      char* grown = static_cast<char*>(Mem_Alloc(capacity * 2));
      if (grown == nullptr) break;
      std::memcpy(grown, line, static_cast<std::size_t>(length));
      Mem_Free(line);
      line = grown;
      capacity *= 2;
    }
    line[length++] = static_cast<char>(c);
  }
  Mem_Free(line);
  return 0;
}

void Con_ExecScript(const char* name) {
  // mend: the command was built in 208 bytes without a length check; it is now built
  // in a block of its own size.
  static const char kPrefix[] = "con::exec ";
  const std::size_t length = std::strlen(name);
  char* command = static_cast<char*>(Mem_Alloc(static_cast<int>(sizeof kPrefix + length)));
  if (command == nullptr) return;
  std::memcpy(command, kPrefix, sizeof kPrefix - 1);
  std::memcpy(command + sizeof kPrefix - 1, name, length + 1);
  con_CommandBuffer* buffer = con_CommandBuffer::Get();
  buffer->Add(command);
  buffer->ExecuteAll();
  Mem_Free(command);
}
