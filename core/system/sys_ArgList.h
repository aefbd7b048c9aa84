// The program's own copy of its command-line arguments: the program's entry builds it
// before it looks for its switches and frees it when it returns.
#pragma once

#include <vector>

class sys_ArgList {
 public:
  // A heap copy of each of the argc texts, in order (nothing when argc is 0 or less).
  sys_ArgList(int argc, char** argv);
  ~sys_ArgList();
  sys_ArgList(const sys_ArgList&) = delete;
  sys_ArgList& operator=(const sys_ArgList&) = delete;

  int Count() const { return m_Count; }
  const char* Arg(int i) const { return m_Args[static_cast<std::size_t>(i)]; }

 private:
  int m_Count;
  std::vector<char*> m_Args;
};
