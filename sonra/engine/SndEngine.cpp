#include "sonra/engine/SndEngine.h"

namespace {
std::uint32_t g_Noise = 0;
}

int SndEngine_Start(int, int) { return 1; }
void SndEngine_Stop() {}
void SndEngine_PlayFor(int) {}
void SndEngine_StopFor(int) {}
void SndEngine_SetVolume(int, int, int) {}
void SndEngine_SetRpm(int, int, int) {}
int SndEngine_SelectSet(int) { return 1; }
int SndEngine_SelectSetForCar(int car) { return SndEngine_SelectSet(car / 2); }
void SndEngine_LockSet(int) {}
void SndEngine_SetEffectSend(int) {}
void SndEngine_Resume() {}
int SndEngine_FillCallback(int) { return 0; }
std::uint32_t SndNoise_Get() { return g_Noise; }
void SndEngine_ResetData() { g_Noise = 0; }
