// The client-side picture of one race car (or of the time-attack ghost): the game
// client makes one for every msg_AddCar and keeps it in its object slots under the
// server's object id. The car owns what shows it (the body model, its model group, the
// shadows, the effects) and its control scheme; its three detachable body parts and four
// wheels are client objects of their own (cl_CarPart, cl_CarWheel) in the client's slots
// under the pieces' server ids, made by the car and deleted with the slots.
//
// Each msg_ObjectState record of the car is applied as it arrives (ReadState): body
// matrix, wheels, engine and speed values, the present and attached masks and the
// one-shot car events. There is no interpolation and no history. The car is also the one
// sound source of the race (UpdateSound, each drawn frame) and drives its player's
// force feedback or pad vibration from each record.
//
// Files: cl_Car.cpp (making, reset, showing, tyres, track events, drawing),
// cl_Car_State.cpp (the state record and its events), cl_Car_Effects.cpp (the effect
// sets, oil smoke, fuel, pit signal), cl_Car_Controls.cpp (schemes and force feedback),
// cl_Car_Sound.cpp (the sound state and reports).
#pragma once

#include <cstdint>

#include "core/maths/Matrix44.h"
#include "game/car/cl_CarState.h"
#include "hud/hud_ViewedCar.h"
#include "render/mesh/LodMeshGroup.h"
#include "render/scene/scn_Renderable.h"
#include "server/net/net_ClientObject.h"
#include "soundclient/snd_Commentary.h"
#include "soundclient/snd_SoundSource.h"
#include "world/skinned/sko_Client.h"

class car_Effects;
class car_Shadow;
class car_WheelEffects;
class cl_CarPart;
class cl_CarWheel;
class cl_GameClient;
class inp_ControlScheme;
class LodMeshInstance;
class net_MessageReader;
class trk_EventList;
struct sim_SetupEntry;

