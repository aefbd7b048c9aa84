// The pit crew: one pit stop at a time. Eight animated mechanics with jack trolleys, a
// wheel gun, a lollipop and a fuel rig stand at the stopping car's pit box, play a stop
// sequence chosen from what the car needs (tyres, fuel, a new nose, or only a hold),
// lift the real car and swap its wheels and nose parts by hanging them on invisible
// animated dummy models, add fuel while the pit board says the selected amount is not
// yet in the car, tell the server when the work is done (client message 16) and hand
// the view from the pit camera to the rail camera. A renderable of render layer 15
// ("PitCrew"); one per client session, made by sko_Manager::CreatePitCrewAndCockpit.
//
// A stop: SetCarParts (the car heads for the pits: the crew is prepared at the box, the
// pit camera selected, the board showing the request), BeginStop (the car reached its
// box), then every drawn frame the sequence's groups step until all have finished:
// EndStop reports the tyres, the fuel and the repair, releases the car and selects the
// rail camera; 5000 ms of the animation clock later the crew resets.
//
// Stop kinds: 0 new nose, no fuel; 1 new nose and fuel; 2 nose parts changed with both
// nose models, and fuel; 3 the same without fuel; 5 four wheels and fuel; 6 a hold
// without service; 7 four wheels, no fuel.
#pragma once

#include <initializer_list>

#include "core/maths/Matrix44.h"
#include "render/scene/scn_Renderable.h"
#include "world/skinned/sko_Model.h"

class cam_Camera;
class gfx_Texture;
class hud_PitBoard;
class LodMeshInstance;
class sko_Car;
class sko_Client;
class sko_StopWheel;

// One group of the stop sequence: models playing one animation each, started at once,
// by an outside call, or when its trigger group has got far enough.
struct sko_ActionGroup {
  enum State { kWaiting = 0, kHeld = 1, kStarted = 2, kRunning = 3, kFinished = 4, kReleased = 5 };

  sko_ActionGroup() = default;
  sko_ActionGroup(const sko_ActionGroup&) = delete;
  sko_ActionGroup& operator=(const sko_ActionGroup&) = delete;
  ~sko_ActionGroup() { Clear(); }
  void Init(int n);
  // Frees the arrays of a group that has members: count 0, state released.
  void Clear();

  sko_Model** models = nullptr;
  int* animations = nullptr;
  int count = 0;
  int state = 0;
  float threshold = 0.0f;
  int start = 0;  // frame-clock ms; 0 not started
  int delay = 0;
  sko_ActionGroup* trigger = nullptr;
};

class sko_PitCrew : public scn_Renderable {
 public:
  static constexpr int kSlots = 18;
  static constexpr int kDummies = 11;
  static constexpr int kGroups = 8;
  static constexpr int kTeams = 12;
  static constexpr int kReleaseMs = 5000;
  static constexpr int kHoldMs = 8500;
  // mend: the longest the fuel rig waits for the board's amount (animation-clock ms).
  static constexpr int kFuelLimitMs = 30000;
  static constexpr float kFuelPerFrame = 0.15833335f;

  enum Phase { kArriving = 0, kWorking = 1, kDone = 2 };
  enum Flag { kWheels = 1, kBody = 2, kNose = 4 };
  // Dummies: D0, D2, D4, D6 "wheel1", D1, D3, D5, D7 "wheel2", D8 "car", D9 the
  // outgoing and D10 the incoming "nosecone".
  enum { kCarDummy = 8, kOutgoingNose = 9, kIncomingNose = 10 };

  explicit sko_PitCrew(sko_Client* client);
  ~sko_PitCrew() override;
  // The session's crew, or null.
  static sko_PitCrew* Get();

  // The car of entity index carIndex heads for the pits with a request (6: a hold, else
  // a service): its team's spare-part names noted, then BindCar.
  void SetCarParts(int carIndex, int request, int pitBox);
  void BindCar(sko_Car* car, int request, int pitBox);
  void Prepare();
  void SetTeam(int team);
  void BeginStop(sko_Car* car);
  // The server's hook: the bound car of that entity index reached its box.
  void BeginStopById(int carIndex);
  void EndStop();
  void ScheduleRelease();
  void Reset();
  // Cancels silently: nothing is sent and no camera is selected.
  void Abort();
  // From the client car's update while its in-pit-box flag is set.
  void AttachCar();
  void PlaceNose(int part, const Vec4& offset);
  // The offsets of the front fin (part 0) and the nose (part 1) from their anchors.
  static Vec4 FrontPartOffset(int part, const Vec4& anchor);
  // Whether the crew serves that car now.
  bool Serves(const sko_Car* car) const { return m_Active && car != nullptr && car == m_pCar; }

  void Draw() override;
  // A car that goes: a stop of it is cancelled and its spare parts leave it.
  void ForgetCar(const sko_Car* car);

  // -1 without a car; the kind a car's state asks for, with or without refuelling.
  static int ChooseKind(const sko_Car* car);
  static int ChooseKind(const sko_Car* car, int refuelling);

