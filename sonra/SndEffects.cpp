#include "sonra/SndEffects.h"

#include "platform/libsd/libsd.h"
#include "sonra/SndSpu.h"
#include "sonra/snd_SoundFiles.h"

namespace {

SndSample* g_FrontEnd[snd::kSndFrontEndBankCount] = {};
SndSample* g_Game[snd::kSndGameBankCount] = {};
int g_Started[snd::kSndGameBankCount] = {};
int g_ReverbOn = 1;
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

void SndBank_LoadGame() {
  for (int n = 0; n < snd::kSndGameBankCount; ++n) {
    g_Game[n] = SndBank_Load(snd::kSndGameBanks[static_cast<std::size_t>(n)], kSndBankUpload);
    const int volume = snd::kSndGameBankVolumes[static_cast<std::size_t>(n)];
    if (g_Game[n] != nullptr) SndBank_SetVolume(g_Game[n], volume > 1024 ? 1024 : volume);
  }
}

SndSample* SndBank_Game(int n) { return n >= 0 && n < snd::kSndGameBankCount ? g_Game[n] : nullptr; }

void SndBank_LoadAll() {
  SndBank_LoadGame();
  SndBank_LoadFrontEnd();
}

void SndBank_FreeAll() {
  for (SndSample*& bank : g_Game) {
    SndBank_Free(bank);
    bank = nullptr;
  }
  for (SndSample*& bank : g_FrontEnd) {
    SndBank_Free(bank);
    bank = nullptr;
  }
}

SndVoice* SndEffects_Play(int bank, int left, int right) {
  SndSample* sample = SndBank_Game(bank);
  if (sample == nullptr) return nullptr;
  SndVoice* v = SndVoiceSet_Allocate(g_Set, sample, kLongPriority);
  if (v == nullptr) return nullptr;
  SndVoice_ClearEffectSend(v);
  SndVoice_SetVolume(v, left, right);
  SndVoice_SetPitch(v, 4096);
  SndVoice_Play(v);
  if (bank >= 0 && bank < snd::kSndGameBankCount) ++g_Started[bank];
  return v;
}

int SndEffects_StartedCount(int bank) { return bank >= 0 && bank < snd::kSndGameBankCount ? g_Started[bank] : 0; }

void SndReverb_SetPreset() {
  SndSpu_SetEffectReturn(0x3FFF, 0x3FFF);
  sceSdEffectAttr attr{};
  attr.mode = SD_EFFECT_MODE_HALL;
  attr.depth_L = 0x4000;
  attr.depth_R = 0x4000;
  attr.delay = 100;
  attr.feedback = 100;
  SndSpu_SetEffectAttrBoth(attr);
}

void SndReverb_SetPlayers(int onePlayer) {
  g_ReverbOn = onePlayer ? 1 : 0;
  SndSpu_SetEffectReturn(g_ReverbOn ? 0x3FFF : 0, g_ReverbOn ? 0x3FFF : 0);
}

int SndReverb_IsOn() { return g_ReverbOn; }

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
  // mend: the new long effect may be given the very voice the previous one played on;
  // keying that voice off stopped the new effect as it started. Only a different voice
  // is stopped.
  if (previous != nullptr && previous != g_Long) SndVoice_Stop(previous);
  SndSpu_CommitSwitches();
}

void SndFrontEnd_PlayHeld(int n) {
  // A voice already held is not stopped: a second held effect leaves the first playing,
  // untracked, until the voices are released (the session's reset). mend: the first was
  // stopped here; a held effect ends only on the front end's stop command, so the
  // module keeps it playing as it was told to.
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
  for (int& n : g_Started) n = 0;
  for (SndSample*& bank : g_FrontEnd) bank = nullptr;
  for (SndSample*& bank : g_Game) bank = nullptr;
  g_ReverbOn = 1;
  g_Set = nullptr;
  g_Held = nullptr;
  g_Long = nullptr;
}
