// The fixed lists of view modes a player's view button steps through, one per situation:
// one player racing {0, 1, 2}, the split screen racing {6, 8, 7}, one player with the TV
// director {1, 3, 4}, one player's replay {1, 0, 3, 4}, the split screen's replay
// {6, 8, 10}. Built once; constant data, so nothing is allocated or freed.
#pragma once

struct cam_ViewPositionList {
  static constexpr int kCapacity = 4;
  int modes[kCapacity];
  int count;

  int Length() const { return count; }
  int operator[](int i) const { return modes[i]; }
};

class cam_ViewPositionLists {
 public:
  static const cam_ViewPositionLists* Get();

  const cam_ViewPositionList& DirectorList() const { return m_Director; }
  const cam_ViewPositionList& RaceList() const { return m_Race; }
  const cam_ViewPositionList& SplitList() const { return m_Split; }
  const cam_ViewPositionList& ReplayList() const { return m_Replay; }
  const cam_ViewPositionList& SplitReplayList() const { return m_SplitReplay; }

 private:
  cam_ViewPositionList m_Director{{1, 3, 4, 0}, 3};
  cam_ViewPositionList m_Race{{0, 1, 2, 0}, 3};
  cam_ViewPositionList m_Split{{6, 8, 7, 0}, 3};
  cam_ViewPositionList m_Replay{{1, 0, 3, 4}, 4};
  cam_ViewPositionList m_SplitReplay{{6, 8, 10, 0}, 3};
};
