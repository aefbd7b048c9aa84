/*
 * Directs the televised race: it picks which car the viewer follows, alternates the director's and
 * player's cameras, and chooses the caption shown over the picture. Update runs each frame; it
 * rebuilds the position table, lets ChooseCar switch cars and cameras, follows changes of viewed
 * car, then starts a caption with ChooseCaption or drops a finished one. Race events come in
 * through NoteLapTime, CountCarEvent and NoteCarOfInterest, which feed the candidate flags
 * ChooseCaption raises; ForgetCar clears every stored pointer to a car that leaves. All car facts
 * and camera actions go through the client.
 */
#include "tv/director/tv_Director.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/maths/crt_Random.h"
#include "core/system/sys_FrameTimer.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_ViewedCar.h"
#include "render/camera/cam_Manager.h"
#include "soundclient/snd_Commentary.h"
#include "tv/camera/cam_RaceCamera.h"
#include "tv/caption/tv_CaptionBitmaps.h"
#include "tv/caption/tv_Caption.h"
#include "tv/caption/tv_DriverCaptions.h"
#include "tv/caption/tv_StandingsCaptions.h"
#include "tv/caption/tv_TwoCarCaptions.h"

namespace {

// Picks the car whose interest is refreshed, one running position a frame.
int s_RefreshCounter = 0;

// Minimum seconds between two captions of a kind (0: a kind the director never raises).
constexpr float kIntervals[tv_Director::kKinds] = {0, 5, 200, 100000, 0, 140, 140, 140, 500, 300, 0, 1200, 500, 0};

}  // namespace

void tv_Director::ResetRefreshCounter() { s_RefreshCounter = 0; }

tv_Director::tv_Director(tv_DirectorClient* client) : m_pClient(client) {
  m_Label.Show();
  // The caption pictures acquired here are released in the destructor in the same three calls.
  tv_GetClassicBits();
  tv_GetClassicBits2();
  tv_GetDigitalBits2();
  // Each director keeps its own copy of the caption intervals.
  std::copy(std::begin(kIntervals), std::end(kIntervals), m_Interval);
  RebuildPositions();
  ResetAfterRestart();
}

tv_Director::~tv_Director() {
  delete m_pCaption;
  tv_ReleaseClassicBits();
  tv_ReleaseClassicBits2();
  tv_ReleaseDigitalBits2();
}

void tv_Director::ResetAfterRestart() {
  delete m_pCaption;
  m_pCaption = nullptr;
  // Kind 1 makes a change of viewed car drop the current caption in Update.
  m_CaptionKind = 1;
  m_Now = sys_FrameTimer::GetTime();
  m_CaptionEnd = 0.0f;
  m_pLastViewed = m_pCarA = m_pCarB = nullptr;
  std::fill(std::begin(m_Candidates), std::end(m_Candidates), 0);
  m_CandidateCount = 0;
  // Any real best lap is lower, so the first qualifying one raises a fastest-lap caption.
  m_BestLapShown = 999999;
  // Set so no driver caption comes until the viewed car changes.
  m_DriverCaptionGiven = 1;
  m_CameraHold = 22.0f;
  m_LeaderLap = 0;
  m_pFastestCar = nullptr;
  m_CarSwitchTime = m_CameraChangeTime = 0.0f;
  m_PitStopsSinceCheck = 0;
  std::fill(std::begin(m_PitCount), std::end(m_PitCount), 0);
  m_Retired.clear();
  m_FinalLapMode = 0;
}

void tv_Director::SetHidden(int hidden) {
  if (hidden == m_Hidden) return;
  m_Hidden = hidden;
  if (hidden) {
    delete m_pCaption;
    m_pCaption = nullptr;
    m_Label.Hide();
  } else {
    m_Label.Show();
  }
  // After hiding there is no caption left; the flag only reaches a caption that survives.
  if (m_pCaption != nullptr) m_pCaption->hidden = hidden;
}

void tv_Director::SetHiddenByServer(int hidden) {
  m_HiddenByServer = hidden;
  // The flag is stored before SetHidden so Update keeps everything hidden even if a later
  // SetHidden shows the label.
  SetHidden(hidden);
}

void tv_Director::SetAutoSwitch(int on) {
  m_Automatic = on;
  // Both timers restart, so the first automatic car switch waits its full interval.
  m_CarSwitchTime = m_CameraChangeTime = m_Now;
}

tv_CarFacts tv_Director::Facts(const hud_ViewedCar* car) const {
  tv_CarFacts facts;
  // A null car yields default-constructed facts without asking the client.
  if (car != nullptr) m_pClient->DirectorFacts(car, facts);
  return facts;
}

