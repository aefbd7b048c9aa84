// The client car's effect sets, oil smoke, fuel setting, pit-request button and pit
// signal, and its shadows.
#include <cstdint>

#include "game/car/car_Effects.h"
#include "game/car/car_Shadow.h"
#include "game/car/car_WheelEffects.h"
#include "game/car/cl_Car.h"
#include "game/car/cl_CarPart.h"
#include "game/car/cl_CarWheel.h"
#include "game/client/cl_GameClient.h"
#include "hud/display/hud_DisplayMode.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/mesh/LodMeshModel.h"
#include "render/scene/scn_Scene.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageTypes.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/vantrasv_Server.h"
#include "world/particles/part_Manager.h"
#include "soundclient/snd_Interface.h"

namespace {

// Packs red into the lowest byte and alpha into the highest, so Rgba(255, 0, 0, 63) is 0x3F0000FF.
constexpr std::uint32_t Rgba(int r, int g, int b, int a) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
         static_cast<std::uint32_t>(a) << 24;
}

}  // namespace

// Ghost cars get no wheel particles. Surfaces 33 and 34 set and clear a latch that persists across
// records. Surfaces 17 to 24 select grass (e = 1), 25 to 32 select dust (e = 2), and all others
// select neither.
void cl_Car::UpdateWheelEffects(int i, const Matrix44& matrix, float forwardSpeed, float speedSquared) {
  if (m_Ghost) return;
  car_WheelEffects* fx = m_pWheelEffects[i];
  cl_CarWheel* wheel = m_pWheels[i];
  const int s = m_Record.surface[i];
  const std::uint8_t flags = m_WheelFlags[i];
  if (s == 33) m_Zone33 = 1;
  if (s == 34) m_Zone33 = 0;
  const int e = s >= 17 && s <= 24 ? 1 : s >= 25 && s <= 32 ? 2 : 0;
  // The clouds and the gravel spray keep 2.2 x the forward speed (their SetSpeed).
  bool gravelWanted = false;
  Vec4 sprayColour{1.0f, 1.0f, 1.0f, 1.0f};
  // The dirt and grass values are scaled by 160, and an attached wheel never throws sparks.
  if (wheel->m_Attached) {
    wheel->SetDirtLevel(m_Record.dirt[i] * 160.0f);
    wheel->SetGrassLevel(m_Record.grass[i] * 160.0f);
    if (fx->m_pSparks != nullptr) fx->m_pSparks->SetActive(0);
    if (e != 0) {
      if (fx->m_pSmoke != nullptr) fx->m_pSmoke->SetActive(0);
      // The spray needs a squared speed above 4 (a speed above 2) and a visible wheel.
      if (speedSquared > 4.0f && !wheel->m_Hidden) {
        if (e == 1) {
          fx->m_pDust->SetActive(0);
          fx->m_pGrass->SetActive(1);
          fx->m_pGrass->SetKind(1);
          fx->m_pGrass->SetSpeed(forwardSpeed);
          fx->m_pGrass->SetColour(Vec4{1.0f, 1.0f, 1.0f, 1.0f});
          sprayColour = Vec4{0.32941177f, 0.3529412f, 0.21960784f, 0.8f};
        } else {
          fx->m_pGrass->SetActive(0);
          fx->m_pDust->SetActive(1);
          fx->m_pDust->SetKind(1);
          fx->m_pDust->SetSpeed(forwardSpeed);
          // The tint index runs from 0 to 7 for surfaces 25 to 32; without a tint the dust is
          // white.
          const float* tint = scn_Scene::Get()->GetTint(s - 25);
          sprayColour = tint != nullptr ? Vec4{tint[0], tint[1], tint[2], 1.0f} : Vec4{1.0f, 1.0f, 1.0f, 1.0f};
          fx->m_pDust->SetColour(sprayColour);
        }
        gravelWanted = true;
      } else {
        fx->m_pDust->SetActive(0);
        fx->m_pGrass->SetActive(0);
      }
    } else {
      fx->m_pDust->SetActive(0);
      fx->m_pGrass->SetActive(0);
      // Smoke needs flag 0x8 and a load above the threshold. It is switched on only when latch bit
      // 0x8 is clear, so it is not re-activated on every record.
      if ((flags & 0x8) != 0 && m_Record.load[i] > m_SmokeThreshold) {
        if ((m_WheelLatch[i] & 0x8) == 0) {
          m_WheelLatch[i] |= 0x8;
          fx->m_pSmoke->SetActive(wheel->m_Hidden ? 0 : 1);
        }
      } else {
        m_WheelLatch[i] &= static_cast<std::uint8_t>(~0x8);
        fx->m_pSmoke->SetActive(0);
      }
    }
    // At the end of each attached update, latch bit 0x8 follows the wheel's 0x8 flag.
    m_WheelLatch[i] |= flags & 0x8;
  } else {
    fx->m_pDust->SetActive(0);
    fx->m_pGrass->SetActive(0);
    fx->m_pSmoke->SetActive(0);
    // A detached wheel sparks only on surfaces outside 17 to 32 and above a squared speed of 4.
    if (fx->m_pSparks != nullptr) fx->m_pSparks->SetActive(e == 0 && speedSquared > 4.0f ? 1 : 0);
  }
  // The gravel spray is optional. It is off unless grass or dust was wanted this record, and it is
  // white unless one of them set a colour.
  if (fx->m_pGravel != nullptr) {
    fx->m_pGravel->SetActive(gravelWanted ? 1 : 0);
    fx->m_pGravel->SetColour(sprayColour);
    fx->m_pGravel->SetSpeed(forwardSpeed);
    fx->m_pGravel->SetTransform(matrix);
  }
  fx->SetTransform(matrix);
}

