// The console's input history: a ring of the last 256 committed input lines and the
// 64-byte edit line, all in the "con_InputLine" pool. The history is not saved.
#pragma once

class mem_Pool;

class con_History {
 public:
  static constexpr int kLines = 256;
  static constexpr int kEditLineSize = 64;

  // Sets up the "con_InputLine" pool with poolBytes, takes the edit line from it,
  // registers con::history and commits the (empty) edit line once.
  explicit con_History(int poolBytes);
  // Frees every line and the edit line and releases the pool.
  ~con_History();
  con_History(const con_History&) = delete;
  con_History& operator=(const con_History&) = delete;

  // Stores the edit line when it is not empty, then clears it.
  void Commit();
  // Stores a copy of text at the write index, freeing the oldest lines while the pool
  // has no room; a text that fits even then is dropped.
  void AddLine(const char* text);

  char* EditLine() { return m_pEditLine; }
  int Cursor() const { return m_Cursor; }
  void ClearCursor() { m_Cursor = 0; }
  // Flips the edit mode flag; returns its new value.
  int FlipEditMode() { return m_EditMode = m_EditMode == 0 ? 1 : 0; }
  int EditMode() const { return m_EditMode; }
  int BrowseIndex() const { return m_Browse; }
  int WriteIndex() const { return m_Write; }
  // Line i of the ring, or null.
  const char* Line(int i) const { return i >= 0 && i < kLines ? m_Lines[i] : nullptr; }

  // con::history has nothing to show.
  int CmdHistory(int argc, char** argv);

  static mem_Pool& Pool();

 private:
  void FreeLine(int i);

  char* m_Lines[kLines] = {};
  char* m_pEditLine = nullptr;
  int m_Cursor = 0;
  int m_Browse = 0;
  int m_Write = 0;
  int m_EditMode = 1;
};
