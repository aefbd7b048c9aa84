/*
 * Builds and tears down the client picture of one car and handles its reset, showing, tyre choice
 * and track-line events. The constructor makes the body mesh, three detachable parts and four
 * wheels, enters the parts and wheels into the client's object slots under their server piece ids,
 * then adds wheel effects, car effects, shadows and the sound slot, and ends with Reset and
 * SetShown. The destructor frees what the car owns and leaves pieces still in their slots to the
 * client. The track-event walk fires list entries for the racing-line nodes passed, and the
 * registered handlers parse each entry's argument string into car fields.
 */
#include "game/car/cl_Car.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/input/inp_ControlScheme.h"
#include "game/car/car_Effects.h"
#include "game/car/car_Shadow.h"
#include "game/car/car_WheelEffects.h"
#include "game/car/cl_CarPart.h"
#include "game/car/cl_CarWheel.h"
#include "game/car/fx_ListManager.h"
#include "game/client/cl_GameClient.h"
#include "hud/hud_CarView.h"
#include "platform/gslib/libgraph.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/scene/scn_Scene.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/physics/sv_Piece.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/trk_EventList.h"
#include "server/race/trk_HandlerRegistry.h"
#include "world/weather/wx_Profiles.h"
#include "soundclient/snd_Interface.h"

namespace {

// Counts constructions only; it is never decremented. The first construction makes sure the effect
// object manager exists.
int s_Constructed = 0;

// Runs in the snd_SoundSource initializer, before any member is set. Gives 0 when the entry or its
// driver is missing.
int SoundIdOf(const sim_SetupEntry* entry) {
  return entry != nullptr && entry->driver != nullptr ? entry->driver->soundid : 0;
}

// Falls back to the shape model when there is no team record. The stem prefixes every mesh name,
// as in stem + "_body".
const char* ModelStem(const sim_SetupEntry* entry) {
  return entry != nullptr && entry->teamRecord != nullptr ? entry->teamRecord->model : sim_Setup::kCarShapeModel;
}

// The server id of piece p of the entry's car, or -1.
int PieceId(const sim_SetupEntry* entry, int p) {
  // A -1 result makes EnterSlot set the id but leave the slot table alone.
  if (entry == nullptr || entry->car == nullptr) return -1;
  const sv_Piece* piece = entry->car->PieceAt(p);
  return piece != nullptr ? piece->ObjectIndex() : -1;
}

// Whether the object is a piece that a car still holds.
bool HeldByACar(net_ClientObject* object) {
  // Parts and wheels count as held only while they have an owner. LetGo clears the owner of pieces
  // it leaves in their slots, so a later EnterSlot on that id deletes them. Any car counts as
  // held.
  if (auto* part = dynamic_cast<cl_CarPart*>(object)) return part->Owner() != nullptr;
  if (auto* wheel = dynamic_cast<cl_CarWheel*>(object)) return wheel->Owner() != nullptr;
  return dynamic_cast<cl_Car*>(object) != nullptr;
}

// Puts a piece into the client's slot of its id (ids outside the slots are kept off).
void EnterSlot(cl_GameClient* client, int id, net_ClientObject* object) {
  // The id is set even when the slot is skipped.
  object->SetId(id);
  if (client != nullptr && id >= 0 && id < net_Client::kObjectSlots) {
    // A piece left in the slot by a car removed earlier goes first. A car, or a piece
    // of a car still there (a second car on the same set-up entry, as the time-attack
    // ghost is), is only displaced: its car deletes it.
    net_ClientObject* previous = client->GetObject(id);
    // The identity check keeps an object that is entered again from deleting itself.
    if (previous != nullptr && previous != object && !HeldByACar(previous)) delete previous;
    client->SetObject(id, object);
  }
}

// The car's end for one of its pieces: still in its slot, it stays there for the client
// to delete; out of the slots (never entered, or displaced), it goes with the car.
template <class Piece>
void LetGo(cl_GameClient* client, Piece* piece) {
  if (piece == nullptr) return;
  // A piece that another car's piece has displaced from the same id no longer matches its slot, so
  // it is deleted here instead.
  if (client != nullptr && client->GetObject(piece->Id()) == piece) {
    piece->SetOwner(nullptr);
  } else {
    delete piece;
  }
}

}  // namespace

int cl_Car::ConstructedCount() { return s_Constructed; }

