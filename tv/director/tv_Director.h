// The TV director: runs a race as a television broadcast. It picks the car the screen
// shows (by the cars' commentary interest, every 40 s, or 20 s for a car in 12th place or
// lower, at once when the car retires; the leader in the last lap), alternates the race
// director camera (22 s) with the player camera (8 s) from the leader's third lap, keeps
// the camera label up to date and puts broadcast captions on screen, each kind no more
// often than its own interval and a random one only after 25 s without captions.
//
// Its random draws seed the program's generator with a seed of its own (the frame
// milliseconds the first time). It owns its captions, no car and no camera: it asks the
// client to view a car and to show a camera.
#pragma once

#include <vector>

#include "tv/caption/tv_CameraCaption.h"
#include "tv/director/tv_DirectorClient.h"

class tv_Caption;

class tv_Director {
 public:
  static constexpr int kKinds = 14;
  static constexpr int kTableSize = 512;

  // Shows the label, takes the caption bitmaps, then ResetAfterRestart.
  explicit tv_Director(tv_DirectorClient* client);
  ~tv_Director();
  tv_Director(const tv_Director&) = delete;
  tv_Director& operator=(const tv_Director&) = delete;

  void ResetAfterRestart();
  void SetHidden(int hidden);
  void SetHiddenByServer(int hidden);
  void Hide() { SetHidden(1); }
  void SetAutoSwitch(int on);
  int GetAutoSwitch() const { return m_Automatic; }

  // Once a frame.
  void Update();
  // A car's commentary proposes it (after recomputing its interest).
  void OfferCar(hud_ViewedCar* car);
  // A car retired; a pit stop ended; a car completed a lap.
  void NoteCarOfInterest(hud_ViewedCar* car);
  void CountCarEvent(hud_ViewedCar* car, int stopMs);
  void NoteLapTime(hud_ViewedCar* car);
  // The client drops a car: the caption showing it goes, and every reference to it.
  void ForgetCar(hud_ViewedCar* car);

  void ChooseCar();
  void ChooseCaption();
  void MakeCaption(int kind);
  void UpdateCameraLabel();
  void PrintReason(hud_ViewedCar* car);
  int NextRandom();

  // What a caption may read.
  hud_ViewedCar* CarAt(int position) const;
  int PitCount(int id) const { return id >= 0 && id < kTableSize ? m_PitCount[id] : 0; }
  const std::vector<hud_ViewedCar*>& Retired() const { return m_Retired; }
  tv_DirectorClient* Client() const { return m_pClient; }

  // State, for the tests and the debug views.
  tv_Caption* Caption() const { return m_pCaption; }
  int CaptionKind() const { return m_CaptionKind; }
  int Candidate(int kind) const { return m_Candidates[kind]; }
  float LastShown(int kind) const { return m_LastShown[kind]; }
  float CameraHold() const { return m_CameraHold; }
  int FinalLapMode() const { return m_FinalLapMode; }
  hud_ViewedCar* FastestCar() const { return m_pFastestCar; }
  hud_ViewedCar* CarA() const { return m_pCarA; }
  hud_ViewedCar* CarB() const { return m_pCarB; }
  int Hidden() const { return m_Hidden; }
  const tv_CameraCaption& Label() const { return m_Label; }
  int Seed() const { return m_Seed; }

  // The counter that picks the car whose interest is refreshed (program-wide).
  static void ResetRefreshCounter();

 private:
  bool Due(int kind) const;
  int Interest(const hud_ViewedCar* car, float& value) const;
  void RebuildPositions();
  tv_CarFacts Facts(const hud_ViewedCar* car) const;
  int RunningCount() const;

  tv_DirectorClient* m_pClient;
  tv_Caption* m_pCaption = nullptr;
  int m_CaptionKind = 1;
  tv_CameraCaption m_Label;
  float m_CaptionGap = 25.0f;
  hud_ViewedCar* m_pCarA = nullptr;
  hud_ViewedCar* m_pCarB = nullptr;
  hud_ViewedCar* m_pLastViewed = nullptr;
  int m_Automatic = 0;
  int m_Hidden = 0;
  int m_HiddenByServer = 0;
  int m_DriverCaptionGiven = 1;
  int m_LeaderLap = 0;
  int m_RetirementsShown = 0;
  hud_ViewedCar* m_pFastestCar = nullptr;
  int m_BestLapShown = 999999;
  float m_Now = 0.0f;
  float m_CaptionEnd = 0.0f;
  int m_Candidates[kKinds] = {};
  int m_CandidateCount = 0;
  float m_Interval[kKinds] = {};
  float m_LastShown[kKinds] = {};
  int m_Seed = 0;
  int m_PitStopsSinceCheck = 0;
  int m_PitCount[kTableSize] = {};
  std::vector<hud_ViewedCar*> m_Retired;
  hud_ViewedCar* m_CarsByPosition[kTableSize] = {};
  float m_CarSwitchTime = 0.0f;
  float m_CameraHold = 22.0f;
  float m_CameraChangeTime = 0.0f;
  int m_FinalLapMode = 0;
};