// Smoke and commentary happen only for a non-ghost car that has not retired, but the sound warning
// is pushed in every case.
void cl_Car::OnOilLeak() {
  if (!m_Ghost && !m_Retired) {
    if (m_pEffects != nullptr) m_pEffects->TakeOilSmoke(this);
    if (m_pClient != nullptr) m_pClient->CommentaryRetirement(this);
  }
  snd_Interface::Get()->PushCarWarning(SoundId());
}

void cl_Car::EndOilSmoke() {
  if (!m_Ghost && m_pEffects != nullptr) m_pEffects->ReturnOilSmoke();
}

// Retiring returns the oil smoke even for a ghost, unlike EndOilSmoke.
void cl_Car::Retire() {
  if (m_pEffects != nullptr) m_pEffects->ReturnOilSmoke();
  m_Retired = 1;
}

// Appends an object command for this car with sub-command 3 and the entry car's current fuel
// value.
void cl_Car::SendFuelSetting() {
  if (m_pClient == nullptr || m_pEntry == nullptr || m_pEntry->car == nullptr) return;
  // mend: the client's output area was cleared first, which dropped every record
  // already written this frame (the player's control record among them); the fuel
  // record is appended instead.
  net_Message* area = m_pClient->Output();
  area->Begin();
  area->WriteType(msg_ObjectCommand);
  area->WriteInt(m_Id);
  area->WriteInt(3);
  area->WriteFloat(m_pEntry->car->Fuel());
  area->End();
}

void cl_Car::PitRequestButton() {
  const race_GrandPrix* description = m_pClient != nullptr ? m_pClient->RaceDescription() : nullptr;
  // Pit requests are accepted only in a race whose game type is not 5.
  if (description == nullptr || description->kind != race_GrandPrix::kRace || description->gameType == 5) return;
  // The latch lets only one request through; nothing in this code clears it.
  if (m_ButtonLatch) return;
  m_ButtonLatch = 1;
  net_Message* area = m_pClient->Output();
  area->Begin();
  area->WriteType(msg_PitRequest);
  area->WriteInt(m_Id);
  // Sends 1 when a request stamp exists and 0 otherwise.
  area->WriteInt(m_PitRequestStamp != 0 ? 1 : 0);
  area->End();
  // The sound flag is skipped within 0.1 s of a restart. Otherwise it is 5 for a stamp on a
  // planned lap, 3 for a stamp alone, and 0 without a stamp.
  if (m_pClient->GetTime() - m_pClient->RestartTime() < 0.1f) return;
  snd_Interface::Get()->ReportFlag(m_PitRequestStamp != 0 && m_PitPlanLap ? 5 : m_PitRequestStamp != 0 ? 3 : 0);
}