float cl_Car::Relevance() const {
  // m_Controller starts at -69, so a fresh car passes this test only after a controller and a
  // local player are set.
  if (m_Controller >= 0 && m_LocalPlayer >= 0) return 1.0f;
  if (m_pClient != nullptr && (m_pClient->GetViewedCar(0) == this || m_pClient->GetViewedCar(1) == this)) return 1.0f;
  return 0.0f;
}

// The ghost flag is normalised to 0 or 1 before the meshes, shadows and wheels take it.
cl_Car::cl_Car(cl_GameClient* client, sim_SetupEntry* entry, int bigEffects, int ghost)
    : snd_SoundSource(SoundIdOf(entry)),
      scn_Renderable(kRenderLayer),
      m_pClient(client),
      m_Ghost(ghost != 0 ? 1 : 0),
      m_pEntry(entry) {
  m_pName = "car";
  m_Commentary.Init();
  const char* stem = ModelStem(entry);
  // snprintf truncates a stem too long for the 96-byte buffer, along with its suffix.
  char name[96];

  // The body and the three detachable parts.
  std::snprintf(name, sizeof name, "%s%s", stem, "_body");
  m_pBody = new LodMeshInstance(name, m_Ghost);
  // These four arrays are indexed together by p, in Part order: front wing 0, rear wing 1, nose 2.
  static constexpr const char* kSuffix[3] = {"_ffin", "_bfin", "_nose"};
  static constexpr const char* kNames[3] = {"ffin", "bfin", "nose"};
  static constexpr float kScale[3] = {1.5f, 1.25f, 1.5f};
  static constexpr int kPieces[3] = {vantrasv_CarDynamics::kPieceFrontWing, vantrasv_CarDynamics::kPieceRearWing,
                                     vantrasv_CarDynamics::kPieceNose};
  const info_Team* team = entry != nullptr ? entry->teamRecord : nullptr;
  for (int p = 0; p < 3; ++p) {
    std::snprintf(name, sizeof name, "%s%s", stem, kSuffix[p]);
    m_pParts[p] = new cl_CarPart(name, m_Ghost, kScale[p]);
    m_pParts[p]->SetName(kNames[p]);
    m_pParts[p]->SetOwner(this);
    EnterSlot(client, PieceId(entry, kPieces[p]), m_pParts[p]);
    // A team's carPoints give the part anchors; without a team each anchor is the origin with w 1.
    m_PartOffsets[p] = team != nullptr ? team->carPoints[p] : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  }

  m_Body = Matrix44::kIdentity;
  m_pBody->m_Matrix = m_Body;
  // The driver's alternate value sets m_Swap on the body and on all three parts.
  const int alternate = entry != nullptr && entry->driver != nullptr ? entry->driver->alternate : 0;
  m_pBody->m_Swap = alternate;
  for (cl_CarPart* part : m_pParts) part->Instance().m_Swap = alternate;
  m_pParts[kNose]->Instance().m_LodScale = 0.8f;
  m_pParts[kRearWing]->Instance().m_LodScale = 0.6f;
  // Only the body and the three parts join the group; the wheels never do, so the destructor
  // removes only these.
  m_Group.Add(m_pBody);
  m_Group.Add(&m_pParts[kNose]->Instance());
  m_Group.Add(&m_pParts[kRearWing]->Instance());
  m_Group.Add(&m_pParts[kFrontWing]->Instance());

  // The wheels, each standing at its hub lowered by the wheel's radius.
  const sim_TyrePart* tyre = entry != nullptr ? entry->tyre : nullptr;
  const sim_SharedPart* shared = entry != nullptr ? entry->shared : nullptr;
  const int style = team != nullptr ? team->wheelstyle : 0;
  for (int i = 0; i < 4; ++i) {
    // Without a tyre part, wheel i uses kind i.
    const int kind = tyre != nullptr ? tyre->wheelIndex[i] : i;
    cl_CarWheel* wheel = new cl_CarWheel(kind, style);
    wheel->SetName("wheel");
    wheel->SetOwner(this);
    m_pWheels[i] = wheel;
    EnterSlot(client, PieceId(entry, i), wheel);
    m_pWheelEffects[i] = new car_WheelEffects(wheel, bigEffects);
    // Takes the body's rotation and places the wheel at its mount point, lowered by the tyre
    // radius. For example, mount y 0.5 and radius 0.33 give y 0.17.
    Matrix44 start = m_Body;
    if (shared != nullptr) {
      start.m[3][0] = shared->mountPoint[i].x;
      start.m[3][1] = shared->mountPoint[i].y - shared->tyreRadius[i];
      start.m[3][2] = shared->mountPoint[i].z;
    }
    wheel->m_SpinMatrix = start;
    wheel->m_SpinAngle = 0.0f;
    wheel->m_LightLevel = 255;
    m_WheelFlags[i] = 1;
    m_WheelLatch[i] = 1;
    wheel->m_GhostWheel = m_Ghost;
  }

  // The car's effects.
  m_pEffects = new car_Effects(m_Ghost);
  m_pEffects->RestartExhausts();
  if (team != nullptr) {
    // At most two exhausts are set, and fewer when the team lists fewer.
    for (int e = 0; e < 2 && e < static_cast<int>(team->exhausts.size()); ++e) m_pEffects->SetExhaustOffset(e, team->exhausts[static_cast<std::size_t>(e)]);
  }
  m_pEffects->SetSparksOffset(Vec3{0.0f, 0.0f, -1.25f});

  m_SchemeKind = 0;
  m_pScheme = nullptr;
  CreateShadows(m_Ghost);

  // The sound id is narrowed to 16 bits. The slot is claimed before the set-up is sent.
  m_SoundState.soundId = static_cast<std::int16_t>(SoundId());
  ClaimSoundSlot();
  SendSetupToSound();

  m_Force = cl_ForceEffects();
  // Reset clears the race state. m_Shown starts at 0, so SetShown(1) does not hit its early return
  // and does show everything.
  Reset(0);
  SetShown(1);
  if (s_Constructed++ == 0) fx_ListManager::Get();
  // These are set after Reset, which also zeroes m_Zone33.
  m_DevicePort = -1;
  m_Zone33 = 0;
}

