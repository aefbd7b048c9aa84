// The list menus shown over the race (pause menu, option menus, confirmations, time-
// attack prompts): a dialog that shows a gold title on a sliding strip above a dark
// band with one centred line per item, lets the player move a pulsing highlight up and
// down with the pad or wheel, and returns the index of the chosen item (0 after a
// cancel with Start). Laid out on the 512 x 512 screen, centred on x = 256: the band's
// top is at y 183, item i's line at 183 + 10 + (i + 1) x (line height + 5).
//
// It opens and closes with an animation in phases of P = 0.11662 s: 1 the title strip
// slides in from the left, 2 the title fades in, 3 the band grows from the centre, 4
// the item texts fade in one after another, 5 open (highlight strips active). The
// player may choose during the opening; the destructor runs a second modal loop for the
// closing animation (phases 5 down to 0), ignoring any choice.
//
// Region 2 lays texts out in upper case in the jig font, and Circle chooses like Cross.
// The pause menu (title 90) ignores the release of the Start press that opened it.
#pragma once

#include "hud/gui/Dialog.h"
#include "hud/gui/gui_Widget.h"

class Font;
class TextObject;
class menu_ListMenu;

// A widget showing one string-table text.
class menu_TextItem : public gui_Window {
 public:
  menu_TextItem(Font* font, int textId, int x, int y, int w, int h);
  menu_TextItem(int textId, int x, int y, int w, int h);
  ~menu_TextItem() override;
  void Draw(int state) override;

  int m_TextId;
  TextObject* m_pText;
};

// An item of a list menu: its w is the highlight strip's current width.
class menu_ListItem : public menu_TextItem {
 public:
  menu_ListItem(menu_ListMenu* menu, int index, int a, int b);
  void Draw(int state) override;
  // Sets the menu's result to the item's index.
  int Activate() override;

  int m_Index;
  menu_ListMenu* m_pMenu;
  int m_StripX = 256;
};

class menu_ListMenu : public Dialog {
 public:
  static constexpr float kPhase = 0.11662f;
  static constexpr float kItemStagger = 0.13328f;

  // a x b + c x d enlarge the band; a x b also moves the items down. The item texts
  // must outlive the menu.
  menu_ListMenu(int title, const int* itemTexts, int count, int a, int b, int c, int d, int cancelAllowed);
  // Plays the closing animation (a second modal loop), then goes.
  ~menu_ListMenu() override;

  void Open(gui_DialogLayer* layer) override;
  bool IsDone() override;
  void Close(gui_DialogLayer* layer) override;
  void Draw() override;
  void DrawOverlay() override;
  using Dialog::Update;
  void Update() override;
  void OnPadButtons(int port, evt_Event* event) override;
  void OnWheelButtons(int wheel, evt_Event* event) override;
  // The modal loop, then the result.
  virtual int Run();

  void StartClose();
  void SetItemEnabled(int index, int flag);
  void SetItemText(int index, int textId);
  void DrawTitleStrip(int x, int y, int tw, u32 colour);
  // The menu's font: microbus, or jig in region 2.
  static Font* MenuFont();
  // D, the time of the item fade (phase 4) for count items.
  static float ItemFadeTime(int count);

  int Result() const { return m_Result; }
  void SetResult(int result) { m_Result = result; }
  int Phase() const { return m_Phase; }
  int Direction() const { return m_Direction; }
  float PhaseTime() const { return m_PhaseTime; }
  int Top() const { return m_Top; }
  int Height() const { return m_Height; }
  int Count() const { return m_Count; }
  int CancelArmed() const { return m_CancelArmed; }
  menu_ListItem* Item(int i) const { return m_ppItems != nullptr && i >= 0 && i < m_Count ? m_ppItems[i] : nullptr; }
  const int* ItemTexts() const { return m_pItemTexts; }
  float LineHeight() const;

 protected:
  u32 m_BackdropColour = 0x99000000u;  // black at 60 % alpha
  int m_Top = 183;
  int m_Height = 0;
  int m_CancelAllowed;
  int m_Title;
  int m_LayoutA;
  int m_LayoutB;
  const int* m_pItemTexts;
  TextObject* m_pTitleText;
  menu_ListItem** m_ppItems = nullptr;
  int m_Count;
  int m_Result = -1;
  int m_CancelArmed;
  int m_Phase = 0;
  int m_Direction = 1;
  float m_PhaseTime = 0.0f;
  float m_LastTime = 0.0f;
};

// host: forgets the list menus' input state of the previous machine.
void menu_ForgetMachine();
