// The option menus the pause loop runs over the race: the pausing player's driving aids,
// next-corner sign and speed unit (menu_Options), commentary and radio (menu_SoundOptions),
// music and its track in America's quick race (menu_SoundOptionsAlt), and the TV
// director's own choice of the car shown (menu_DirectorOptions).
//
// Each is a list menu over a row table: row 0 leaves, every other row flips or cycles a
// setting at once and writes it into g_Options. Before each run of the dialog the menu
// refreshes the rows' texts (each setting has one text per state), so the dialog is run
// again after every action and shows the new state.
#pragma once

#include "hud/gui/menu_ListMenu.h"
#include "hud/menus/menu_RunTree.h"

class game_Application;
class tv_Director;
class vantrasv_CarDynamics;

// The shared run loop and row table of the four menus.
class menu_OptionMenu : public menu_ListMenu {
 public:
  menu_OptionMenu(game_Application* context, int title, const menu_ActionRow* rows, int count, int* texts);
  // Refresh, run, act, until the back row is chosen (or the session ends).
  int Run() override;
  virtual void Refresh() = 0;

 protected:
  // Sets row i's text in the item array and on the item.
  void SetRowText(int i, int text);

  game_Application* m_pContext;
  const menu_ActionRow* m_pRows;
  int* m_pTexts;
};

class menu_Options : public menu_OptionMenu {
 public:
  // twoPlayer: the race counts two players; player: the pausing player (0 or 1).
  menu_Options(game_Application* context, int twoPlayer, int player);
  void Refresh() override;
  void Open(gui_DialogLayer* layer) override;

  // The first car of the server's list with a controller whose player number is the
  // menu's player index.
  static vantrasv_CarDynamics* FindPlayerCar(game_Application* context);
  static void ToggleAbs(game_Application* context);
  static void ToggleAntiWheelspin(game_Application* context);
  static void ToggleAutomaticGears(game_Application* context);
  static void ToggleCornerSign(game_Application* context);
  static void ToggleSpeedUnit(game_Application* context);
  static const int* Texts();
};

class menu_SoundOptions : public menu_OptionMenu {
 public:
  explicit menu_SoundOptions(game_Application* context);
  void Refresh() override;
  void Open(gui_DialogLayer* layer) override;
  static void ToggleCommentary(game_Application* context);
  static void ToggleRadio(game_Application* context);
  static const int* Texts();
};

class menu_SoundOptionsAlt : public menu_OptionMenu {
 public:
  explicit menu_SoundOptionsAlt(game_Application* context);
  void Refresh() override;
  void Open(gui_DialogLayer* layer) override;
  static void ToggleMusic(game_Application* context);
  static void NextTrack(game_Application* context);
  static const int* Texts();
};

class menu_DirectorOptions : public menu_OptionMenu {
 public:
  explicit menu_DirectorOptions(game_Application* context);
  void Refresh() override;
  static void ToggleAutoSwitch(game_Application* context);
  static const int* Texts();

 private:
  tv_Director* m_pDirector;
};