cl_Car::~cl_Car() {
  // The cockpit and pit crew drop the car before any of its meshes go.
  ForgetTrackside();
  // Waits on the graphics path before freeing data it may still be drawing.
  sceGsSyncPath(0, 0);
  delete m_pEffects;
  m_pEffects = nullptr;
  if (!m_Ghost) {
    for (car_Shadow*& s : m_pWheelShadows) {
      delete s;
      s = nullptr;
    }
    delete m_pBodyShadow;
    m_pBodyShadow = nullptr;
    for (car_Shadow*& s : m_pPartShadows) {
      delete s;
      s = nullptr;
    }
  }
  for (car_WheelEffects*& e : m_pWheelEffects) {
    delete e;
    e = nullptr;
  }
  StopForceEffects();
  delete m_pScheme;
  m_pScheme = nullptr;
  // The instances leave the group before the body is deleted and the parts are let go, so the
  // group keeps no dangling pointer.
  m_Group.Remove(m_pBody);
  for (cl_CarPart* part : m_pParts) {
    if (part != nullptr) m_Group.Remove(&part->Instance());
  }
  delete m_pBody;
  m_pBody = nullptr;
  // Each piece still in its slot is orphaned for the client to delete; any other piece is deleted
  // here.
  for (cl_CarPart*& part : m_pParts) {
    LetGo(m_pClient, part);
    part = nullptr;
  }
  for (cl_CarWheel*& wheel : m_pWheels) {
    LetGo(m_pClient, wheel);
    wheel = nullptr;
  }
}

