// The client car's controls: the control scheme of its player's pad or wheel, the pause
// when that device goes away, and the force feedback or pad vibration of each record.
#include "core/input/inp_AutoPadScheme.h"
#include "core/input/inp_NeutralScheme.h"
#include "core/input/inp_PadManager.h"
#include "core/input/inp_PadRawScheme.h"
#include "core/input/inp_PadScheme.h"
#include "core/input/inp_PadViewScheme.h"
#include "core/input/inp_WheelManager.h"
#include "core/input/inp_WheelScheme.h"
#include "core/input/inp_WheelViewScheme.h"
#include "core/maths/math_Float.h"
#include "core/system/Region.h"
#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/car/cl_CarWheel.h"
#include "game/client/cl_GameClient.h"
#include "hud/display/hud_DisplayMode.h"
#include "render/camera/cam_Manager.h"
#include "tv/camera/cam_PlayerView.h"

// A repeat call with the same port, player and kind keeps the existing scheme and its effects
// untouched. Otherwise a wheel scheme (kind 5) stops its effects before the old scheme is deleted.
// An unknown kind leaves no scheme but still records the kind, port and player.
void cl_Car::SetControlScheme(int port, int player, int kind) {
  if (m_pScheme != nullptr && port == m_DevicePort && player == m_LocalPlayer && kind == m_SchemeKind) return;
  if (m_SchemeKind == 5) StopForceEffects();
  delete m_pScheme;
  m_pScheme = nullptr;
  switch (kind) {
    case 0: m_pScheme = new inp_NeutralScheme(port); break;
    case 1: m_pScheme = new inp_PadScheme(port); break;
    case 2: m_pScheme = new inp_PadViewScheme(port); break;
    case 3: m_pScheme = new inp_AutoPadScheme(port); break;
    case 4: m_pScheme = new inp_PadRawScheme(port); break;
    case 5: m_pScheme = new inp_WheelScheme(port, player); break;
    case 6: m_pScheme = new inp_WheelViewScheme(port, player); break;
    default: break;
  }
  // No effects are created here: the handles are fixed at 0 to 4, the count comes from the wheel
  // manager, and all running flags restart at 0.
  if (kind == 5) {
    // The wheel already holds the five effects: rumble, vibration, knock, spring,
    // slide.
    m_Force.count = inp_WheelManager::Get()->EffectCount(port);
    m_Force.handle[cl_ForceEffects::kRumble] = 0;
    m_Force.handle[cl_ForceEffects::kVibration] = 1;
    m_Force.handle[cl_ForceEffects::kKnock] = 2;
    m_Force.handle[cl_ForceEffects::kSpring] = 3;
    m_Force.handle[cl_ForceEffects::kSlide] = 4;
    for (int& r : m_Force.running) r = 0;
  }
  m_SchemeKind = kind;
  m_DevicePort = port;
  m_LocalPlayer = player;
}

// The kind, port and player stay recorded; since the scheme is null, a later SetControlScheme with
// the same values still builds a new one.
void cl_Car::ClearControlScheme() {
  if (m_SchemeKind == 5) StopForceEffects();
  delete m_pScheme;
  m_pScheme = nullptr;
}

// A connected scheme is updated with the car's id each call. A disconnected one triggers the pause
// path below, which does nothing without a scheme.
void cl_Car::Update(float dt) {
  if (m_pScheme == nullptr) return;
  if (m_pScheme->IsConnected()) {
    m_pScheme->Update(m_Id);
    return;
  }
  // The device went away: the game pauses for this player, then the schemes are bound
  // again and the player's view starts afresh.
  game_Application* app = g_GameApp;
  // The already-paused check keeps the pause and the rebinding from repeating on every call while
  // the device stays away.
  if (m_pClient == nullptr || app == nullptr || !m_pClient->CanPause() || app->Paused()) return;
  const int player = m_LocalPlayer;
  app->PauseLoop(player, 0);
  if (m_pClient->ReplayActive()) {
    m_pClient->ApplyReplaySchemes(player);
  } else {
    m_pClient->ApplyControlSchemes();
  }
  if (cam_PlayerView* camera = m_pClient->PlayerCamera()) camera->LookBack(player, 0);
}