void tv_Director::RebuildPositions() {
  std::fill(std::begin(m_CarsByPosition), std::end(m_CarsByPosition), nullptr);
  for (int i = 0; i < m_pClient->DirectorCarCount(); ++i) {
    hud_ViewedCar* car = m_pClient->DirectorCar(i);
    if (car == nullptr) continue;
    const int p = Facts(car).position;
    // Out-of-range positions are dropped; if two cars report one position, the later car in the
    // client's order keeps the slot.
    if (p >= 0 && p < kTableSize) m_CarsByPosition[p] = car;
  }
}

hud_ViewedCar* tv_Director::CarAt(int position) const {
  return position >= 0 && position < kTableSize ? m_CarsByPosition[position] : nullptr;
}

int tv_Director::RunningCount() const {
  return std::max(m_pClient->DirectorCarCount() - static_cast<int>(m_Retired.size()), 0);
}

bool tv_Director::Due(int kind) const {
  // A kind never shown is always due. With interval 140 and last shown at 100, it is due again
  // after 240 seconds.
  return m_LastShown[kind] == 0.0f || m_Now - m_LastShown[kind] > m_Interval[kind];
}

int tv_Director::Interest(const hud_ViewedCar* car, float& value) const {
  const snd_Commentary* c = car != nullptr ? m_pClient->DirectorCommentary(car) : nullptr;
  value = c != nullptr ? c->interest : 0.0f;
  // Returns whether the car had commentary; without it the interest is 0.
  return c != nullptr;
}

void tv_Director::Update() {
  m_Now = sys_FrameTimer::GetTime();
  // While hidden nothing else runs, so positions, car choice and captions stand still.
  if (m_Hidden || m_HiddenByServer) {
    delete m_pCaption;
    m_pCaption = nullptr;
    return;
  }
  RebuildPositions();
  if (m_Automatic) {
    ChooseCar();
  } else if (hud_ViewedCar* viewed = m_pClient->DirectorViewedCar(); viewed != nullptr && Facts(viewed).retired) {
    m_pClient->DirectorAskNextCar();
  }
  if (m_pLastViewed != nullptr) m_Label.SetSubtitle(Facts(m_pLastViewed).upperName);
  UpdateCameraLabel();
  hud_ViewedCar* viewed = m_pClient->DirectorViewedCar();
  // A new viewed car allows a driver caption again and ends a running driver caption at once.
  if (viewed != m_pLastViewed) {
    m_pLastViewed = viewed;
    m_DriverCaptionGiven = 0;
    if (m_CaptionKind == 1) {
      delete m_pCaption;
      m_pCaption = nullptr;
    }
  }
  if (m_pCaption == nullptr) {
    ChooseCaption();
  } else if (m_pCaption->done) {
    m_CaptionEnd = m_Now;
    delete m_pCaption;
    m_pCaption = nullptr;
  }
}

void tv_Director::UpdateCameraLabel() {
  cam_Manager* cameras = cam_Manager::Made();
  cam_Camera* current = cameras != nullptr ? cameras->GetCurrent() : nullptr;
  if (current == nullptr) return;
  // Only the four race cameras are cast to cam_RaceCamera for their shot text; any other camera
  // leaves the label as it is.
  if (current == m_pClient->DirectorPlayerCamera() || current == m_pClient->DirectorRaceDirectorCamera() ||
      current == m_pClient->DirectorPitCamera() || current == m_pClient->DirectorRailCamera())
    m_Label.SetTextId(static_cast<cam_RaceCamera*>(current)->GetShotTextId(0));
}