class cl_Car : public net_ClientObject,
               public snd_SoundSource,
               public scn_Renderable,
               public hud_ViewedCar,
               public sko_Car {
 public:
  static constexpr int kRenderLayer = 9;
  enum Part { kFrontWing = 0, kRearWing = 1, kNose = 2 };
  // Present and attached mask bits: 0-3 the wheels, then the body parts.
  enum { kFrontWingBit = 0x10, kRearWingBit = 0x20, kNoseBit = 0x40 };
  // Sound flags collected between sends.
  enum SoundFlag {
    kSoundStall = 0x1,
    kSoundOutOfFuel = 0x2,
    kSoundStarter = 0x4,
    kSoundStarted = 0x8,
    kSoundEngineFailure = 0x10,
    kSoundEvent23 = 0x20,
    kSoundThrottle = 0x100,
    kSoundExhaust = 0x200,
    kSoundRearScrape = 0x400,
  };

  // The car of a set-up entry: big effects for the car driven from this client, ghost
  // for the time-attack ghost. See the construction order in cl_Car.cpp.
  cl_Car(cl_GameClient* client, sim_SetupEntry* entry, int bigEffects, int ghost);
  ~cl_Car() override;

  // net_ClientObject: the control step (for the cars this client controls), the state
  // record, and the per-frame operation (nothing for a car).
  void Update(float dt) override;
  void ReadState(net_MessageReader& reader) override;
  void Frame(float dt) override {}
  // snd_SoundSource: the car's sound state into the frame's batch.
  void Update() override { UpdateSound(); }
  void UpdateSound();
  // scn_Renderable (layer 9): the cockpit or the helmet; nothing without a cockpit.
  void Draw() override;

  // Message 38: back to the start of a run (replay 1 when an instant replay starts or
  // ends).
  void Reset(int replay);
  void SetShown(int on);
  void SetSurfaceHint(int triangle);
  void Retire();
  void SetTyreSet(int kind);
  void SetDryCompound(int value);
  int GetDryCompound() const;
  void SetWetTyres(int value);
  int GetWetTyres() const;
  void SendSetupToSound();

  // Track events.
  void FireTrackEvents(trk_EventList& list);
  // The walk of FireTrackEvents over a list of nodes points (the racing line's): from
  // last to now the shorter way round (a tie forward), firing the nodes passed with 1
  // forwards or 0 backwards, each with context. Returns the new last node.
  static int WalkTrackEvents(trk_EventList& list, void* context, int last, int now, int nodes);
  int GetTrackCamera();
  // The registered handlers "cam", "aid" and "audio" (context: the car).
  static void OnCamEvent(void* context, void* owner, int id, const char* arguments, int value);
  static void OnAidEvent(void* context, void* owner, int id, const char* arguments, int value);
  static void OnAudioEvent(void* context, void* owner, int id, const char* arguments, int value);
  // Registers the three handlers (the application's start-up).
  static void RegisterTrackEventHandlers();

  // The car as the car view and the race cameras see it (cl_Car_View.cpp).
  const Matrix44& ViewMatrix() const override { return m_Body; }
  Vec4 ViewVelocity() const override;
  float ViewSpeed() const override { return m_Record.speed; }
  float ViewForwardAcceleration() const override { return m_Record.longitudinal; }
  int ViewStateWord() const override { return m_Record.word3; }
  int ViewOverTrack(Vec4& point) const override;
  int ViewAidKind() const override { return m_AidHint; }
  int ViewAidSide() const override { return m_AidSide; }
  int ViewFlag6() const override { return m_Flag6; }
  int ViewSoundId() const override { return SoundId(); }
  int ViewInCar() const override { return m_InCar; }
  int ViewGhost() const override { return m_Ghost; }
  int ViewShown() const override { return m_Shown; }
  int ViewTeamNumber() const override;
  void SetCarView(hud_CarView* view) override { m_pCarView = view; }
  hud_CarView* CarView() const override { return m_pCarView; }
  float ViewClientTime() const override;
  int ViewIntroOver() const override;
  void SetFlag6(int value) { m_Flag6 = value; }
  void SetInCar(int value) override { m_InCar = value; }

  // Control schemes and force feedback (cl_Car_Controls.cpp).
  void SetControlScheme(int port, int player, int kind);
  void ClearControlScheme();
  int CreateForceEffects(int wheel);
  void StopForceEffects();
  // The force feedback or pad vibration of one record (the end of ReadState).
  void ApplyForceFeedback();

  // Effects and helpers (cl_Car_Effects.cpp).
  void UpdateWheelEffects(int wheel, const Matrix44& matrix, float forwardSpeed, float speedSquared);
  void OnOilLeak();
  void EndOilSmoke();
  void SendFuelSetting();
  void PitRequestButton();
  void ClearPitButtonLatch() { m_ButtonLatch = 0; }
  std::uint32_t UpdatePitSignal();
  int HasNoseDamage() const;
  void CreateShadows(int ghost);
  void UpdateShadows(int hidden);

  // Fields the client and the handlers read and write.
  cl_GameClient* Client() const { return m_pClient; }
  void SetClient(cl_GameClient* client) { m_pClient = client; }
  void SetName(const char* name) { m_pName = name; }
  int Shown() const { return m_Shown; }
  int Ghost() const { return m_Ghost; }
  int Own() const { return m_Own; }
  void SetOwn(int own) { m_Own = own; }
  int SourceCarId() const { return m_SourceCarId; }
  void SetSourceCarId(int id) { m_SourceCarId = id; }
  int Controller() const { return m_Controller; }
  void SetController(int controller) { m_Controller = controller; }
  int DevicePort() const { return m_DevicePort; }
  int LocalPlayer() const { return m_LocalPlayer; }
  // The commentary's interest in the car as such: 1 for a car a local player drives or
  // one a player's cameras follow, else 0.
  float Relevance() const;
  // 1 from the server's word that the car's session is over until the session-end strip
  // has moved the session on.
  int OutOfSession() const { return m_OutOfSession; }
  void SetOutOfSession(int value) { m_OutOfSession = value; }
  int RacePosition() const { return m_RacePosition; }
  void SetRacePosition(int position) { m_RacePosition = position; }
  int TrackLinePoint() const { return m_TrackLinePoint; }
  int LastTrackNode() const { return m_LastTrackNode; }
  sim_SetupEntry* Entry() const { return m_pEntry; }
  const Matrix44& BodyMatrix() const { return m_Body; }
  LodMeshInstance* Body() const { return m_pBody; }
  cl_CarPart* PartAt(int part) const { return m_pParts[part]; }
  cl_CarWheel* WheelAt(int wheel) const { return m_pWheels[wheel]; }
  car_Shadow* BodyShadow() const { return m_pBodyShadow; }
  car_Shadow* PartShadow(int part) const { return m_pPartShadows[part]; }
  car_Shadow* WheelShadow(int wheel) const { return m_pWheelShadows[wheel]; }
  car_Effects* Effects() const { return m_pEffects; }
  car_WheelEffects* WheelEffects(int wheel) const { return m_pWheelEffects[wheel]; }
  inp_ControlScheme* Scheme() const { return m_pScheme; }
  int SchemeKind() const { return m_SchemeKind; }
  const cl_CarRecord& Record() const { return m_Record; }
  int Damaged() const { return m_Damaged; }
  int PresentMask() const { return m_Present; }
  int AttachedMask() const { return m_Record.attached; }
  float Steering() const { return m_Steering; }
  float Speed() const { return m_Record.speed; }
  int SoundFlags() const { return m_SoundFlags; }
  int RearScrape() const { return m_RearScrape; }
  int DamageFlag(int i) const { return m_DamageFlags[i]; }
  int TrackCamera() const { return m_TrackCamera; }
  int AidHint() const { return m_AidHint; }
  int AidSide() const { return m_AidSide; }
  int SoundZone() const { return m_SoundZone; }
  int Zone33() const { return m_Zone33; }
  int Retired() const { return m_Retired; }
  snd_Commentary& Commentary() { return m_Commentary; }
  float SmokeThreshold() const { return m_SmokeThreshold; }
  const cl_ForceEffects& ForceEffects() const { return m_Force; }
  int LastKnockAngle() const { return m_KnockAngle; }
  int LastDirectionCode() const { return m_DirectionCode; }
  int KnockMarked() const { return m_Knock; }
  // Laps and timing words kept for the race messages.
  cl_CarTiming& Timing() { return m_Timing; }
  const cl_CarTiming& Timing() const { return m_Timing; }
  // The pit signal's words.
  int PitPlanLap() const { return m_PitPlanLap; }
  void SetPitRequestWaiting(int waiting) { m_PitRequestWaiting = waiting; }
  void SetPitRequestStamp(int stamp) { m_PitRequestStamp = stamp; }
  int GreenShown() const { return m_GreenShown; }
  int ButtonLatch() const { return m_ButtonLatch; }
  int CueLatch() const { return m_CueLatch; }
  // The sound state as last built.
  const cl_SoundState& SoundState() const { return m_SoundState; }
  // The wheels' flag and latch bytes.
  std::uint8_t WheelFlags(int wheel) const { return m_WheelFlags[wheel]; }
  std::uint8_t WheelLatch(int wheel) const { return m_WheelLatch[wheel]; }

  // The car as the skinned trackside objects see it (cl_Car_Trackside.cpp).
  int SkoCarId() const override { return m_Id; }
  const Matrix44& SkoBodyMatrix() const override { return m_Body; }
  void SkoSetBodyMatrix(const Matrix44& m) override;
  int SkoBrightness() const override;
  float SkoSecondPass(int i) const override;
  float SkoCameraDistance() const override;
  int SkoShown() const override { return m_Shown; }
  int SkoGhost() const override { return m_Ghost; }
  int SkoPlayerIndex() const override;
  Vec4 SkoVelocity() const override { return ViewVelocity(); }
  Vec4& SkoPreviousVelocity() override { return m_PreviousVelocity; }
  float SkoSteering() const override { return m_Steering; }
  float SkoLateral() const override { return m_Record.lateral; }
  float& SkoSway(int which) override { return m_Sway[which]; }
  int SkoWheelOnCar(int wheel) const override;
  int SkoWheelKind(int wheel) const override;
  int SkoWheelStyle(int wheel) const override;
  int SkoPartOnCar(int part) const override;
  Vec4 SkoPartAnchor(int part) const override;
  void SkoSetPartMatrix(int part, const Matrix44& m) override;
  void SkoAddToGroup(LodMeshInstance* instance) override;
  void SkoRemoveFromGroup(LodMeshInstance* instance) override;
  float SkoFuel() const override;
  void SkoAddFuel(float amount) override;
  void SkoSendFuelSetting() override { SendFuelSetting(); }
  int SkoSteeringOffsetIndex() const override;
  int SkoSoundNumber() const override { return SoundId(); }
  int SkoTeamNumber() const override { return ViewTeamNumber(); }
  const char* SkoTeamModel() const override;
  float SkoCockpitShift() const override;
  int SkoDriverId() const override;
  int SkoInPitBox() const override { return m_PitCrewServing; }
  void SkoSetInPitBox(int on) override { m_PitCrewServing = on; }
  int SkoWetTyres() const override { return GetWetTyres(); }
  void SkoSetWetTyres(int wet) override { SetWetTyres(wet); }
  int SkoDryCompound() const override { return GetDryCompound(); }
  // While the pit crew serves the car: the body and the front parts on its dummies.
  void FollowPitCrew();
  // The cockpit and the pit crew forget the car (its destruction).
  void ForgetTrackside();

  // The number of cars constructed since start-up (the first makes sure the effect
  // object manager exists).
  static int ConstructedCount();

 private:
  friend class cl_CarTest;
  // The race-event messages keep the car's flags and its out-of-the-race word.
  friend class cl_GameClient;
  // Applies one car event of the record (code and, for 5-9, its three parameter bytes).
  void ApplyEvent(int code, const std::uint8_t* parameters, bool& firstContact);
  // Undrawn (drawn false), only what is read between drawn frames is kept (the record, the spin
  // angle and its step, the pit-lane zone).
  void ReadWheel(int i, net_MessageReader& reader, int hidden, float forwardSpeed, float speedSquared, bool drawn);
  // The state record's sound reports.
  void ReportContact(int kind, int directionCode, int impact, int other);
  void ReportDamage(int part);
  // Claims the car's record in the sound module (a blocking call).
  void ClaimSoundSlot();

  cl_GameClient* m_pClient;
  int m_Shown = 0;
  int m_Ghost;
  int m_Own = 0;
  int m_SourceCarId = -1;
  int m_Controller = -69;
  int m_DevicePort = -1;
  int m_LocalPlayer = 0;
  LodMeshInstance* m_pBody = nullptr;
  cl_CarPart* m_pParts[3] = {};
  Vec4 m_PartOffsets[3] = {};
  int m_SoundZone = 0;
  int m_Flag8Seen = 0, m_YellowFlag = 0, m_BlueFlag = 0, m_Disqualified = 0;
  int m_OutOfSession = 0;
  int m_Present = -1;
  int m_Damaged = 0;
  int m_RacePosition = 0;
  cl_CarTiming m_Timing;
  int m_TrackLinePoint = -1;
  int m_PitCrewServing = 0;
  float m_Sway[3] = {};  // yaw, roll, pitch of the driver's head
  Vec4 m_PreviousVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  float m_Steering = 0.0f;
  cl_CarWheel* m_pWheels[4] = {};
  sim_SetupEntry* m_pEntry;
  cl_CarRecord m_Record;
  int m_RearScrape = 0;
  std::uint8_t m_WheelFlags[4] = {};
  std::uint8_t m_WheelLatch[4] = {};
  int m_DamageFlags[12] = {};
  int m_SchemeKind = 0;
  inp_ControlScheme* m_pScheme = nullptr;
  float m_SmokeThreshold = 200.0f;
  Vec4 m_BodyShadowOffset{0.0f, 0.0f, 0.6f, 1.0f};
  cl_SoundState m_SoundState;
  int m_SoundFlags = 0;
  // The engine-running flag as the car's events tell it: a reset (the server restarts the
  // engine running) and event 19 set it, a stall (17), no fuel (20) and an engine failure
  // (24) clear it.
  int m_EngineRunning = 1;
  int m_TrackCamera = -1, m_LastTrackNode = -1, m_AidHint = -1, m_AidSide = 0, m_Zone33 = 0;
  int m_PitPlanLap = 0, m_PitRequestWaiting = 0, m_GreenShown = 0, m_PitRequestStamp = 0, m_ButtonLatch = 0,
      m_CueLatch = 0;
  int m_OutOfRace = 0, m_Retired = 0;
  // The car view showing the car, the flag-6 word and the in-car flag.
  hud_CarView* m_pCarView = nullptr;
  int m_Flag6 = 0;
  int m_InCar = 0;
  // The car's commentary trigger state (its collisions, retirement, off-track moments
  // and interest score), run through the client, which knows the car's neighbours.
  snd_Commentary m_Commentary;
  cl_ForceEffects m_Force;
  car_Shadow* m_pWheelShadows[4] = {};
  car_WheelEffects* m_pWheelEffects[4] = {};
  car_Effects* m_pEffects = nullptr;
  car_Shadow* m_pPartShadows[3] = {};
  car_Shadow* m_pBodyShadow = nullptr;
  LodMeshGroup m_Group;
  Matrix44 m_Body = Matrix44::kIdentity;
  // This record's contact state: the knock mark and the last contact's angle and
  // direction code.
  int m_Knock = 0;
  int m_KnockAngle = 0;
  int m_DirectionCode = 0;
  // Per-wheel steered matrices of the last record (the wheel shadows and the glow).
  Matrix44 m_Steered[4];
  // The sum of the wheels' tyre loads of the last record.
  float m_LoadSum = 0.0f;
  // The pad motors of the last record.
  int m_PadMotors[2] = {};

 public:
  int PadMotor(int motor) const { return m_PadMotors[motor]; }
};

// The wheel's centring-spring strength at a speed (region 2 stiffer).
int cl_SpringStrength(float speed, int region);
// The slide effect's level for a steering value above 0.15 pi.
int cl_SlideLevel(float steering);
