#include "world/skinned/sko_Timer.h"

#include "render/model/Animation.h"
#include "render/queue/gfx_RenderQueue.h"

namespace {

sko_Timer* s_pTimer = nullptr;

}  // namespace

sko_Timer::sko_Timer() : scn_Renderable(23) { s_pTimer = this; }

sko_Timer::~sko_Timer() {
  if (s_pTimer == this) s_pTimer = nullptr;
}

void sko_Timer::Draw() {
  if (!m_Paused) Anim_AdvanceClock();
}

sko_Timer* sko_Timer::Get() { return s_pTimer; }

void sko_Timer::ForgetMachine() { s_pTimer = nullptr; }

void sko_SetRenderState() { gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(2)); }