// replay is 1 when an instant replay starts or ends.
void cl_Car::Reset(int replay) {
  if (m_pCarView != nullptr) m_pCarView->ClearIndicators();
  // -1 sets every present-mask bit.
  m_Present = -1;
  m_Flag8Seen = m_YellowFlag = m_BlueFlag = m_Disqualified = m_Flag6 = 0;
  m_Retired = m_OutOfRace = m_Damaged = 0;
  m_Record.gear = 0;
  m_Record.engineSpeed = 0.0f;
  m_EngineRunning = 1;
  m_Record.fuel = 0.0f;
  m_Record.fuelFlow = 0.0f;
  m_Record.speed = 0.0f;
  m_Record.attached = 0;
  m_Timing.sectorUpdateTime = 0;
  m_Timing.newSectorTime = 0;
  m_Timing.lapsCompleted = 0;
  m_Timing.lineCrossingTime = 0;
  m_Timing.positionAtCrossing = 0;
  m_Timing.previousCrossingTime = 0;
  m_Timing.lastLap[0] = 0;
  const race_GrandPrix* description = m_pClient != nullptr ? m_pClient->RaceDescription() : nullptr;
  const int gameType = description != nullptr ? description->gameType : -1;
  // The best lap survives in game type 1 and across replay resets. With no race description,
  // gameType is -1, so it is cleared unless replay is 1.
  if (gameType != 1 && replay != 1) {
    m_Timing.bestLap = 0;
    m_Timing.bestLapNumber = 0;
  }
  m_TrackLinePoint = -1;
  m_SmokeThreshold = 200.0f;
  m_Timing.bestLapSetAt = 0;
  m_Timing.lastMinusBest = 0;
  m_RacePosition = 0;
  m_Timing.pitStopTime = 0;
  m_Timing.gapAhead = m_Timing.gapBehind = m_Timing.gapBehindPrevious = 0;
  m_Timing.aheadUpdateTime = m_Timing.behindUpdateTime = 0;
  m_Timing.lapsApartBehind = m_Timing.lapsApartAhead = 0;
  m_Timing.aheadDriver = m_Timing.aheadTeam = m_Timing.behindDriver = m_Timing.behindTeam = nullptr;
  m_Timing.carBehind = nullptr;
  if (!m_Ghost) {
    for (car_Shadow* s : m_pWheelShadows)
      if (s != nullptr) s->ResetHint();
    if (m_pBodyShadow != nullptr) m_pBodyShadow->ResetHint();
    for (car_Shadow* s : m_pPartShadows)
      if (s != nullptr) s->ResetHint();
  }
  for (car_WheelEffects* e : m_pWheelEffects)
    if (e != nullptr) e->m_Running = 0;
  EndOilSmoke();
  m_AidHint = -1;
  m_LastTrackNode = -1;
  m_TrackCamera = -1;
  m_Record.throttle = 0.0f;
  m_AidSide = 0;
  m_Zone33 = 0;
  m_PitPlanLap = m_PitRequestWaiting = m_GreenShown = m_PitRequestStamp = 0;
  m_Commentary.Init();
  StopForceEffects();
}

void cl_Car::SetShown(int on) {
  // Repeated calls with the same value do nothing.
  if (on == m_Shown) return;
  m_Shown = on;
  // A ghost only sets the scene's blend direction (1 shown, -1 hidden); its meshes, effects and
  // shadows are left alone.
  if (m_Ghost) {
    scn_Scene::Get()->m_BlendDirection = on ? 1 : -1;
    return;
  }
  m_pBody->SetVisible(on);
  for (cl_CarPart* part : m_pParts) part->Instance().SetVisible(on);
  for (cl_CarWheel* wheel : m_pWheels) wheel->m_Shown = on;
  if (m_pEffects != nullptr) m_pEffects->SetShown(on);
  if (m_pBodyShadow != nullptr) m_pBodyShadow->m_Shown = on;
  for (car_Shadow* s : m_pPartShadows)
    if (s != nullptr) s->m_Shown = on;
  for (car_Shadow* s : m_pWheelShadows)
    if (s != nullptr) s->m_Shown = on;
}

// Relies on the parts and wheels the constructor always creates.
void cl_Car::SetSurfaceHint(int triangle) {
  m_pBody->m_SurfaceHint = triangle;
  for (int p = 0; p < 3; ++p) {
    // Only attached parts and their shadows take the hint.
    if (m_pParts[p]->Attached()) {
      m_pParts[p]->Instance().m_SurfaceHint = triangle;
      if (m_pPartShadows[p] != nullptr) m_pPartShadows[p]->m_TriangleHint = triangle;
    }
  }
  if (m_pBodyShadow != nullptr) m_pBodyShadow->m_TriangleHint = triangle;
  for (int i = 0; i < 4; ++i) {
    // Wheel shadows take the hint only for detached wheels.
    if (!m_pWheels[i]->m_Attached && m_pWheelShadows[i] != nullptr) m_pWheelShadows[i]->m_TriangleHint = triangle;
  }
}

// ---- Tyres -------------------------------------------------------------------------------

