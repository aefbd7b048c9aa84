/*
 * A 2×24 in-use table backs the pool. Handles live in module memory, take an id from core 0 before
 * core 1, and write their sample's start address and starting parameters. Handles sharing one
 * hardware voice form a ring through next. Voice sets create bare voices up front and rebind one
 * for each request. Key-on, key-off and effect sends only mark SndSpu's pending masks.
 */
#include "sonra/SndVoice.h"

#include "platform/iop/iopkernel.h"
#include "platform/libsd/libsd.h"
#include "sonra/SndBank.h"
#include "sonra/SndIopMem.h"
#include "sonra/SndSpu.h"

namespace {

// Each entry is indexed [core][voice], with 1 meaning in use. g_FreeCount counts both cores
// together; SndVoicePool_CountFree counts the table instead.
std::uint16_t g_InUse[2][24] = {};
std::uint16_t g_FreeCount = 48;

// For example, id 5 is core 1, voice 2; its register is the parameter ORed with 5.
std::uint16_t Entry(std::uint16_t param, std::uint16_t id) { return static_cast<std::uint16_t>(param | (id & 0x3F)); }

// The default parameters 0x3FFF3FFF give 0x3FFF to both the left and the right volume.
void WriteParams(std::uint16_t id, const SndVoiceParams& p) {
  sceSdSetParam(Entry(SD_VP_VOLL, id), static_cast<std::uint16_t>(p.volume >> 16));
  sceSdSetParam(Entry(SD_VP_VOLR, id), static_cast<std::uint16_t>(p.volume));
  sceSdSetParam(Entry(SD_VP_ADSR1, id), static_cast<std::uint16_t>(p.envelope >> 16));
  sceSdSetParam(Entry(SD_VP_ADSR2, id), static_cast<std::uint16_t>(p.envelope));
  sceSdSetParam(Entry(SD_VP_PITCH, id), static_cast<std::uint16_t>(p.pitch));
}

std::uint16_t TakeAny() {
  const std::uint16_t id = SndVoicePool_Take(0);
  return id != kSndNoVoice ? id : SndVoicePool_Take(1);
}

void WriteVolume(SndVoice* v, int left, int right, int invert) {
  if (v == nullptr || v->id == kSndVoiceNone) return;
  std::int16_t l = 0;
  std::int16_t r = 0;
  SndSpu_Pan(left, right, v->level, invert, &l, &r);
  sceSdSetParam(Entry(SD_VP_VOLL, v->id), static_cast<std::uint16_t>(l));
  sceSdSetParam(Entry(SD_VP_VOLR, v->id), static_cast<std::uint16_t>(r));
}

}  // namespace

// The first free voice gives id = core + 2 × voice; for example, core 1, voice 3 gives 7. A bad
// core or a full one gives kSndNoVoice.
std::uint16_t SndVoicePool_Take(int core) {
  if (core < 0 || core > 1) return kSndNoVoice;
  for (int v = 0; v < 24; ++v) {
    if (g_InUse[core][v] == 1) continue;
    g_InUse[core][v] = 1;
    --g_FreeCount;
    return static_cast<std::uint16_t>(core + 2 * v);
  }
  return kSndNoVoice;
}

void SndVoicePool_Release(std::uint16_t id) {
  if (id > 47) return;
  std::uint16_t& mark = g_InUse[id & 1][id >> 1];
  // An id that is not marked is ignored, so releasing twice does not raise the count twice.
  if (mark != 1) return;
  mark = 0;
  ++g_FreeCount;
}

void SndVoicePool_ReleaseAll() {
  for (auto& core : g_InUse)
    for (auto& mark : core) mark = 0;
  g_FreeCount = 48;
}

int SndVoicePool_CountFree(int core) {
  int n = 0;
  for (int v = 0; v < 24; ++v) n += g_InUse[core & 1][v] != 1;
  return n;
}

bool SndVoicePool_IsFree(std::uint16_t id) { return id <= 47 && g_InUse[id & 1][id >> 1] != 1; }

