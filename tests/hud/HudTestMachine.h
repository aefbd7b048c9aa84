// A fresh machine for the HUD's tests: the core, the renderer and the HUD's start-ups,
// the console initialised and the render device up, with a disc holding the string
// tables, the fonts and the HUD's files (the demo disc's writers); plus input events
// handed to the event system's queue, and the golden-picture check.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/console/con_Console.h"
#include "core/input/evt_Event.h"
#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/iop/iop_Modules.h"
#include "core/system/Region.h"
#include "core/system/sys_StartUp.h"
#include "core/text/loc_StringTable.h"
#include "hud/Hud_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "tests/support/DiscImage.h"
#include "tests/support/GoldenImage.h"
#include "tools/font/FontWriter.h"
#include "tools/hud/HudAtlas.h"
#include "tools/hud/ScreenBitmaps.h"
#include "tools/hud/RpmBarsWriter.h"
#include "tools/hud/TrackMaps.h"
#include "tools/iso/IsoTree.h"
#include "tools/strings/StringTableWriter.h"

// The HUD's disc files: the string tables, the fonts (all but the microbus font when
// microbus is false) and the HUD's bitmaps, with the demo "rpmBars.txt" when bars is set.
inline void AddHudDisc(iso::Tree& t, bool bars = true, bool microbus = true) {
  strings::AddLanguageFiles(t);
  for (const font::FontDesign& design : font::DemoFonts()) {
    if (microbus || design.name != "fonts\\microbus") font::AddFont(t, design);
  }
  hudfiles::AddHudBitmaps(t);
  hudfiles::AddScreenBitmaps(t);
  if (bars) hudfiles::AddRpmBars(t);
  // The track map of the goldens: row 10 from its circuit (monza, introNo 10), and the dot.
  t.AddFile(hudfiles::TrackMapName(10), hudfiles::TrackMapBytes(10, circuit::Generate(11)));
  t.AddFile("maps\\blobs.dmp", hudfiles::BlobBytes());
}

// The disc of the HUD's tests, built once per process.
inline const iso::Tree& HudDisc() {
  static const iso::Tree* tree = [] {
    iso::Tree* t = new iso::Tree;
    AddHudDisc(*t);
    return t;
  }();
  return *tree;
}

// The string tables of the region's language list (as the front end's boot loads them).
inline void LoadLanguages() {
  loc_StringTable::Destroy();
  loc_StringTable::Get()->LoadFile(g_Region == 2 ? "Resource\\LanguageJ.txt" : "Resource\\Languages.txt");
}

// Runs body on a fresh machine with the HUD's disc (or the given one) in the drive.
inline void RunHudMachine(const std::function<void()>& body, const iso::Tree* disc = nullptr,
                          const std::string& inputScript = "") {
  const host::RunResult r = testsupport::RunMachineWithDisc(
      "hud", disc != nullptr ? disc : &HudDisc(), {},
      [&] {
    Sys_StartUp();
    Render_StartUp();
    Hud_StartUp();
    iop_Modules::Get();
    con_Console::Get()->Init();
    if (Renderer::Get()->Init() != 1) return 1;
    LoadLanguages();
    body();
    return ::testing::Test::HasFailure() ? 2 : 0;
  }, true, inputScript);
  EXPECT_EQ(r.status, 0) << r.text;
}

// Input events through the event system's table in force, as a frame's dispatch hands
// them on.
inline void Dispatch(evt_Event* event) {
  evt_EventQueue* queue = evt_EventQueue::Get();
  queue->Push(event);
  evt_EventSystem::Get()->Dispatch(queue);
}

// A pad event of port with the held buttons (a held button's bit is 0 in the word).
inline void PadEvent(int port, u16 held) {
  evt_PadEvent* e = new evt_PadEvent(port);
  const u16 word = static_cast<u16>(~held);
  e->m_Data[2] = static_cast<u8>(word & 0xFF);
  e->m_Data[3] = static_cast<u8>(word >> 8);
  Dispatch(e);
}

inline void WheelEvent(int wheel, u32 buttons, int hat) {
  evt_WheelEvent* e = new evt_WheelEvent(wheel);
  e->m_Data[9] = static_cast<u8>(hat);
  for (int i = 0; i < 4; ++i) e->m_Data[12 + i] = static_cast<u8>(buttons >> (8 * i));
  Dispatch(e);
}

inline void KeyEvent(int code, bool press) {
  evt_KeyEvent* e = new evt_KeyEvent;
  e->m_Record.flags = press ? 0x80 : 0;
  e->m_Record.key = static_cast<s8>(code);
  Dispatch(e);
}

inline void AnalogEvent(int x, int y, int button0 = 0) {
  evt_JoystickEvent* e = new evt_JoystickEvent;
  e->m_Record.x = x;
  e->m_Record.y = y;
  e->m_Record.buttons[0] = button0;
  Dispatch(e);
}

// Pad buttons as the game reads them (the word's bits).
inline constexpr u16 kStart = 0x0008, kUp = 0x0010, kRight = 0x0020, kDown = 0x0040, kLeft = 0x0080,
                     kCircle = 0x2000, kCross = 0x4000;

inline void ExpectHudGolden(const host::gs::Picture& picture, const std::string& name) {
  testsupport::ExpectGolden(picture, std::string(VANTRA_HUD_GOLDEN_DIR) + "/" + name);
}