void tv_Director::ChooseCar() {
  const int running = RunningCount();
  // mend: the refresh picked position counter mod the running cars, a division by zero
  // when every car had retired; with none running there is nothing to choose.
  if (running <= 0) return;
  ++s_RefreshCounter;
  // Each frame refreshes one position in turn: with four running the counter visits positions 1,
  // 2, 3, 0, and so on.
  if (hud_ViewedCar* refreshed = CarAt(s_RefreshCounter % running)) m_pClient->DirectorDetectEvents(refreshed);

  hud_ViewedCar* viewed = m_pClient->DirectorViewedCar();
  const tv_CarFacts viewedFacts = Facts(viewed);
  const bool retiredView = viewed != nullptr && viewedFacts.retired;
  const float since = m_Now - m_CarSwitchTime;
  // A switch comes after 40 seconds, at once when the viewed car has retired, or after 20 seconds
  // when it runs twelfth or lower (position 11 counts from 0).
  if (since > 40.0f || retiredView || (viewed != nullptr && viewedFacts.position >= 11 && since > 20.0f)) {
    hud_ViewedCar* chosen = nullptr;
    if (m_FinalLapMode) {
      // On the final lap only the leader is chosen, and only if not already viewed.
      chosen = CarAt(0) != viewed ? CarAt(0) : nullptr;
    } else {
      float best = 0.0f;
      for (int p = 0; p < running; ++p) {
        hud_ViewedCar* car = CarAt(p);
        if (car == nullptr || Facts(car).retired) continue;
        float interest = 0.0f;
        Interest(car, interest);
        // The first car found starts the best; ties keep the higher-placed car because only a
        // strictly greater interest replaces it.
        if (chosen == nullptr || interest > best) {
          chosen = car;
          best = interest;
        }
      }
    }
    if (chosen != nullptr && chosen != viewed) {
      m_pClient->DirectorAskViewCar(chosen);
      PrintReason(chosen);
    }
    // The timers and the director camera are reset even when no other car was found.
    m_CarSwitchTime = m_Now;
    m_pClient->DirectorShowDirectorCamera();
    m_CameraHold = 22.0f;
    m_CameraChangeTime = m_Now;
  }

  const int leaderLap = CarAt(0) != nullptr ? Facts(CarAt(0)).lap : 0;
  // The director camera holds 22 seconds, then the player camera 8, then back; once the leader is
  // past lap 3 this alternates, and a leader on lap 0 makes the check run every frame.
  if (m_CameraChangeTime + m_CameraHold < m_Now || leaderLap == 0) {
    cam_Manager* cameras = cam_Manager::Made();
    cam_Camera* current = cameras != nullptr ? cameras->GetCurrent() : nullptr;
    if (current != nullptr && current == m_pClient->DirectorRaceDirectorCamera()) {
      if (leaderLap >= 3 && !m_FinalLapMode) {
        m_pClient->DirectorShowPlayerCamera();
        m_CameraChangeTime = m_Now;
        m_CameraHold = 8.0f;
      }
    } else if (current != nullptr && current == m_pClient->DirectorPlayerCamera()) {
      m_pClient->DirectorShowDirectorCamera();
      m_CameraChangeTime = m_Now;
      m_CameraHold = 22.0f;
    }
  }
}

void tv_Director::OfferCar(hud_ViewedCar* car) {
  // Offers are ignored within one second of a car switch and when automatic switching is off.
  if (!m_Automatic || car == nullptr || m_Now - m_CarSwitchTime <= 1.0f) return;
  cam_Manager* cameras = cam_Manager::Made();
  cam_Camera* current = cameras != nullptr ? cameras->GetCurrent() : nullptr;
  // mend: the offer read the interest of the current camera's target without a target
  // (a crash); a camera with no target, or one that is no race camera, counts as 0.
  float targetInterest = 0.0f;
  const bool raceCamera = current != nullptr &&
                          (current == m_pClient->DirectorPlayerCamera() || current == m_pClient->DirectorRaceDirectorCamera() ||
                           current == m_pClient->DirectorPitCamera() || current == m_pClient->DirectorRailCamera());
  if (raceCamera) Interest(static_cast<cam_RaceCamera*>(current)->GetTarget(0), targetInterest);
  float offered = 0.0f;
  Interest(car, offered);
  // The offered car must strictly beat the current target's interest.
  if (offered <= targetInterest) return;
  cam_Camera* director = m_pClient->DirectorRaceDirectorCamera();
  if (director == nullptr) return;
  cam_Manager::Get()->Select(director);
  static_cast<cam_RaceCamera*>(director)->SetTarget(0, car);
  PrintReason(car);
  // A 1-second hold lets ChooseCar's camera timing take over again soon.
  m_CameraHold = 1.0f;
  m_CameraChangeTime = m_Now;
}

void tv_Director::PrintReason(hud_ViewedCar* car) {
  const tv_CarFacts facts = Facts(car);
  float interest = 0.0f;
  Interest(car, interest);
  hud_DebugPrintf(3, "Switching to '%s' (%i) %3.2f", facts.driver, facts.position, static_cast<double>(interest));
  const snd_Commentary* c = m_pClient->DirectorCommentary(car);
  const float now = m_pClient->DirectorClock();
  // All seven reason words together use under 60 characters, well inside the 128-byte buffer.
  char line[128] = "";
  if (c != nullptr) {
    if (now - c->lastFollowedTime > 600.0f) std::strcat(line, "neglected ");
    if (now - c->collisionTime < 5.0f) std::strcat(line, "collision ");
    if (c->slowTime != 0.0f) std::strcat(line, "coasting ");
    if (c->retirementTime != 0.0f) std::strcat(line, "exploded ");
    if (c->offTrackTime != 0.0f) std::strcat(line, "offroad ");
    if (c->attacked != nullptr) std::strcat(line, "traffic ");
    // mend: the "fast" reason was missing from the list.
    if (c->fast != 0) std::strcat(line, "fast ");
  }
  if (line[0] == '\0') std::strcat(line, "boring... sorry!");
  hud_DebugPrintf(3, "%s", line);
}