// The handle starts as a ring of one, since next points to itself. If no voice is free, its memory
// is freed again.
SndVoice* SndVoice_Create(SndSample* sample, const SndVoiceParams& params) {
  if (sample == nullptr || sample->spuAddress == 0) return nullptr;
  auto* v = static_cast<SndVoice*>(SndIopMem_Alloc(sizeof(SndVoice)));
  if (v == nullptr) return nullptr;
  const std::uint16_t id = TakeAny();
  if (id == kSndNoVoice) {
    if (SndIopMem_Free(v) != 0) iop::printf("      Mem error");
    return nullptr;
  }
  *v = SndVoice{id, sample->level, kSndVoiceSole, static_cast<std::int32_t>(sample->rate), 0, sample->spuAddress, v,
                sample};
  sceSdSetAddr(Entry(SD_VA_SSA, id), sample->spuAddress);
  WriteParams(id, params);
  return v;
}

// The new handle shares the owner's id and is linked in after it, and both are marked shared. No
// pool voice is taken, and a bare owner is refused.
SndVoice* SndVoice_CreateShared(SndSample* sample, SndVoice* owner) {
  if (sample == nullptr || owner == nullptr || owner->kind == kSndVoiceBare) return nullptr;
  auto* v = static_cast<SndVoice*>(SndIopMem_Alloc(sizeof(SndVoice)));
  if (v == nullptr) return nullptr;
  *v = SndVoice{owner->id, sample->level, kSndVoiceShared, static_cast<std::int32_t>(sample->rate), 0,
                sample->spuAddress, owner->next, sample};
  owner->kind = kSndVoiceShared;
  owner->next = v;
  return v;
}

SndVoice* SndVoice_CreateBare(const SndVoiceParams& params) {
  auto* v = static_cast<SndVoice*>(SndIopMem_Alloc(sizeof(SndVoice)));
  if (v == nullptr) return nullptr;
  const std::uint16_t id = TakeAny();
  if (id == kSndNoVoice) {
    if (SndIopMem_Free(v) != 0) iop::printf("      Mem error");
    return nullptr;
  }
  *v = SndVoice{id, 1024, kSndVoiceBare, 0, 0, 0, v, nullptr};
  WriteParams(id, params);
  return v;
}

void SndVoice_Destroy(SndVoice* v) {
  if (v == nullptr) return;
  if (v->id != kSndVoiceNone) SndSpu_KeyOff(v->id);
  // This unlinks the handle by walking the ring to its predecessor. For example, with A→B→A,
  // destroying B leaves A→A, which makes A sole again. The id stays in use while other handles
  // share it.
  if (v->kind == kSndVoiceShared) {
    SndVoice* before = v;
    while (before->next != v) before = before->next;
    before->next = v->next;
    if (before->next == before) before->kind = kSndVoiceSole;
  } else if (v->id != kSndVoiceNone) {
    SndVoicePool_Release(v->id);
  }
  SndIopMem_Free(v);
}

void SndVoice_Play(SndVoice* v) {
  if (v == nullptr || v->id == kSndVoiceNone) return;
  // Each shared handle reloads its own start address before key-on, since another handle may have
  // set its own.
  if (v->kind == kSndVoiceShared) sceSdSetAddr(Entry(SD_VA_SSA, v->id), v->address);
  SndSpu_KeyOn(v->id);
}

void SndVoice_Stop(SndVoice* v) {
  if (v != nullptr && v->id != kSndVoiceNone) SndSpu_KeyOff(v->id);
}

void SndVoice_SetEffectSend(SndVoice* v) {
  if (v != nullptr && v->id != kSndVoiceNone) SndSpu_SetEffectSend(v->id, 1);
}

void SndVoice_ClearEffectSend(SndVoice* v) {
  if (v != nullptr && v->id != kSndVoiceNone) SndSpu_SetEffectSend(v->id, 0);
}

void SndVoice_SetPitch(SndVoice* v, int p) {
  if (v == nullptr || v->id == kSndVoiceNone) return;
  // The chip's highest pitch is 0x3FFF: anything above plays at it.
  std::int64_t pitch = static_cast<std::int64_t>(p) * v->rate / 48000;
  if (pitch > 0x3FFF) pitch = 0x3FFF;
  if (pitch < 0) pitch = 0;
  sceSdSetParam(Entry(SD_VP_PITCH, v->id), static_cast<std::uint16_t>(pitch));
}

void SndVoice_SetVolume(SndVoice* v, int left, int right) {
  if (v != nullptr) WriteVolume(v, left, right, v->invert);
}

void SndVoice_SetVolumeInverted(SndVoice* v, int left, int right) { WriteVolume(v, left, right, 1); }