// Creates the five effects in a fixed order. If any handle comes back negative, every effect on
// that wheel is stopped, the count is set to 0 and 0 is returned, so the next ApplyForceFeedback
// tries again.
int cl_Car::CreateForceEffects(int wheel) {
  inp_WheelManager* wheels = inp_WheelManager::Get();
  m_Force.handle[cl_ForceEffects::kRumble] = wheels->CreateEffect(wheel, 3);
  m_Force.handle[cl_ForceEffects::kVibration] = wheels->CreateEffect(wheel, 2);
  m_Force.handle[cl_ForceEffects::kKnock] = wheels->CreateType0Effect(wheel);
  m_Force.handle[cl_ForceEffects::kSpring] = wheels->CreateType7Effect(wheel);
  m_Force.handle[cl_ForceEffects::kSlide] = wheels->CreateEffect(wheel, 4);
  m_Force.count = wheels->EffectCount(wheel);
  for (int h : m_Force.handle) {
    if (h < 0) {
      wheels->StopAllEffects(wheel);
      m_Force.count = 0;
      return 0;
    }
  }
  for (int& r : m_Force.running) r = 0;
  return 1;
}

// Outside the wheel port range only the flags are cleared. Only rumble, kerb and slide are
// stopped; the engine and spring flags keep their values.
void cl_Car::StopForceEffects() {
  if (m_DevicePort < 0 || m_DevicePort >= inp_WheelManager::kWheels) {
    m_Force.running[cl_ForceEffects::kRumbleRunning] = 0;
    m_Force.running[cl_ForceEffects::kKerbRunning] = 0;
    m_Force.running[cl_ForceEffects::kSlideRunning] = 0;
    return;
  }
  inp_WheelManager* wheels = inp_WheelManager::Get();
  if (m_Force.running[cl_ForceEffects::kRumbleRunning]) wheels->StopEffect(m_DevicePort, m_Force.handle[cl_ForceEffects::kRumble]);
  // The kerb effect runs on the vibration handle, the same one the engine vibration uses.
  if (m_Force.running[cl_ForceEffects::kKerbRunning]) wheels->StopEffect(m_DevicePort, m_Force.handle[cl_ForceEffects::kVibration]);
  if (m_Force.running[cl_ForceEffects::kSlideRunning] && m_Force.handle[cl_ForceEffects::kSlide] >= 0)
    wheels->StopEffect(m_DevicePort, m_Force.handle[cl_ForceEffects::kSlide]);
  m_Force.running[cl_ForceEffects::kRumbleRunning] = 0;
  m_Force.running[cl_ForceEffects::kKerbRunning] = 0;
  m_Force.running[cl_ForceEffects::kSlideRunning] = 0;
}

