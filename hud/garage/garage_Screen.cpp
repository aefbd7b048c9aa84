#include "hud/garage/garage_Screen.h"

garage_Screen* g_GarageScreen = nullptr;

garage_Screen::garage_Screen() { g_GarageScreen = this; }

garage_Screen::~garage_Screen() {
  if (g_GarageScreen == this) g_GarageScreen = nullptr;
}

void garage_Screen::Open() {
  if (m_Open) return;
  m_CloseCountdown = 0;
  m_Open = 1;
}

void garage_Screen::Close() {
  if (!m_Open) return;
  m_Open = 0;
}

void garage_Screen::ForgetMachine() { g_GarageScreen = nullptr; }