void SndVoice_SetLevel(SndVoice* v, int level) {
  if (v == nullptr || level < 0 || level > 1024) return;
  v->level = static_cast<std::uint16_t>(level);
  // Writing the level into the sample makes later voices of that sample start at it, since
  // creation and allocation read sample->level.
  if (v->sample != nullptr) v->sample->level = static_cast<std::uint16_t>(level);
}

void SndVoice_SetPhaseInvert(SndVoice* v, int flag) {
  if (v != nullptr) v->invert = flag;
}

SndVoiceSet* SndVoiceSet_Create(int count) {
  if (count < 1 || count > 48) return nullptr;
  auto* set = static_cast<SndVoiceSet*>(SndIopMem_Alloc(sizeof(SndVoiceSet)));
  if (set == nullptr) return nullptr;
  set->voices = static_cast<SndVoice**>(SndIopMem_Alloc(static_cast<int>(sizeof(SndVoice*)) * count));
  set->priorities = static_cast<std::uint16_t*>(SndIopMem_Alloc(2 * count));
  set->count = 0;
  set->cursor = 0;
  // count holds only the voices made so far, so SndVoiceSet_Destroy frees exactly those and skips
  // null arrays.
  if (set->voices == nullptr || set->priorities == nullptr) {
    SndVoiceSet_Destroy(set);
    return nullptr;
  }
  for (int i = 0; i < count; ++i) {
    SndVoice* v = SndVoice_CreateBare(kSndDefaultVoiceParams);
    if (v == nullptr) {
      SndVoiceSet_Destroy(set);
      return nullptr;
    }
    set->voices[i] = v;
    set->priorities[i] = 0xFFFF;
    set->count = static_cast<std::uint16_t>(i + 1);
  }
  return set;
}

void SndVoiceSet_Destroy(SndVoiceSet* set) {
  if (set == nullptr) return;
  for (int i = 0; i < set->count; ++i) SndVoice_Destroy(set->voices[i]);
  if (set->voices != nullptr) SndIopMem_Free(set->voices);
  if (set->priorities != nullptr) SndIopMem_Free(set->priorities);
  SndIopMem_Free(set);
}

SndVoice* SndVoiceSet_Allocate(SndVoiceSet* set, SndSample* sample, std::uint16_t priority) {
  if (set == nullptr || sample == nullptr || set->count == 0) return nullptr;
  // The end flags of both cores are read once. A voice counts as finished when its end bit is set
  // and its envelope level is 0. The search goes round from cursor; for example, with count 4 and
  // cursor 2 the order is 2, 3, 0, 1. The first finished voice wins; otherwise it is the first one
  // whose priority is strictly below the request.
  const std::uint32_t ended[2] = {sceSdGetSwitch(SD_S_ENDX | SD_CORE_0), sceSdGetSwitch(SD_S_ENDX | SD_CORE_1)};
  int chosen = -1;
  int lower = -1;
  for (int i = 0; i < set->count; ++i) {
    const int at = (i + set->cursor) % set->count;
    const std::uint16_t id = set->voices[at]->id;
    if (((ended[id & 1] >> (id >> 1)) & 1) != 0 && sceSdGetParam(Entry(SD_VP_ENVX, id)) == 0) {
      chosen = at;
      break;
    }
    if (lower < 0 && set->priorities[at] < priority) lower = at;
  }
  if (chosen < 0) chosen = lower;
  if (chosen < 0) return nullptr;
  // The next search starts just after the voice chosen.
  set->cursor = static_cast<std::uint16_t>((chosen + 1) % set->count);
  set->priorities[chosen] = priority;
  SndVoice* v = set->voices[chosen];
  v->sample = sample;
  v->rate = static_cast<std::int32_t>(sample->rate);
  v->address = sample->spuAddress;
  v->level = sample->level;
  sceSdSetAddr(Entry(SD_VA_SSA, v->id), v->address);
  // A value of 4096 plays the sample at its own rate.
  SndVoice_SetPitch(v, 4096);
  return v;
}

// The voices are keyed off and marked idle, but they stay bound to their last samples.
void SndVoiceSet_ReleaseAll(SndVoiceSet* set) {
  if (set == nullptr) return;
  for (int i = 0; i < set->count; ++i) {
    SndVoice_Stop(set->voices[i]);
    set->priorities[i] = 0xFFFF;
  }
  set->cursor = 0;
}

// This frees only the pool marks; handles and sets in module memory are untouched.
void SndVoice_ResetData() { SndVoicePool_ReleaseAll(); }