void cl_Car::SetTyreSet(int kind) {
  sim_Setup& setup = sim_Setup::Get();
  sim_TyrePart* part = nullptr;
  // With controller -1, kind is ignored: the entry gets the high-grip wet set if the weather is
  // wet at the start, else soft. Otherwise kinds 0-2 pick a set and any other kind gives high-grip
  // soft, stored as the player's tyre part.
  if (m_Controller == -1) {
    part = wx_IsWetAtStart(wx_GetProfiles()) ? &setup.HighGripTyre(sim_Setup::kWet) : &setup.HighGripTyre(sim_Setup::kSoft);
    if (m_pEntry != nullptr) m_pEntry->tyre = part;
  } else {
    part = kind >= 0 && kind <= 2 ? &setup.Tyre(kind) : &setup.HighGripTyre(sim_Setup::kSoft);
    sim_Setup::PlayerTyrePart() = part;
  }
  for (int i = 0; i < 4; ++i) m_pWheels[i]->SetTyreKind(part->wheelIndex[i]);
  // The sound module gets kind unchanged, even when it was ignored.
  snd_Interface::Get()->QueueCarParam(SoundId(), kind);
}

void cl_Car::SetDryCompound(int value) {
  if (m_pEntry == nullptr || m_pEntry->aids == nullptr) return;
  m_pEntry->aids->tyreCompound = value;
  const sim_AidsPart& aids = *m_pEntry->aids;
  // Wet tyres win: choice nonzero gives 2; otherwise compound nonzero gives 1, else 0. For
  // example, choice 0 and compound 1 call SetTyreSet(1).
  SetTyreSet(aids.tyreChoice != 0 ? 2 : aids.tyreCompound != 0 ? 1 : 0);
}

int cl_Car::GetDryCompound() const { return m_pEntry != nullptr && m_pEntry->aids != nullptr ? m_pEntry->aids->tyreCompound : 0; }

void cl_Car::SetWetTyres(int value) {
  if (m_pEntry == nullptr || m_pEntry->aids == nullptr) return;
  m_pEntry->aids->tyreChoice = value;
  const sim_AidsPart& aids = *m_pEntry->aids;
  SetTyreSet(aids.tyreChoice != 0 ? 2 : aids.tyreCompound != 0 ? 1 : 0);
}

int cl_Car::GetWetTyres() const { return m_pEntry != nullptr && m_pEntry->aids != nullptr ? m_pEntry->aids->tyreChoice : 0; }

// ---- Track events ------------------------------------------------------------------------

void cl_Car::FireTrackEvents(trk_EventList& list) {
  const crv_Curve* line = m_pClient != nullptr ? m_pClient->RacingLine() : nullptr;
  // With no racing line, nodes is 0. The walk then keeps the last node, or adopts the point when
  // there was none.
  m_LastTrackNode = WalkTrackEvents(list, this, m_LastTrackNode, m_TrackLinePoint, line != nullptr ? line->PointCount() : 0);
}

// For example, with 10 nodes, last 8 and now 1, forward reaches 1 on the third step, so 9, 0, 1
// fire with 1. With last 2 and now 8, backward reaches 8 first, so 1, 0, 9, 8 fire with 0.
int cl_Car::WalkTrackEvents(trk_EventList& list, void* context, int last, int now, int nodes) {
  // The first point after a reset fires nothing.
  if (last < 0) return now;
  if (now < 0 || now >= nodes) return last;
  // mend: a last node past the list (a shorter line after a track change) would walk
  // for ever without meeting now; the walk restarts from now.
  if (last >= nodes) return now;
  if (last == now) return now;
  // Two walkers from last, one each way, step together until one meets now; a tie goes
  // forward.
  int forward = last;
  int backward = last;
  bool goForward = true;
  // Ends within nodes steps, because now lies in [0, nodes) and the forward walker visits every
  // node.
  for (;;) {
    forward = forward + 1 >= nodes ? 0 : forward + 1;
    backward = backward - 1 < 0 ? nodes - 1 : backward - 1;
    // Forward is tested first, which is how a tie goes forward.
    if (forward == now) break;
    if (backward == now) {
      goForward = false;
      break;
    }
  }
  int n = last;
  do {
    n = goForward ? (n + 1 >= nodes ? 0 : n + 1) : (n - 1 < 0 ? nodes - 1 : n - 1);
    list.Fire(context, n, goForward ? 1 : 0);
  } while (n != now);
  return now;
}

