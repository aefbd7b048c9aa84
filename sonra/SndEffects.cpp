#include "sonra/SndEffects.h"

#include "sonra/SndSpu.h"
#include "sonra/snd_SoundFiles.h"

namespace {

SndSample* g_FrontEnd[snd::kSndFrontEndBankCount] = {};
SndVoiceSet* g_Set = nullptr;
SndVoice* g_Held = nullptr;
SndVoice* g_Long = nullptr;

constexpr std::uint16_t kShortPriority = 1;
constexpr std::uint16_t kLongPriority = 2;

// A voice of the set for the bank at full volume and its own pitch, started; null when
// none is free or the bank is missing.
SndVoice* Start(SndSample* bank, std::uint16_t priority) {
  if (bank == nullptr) return nullptr;
  SndVoice* v = SndVoiceSet_Allocate(g_Set, bank, priority);
  if (v == nullptr) return nullptr;
  SndVoice_SetVolume(v, 0x3FFF, 0x3FFF);
  SndVoice_SetPitch(v, 4096);
  SndVoice_Play(v);
  return v;
}

}  // namespace

void SndBank_LoadFrontEnd() {
  for (int n = 0; n < snd::kSndFrontEndBankCount; ++n) {
    g_FrontEnd[n] = SndBank_Load(snd::kSndFrontEndBanks[static_cast<std::size_t>(n)], kSndBankUpload);
    const int volume = snd::kSndFrontEndBankVolumes[static_cast<std::size_t>(n)];
    if (g_FrontEnd[n] != nullptr) SndBank_SetVolume(g_FrontEnd[n], volume > 1024 ? 1024 : volume);
  }
}

SndSample* SndBank_FrontEnd(int n) {
  return n >= 0 && n < snd::kSndFrontEndBankCount ? g_FrontEnd[n] : nullptr;
}

void SndEffects_SetVoiceSet(SndVoiceSet* set) { g_Set = set; }
void SndEffects_ClearVoiceSet() { g_Set = nullptr; }
SndVoiceSet* SndEffects_VoiceSet() { return g_Set; }

void SndFrontEnd_Play(int n) {
  if (n < 0 || n > 17 || n == 4) return;
  SndVoice* previous = g_Long;
  g_Long = nullptr;
  if (n == 3 || (n >= 5 && n <= 8)) {
    g_Long = Start(g_FrontEnd[n], kLongPriority);
  } else if (n == 16) {
    Start(g_FrontEnd[17], kShortPriority);
  } else if (n == 17) {
    for (int i = 0; i < 3; ++i) Start(g_FrontEnd[16], kShortPriority);
  } else {
    Start(g_FrontEnd[n], kShortPriority);
  }
  if (previous != nullptr) SndVoice_Stop(previous);
  SndSpu_CommitSwitches();
}

void SndFrontEnd_PlayHeld(int n) {
  SndVoice* v = Start(SndBank_FrontEnd(n), kLongPriority);
  if (v != nullptr) g_Held = v;
  SndSpu_CommitSwitches();
}

void SndFrontEnd_StopHeld() {
  if (g_Held == nullptr) return;
  SndVoice_Stop(g_Held);
  g_Held = nullptr;
  SndSpu_CommitSwitches();
}

void SndEffects_ResetData() {
  for (SndSample*& bank : g_FrontEnd) bank = nullptr;
  g_Set = nullptr;
  g_Held = nullptr;
  g_Long = nullptr;
}
