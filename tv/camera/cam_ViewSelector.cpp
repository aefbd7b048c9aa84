/*
 * Finds, sets and reads a selector's index in its bound list.
 */
#include "tv/camera/cam_ViewSelector.h"

int cam_ViewSelector::Find(int mode) const {
  const int n = m_pList->Length();
  for (int i = 0; i < n; ++i) {
    if ((*m_pList)[i] == mode) return i;
  }
  return n;
}

void cam_ViewSelector::SetMode(int mode) {
  const int i = Find(mode);
  // With the split list {6, 8, 7}, mode 7 gives index 2, while mode 10 gives 3, which is the
  // length, so the index becomes 0.
  m_Index = i < m_pList->Length() ? static_cast<unsigned>(i) : 0u;
}

int cam_ViewSelector::Current() const {
  return m_Index < static_cast<unsigned>(m_pList->Length()) ? (*m_pList)[static_cast<int>(m_Index)] : -1;
}