std::uint32_t cl_Car::UpdatePitSignal() {
  m_PitPlanLap = 0;
  m_GreenShown = 0;
  // The plan's first word is the number of stops, capped at 4; the following words are lap numbers
  // compared with the laps completed.
  if (m_pEntry != nullptr && m_pEntry->pitPlan != nullptr) {
    const int* plan = m_pEntry->pitPlan;
    const int stops = plan[0] < 4 ? plan[0] : 4;
    for (int k = 1; k <= stops; ++k)
      if (m_Timing.lapsCompleted == plan[k]) m_PitPlanLap = 1;
  }
  // For example, with no nose damage, a stamp at 20000 ms and a clock of 31000 ms gives 30000 <
  // 31000, so the signal is green.
  const int window = HasNoseDamage() ? 5000 : 10000;
  const vantrasv_Server* server = vantrasv_Server::Get();
  const int now = static_cast<int>((server != nullptr ? server->Clock() : 0.0f) * 1000.0f);
  std::uint32_t colour;
  // The checks run in order: a waiting request shows red; a stamp shows green once the window has
  // passed or on a plan lap, otherwise yellow; a plan lap alone shows cyan; anything else shows
  // black and rearms the cue.
  if (m_PitRequestWaiting) {
    colour = Rgba(255, 0, 0, 63);
  } else if (m_PitRequestStamp != 0) {
    if (m_PitRequestStamp + window < now || m_PitPlanLap) {
      colour = Rgba(0, 255, 0, 63);
      m_GreenShown = 1;
    } else {
      colour = Rgba(255, 255, 0, 63);
    }
  } else if (m_PitPlanLap) {
    colour = Rgba(0, 255, 255, 63);
  } else {
    colour = Rgba(0, 0, 0, 63);
    m_CueLatch = 0;
  }
  // The green cue is reported once, and only a black signal rearms it; the latch is set even if
  // the report was skipped near a restart.
  if (colour == Rgba(0, 255, 0, 63) && !m_CueLatch) {
    if (m_pClient != nullptr && m_pClient->GetTime() - m_pClient->RestartTime() > 0.1f) snd_Interface::Get()->ReportFlag(1);
    m_CueLatch = 1;
  }
  hud_DisplayMode::Get()->SetHudColour(colour);
  return colour;
}

// The nose counts as damaged when either the front wing or the nose piece is detached.
int cl_Car::HasNoseDamage() const { return !m_pParts[kFrontWing]->Attached() || !m_pParts[kNose]->Attached() ? 1 : 0; }

// The body shadow offset is set even for ghosts, which get no shadows. When a model is missing,
// its shadow uses the default box. The wheel shadows use a fixed box on the body instance, and
// every part and wheel shadow links to the body shadow.
void cl_Car::CreateShadows(int ghost) {
  m_BodyShadowOffset = Vec4{0.0f, 0.0f, 0.6f, 1.0f};
  if (ghost) return;
  const Vec4 boxMin{-0.75f, 0.0f, -2.2f, 1.0f};
  const Vec4 boxMax{0.75f, 0.0f, 2.2f, 1.0f};
  Vec4 lo = boxMin, hi = boxMax;
  if (m_pBody->m_pModel != nullptr) m_pBody->m_pModel->GetBounds(lo, hi);
  m_pBodyShadow = new car_Shadow(lo, hi, m_pBody, 0);
  for (int p = 0; p < 3; ++p) {
    Vec4 plo = boxMin, phi = boxMax;
    if (m_pParts[p]->Instance().m_pModel != nullptr) m_pParts[p]->Instance().m_pModel->GetBounds(plo, phi);
    m_pPartShadows[p] = new car_Shadow(plo, phi, &m_pParts[p]->Instance(), 1);
    m_pPartShadows[p]->m_pLinkedShadow = m_pBodyShadow;
  }
  for (car_Shadow*& s : m_pWheelShadows) {
    s = new car_Shadow(Vec4{-0.2405f, 0.0f, -0.2145f, 1.0f}, Vec4{0.2405f, 0.0f, 0.2145f, 1.0f}, m_pBody, 1);
    s->m_pLinkedShadow = m_pBodyShadow;
  }
  if (m_pEffects != nullptr) m_pEffects->SetReflectionInstance(m_pBody);
}

// When hidden, the body shadow's alpha is 0, otherwise 127. The shadow of an attached part is only
// ever set to alpha 0 here, and the wheel shadows are not touched.
void cl_Car::UpdateShadows(int hidden) {
  if (m_Ghost || m_pBodyShadow == nullptr) return;
  m_pBodyShadow->SetAlpha(hidden ? 0 : 127);
  m_pBodyShadow->SetMatrix(m_Body, m_BodyShadowOffset);
  for (int p = 0; p < 3; ++p) {
    if (hidden && m_pParts[p]->Attached()) m_pPartShadows[p]->SetAlpha(0);
    m_pPartShadows[p]->SetMatrix(m_Body, m_PartOffsets[p]);
  }
}