void tv_Director::ChooseCaption() {
  const int running = RunningCount();
  if (running == 0) return;
  m_LeaderLap = CarAt(0) != nullptr ? Facts(CarAt(0)).lap : 0;
  m_pCarA = m_pClient->DirectorViewedCar();
  const tv_CarFacts a = Facts(m_pCarA);
  m_pCarB = nullptr;
  if (m_pCarA != nullptr) {
    // Car B is the one running a place ahead; for the leader it is the second car if that has not
    // retired.
    if (a.position > 0) {
      m_pCarB = CarAt(a.position - 1);
    } else if (hud_ViewedCar* second = CarAt(1); second != nullptr && !Facts(second).retired) {
      m_pCarB = second;
    }
  }
  const tv_CarFacts b = Facts(m_pCarB);
  // On the car's last lap only the final-lap caption can be raised.
  if (m_pCarA != nullptr && a.lap == m_pClient->DirectorRaceLaps()) {
    if (Due(3)) m_Candidates[3] = 1;
  } else {
    if (!m_DriverCaptionGiven && m_LeaderLap >= 2) {
      m_DriverCaptionGiven = 1;
      m_Candidates[1] = 1;
    }
    if (Due(2) && m_pFastestCar != nullptr) {
      const tv_CarFacts f = Facts(m_pFastestCar);
      if (f.lap >= 3 && f.bestLap < m_BestLapShown) {
        m_BestLapShown = f.bestLap;
        m_Candidates[2] = 1;
      }
    }
    if (running >= 2) {
      if (m_LeaderLap >= 3) {
        if (Due(6)) m_Candidates[6] = 1;
        if (Due(5)) m_Candidates[5] = 1;
      }
      if (m_LeaderLap >= 5)
        m_Candidates[7] = Due(7) && m_pCarA != nullptr && m_pCarB != nullptr && a.lap == b.lap ? 1 : 0;
      if (m_pCarA != nullptr && m_pCarB != nullptr && a.lastPitStop != 0 && b.lastPitStop != 0 && Due(8))
        m_Candidates[8] = 1;
      if (m_LeaderLap >= 3 && Due(9)) m_Candidates[9] = 1;
    }
    // Checked only after five counted pit stops, and the count restarts whether or not a caption
    // is raised.
    if (m_LeaderLap >= 5 && m_PitStopsSinceCheck >= 5) {
      m_PitStopsSinceCheck = 0;
      bool stopped = false;
      // mend: the scan read six table entries whatever the field; it stops at an empty one.
      for (int p = 0; p < 6 && CarAt(p) != nullptr; ++p) stopped = stopped || PitCount(Facts(CarAt(p)).id) > 0;
      if (stopped && Due(11)) m_Candidates[11] = 1;
    }
    const int retired = static_cast<int>(m_Retired.size());
    // Raised only when the number of retirements differs from the count last captioned.
    if (Due(12) && retired != m_RetirementsShown && m_LeaderLap >= 2) {
      m_RetirementsShown = retired;
      m_Candidates[12] = 1;
    }
    m_CandidateCount = 0;
    // Kinds 0 and 1 are left out because the driver caption skips the draw.
    for (int k = 2; k < kKinds; ++k) m_CandidateCount += m_Candidates[k] != 0;
  }
  // A driver caption ignores the gap and the draw, and goes first.
  if (m_Candidates[1]) {
    MakeCaption(1);
    m_Candidates[1] = 0;
    return;
  }
  // A raised pit-stop comparison takes part in the draw like every other candidate.
  if (m_Now - m_CaptionEnd > m_CaptionGap) {
    // Scales the random value into 0 to count - 1, assuming it is below 2^31: with 3 candidates
    // and 1,500,000,000 drawn, k = 2, the third raised kind in order.
    const int k = static_cast<int>(static_cast<long long>(NextRandom()) * m_CandidateCount / 2147483648LL);
    int seen = 0;
    for (int kind = 2; kind < kKinds; ++kind) {
      if (!m_Candidates[kind]) continue;
      // Raised candidates not picked stay raised for later draws.
      if (seen++ == k) {
        MakeCaption(kind);
        m_Candidates[kind] = 0;
        break;
      }
    }
  }
}