// Feedback is applied only while the current camera is this client's player camera. Otherwise a
// wheel has its effects stopped and a pad has both motors set to 0.
void cl_Car::ApplyForceFeedback() {
  const int port = m_DevicePort;
  cam_Manager* cameras = cam_Manager::Made();
  const bool playerView = m_pClient != nullptr && m_pClient->PlayerCamera() != nullptr && cameras != nullptr &&
                          cameras->GetCurrent() == m_pClient->PlayerCamera();
  if (!playerView) {
    if (m_SchemeKind == 5) {
      StopForceEffects();
    } else if (port >= 0 && port < inp_PadManager::kPorts) {
      inp_PadManager::Get()->SetMotor(port, 0, 0);
      inp_PadManager::Get()->SetMotor(port, 1, 0);
    }
    return;
  }
  const float speed = m_Record.speed;
  const float rpm = m_Record.engineSpeed;
  float loads = 0.0f;
  for (float l : m_Record.load) loads += l;
  // The summed wheel load is stored for wheels and pads alike, and it gates all the surface
  // effects below.
  m_LoadSum = loads;

  if (m_SchemeKind == 5) {
    if (port < 0 || port >= inp_WheelManager::kWheels) return;
    inp_WheelManager* wheels = inp_WheelManager::Get();
    // The wheel has lost its effects (the manager reports none while ours are counted), so the
    // count is cleared and nothing is applied this time. The next call then recreates them.
    if (m_Force.count != 0 && wheels->EffectCount(port) == 0) {
      m_Force.count = 0;
      return;
    }
    // The effects are created lazily on the first call with a count of 0; if creation fails, this
    // record gets no feedback.
    if (m_Force.count == 0 && !CreateForceEffects(port)) return;
    int* run = m_Force.running;
    const int* h = m_Force.handle;

    // The knock is set and restarted on every record while m_Knock is set.
    if (m_Knock) {
      wheels->SetEffectWord(port, h[cl_ForceEffects::kKnock], 100);
      wheels->SetEffectLevels(port, h[cl_ForceEffects::kKnock], 255, m_KnockAngle);
      wheels->StartEffect(port, h[cl_ForceEffects::kKnock]);
    }
    // The engine at low revs.
    if (rpm > 20.0f && rpm < 2400.0f) {
      // The engine vibration is configured and started once on entering the 20 to 2400 rpm band
      // and stopped once on leaving it.
      if (!run[cl_ForceEffects::kEngineRunning]) {
        run[cl_ForceEffects::kEngineRunning] = 1;
        wheels->SetEffectWord(port, h[cl_ForceEffects::kVibration], -1);
        wheels->SetEffectParams6(port, h[cl_ForceEffects::kVibration], 2, 255, 25, 50, 0, 0);
        wheels->StartEffect(port, h[cl_ForceEffects::kVibration]);
      }
    } else if (run[cl_ForceEffects::kEngineRunning]) {
      run[cl_ForceEffects::kEngineRunning] = 0;
      wheels->StopEffect(port, h[cl_ForceEffects::kVibration]);
    }
    // What the wheels stand on.
    bool strip = false, kerb = false, rumble = false;
    int kerbLevel = 0, kerbPeriod = 0, rumbleLevel = 0, rumbleFourth = 45;
    // Only attached wheels (bit i of attached) count, and only when the summed load exceeds 100. A
    // strip needs surfaces 1 to 8 and flag bit i+8. Kerb and rumble need a speed above 5, with
    // level 2 x speed. For example, speed 30 gives level 60, capped to 45, and a kerb period of
    // 1000/30 = 33. A later wheel overwrites the values of an earlier one.
    if (loads > 100.0f) {
      for (int i = 0; i < 4; ++i) {
        if ((m_Record.attached & (1 << i)) == 0) continue;
        const int s = m_Record.surface[i];
        if (s >= 1 && s <= 8 && (m_Record.flags >> (i + 8) & 1)) strip = true;
        if (speed <= 5.0f) continue;
        const int level = static_cast<int>(2.0f * speed);
        if (s >= 9 && s <= 16) {
          kerb = true;
          kerbLevel = level < 45 ? level : 45;
          kerbPeriod = static_cast<int>(1000.0f / speed);
        } else if (s >= 17 && s <= 24) {
          rumble = true;
          rumbleLevel = level < 45 ? level : 45;
          rumbleFourth = 45;
        } else if (s >= 25 && s <= 32) {
          rumble = true;
          rumbleLevel = level < 65 ? level : 65;
          rumbleFourth = 80;
        }
      }
    }
    if (rumble) {
      if (!run[cl_ForceEffects::kRumbleRunning]) {
        run[cl_ForceEffects::kRumbleRunning] = 1;
        wheels->SetEffectWord(port, h[cl_ForceEffects::kRumble], -1);
        wheels->StartEffect(port, h[cl_ForceEffects::kRumble]);
      }
      // The rumble parameters are rewritten every record while rumble lasts, not only when it
      // starts.
      wheels->SetEffectParams6(port, h[cl_ForceEffects::kRumble], 2, rumbleLevel, 45, rumbleFourth, 0, 0);
    } else if (run[cl_ForceEffects::kRumbleRunning]) {
      run[cl_ForceEffects::kRumbleRunning] = 0;
      wheels->StopEffect(port, h[cl_ForceEffects::kRumble]);
    }
    if (kerb) {
      if (!run[cl_ForceEffects::kKerbRunning]) {
        run[cl_ForceEffects::kKerbRunning] = 1;
        wheels->StartEffect(port, h[cl_ForceEffects::kVibration]);
      }
      wheels->SetEffectParams6(port, h[cl_ForceEffects::kVibration], 5, kerbLevel, 45, kerbPeriod, 0, 0);
    } else if (run[cl_ForceEffects::kKerbRunning]) {
      run[cl_ForceEffects::kKerbRunning] = 0;
      wheels->StopEffect(port, h[cl_ForceEffects::kVibration]);
    }
    // The centring spring stiffens with speed.
    const int strength = strip ? -20 : cl_SpringStrength(speed, g_Region);
    const int s = static_cast<int>(m_Steering * 127.32395f);
    // The first record only starts the spring. From then on its last two parameters are
    // max(strength, s) and max(strength, -s). For example, strength 80 and s 100 give 100 and 80.
    if (!run[cl_ForceEffects::kSpringStarted]) {
      run[cl_ForceEffects::kSpringStarted] = 1;
      wheels->StartEffect(port, h[cl_ForceEffects::kSpring]);
    } else {
      wheels->SetEffectParams6(port, h[cl_ForceEffects::kSpring], 0, 10, 235, 235, strength > s ? strength : s,
                               strength > -s ? strength : -s);
    }
    // The slide at large steering angles and speed.
    const float steering = m_Steering < 0.0f ? -m_Steering : m_Steering;
    // Above speed 18 and past the steering threshold, the slide level x sets the fourth parameter
    // to 400 - x, floored at 200. A steering of 0.7069 gives x of about 200, so the fourth
    // parameter is 200.
    if (speed > 18.0f && steering > 0.47123894f) {
      const int x = cl_SlideLevel(m_Steering);
      wheels->SetEffectParams6(port, h[cl_ForceEffects::kSlide], 4, x, 90, 400 - x > 200 ? 400 - x : 200, 0,
                               static_cast<int>(m_Steering * 81.16901f));
      if (!run[cl_ForceEffects::kSlideRunning]) {
        run[cl_ForceEffects::kSlideRunning] = 1;
        wheels->StartEffect(port, h[cl_ForceEffects::kSlide]);
      }
    } else if (run[cl_ForceEffects::kSlideRunning]) {
      run[cl_ForceEffects::kSlideRunning] = 0;
      wheels->StopEffect(port, h[cl_ForceEffects::kSlide]);
    }
    return;
  }

  // A pad: motor 0 knocks and strips, motor 1 the engine and the ground.
  int motor0 = m_Knock ? 1 : 0;
  int motor1 = rpm > 0.0f && rpm < 2400.0f ? static_cast<int>(rpm * 0.1f) : 0;
  if (loads > 100.0f) {
    for (int i = 0; i < 4; ++i) {
      if ((m_Record.attached & (1 << i)) == 0) continue;
      const int s = m_Record.surface[i];
      if (s >= 1 && s <= 8 && (m_Record.flags >> (i + 8) & 1)) {
        motor0 = 1;
      } else if (s >= 9 && s <= 16) {
        // On surfaces 9 to 16, above speed 14 the kerb uses motor 0; below it, 5 x speed is added
        // to motor 1 with no cap.
        if (speed > 14.0f) {
          motor0 = 1;
        } else {
          motor1 += static_cast<int>(speed * 5.0f);
        }
      } else if (s >= 17) {
        // Surfaces from 17 up add sqrt(speed) x 6.25 (speed 16 adds 25), and only this branch caps
        // motor 1 at 255.
        motor1 += static_cast<int>(Float_Sqrt(speed) * 6.25f);
        motor1 = motor1 < 255 ? motor1 : 255;
      }
    }
  }
  // With the HUD hidden both motors are 0, and the zeros are also what m_PadMotors keeps.
  if (!hud_DisplayMode::Get()->IsHudShown()) motor0 = motor1 = 0;
  m_PadMotors[0] = motor0;
  m_PadMotors[1] = motor1;
  if (port >= 0 && port < inp_PadManager::kPorts) {
    inp_PadManager::Get()->SetMotor(port, 0, motor0);
    inp_PadManager::Get()->SetMotor(port, 1, motor1);
  }
}

// Region 2 uses 200 and 160; any other region uses 180 and 80. With region 1: speed 5 gives 180 -
// 30 = 150, speed 9.9 gives 121, speeds from 10 to 60 give 80, and speed 80 gives 80 + 40 = 120.
int cl_SpringStrength(float speed, int region) {
  const int a = region == 2 ? 200 : 180;
  const int b = region == 2 ? 160 : 80;
  if (speed < 1.0f) return a;
  if (speed < 10.0f) return a - static_cast<int>(speed * 6.0f);
  if (speed < 60.0f) return b;
  return b + static_cast<int>((speed - 60.0f) * 2.0f);
}

// The level is 0 at the threshold and 400 at twice the threshold; below the threshold it goes
// negative.
int cl_SlideLevel(float steering) {
  const float a = steering < 0.0f ? -steering : steering;
  return static_cast<int>((a - 0.47123894f) * 400.0f / 0.47123894f);
}