  // State, for the client and tests.
  int Kind() const { return m_Kind; }
  int Team() const { return m_Team; }
  int PitBox() const { return m_PitBox; }
  int Active() const { return m_Active; }
  int InStop() const { return m_InStop; }
  int Phase() const { return m_Phase; }
  int Flags() const { return m_Flags; }
  int ReleaseTime() const { return m_ReleaseTime; }
  int StopStart() const { return m_StopStart; }
  int DoneCount() const { return m_DoneCount; }
  int CueCount() const { return m_CueCount; }
  int TyresSwapped() const { return m_TyresSwapped; }
  int NoseSwapped() const { return m_NoseSwapped; }
  int TyreChange() const { return m_TyreChange; }
  sko_Car* Car() const { return m_pCar; }
  const sko_ActionGroup& Group(int g) const { return m_Groups[g]; }
  sko_ActionGroup& Group(int g) { return m_Groups[g]; }
  sko_Model* Slot(int s) const { return m_pSlots[s]; }
  sko_Model* Dummy(int d) const { return m_pDummies[d]; }
  sko_ModelArray* Array(int a) const { return m_pArrays[a]; }
  sko_StopWheel* StopWheel(int w) const { return m_pStopWheels[w]; }
  cam_Camera* PitCamera() const { return m_pPitCamera; }
  cam_Camera* SavedCamera() const { return m_pSavedCamera; }
  const Vec4& Base() const { return m_Base; }
  float Heading() const { return m_Heading; }
  // The slots drawn for a kind.
  int VisibleCount(int kind) const { return kind >= 0 && kind < 8 ? m_VisibleCount[kind] : 0; }
  int VisibleSlot(int kind, int i) const { return m_Visible[kind][i]; }
  LodMeshInstance* SpareFin(int team) const { return m_Spares[team].fin; }
  LodMeshInstance* SpareNose(int team) const { return m_Spares[team].nose; }
  // Steps the groups once at frame-clock time now (Draw's step).
  void StepGroups(int now);

 private:
  struct Spare {
    char finName[64] = {};
    char noseName[64] = {};
    LodMeshInstance* fin = nullptr;
    LodMeshInstance* nose = nullptr;
  };

  void SetBase(int pitBox);
  void PlaceFigures();
  void StartSequence();
  void ClearGroups();
  void ResetVisibility();
  void HideDummies();
  void BuildVisibleSets();
  void AttachStopWheels();
  void PlaceSpareParts();
  void CreateSpareParts(int team);
  void RemoveSpareParts();
  void DropSpareParts();
  void CreateStopWheels();
  void UpdateStopWheels();
  void DeleteStopWheels();
  void ReportTyres();
  void ReportRepair();
  void PlaySoundCues();
  void LoadTeamTextures();
  void BindTeamTextures();
  void ReleaseTeamTextures();
  void Send(std::initializer_list<int> words);
  bool FuelDone() const;
  // The matrix of a part placed on a dummy: its carrying node's matrix turned by the
  // quarter turn, the position lowered by 0.2.
  bool DummyMatrix(int dummy, Matrix44& out, bool lowered) const;
  sko_Model* Member(int code) const;
  hud_PitBoard* Board() const;
  int Chequered() const;

  sko_Client* m_pClient;
  sko_Car* m_pCar = nullptr;
  sko_Car* m_pSpareCar = nullptr;
  int m_Flags = 0;
  int m_ReleaseTime = 0;
  int m_Kind = 5;
  int m_Team = 0;
  int m_PitBox = 0;
  int m_Active = 0;
  int m_InStop = 0;
  Vec4 m_Base{0.0f, 0.0f, 0.0f, 1.0f};
  sko_CullBox m_CullBox;
  gfx_Texture* m_pCrewTextures[2] = {};
  Vec4 m_FinAnchor{};
  Vec4 m_NoseAnchor{};
  int m_StopStart = 0;
  float m_Heading = 0.0f;
  int m_Phase = 0;
  Spare m_Spares[kTeams];
  cam_Camera* m_pSavedCamera = nullptr;
  cam_Camera* m_pPitCamera = nullptr;
  sko_ActionGroup m_Groups[kGroups];
  int m_VisibleCount[8] = {};
  int m_Visible[8][14] = {};
  sko_Model* m_pSlots[kSlots] = {};
  sko_Model* m_pDummies[kDummies] = {};
  sko_ModelArray* m_pArrays[4] = {};
  sko_StopWheel* m_pStopWheels[4] = {};
  int m_TyresSwapped = 0;
  int m_NoseSwapped = 0;
  int m_DoneCount = 0;
  int m_TyreChange = 0;
  int m_CueCount = 0;
  int m_FuelSince = -1;  // animation-clock ms when the fuel rig began, -1 not yet
  Matrix44 m_QuarterTurn = Matrix44::kIdentity;
};

// The client's empty call after reading a car's model record (message 71).
void sko_Nop();
