#include "soundclient/snd_Interface.h"

namespace {

snd_Interface* s_pInterface = nullptr;

}  // namespace

snd_Interface* snd_Interface::Get() {
  if (!s_pInterface) s_pInterface = new snd_Interface;
  return s_pInterface;
}

void snd_Interface::Destroy() {
  delete s_pInterface;
  s_pInterface = nullptr;
}

void snd_Interface::ForgetMachine() { s_pInterface = nullptr; }