int cl_Car::GetTrackCamera() {
  // The result is cached until Reset sets it back to -1. It stays -1 if no camera entry fires.
  if (m_TrackCamera != -1 || m_pClient == nullptr) return m_TrackCamera;
  trk_EventList* list = m_pClient->CameraEvents();
  const crv_Curve* line = m_pClient->RacingLine();
  const int nodes = line != nullptr ? line->PointCount() : 0;
  if (list == nullptr || m_TrackLinePoint < 0 || m_TrackLinePoint >= nodes) return m_TrackCamera;
  // From the car's point onwards, wrapping, up to the node before the last track node
  // (once round the circuit when the two are the same).
  const int stop = m_LastTrackNode >= 0 && m_LastTrackNode < nodes ? m_LastTrackNode : m_TrackLinePoint;
  int n = m_TrackLinePoint;
  // For example, with 10 nodes, point 7 and last node 2, nodes 7, 8, 9, 0, 1 fire, each forward.
  for (int steps = 0; steps < nodes; ++steps) {
    list->Fire(this, n, 1);
    n = n + 1 >= nodes ? 0 : n + 1;
    if (n == stop) break;
  }
  return m_TrackCamera;
}

void cl_Car::OnCamEvent(void* context, void*, int, const char* arguments, int value) {
  cl_Car* car = static_cast<cl_Car*>(context);
  if (car == nullptr || arguments == nullptr) return;
  // A '+' entry counts on forward passes and a '-' entry on backward ones; atoi reads the number
  // after the sign. For example, "+12" passed forward gives camera 12.
  if ((arguments[0] == '+' && value == 1) || (arguments[0] == '-' && value == 0))
    car->m_TrackCamera = std::atoi(arguments + 1);
}

void cl_Car::OnAidEvent(void* context, void*, int, const char* arguments, int value) {
  cl_Car* car = static_cast<cl_Car*>(context);
  if (car == nullptr || arguments == nullptr) return;
  // Any other call, a backward pass or another prefix, clears the hint to -1.
  if (value == 1 && (arguments[0] == 'l' || arguments[0] == 'r')) {
    car->m_AidSide = arguments[0] == 'l' ? 0 : 1;
    car->m_AidHint = std::atoi(arguments + 1);
  } else {
    car->m_AidHint = -1;
  }
}

void cl_Car::OnAudioEvent(void* context, void*, int, const char* arguments, int value) {
  cl_Car* car = static_cast<cl_Car*>(context);
  if (car == nullptr || arguments == nullptr) return;
  // "s+" and "s-" start with 's', so they never count as plain '+' or '-'.
  const bool plus = std::strncmp(arguments, "+", 1) == 0;
  const bool minus = std::strncmp(arguments, "-", 1) == 0;
  const bool setOnly = std::strncmp(arguments, "s+", 2) == 0;
  const bool clearOnly = std::strncmp(arguments, "s-", 2) == 0;
  // The zone number starts at the fifth character.
  const int zone = std::strlen(arguments) > 4 ? std::atoi(arguments + 4) : 0;
  // A backward pass swaps the meanings: '-' enters and '+' leaves.
  const bool enter = value == 1 ? plus : minus;
  const bool leave = value == 1 ? minus : plus;
  const bool set = value == 1 ? setOnly : clearOnly;
  const bool clear = value == 1 ? clearOnly : setOnly;
  if (enter) {
    car->m_SoundZone = 1;
    snd_Interface::Get()->SetSoundZone(car->SoundId(), zone);
    if (car->m_pEffects != nullptr) car->m_pEffects->SetZone(1);
  } else if (leave) {
    car->m_SoundZone = 0;
    snd_Interface::Get()->SetSoundZone(car->SoundId(), 0);
    if (car->m_pEffects != nullptr) car->m_pEffects->SetZone(0);
  } else if (set) {
    car->m_SoundZone = 1;
  } else if (clear) {
    car->m_SoundZone = 0;
  }
}

void cl_Car::RegisterTrackEventHandlers() {
  trk_HandlerRegistry* registry = trk_HandlerRegistry::Get();
  // These names must match the handler names the track event lists use.
  registry->Register("cam", &cl_Car::OnCamEvent);
  registry->Register("audio", &cl_Car::OnAudioEvent);
  registry->Register("aid", &cl_Car::OnAidEvent);
}

// ---- Drawing -----------------------------------------------------------------------------

