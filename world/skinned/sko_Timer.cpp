#include "world/skinned/sko_Timer.h"

#include "render/device/RenderDevice.h"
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
  // mend: the clock advanced at every draw of its layer, and the split screen draws the
  // layer three times a frame (once per player and once over the whole screen), so the
  // figures moved three times too fast there. It advances once per drawn frame: the
  // later draws of a frame leave it.
  if (m_Paused || (m_Advanced && m_LastFrame == g_FrameCount)) return;
  Anim_AdvanceClock();
  m_Advanced = true;
  m_LastFrame = g_FrameCount;
}

sko_Timer* sko_Timer::Get() { return s_pTimer; }

void sko_Timer::ForgetMachine() { s_pTimer = nullptr; }

void sko_SetRenderState() { gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(2)); }
