/*
 * Walks a menu tree one menu at a time. Each pass copies the current menu's row texts into a heap
 * array and asks the chooser for an index: either the hook set by menu_SetTreeChooser, or a fresh
 * list menu that is deleted after use. The chosen row then ends the walk, replaces the current
 * menu with its sub-menu, or calls its action and shows the same menu again. Leaving a sub-menu
 * ends the whole walk, because nothing returns to the parent.
 */
#include "hud/menus/menu_RunTree.h"

#include "hud/gui/menu_ListMenu.h"
#include "soundclient/snd_Interface.h"

namespace {

constexpr int kOnePlayerTimeAttack = 9;
constexpr int kTreeOpenEffect = 16;

int RunListMenu(int title, const int* texts, int count) {
  menu_ListMenu* menu = new menu_ListMenu(title, texts, count, 0, 0, 0, 0, 1);
  const int chosen = menu->Run();
  delete menu;
  return chosen;
}

menu_TreeChooser s_Chooser = nullptr;

}  // namespace

void menu_SetTreeChooser(menu_TreeChooser chooser) { s_Chooser = chooser; }

void menu_RunTree(const menu_Descriptor* descriptor, game_Application* context, int sessionKind) {
  if (sessionKind == kOnePlayerTimeAttack || descriptor == nullptr) return;
  snd_Interface::Get()->PlayFrontEnd(kTreeOpenEffect);
  int* texts = nullptr;
  int capacity = 0;
  for (;;) {
    const int count = descriptor->rowCount;
    // The buffer only grows: menus of 3 then 5 rows reallocate once, and a later 2-row menu reuses
    // it.
    if (count > capacity) {
      delete[] texts;
      texts = new int[count];
      capacity = count;
    }
    for (int i = 0; i < count; ++i) texts[i] = descriptor->rows[i].text;
    const int chosen = (s_Chooser != nullptr ? s_Chooser : &RunListMenu)(descriptor->title, texts, count);
    // An index outside the table (no item chosen) leaves the menu.
    if (chosen < 0 || chosen >= count) break;
    const menu_ActionRow& row = descriptor->rows[chosen];
    if (row.kind == menu_ActionRow::kLeave) break;
    if (row.kind == menu_ActionRow::kSubMenu && row.subMenu != nullptr) {
      descriptor = row.subMenu;
    } else if (row.kind == menu_ActionRow::kAction && row.action != nullptr) {
      row.action(context);
    }
  }
  delete[] texts;
}