void tv_Director::MakeCaption(int kind) {
  // The old caption goes even if the kind's conditions fail and nothing new is made.
  delete m_pCaption;
  m_pCaption = nullptr;
  tv_Caption* made = nullptr;
  switch (kind) {
    case 1:
      if (m_pCarA != nullptr) made = new tv_DriverCaption(this, m_pCarA);
      break;
    case 2:
      if (m_pFastestCar != nullptr) made = new tv_FastestLapCaption(this, m_pFastestCar);
      break;
    case 3:
      if (m_pCarA != nullptr) made = new tv_FinalLapCaption(this, m_pCarA);
      break;
    case 5:
      if (m_pCarA != nullptr && m_pCarB != nullptr && Facts(m_pCarA).lap == Facts(m_pCarB).lap)
        made = new tv_GapCaption(m_pClient, m_pCarA, m_pCarB);
      break;
    case 6:
      if (m_pCarA != nullptr && m_pCarB != nullptr) made = new tv_LapCompareCaption(m_pClient, m_pCarA, m_pCarB);
      break;
    case 7:
      if (m_pCarA != nullptr && m_pCarB != nullptr) made = new tv_LapHistoryCaption(m_pClient, m_pCarA, m_pCarB);
      break;
    case 8:
      if (m_pCarA != nullptr && m_pCarB != nullptr) made = new tv_PitCompareCaption(m_pClient, m_pCarA, m_pCarB);
      break;
    case 9:
      made = new tv_RunningOrderCaption(this);
      break;
    case 11:
      made = new tv_PitStopsCaption(this);
      break;
    case 12:
      made = new tv_RetirementsCaption(this);
      break;
    default:
      // Kinds the director does not raise make nothing.
      break;
  }
  if (made == nullptr) return;
  m_pCaption = made;
  m_CaptionKind = kind;
  // Only a caption actually made starts its kind's interval.
  m_LastShown[kind] = m_Now;
}

int tv_Director::NextRandom() {
  if (m_Seed == 0) m_Seed = Sys_FrameMilliseconds();
  // Each call reseeds with the last output, so the run of values follows from the first seed; an
  // output of 0 makes the next call reseed from the frame clock.
  crt::srand(static_cast<std::uint32_t>(m_Seed));
  m_Seed = crt::rand();
  return m_Seed;
}

void tv_Director::NoteLapTime(hud_ViewedCar* car) {
  if (m_HiddenByServer || car == nullptr) return;
  const tv_CarFacts f = Facts(car);
  // The first car noted is taken as fastest; after that a positive, lower best lap replaces it.
  if (m_pFastestCar == nullptr || (f.bestLap > 0 && f.bestLap < Facts(m_pFastestCar).bestLap)) m_pFastestCar = car;
  // The leader starting the race's last lap switches ChooseCar to following the leader.
  if (f.position == 0 && f.lap == m_pClient->DirectorRaceLaps()) m_FinalLapMode = 1;
}

void tv_Director::CountCarEvent(hud_ViewedCar* car, int stopMs) {
  if (m_HiddenByServer || car == nullptr) return;
  const tv_CarFacts f = Facts(car);
  // Events before lap 1 are not counted.
  if (f.lap <= 0) return;
  ++m_PitStopsSinceCheck;
  // Per-car counts are kept only for ids inside the table.
  if (f.id >= 0 && f.id < kTableSize) ++m_PitCount[f.id];
}

void tv_Director::NoteCarOfInterest(hud_ViewedCar* car) {
  if (m_HiddenByServer || car == nullptr) return;
  // Each car is added once; the list's length lowers RunningCount and drives the retirements
  // caption.
  if (std::find(m_Retired.begin(), m_Retired.end(), car) == m_Retired.end()) m_Retired.push_back(car);
}

void tv_Director::ForgetCar(hud_ViewedCar* car) {
  // mend: a caption kept its car after the car left the race; it is dropped with it.
  if (m_pCaption != nullptr && m_pCaption->Shows(car)) {
    delete m_pCaption;
    m_pCaption = nullptr;
  }
  // Every stored pointer to the car is cleared so no later frame reads it.
  for (hud_ViewedCar** p : {&m_pCarA, &m_pCarB, &m_pLastViewed, &m_pFastestCar})
    if (*p == car) *p = nullptr;
  m_Retired.erase(std::remove(m_Retired.begin(), m_Retired.end(), car), m_Retired.end());
  for (hud_ViewedCar*& p : m_CarsByPosition)
    if (p == car) p = nullptr;
}
