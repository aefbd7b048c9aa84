/*
 * Keeps one selector pointer and one cycling flag in each of two slots: player 0 uses slot 0 and
 * any other player uses slot 1. It turns button steps into SetViewMode calls on the derived
 * camera. Each step syncs the selector with the car view, computes an index from the list length,
 * writes that index back and applies its mode.
 */
#include "tv/camera/cam_PlayerView.h"

#include "core/maths/crt_Random.h"
#include "hud/hud_CarView.h"

cam_PlayerView::cam_PlayerView(const char* name) : cam_RaceCamera(name) {}

cam_ViewSelector* cam_PlayerView::Selector(int player) const { return m_pSelector[Slot(player)]; }

void cam_PlayerView::UseSelector(int player, cam_ViewSelector* selector) {
  const int p = Slot(player);
  // A null selector or disabled cycling leaves the previous selector installed.
  if (!m_CyclingEnabled[p] || selector == nullptr) return;
  m_pSelector[p] = selector;
  const int mode = selector->Current();
  // A negative Current() installs the list but leaves the view mode unchanged.
  if (mode >= 0) SetViewMode(player, mode);
}

void cam_PlayerView::SetCyclingEnabled(int player, int flag) { m_CyclingEnabled[Slot(player)] = flag; }

int cam_PlayerView::IsCyclingEnabled(int player) const { return m_CyclingEnabled[Slot(player)]; }

void cam_PlayerView::SyncSelector(int player) {
  cam_ViewSelector* selector = m_pSelector[Slot(player)];
  hud_CarView* view = GetCarView(player);
  if (selector == nullptr || view == nullptr) return;
  const int mode = view->GetViewMode();
  // Mode 4 is skipped so looking back never moves the index, and the selector keeps the position
  // held before it.
  if (mode == 4) return;
  selector->SetIndex(static_cast<unsigned>(selector->Find(mode)));
}

int cam_PlayerView::NextPosition(int player) {
  cam_ViewSelector* selector = m_pSelector[Slot(player)];
  if (selector == nullptr || !m_CyclingEnabled[Slot(player)]) return 0;
  SyncSelector(player);
  const unsigned n = static_cast<unsigned>(selector->List().Length());
  // With 3 entries at index 2, (2 + 1) % 3 = 0, so the call reports a wrap by returning 1.
  const unsigned index = (selector->Index() + 1) % n;
  selector->SetIndex(index);
  SetViewMode(player, selector->List()[static_cast<int>(index)]);
  return index == 0 ? 1 : 0;
}

int cam_PlayerView::PreviousPosition(int player) {
  cam_ViewSelector* selector = m_pSelector[Slot(player)];
  if (selector == nullptr || !m_CyclingEnabled[Slot(player)]) return 0;
  SyncSelector(player);
  const unsigned n = static_cast<unsigned>(selector->List().Length());
  // Stepping back from 0 lands on n - 1 and reports a wrap. With 3 entries, index 0 moves to 2.
  const unsigned index = selector->Index() == 0 ? n - 1 : selector->Index() - 1;
  selector->SetIndex(index);
  SetViewMode(player, selector->List()[static_cast<int>(index)]);
  return index == n - 1 ? 1 : 0;
}

void cam_PlayerView::RandomPosition(int player) {
  cam_ViewSelector* selector = m_pSelector[Slot(player)];
  if (selector == nullptr || !m_CyclingEnabled[Slot(player)]) return;
  const int n = selector->List().Length();
  // In single precision a draw near 2^31 rounds up to n: the last entry is taken then.
  int index = static_cast<int>(static_cast<float>(crt::rand()) * static_cast<float>(n) * (1.0f / 2147483648.0f));
  // With n = 3, a draw of 2147483647 becomes 2147483648.0f, scales to exactly 3.0 and is clamped
  // to 2. A draw of 1073741824 gives 1.5, which truncates to 1.
  if (index >= n) index = n - 1;
  selector->SetIndex(static_cast<unsigned>(index));
  SetViewMode(player, selector->List()[index]);
}

int cam_PlayerView::CurrentPosition(int player) {
  // The sync runs first so Current() reflects any mode the car view chose on its own.
  SyncSelector(player);
  cam_ViewSelector* selector = m_pSelector[Slot(player)];
  hud_CarView* view = GetCarView(player);
  // mend: a mode absent from the list leaves the index one past its end, where there is
  // no entry to read; the car view's own mode is returned instead.
  if (selector != nullptr) {
    const int mode = selector->Current();
    if (mode >= 0) return mode;
  }
  return view != nullptr ? view->GetViewMode() : 0;
}
