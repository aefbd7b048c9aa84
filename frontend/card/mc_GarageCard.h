// The garage's memory cards: the card manager itself, with the game's file kind and the
// region's icon file (written with the save directory) as the directory's probe.
#pragma once

#include "core/system/Region.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/card/mc_SaveFiles.h"
#include "hud/garage/garage_Card.h"

class mc_GarageCard : public garage_Card {
 public:
  int IsCardPresent(int port) override { return mc_Manager::IsCardPresent(port); }
  int PeekCardPresent(int port) override { return mc_Manager::PeekCardPresent(port); }
  int IsFormatted(int port) override { return mc_Manager::IsFormatted(port); }
  int IsIdle(int port) override { return mc_Manager::IsIdle(port); }
  int HasFailed() override { return mc_Manager::HasFailed(); }
  int GetFreeBytes(int port) override { return mc_Manager::GetFreeBytes(port); }
  void RequestLoad(int port, const char* name, void* buffer, int size) override {
    mc_Manager::RequestLoad(port, name, mc_Manager::kKindGame, buffer, size);
  }
  void RequestSave(int port, const char* name, const void* data, int size) override {
    mc_Manager::RequestSave(port, name, mc_Manager::kKindGame, data, size);
  }
  void Cancel(int port) override { mc_Manager::Cancel(port); }
  void LoadIcon() override { mc_Manager::LoadIcon(); }
  void FreeIcon() override { mc_Manager::FreeIcon(); }
  void RequestFormat(int port) override { mc_Manager::RequestFormat(port); }
  const char* SaveDirectoryProbe() override { return mc_IconFileName(g_Region); }
};
