/*
 * Keeps committed console input as pool copies in a 256-slot ring indexed by m_Write, with the
 * edit line drawn from the same pool. When the pool is full, AddLine frees ring slots, oldest
 * first, to make room.
 */
#include "core/console/con_History.h"

#include <cstring>

#include "core/console/con_Function.h"
#include "core/console/con_FunctionSet.h"
#include "core/memory/mem_Pool.h"

mem_Pool& con_History::Pool() {
  // A function-local static, built on first use and shared by every instance.
  static mem_Pool pool("con_InputLine");
  return pool;
}

con_History::con_History(int poolBytes) {
  Pool().Init(poolBytes);
  m_pEditLine = static_cast<char*>(Pool().Alloc(kEditLineSize));
  // If the pool cannot supply the edit line it stays null, and Commit then does nothing.
  if (m_pEditLine != nullptr) std::memset(m_pEditLine, 0, kEditLineSize);
  con_FunctionSet::Get()->Insert(
      new con_MemberFunction<con_History>("con", "history", this, &con_History::CmdHistory));
  Commit();
}

con_History::~con_History() {
  for (int i = 0; i < kLines; ++i) FreeLine(i);
  if (m_pEditLine != nullptr) Pool().Free(m_pEditLine);
  m_pEditLine = nullptr;
  Pool().Release();
}

int con_History::CmdHistory(int, char**) { return 0; }

void con_History::FreeLine(int i) {
  if (m_Lines[i] != nullptr) Pool().Free(m_Lines[i]);
  m_Lines[i] = nullptr;
}

void con_History::Commit() {
  if (m_pEditLine == nullptr) return;
  if (m_pEditLine[0] != '\0') AddLine(m_pEditLine);
  std::memset(m_pEditLine, 0, kEditLineSize);
  m_Cursor = 0;
}

void con_History::AddLine(const char* text) {
  // The write slot is freed first, since the ring overwrites its oldest line there.
  FreeLine(m_Write);
  const std::size_t bytes = std::strlen(text) + 1;
  // This keeps the int cast for Alloc from overflowing.
  if (bytes > 0x7FFFFFFF) return;
  char* copy = static_cast<char*>(Pool().Alloc(static_cast<int>(bytes)));
  // While the pool is full, the oldest lines go first: the slots after the write
  // index, round the ring.
  for (int attempt = 1, oldest = (m_Write + 1) % kLines; copy == nullptr && attempt < kLines;
       ++attempt, oldest = (oldest + 1) % kLines) {
    FreeLine(oldest);
    copy = static_cast<char*>(Pool().Alloc(static_cast<int>(bytes)));
  }
  if (copy == nullptr) return;
  std::memcpy(copy, text, bytes);
  m_Lines[m_Write] = copy;
  m_Write = (m_Write + 1) % kLines;
  // Browsing restarts at the newest end after each stored line.
  m_Browse = m_Write;
}
