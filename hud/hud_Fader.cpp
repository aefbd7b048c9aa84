/*
 * Fades the screen and the sound toward a target. FadeIn and FadeOut only set the target and make
 * sure an input sink exists. Update, run from Draw once a frame, steps the alpha, reports the
 * sound level, draws the black and releases the sink only once the alpha is back at 0.
 */
#include "hud/hud_Fader.h"

#include "hud/gui/hud_InputSink.h"
#include "render/draw/gfx_Draw.h"
#include "soundclient/snd_Interface.h"

hud_Fader::hud_Fader() : scn_Renderable(28) {}

hud_Fader::~hud_Fader() { delete m_pInputSink; }

void hud_Fader::FadeIn() {
  m_Target = 0.0f;
  if (m_pInputSink == nullptr) m_pInputSink = new hud_InputSink;
}

void hud_Fader::FadeOut() {
  m_Target = 1.0f;
  if (m_pInputSink == nullptr) m_pInputSink = new hud_InputSink;
}

void hud_Fader::Update() {
  if (m_Alpha != m_Target) {
    if (m_Target < m_Alpha) {
      m_Alpha -= 0.05f;
      // The clamp makes the alpha land exactly on the target, so the stepping and sound updates
      // stop.
      if (m_Alpha < 0.0f) m_Alpha = 0.0f;
    } else {
      m_Alpha += 0.05f;
      if (m_Alpha > 1.0f) m_Alpha = 1.0f;
    }
    snd_Interface::Get()->SetFadeLevel(static_cast<int>((1.0f - m_Alpha) * 100.0f));
  }
  if (m_Alpha > 0.0f) {
    // Alpha 1 gives 255 and 0.5 gives 127; the colour's RGB stays 0, which is black.
    const u32 alpha = static_cast<u32>(static_cast<int>(255.0f * m_Alpha)) & 0xFF;
    gfx_Draw::Get()->FillRect(alpha << 24, 0.0f, 0.0f, 512.0f, 512.0f);
    if (m_pInputSink == nullptr) m_pInputSink = new hud_InputSink;
  } else if (m_pInputSink != nullptr) {
    delete m_pInputSink;
    m_pInputSink = nullptr;
  }
}
