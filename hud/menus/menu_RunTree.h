// Menu trees: a menu is a table of rows, each leaving the menu, descending into a
// sub-menu or calling an action with the application; menu_RunTree walks such a tree
// with one list menu at a time, rebuilt after every action so that its effect shows.
//
// The actions take the application (game/, above this library) as their context; the
// runner only hands it on. The runner takes the client's session kind as a value: in
// the one-player time attack (kind 9) it returns at once.
#pragma once

class game_Application;
struct menu_Descriptor;

using menu_Action = void (*)(game_Application* context);

// One row of a menu table.
struct menu_ActionRow {
  enum Kind { kLeave = 0, kSubMenu = 1, kAction = 2 };
  int text;  // text id of the row's item
  int kind;
  const menu_Descriptor* subMenu;  // kind 1
  menu_Action action;              // kind 2
};

// One menu of a tree.
struct menu_Descriptor {
  int title;  // text id
  int rowCount;
  const menu_ActionRow* rows;
};

void menu_RunTree(const menu_Descriptor* descriptor, game_Application* context, int sessionKind);

// Runs one menu of the tree and returns the chosen row's index: by default a list menu
// (title, the rows' texts, layout 0, cancel allowed). Tests hand in a chooser of their
// own; null restores the list menu.
using menu_TreeChooser = int (*)(int title, const int* texts, int count);
void menu_SetTreeChooser(menu_TreeChooser chooser);
