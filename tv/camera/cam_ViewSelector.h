// A player's place in one list of view modes. The derived selectors differ only in the
// list they bind; a mode absent from the list starts the selector at index 0.
#pragma once

#include "tv/camera/cam_ViewPositionLists.h"

class cam_ViewSelector {
 public:
  cam_ViewSelector(const cam_ViewPositionList* list, int mode) : m_pList(list) { SetMode(mode); }
  virtual ~cam_ViewSelector() = default;

  // index = the first entry equal to mode; 0 when the list does not hold it.
  void SetMode(int mode);
  // The first entry equal to mode, or the list's length when it does not hold it.
  int Find(int mode) const;

  const cam_ViewPositionList& List() const { return *m_pList; }
  unsigned Index() const { return m_Index; }
  void SetIndex(unsigned index) { m_Index = index; }
  // The entry at the index; -1 when the index lies past the end.
  int Current() const;

 private:
  const cam_ViewPositionList* m_pList;
  unsigned m_Index = 0;
};

class cam_RaceViewSelector : public cam_ViewSelector {
 public:
  explicit cam_RaceViewSelector(int mode) : cam_ViewSelector(&cam_ViewPositionLists::Get()->RaceList(), mode) {}
};
class cam_SplitViewSelector : public cam_ViewSelector {
 public:
  explicit cam_SplitViewSelector(int mode) : cam_ViewSelector(&cam_ViewPositionLists::Get()->SplitList(), mode) {}
};
class cam_DirectorViewSelector : public cam_ViewSelector {
 public:
  explicit cam_DirectorViewSelector(int mode)
      : cam_ViewSelector(&cam_ViewPositionLists::Get()->DirectorList(), mode) {}
};
class cam_ReplayViewSelector : public cam_ViewSelector {
 public:
  explicit cam_ReplayViewSelector(int mode) : cam_ViewSelector(&cam_ViewPositionLists::Get()->ReplayList(), mode) {}
};
class cam_SplitReplayViewSelector : public cam_ViewSelector {
 public:
  explicit cam_SplitReplayViewSelector(int mode)
      : cam_ViewSelector(&cam_ViewPositionLists::Get()->SplitReplayList(), mode) {}
};
