// The front end's own data on a test disc, and a machine with every page built on it:
// the set-up most screen tests share.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "FrontEndTestMachine.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "tools/frontend/CardIcon.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/iso/IsoTree.h"
#include "tools/strings/StringTableWriter.h"

// The string tables, the front end's pictures and fonts, 17 square track outlines and
// the memory-card icon; built once.
inline const iso::Tree& FrontEndTestDisc() {
  static const iso::Tree tree = [] {
    iso::Tree t;
    strings::AddLanguageFiles(t);
    std::vector<fedata::Outline> outlines(17, fedata::Outline{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    fedata::AddFrontEndData(t, outlines);
    fedata::AddCardIcon(t);
    return t;
  }();
  return tree;
}

// Runs body on a front-end machine with the strings, fonts, texture pack and every page
// built (before runs first, for machine state the pages read); releases them after.
inline void WithFrontEndPages(const std::function<void()>& body, const std::function<void()>& before = {}) {
  RunFrontEnd(FrontEndTestDisc(), [&] {
    if (before) before();
    fe_ResetTextureMemory();
    loc_StringTable::Get()->LoadFile("Resource\\Languages.txt");
    ASSERT_EQ(FEGFont::Init(), 1);
    ASSERT_EQ(fe_LoadTexturePack(), 1);
    const char* failed = nullptr;
    ASSERT_EQ(fe_BuildPages(&failed), 1) << failed;
    body();
    fe_ReleasePages();
    fe_FreeFonts();
    fe_UnloadTexturePack();
  });
}

// One frame of the current screen's handler with the button mask held (no tick, no
// drawing), and a press: one frame held, one released.
inline void HandlerFrame(u32 buttons) {
  g_FePrevButtons = g_FeButtons;
  g_FeButtons = buttons;
  if (g_ScreenHandler) g_ScreenHandler(0);
}
inline void HandlerPress(u32 button) {
  HandlerFrame(button);
  HandlerFrame(0);
}
