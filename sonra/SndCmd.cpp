#include "sonra/SndCmd.h"

#include <cstring>

#include "platform/iop/iopkernel.h"
#include "platform/libsd/libsd.h"
#include "platform/mem/ConsoleMemory.h"
#include "sonra/SndCdStream.h"
#include "sonra/SndEffects.h"
#include "sonra/SndModule.h"
#include "sonra/SndRegion.h"
#include "sonra/SndSpu.h"
#include "sonra/SndSpuMem.h"
#include "sonra/SndStream.h"
#include "sonra/SndStreamClaim.h"
#include "sonra/SndVoice.h"

namespace {

int g_InitCount = 0;
SndFrameRoutine g_FrameRoutine = nullptr;
SndVoiceSet* g_EffectVoices = nullptr;

constexpr int kEffectVoices = 22;

}  // namespace

void SndCmd_Init() {
  if (g_InitCount == 0) {
    // A sound library that will not start leaves the count as it was: Init may be sent
    // again.
    if (sceSdInit(SD_INIT_COLD) != 0) return;
    SndSpu_SetMaster(0, 0x3FFF, 0x3FFF);
    SndSpu_SetMaster(1, 0, 0);
    SndSpu_InitMixer();
    SndSpu_ResetSwitches();
    SndSpu_InitEffects();
    SndBank_LoadFrontEnd();
    SndSpu_SetMaster(1, 0x3FFF, 0x3FFF);
    g_EffectVoices = SndVoiceSet_Create(kEffectVoices);
    SndEffects_SetVoiceSet(g_EffectVoices);
    SndCdStream_Open(0x10);
  }
  ++g_InitCount;
}

void SndCmd_Shutdown() {
  SndRpc_SetQuit();
  SndSpu_SetMaster(1, 0, 0);
  SndCdStream_Close();
  SndEffects_ClearVoiceSet();
  SndVoiceSet_Destroy(g_EffectVoices);
  g_EffectVoices = nullptr;
}

void SndCmd_FrameUpdate() {
  if (g_FrameRoutine != nullptr) g_FrameRoutine();
}

void SndCmd_ClearModuleMemory(std::uint32_t address, std::uint32_t length) {
  // mend: the range comes from the other processor; one that does not lie inside the I/O
  // processor's memory is refused rather than written.
  void* p = host::IopPointer(address, length);
  if (p == nullptr) {
    iop::printf("sonra: memory clear of %u bytes at 0x%x is outside I/O-processor memory\n", length, address);
    return;
  }
  std::memset(p, 0, length);
}

int SndCmd_InitCount() { return g_InitCount; }

void SndFrame_SetRoutine(SndFrameRoutine routine) { g_FrameRoutine = routine; }

void SndCmd_ResetData() {
  g_InitCount = 0;
  g_FrameRoutine = nullptr;
  g_EffectVoices = nullptr;
  SndSpu_ResetData();
  SndRegion_ResetData();
  SndStreamClaim_ResetData();
  SndSpuMem_ResetData();
  SndVoice_ResetData();
  SndEffects_ResetData();
  SndStream_ResetData();
  SndCdStream_ResetData();
}
