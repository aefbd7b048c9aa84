/*
 * Animates the pit crew at a car's pit box. The constructor loads the crew figures into slots, the
 * dummies that carry wheels, car and noses, and four arrays that redraw the wheel men. BindCar
 * picks a stop kind from the car's missing wheels and parts and from the refuelling option, and
 * Prepare places everything at the box. BeginStop builds that kind's action groups from the
 * tables; each group waits on a trigger group or is held for Draw. Each Draw releases held groups,
 * draws, steps the groups and attaches wheels and spare parts, ending the stop once the car stands
 * and every group is done.
 */
#include "world/skinned/sko_PitCrew.h"

#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/system/Options.h"
#include "core/system/sys_FrameTimer.h"
#include "hud/hud_PitBoard.h"
#include "platform/machine/Traces.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/mesh/CMesh.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/model/Animation.h"
#include "render/model/Model.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "render/texture/gfx_TextureRecord.h"
#include "soundclient/snd_Interface.h"
#include "world/skinned/sko_Client.h"
#include "world/skinned/sko_Manager.h"
#include "world/skinned/sko_Names.h"
#include "world/skinned/sko_Timer.h"

namespace {

// The crew that Get returns: each constructor sets it, and the destructor clears it only while it
// is still this crew.
sko_PitCrew* s_pCrew = nullptr;

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kCrewScale = 0.10000002f;
// The progress of the wheel gun's animation 14 past which PlaySoundCues pushes kCueKinds[0], then
// kCueKinds[1].
constexpr float kCueFractions[2] = {0.1f, 0.25f};
constexpr int kCueKinds[2] = {0x10000, 0x30000};

// A member of a group: a crew slot 0-17, or a dummy as 100 + its number.
constexpr int D(int d) { return 100 + d; }

struct RowMember {
  int model;
  int animation;
};

// One action group of a kind's sequence. It waits on group trigger until that group finishes or
// its first model passes threshold.
struct GroupRow {
  int group;
  std::initializer_list<RowMember> members;
  int trigger;  // -1 none
  float threshold;
  int start;    // 0 on the trigger, 1 held for Draw, 2 at once
};

// The dummies that carry the wheels, the car and the noses, in the tables' order.
#define WHEEL_DUMMIES(a) {D(2), a}, {D(0), a}, {D(6), a}, {D(4), a}, {D(3), a}, {D(1), a}, {D(7), a}, {D(5), a}

// Kind 5, traced. Group 3 runs at once. Groups 5 and 0 start when slot 10 reaches 0.15 of its
// animation. Group 6 follows group 5, and group 1 follows group 0. Group 7 is held until Draw sees
// the fuel done. Group 2 starts at 0.05 of group 7's first model, and group 4 at 0.25 of group
// 2's.
const std::initializer_list<GroupRow> kKind5 = {
    {3, {{10, 17}, {11, 0}}, -1, 0.0f, 2},
    {5, {{12, 0}, {13, 3}, {2, 0}}, 3, 0.15f, 0},
    {6, {{12, 1}, {13, 4}, {2, 1}}, 5, 1.0f, 0},
    {7, {{12, 2}, {13, 5}, {2, 2}}, -1, 0.0f, 1},
    {0, {{0, 6}, {3, 10}, {1, 0}, {4, 0}, {7, 16}, {5, 14}, {8, 15}, WHEEL_DUMMIES(0), {D(8), 0}, {6, 0}}, 3, 0.15f, 0},
    {1, {{0, 7}, {3, 11}, {1, 1}, {4, 1}}, 0, 1.0f, 0},
    {2, {{0, 9}, {3, 13}, {1, 3}, {4, 3}, {D(8), 1}, WHEEL_DUMMIES(1)}, 7, 0.05f, 0},
    {4, {{10, 19}, {11, 2}}, 2, 0.25f, 0},
};

const std::initializer_list<GroupRow> kKind7 = {
    {3, {{10, 17}, {11, 0}}, -1, 0.0f, 2},
    {0, {{7, 16}, {5, 14}, {8, 15}, WHEEL_DUMMIES(0), {D(8), 0}, {6, 0}, {1, 0}, {0, 6}, {4, 0}, {3, 10}}, 3, 0.15f, 0},
    {2, {{0, 9}, {3, 13}, {1, 3}, {4, 3}, {D(8), 1}, WHEEL_DUMMIES(1)}, 0, 0.6f, 0},
    {4, {{10, 19}, {11, 2}}, 0, 0.75f, 0},
};

const std::initializer_list<GroupRow> kKind0 = {
    {3, {{10, 17}, {11, 0}}, -1, 0.0f, 2},
    {2, {{8, 20}, {D(10), 0}}, 3, 0.8f, 0},
    {4, {{10, 19}, {11, 2}}, 2, 0.75f, 0},
};

const std::initializer_list<GroupRow> kKind1 = {
    {3, {{10, 17}, {11, 0}}, -1, 0.0f, 2},
    {5, {{12, 0}, {13, 3}, {2, 0}}, 3, 0.3f, 0},
    {6, {{12, 1}, {13, 4}, {2, 1}}, 5, 1.0f, 0},
    {7, {{12, 2}, {13, 5}, {2, 2}}, -1, 0.0f, 1},
    {2, {{8, 20}, {D(10), 0}}, 3, 0.15f, 0},
    {4, {{10, 19}, {11, 2}}, -1, 0.0f, 1},
};

const std::initializer_list<GroupRow> kKind2 = {
    {3, {{10, 17}, {11, 0}}, -1, 0.0f, 2},
    {5, {{12, 0}, {13, 3}, {2, 0}}, 3, 0.3f, 0},
    {6, {{12, 1}, {13, 4}, {2, 1}}, 5, 1.0f, 0},
    {7, {{12, 2}, {13, 5}, {2, 2}}, -1, 0.0f, 1},
    {0, {{7, 21}, {D(9), 1}}, 3, 0.15f, 0},
    {2, {{8, 20}, {D(10), 0}}, 0, 0.6f, 0},
    {4, {{10, 19}, {11, 2}}, -1, 0.0f, 1},
};

const std::initializer_list<GroupRow> kKind3 = {
    {3, {{10, 17}, {11, 0}}, -1, 0.0f, 2},
    {0, {{7, 21}, {D(9), 1}}, 3, 0.15f, 0},
    {2, {{8, 20}, {D(10), 0}}, 0, 0.6f, 0},
    {4, {{10, 19}, {11, 2}}, 2, 0.75f, 0},
};

const std::initializer_list<GroupRow> kKind6 = {
    {3, {{10, 17}, {11, 0}}, -1, 0.0f, 2},
    {4, {{10, 19}, {11, 2}}, -1, 0.0f, 1},
};

// Kind 4, and any kind outside 0-7, has no sequence; StartSequence then leaves every group
// cleared.
const std::initializer_list<GroupRow>* SequenceOf(int kind) {
  switch (kind) {
    case 0: return &kKind0;
    case 1: return &kKind1;
    case 2: return &kKind2;
    case 3: return &kKind3;
    case 5: return &kKind5;
    case 6: return &kKind6;
    case 7: return &kKind7;
    default: return nullptr;
  }
}

// The crew slots drawn for each kind (set 4 is never used).
const std::initializer_list<int> kVisibleSets[8] = {
    {8, 10, 11},
    {8, 10, 11, 12, 13, 2},
    {8, 7, 10, 11, 12, 13, 2},
    {8, 7, 10, 11},
    {10, 11, 2, 12, 13},
    {0, 1, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 2},
    {10, 11},
    {0, 1, 3, 4, 5, 6, 7, 8, 10, 11},
};

// The rest animation of each crew slot (-1: an empty slot), and the nose kinds' two.
constexpr int kRestAnimations[sko_PitCrew::kSlots] = {6, 0, 0, 10, 0, 14, 0, 16, 15, -1, 17, 0, 0, 3, -1, -1, -1, -1};

int SlotOf(const gfx_Texture* t) { return t != nullptr && t->GetRecord() != nullptr ? t->GetRecord()->slot : -1; }

bool NoseKind(int kind) { return kind >= 0 && kind <= 3; }

}  // namespace

void sko_Nop() {}

// ---- sko_ActionGroup ---------------------------------------------------------------------------

void sko_ActionGroup::Init(int n) {
  Clear();
  count = n;
  models = new sko_Model*[static_cast<std::size_t>(n)]();
  animations = new int[static_cast<std::size_t>(n)];
  for (int i = 0; i < n; ++i) animations[i] = -1;
  threshold = 0.0f;
  start = 0;
  delay = 0;
}

void sko_ActionGroup::Clear() {
  if (count == 0) return;
  delete[] models;
  delete[] animations;
  models = nullptr;
  animations = nullptr;
  count = 0;
  state = kReleased;
}

// ---- Construction ------------------------------------------------------------------------------

sko_PitCrew* sko_PitCrew::Get() { return s_pCrew; }

// The model loading scale is set before any load. Only the eight wheel men of model pitguyfast
// load with the model team's texture folder, and the folder is reset after them. Each figure gets
// its own copy of the model.
sko_PitCrew::sko_PitCrew(sko_Client* client) : scn_Renderable(LAYER_PITCREW), m_pClient(client) {
  s_pCrew = this;
  m_CullBox.SetSizeAndHeight(3.5f, 1.5f);
  g_ModelLoadScale = kCrewScale;
  char folder[64];
  std::snprintf(folder, sizeof folder, "%s\\", sko_Names::TeamFolder(sko_Names::kModelTeam));
  Mesh_SetTextureFolder(folder);
  for (int s : {5, 7, 8, 12, 13, 10, 0, 3}) m_pSlots[s] = new sko_Model("pitguyfast");
  Mesh_SetTextureFolder(nullptr);
  m_pSlots[1] = new sko_Model("trollyf");
  m_pSlots[4] = new sko_Model("trollyb");
  m_pSlots[2] = new sko_Model("fuelrig");
  // Only the lollipop loads with the meshes flipped for inverted pits; the flag's old value is
  // restored afterwards.
  const s32 flip = g_MeshFlipV;
  g_MeshFlipV = client != nullptr ? client->SkoInvertedPits() : 0;
  m_pSlots[11] = new sko_Model("lollipop");
  g_MeshFlipV = flip;
  m_pSlots[6] = new sko_Model("pitdrill");
  // Array a redraws slot 5 + a (slots 5 to 8) at three more places. The arrays are shown only for
  // tyre kinds.
  for (int a = 0; a < 4; ++a) {
    m_pArrays[a] = new sko_ModelArray;
    m_pArrays[a]->SetModel(m_pSlots[5 + a]);
    m_pArrays[a]->SetCount(3);
    m_pArrays[a]->m_Enabled = 0;
  }
  // Dummy 8 is the car, dummies 0-7 the wheels, and dummies 9 and 10 the nose cones. Dummies load
  // with option 0 and free their load data.
  const struct {
    int dummy;
    const char* name;
  } dummies[kDummies] = {{8, "car"},    {2, "wheel1"}, {0, "wheel1"}, {6, "wheel1"},   {4, "wheel1"},  {3, "wheel2"},
                         {1, "wheel2"}, {7, "wheel2"}, {5, "wheel2"}, {9, "nosecone"}, {10, "nosecone"}};
  for (const auto& d : dummies) m_pDummies[d.dummy] = new sko_Model(d.name, 0, 1);
  // Dummies are not drawn here. They only give matrices to the car, the stop wheels and the spare
  // parts through DummyMatrix.
  HideDummies();
  PlaceFigures();
  // The quarter turn about the vertical axis: rows (0, 0, 1), (0, 1, 0), (-1, 0, 0).
  m_QuarterTurn = Matrix44{{{0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f, 0.0f},
                            {0.0f, 0.0f, 0.0f, 1.0f}}};
  BuildVisibleSets();
  if (client != nullptr) sko_Manager::LoadInfo(client);
}

// Spare parts leave the spare car's group before anything else goes. The pit camera is taken out
// of the camera manager before it is deleted, and the groups' arrays are freed last.
sko_PitCrew::~sko_PitCrew() {
  RemoveSpareParts();
  DeleteStopWheels();
  for (sko_Model*& m : m_pSlots) {
    delete m;
    m = nullptr;
  }
  for (sko_Model*& m : m_pDummies) {
    delete m;
    m = nullptr;
  }
  if (m_pPitCamera != nullptr) {
    cam_Manager::Get()->Remove(m_pPitCamera);
    delete m_pPitCamera;
    m_pPitCamera = nullptr;
  }
  for (sko_ModelArray*& a : m_pArrays) {
    delete a;
    a = nullptr;
  }
  ReleaseTeamTextures();
  if (s_pCrew == this) s_pCrew = nullptr;
  ClearGroups();
}

void sko_PitCrew::BuildVisibleSets() {
  for (int k = 0; k < 8; ++k) {
    m_VisibleCount[k] = 0;
    for (int s : kVisibleSets[k]) m_Visible[k][m_VisibleCount[k]++] = s;
  }
}

hud_PitBoard* sko_PitCrew::Board() const { return m_pClient != nullptr ? m_pClient->SkoPitBoard() : nullptr; }

int sko_PitCrew::Chequered() const { return m_pClient != nullptr ? m_pClient->SkoChequered() : 0; }

// Codes from 100 up are dummies (D(d)); a lower code is a crew slot, which may be empty.
sko_Model* sko_PitCrew::Member(int code) const { return code >= 100 ? m_pDummies[code - 100] : m_pSlots[code]; }

void sko_PitCrew::HideDummies() {
  for (sko_Model* d : m_pDummies) {
    if (d != nullptr) d->m_Visible = 0;
  }
}

// ---- Placing ----------------------------------------------------------------------------------

void sko_PitCrew::SetBase(int pitBox) {
  // mend: the pit box indexed the track information's twelve records unchecked.
  if (pitBox < 0 || pitBox >= 12) pitBox = 0;
  // z is negated here and again by Place, so the figures stand at the box's own coordinates;
  // Draw's cull test negates it back. The heading adds a quarter turn.
  const float* box = sko_Manager::Get()->trackInfo.pitBoxes[pitBox];
  m_Base = {box[0], box[1], -box[2], 1.0f};
  m_Heading = box[3] + kHalfPi;
}

// Every figure goes to the base first. The offsets after that are in each figure's turned frame,
// because Move turns them through the root copy.
void sko_PitCrew::PlaceFigures() {
  for (sko_Model* m : m_pSlots) {
    if (m != nullptr) m->Place(m_Base, m_Heading);
  }
  for (sko_Model* m : m_pDummies) {
    if (m != nullptr) m->Place(m_Base, m_Heading);
  }
  sko_Model::Move(m_pDummies[kCarDummy], 0.5f, 0.4f, 0.0f, 0.0f);
  // Depends on m_Kind, so the kind must be set before this runs. Slots 10 and 11 stand 0.5 forward
  // for nose kinds and 0.2 back otherwise.
  const float b = NoseKind(m_Kind) ? 0.5f : -0.2f;
  sko_Model::Move(m_pSlots[10], b, 0.0f, 0.2f, 0.0f);
  sko_Model::Move(m_pSlots[11], b, 0.0f, 0.2f, 0.0f);
  // Each wheel man's copies stand at 3, 2.5 and -0.5 along x, the last two facing back, and Rebase
  // turns them about the base.
  for (sko_ModelArray* a : m_pArrays) {
    a->SetInstance(0, Vec4{3.0f, 0.0f, 0.0f, 0.0f}, 0.0f);
    a->SetInstance(1, Vec4{2.5f, 0.0f, 0.0f, 0.0f}, kPi);
    a->SetInstance(2, Vec4{-0.5f, 0.0f, 0.0f, 0.0f}, kPi);
    for (int i = 0; i < 3; ++i) a->Rebase(i, m_Base);
  }
  // Wheel dummies 6 and 7 move 3 along x; dummies 4 and 5 move 0.5 and face back; dummies 0 and 3
  // move -2.5 and face back; dummies 1 and 2 stay at the base.
  sko_Model::Move(m_pDummies[6], 3.0f, 0.0f, 0.0f, 0.0f);
  sko_Model::Move(m_pDummies[7], 3.0f, 0.0f, 0.0f, 0.0f);
  sko_Model::Move(m_pDummies[4], 0.5f, 0.0f, 0.0f, kPi);
  sko_Model::Move(m_pDummies[5], 0.5f, 0.0f, 0.0f, kPi);
  sko_Model::Move(m_pDummies[0], -2.5f, 0.0f, 0.0f, kPi);
  sko_Model::Move(m_pDummies[3], -2.5f, 0.0f, 0.0f, kPi);
  for (int s = 0; s < kSlots; ++s) {
    if (m_pSlots[s] == nullptr || kRestAnimations[s] < 0) continue;
    int rest = kRestAnimations[s];
    // In nose kinds, slots 8 and 7 rest in the first frames of animations 20 and 21, which the
    // nose tables play on them.
    if (NoseKind(m_Kind) && s == 8) rest = 20;
    if (NoseKind(m_Kind) && s == 7) rest = 21;
    m_pSlots[s]->Pose(rest, 0.0f);
  }
  for (int d = 0; d < kDummies; ++d) {
    // The outgoing nose dummy rests in animation 1, and every other dummy in animation 0.
    if (m_pDummies[d] != nullptr) m_pDummies[d]->Pose(d == kOutgoingNose ? 1 : 0, 0.0f);
  }
  if (m_pClient != nullptr && m_pClient->SkoHasRaceDescription()) {
    const int session = m_pClient->SkoSessionKind();
    // Only the crew slots are mirrored, not the dummies or arrays, and sessions 9 and 10 are not
    // mirrored.
    if (session != 9 && session != 10 && m_pClient->SkoInvertedPits() != 0) {
      for (sko_Model* m : m_pSlots) {
        if (m != nullptr) m->Mirror();
      }
    }
  }
}

// ---- Binding and stops -------------------------------------------------------------------------

int sko_PitCrew::ChooseKind(const sko_Car* car) { return ChooseKind(car, g_Options.refuelling); }

// Any wheel off the car, or fin and nose both on, gives a tyre stop (5 when fuelled, 7 when not).
// One of fin and nose off gives 2 or 3, and both off gives 1 or 0. A car with wheel 2 off and no
// nose is thus kind 5 with refuelling.
int sko_PitCrew::ChooseKind(const sko_Car* car, int refuelling) {
  if (car == nullptr) return -1;
  for (int w = 0; w < 4; ++w) {
    if (!car->SkoWheelOnCar(w)) return refuelling ? 5 : 7;
  }
  const int off = (car->SkoPartOnCar(sko_Car::kFrontFin) ? 0 : 1) + (car->SkoPartOnCar(sko_Car::kNose) ? 0 : 1);
  if (off == 0) return refuelling ? 5 : 7;
  if (off == 1) return refuelling ? 2 : 3;
  return refuelling ? 1 : 0;
}

// The spare fin and nose names, <model>_ffin and <model>_nose, are stored in the team's spare
// record before BindCar, which may create the parts from them.
void sko_PitCrew::SetCarParts(int carIndex, int request, int pitBox) {
  sko_Car* car = m_pClient != nullptr ? m_pClient->SkoCar(carIndex) : nullptr;
  if (car != nullptr) {
    int team = car->SkoTeamNumber();
    if (team < 0 || team >= kTeams) team = 1;
    const char* model = car->SkoTeamModel();
    if (model != nullptr) {
      Spare& s = m_Spares[team];
      std::snprintf(s.finName, sizeof s.finName, "%s_ffin", model);
      std::snprintf(s.noseName, sizeof s.noseName, "%s_nose", model);
    }
  }
  BindCar(car, request, pitBox);
}

void sko_PitCrew::BindCar(sko_Car* car, int request, int pitBox) {
  // A repeat call for the car that an active crew already serves changes nothing.
  if (m_Active && car == m_pCar) return;
  m_TyresSwapped = 0;
  m_NoseSwapped = 0;
  m_pCar = car;
  if (car != nullptr) {
    // mend: the team number indexed the spare-part and texture tables unchecked.
    m_Team = car->SkoTeamNumber();
    if (m_Team < 0 || m_Team >= kTeams) m_Team = 1;
  }
  m_Kind = request == 6 ? 6 : ChooseKind(car);
  if (NoseKind(m_Kind)) CreateSpareParts(m_Team);
  // mend: without a car the kind is -1, and making the stop wheels read the missing
  // car's wheels; no stop wheels are made without a car.
  if ((m_Kind == 5 || m_Kind == 7) && car != nullptr) CreateStopWheels();
  // With a car, the pit box is its team number; SetBase takes numbers outside 0-11 as box 0.
  m_PitBox = car != nullptr ? m_Team : pitBox;
  Prepare();
}

void sko_PitCrew::Prepare() {
  if (m_pCar != nullptr && Board() != nullptr) m_pClient->SkoPitBoardBegin(m_Kind, m_pCar);
  m_InStop = 0;
  m_ReleaseTime = 0;
  m_Phase = kArriving;
  m_Active = 1;
  m_FuelSince = -1;
  SetBase(m_PitBox);
  PlaceFigures();
  ResetVisibility();
  PlaceFigures();
  // The camera in use is kept so Reset can select it again. After the chequered flag, no pit
  // camera is made or selected.
  m_pSavedCamera = cam_Manager::Get()->GetCurrent();
  if (!Chequered()) {
    if (m_pPitCamera == nullptr && m_pCar != nullptr && m_pClient != nullptr) {
      // The pit camera is made once and kept for later stops; the destructor removes it.
      m_pPitCamera = m_pClient->SkoCreatePitCamera(m_pCar);
      if (m_pPitCamera != nullptr) cam_Manager::Get()->Add(m_pPitCamera);
    }
    if (m_pPitCamera != nullptr) {
      cam_Manager::Get()->Select(m_pPitCamera);
      m_pClient->SkoSetPitCameraPhase(m_pPitCamera, 0);
      m_pClient->SkoSetPitCameraCar(m_pPitCamera, m_pCar);
    }
  }
  // All figures stop, so they hold their rest poses until BeginStop starts a sequence.
  ClearGroups();
  for (sko_Model* m : m_pSlots) {
    if (m != nullptr) m->PlayAnimation(-1, 0);
  }
  for (sko_Model* m : m_pDummies) {
    if (m != nullptr) m->PlayAnimation(-1, 0);
  }
}

void sko_PitCrew::SetTeam(int team) {
  m_Team = team >= 0 && team < kTeams ? team : 1;
  LoadTeamTextures();
}

void sko_PitCrew::BeginStopById(int carIndex) {
  sko_Car* car = m_pClient != nullptr ? m_pClient->SkoCar(carIndex) : nullptr;
  // Acts only for the bound car of an active crew, and only when that car is not already in its
  // stop.
  if (!m_Active || car == nullptr || car != m_pCar || m_InStop) return;
  BeginStop(car);
}

// With a null car the sequence still starts, but the crew is not in a stop, so Draw's stop
// handling skips it. The part anchors taken here place the spare parts.
void sko_PitCrew::BeginStop(sko_Car* car) {
  m_pCar = car;
  if (car != nullptr) {
    m_Phase = kArriving;
    m_InStop = 1;
    car->SkoSetInPitBox(1);
  } else {
    m_InStop = 0;
  }
  if (!Chequered()) {
    if (m_pPitCamera != nullptr) m_pClient->SkoSetPitCameraPhase(m_pPitCamera, 1);
    if (hud_PitBoard* board = Board()) {
      if (m_Kind == 5) board->SetState(3);
      if (m_Kind == 7) board->SetState(1);
      board->StartTimer();
    }
  }
  if (car != nullptr) {
    m_FinAnchor = car->SkoPartAnchor(sko_Car::kFrontFin);
    m_NoseAnchor = car->SkoPartAnchor(sko_Car::kNose);
  }
  StartSequence();
  // Kind 6 releases group 4 kHoldMs after this clock time.
  m_StopStart = Anim_GetClock();
  UpdateStopWheels();
}

// The stop wheels leave the dummies and the car leaves the pit box; the stop command goes out only
// if the car was in its stop. Afterwards the car is forgotten, and with m_NoseSwapped set the
// spare parts sit on the outgoing nose dummy.
void sko_PitCrew::EndStop() {
  if (m_pCar != nullptr) {
    // mend: a crew reset before its car ever stopped (as the manager does at creation)
    // reported a repair and released a car that had not stopped, which the server took
    // for the end of the car's next stop; only a car in its stop is reported.
    if (m_InStop) ReportRepair();
    for (sko_StopWheel* w : m_pStopWheels) {
      if (w != nullptr) w->SetPitOverride(0, Matrix44::kIdentity);
    }
    m_pCar->SkoSetInPitBox(0);
    if (m_InStop) {
      Send({m_pCar->SkoCarId(), 0});
      if (host::TracesOn())
        std::printf("sko_PitCrew: the kind %d stop of car %d is done\n", m_Kind, m_pCar->SkoCarId());
    }
    m_InStop = 0;
    if (!Chequered()) {
      if (m_pClient != nullptr) m_pClient->SkoSelectRailCamera(m_pCar);
      if (hud_PitBoard* board = Board()) board->StopTimer();
    }
    m_pCar = nullptr;
  }
  // mend: after the chequered flag Prepare makes no pit camera, and the stop phase was
  // written through the missing camera; a crew without one leaves it.
  if (m_pPitCamera != nullptr && m_pClient != nullptr) m_pClient->SkoSetPitCameraPhase(m_pPitCamera, 2);
  m_NoseSwapped = 1;
  // Draw resets the crew once kReleaseMs have passed on the animation clock.
  ScheduleRelease();
  PlaceSpareParts();
}

void sko_PitCrew::ScheduleRelease() {
  m_ReleaseTime = Anim_GetClock() + kReleaseMs;
  if (hud_PitBoard* board = Board()) board->Hide();
}

// m_Active is cleared first so Draw stops, and EndStop still reports a car in its stop. The saved
// camera is selected again only before the chequered flag.
void sko_PitCrew::Reset() {
  m_Active = 0;
  if (m_pCar != nullptr) EndStop();
  m_InStop = 0;
  DeleteStopWheels();
  HideDummies();
  if (hud_PitBoard* board = Board()) board->Hide();
  if (!Chequered()) {
    if (m_pSavedCamera != nullptr) cam_Manager::Get()->Select(m_pSavedCamera);
    m_pSavedCamera = nullptr;
  }
  RemoveSpareParts();
}

// Drops the car without any report or camera change; the saved camera is forgotten, not selected.
void sko_PitCrew::Abort() {
  DeleteStopWheels();
  HideDummies();
  if (hud_PitBoard* board = Board()) board->Hide();
  RemoveSpareParts();
  m_Active = 0;
  m_pSavedCamera = nullptr;
  m_InStop = 0;
  if (m_pCar != nullptr) m_pCar->SkoSetInPitBox(0);
  m_pCar = nullptr;
}

// For a car about to go: its spare parts leave its group, and the crew lets it go if it is bound
// to it.
void sko_PitCrew::ForgetCar(const sko_Car* car) {
  if (car == nullptr) return;
  if (m_pSpareCar == car) {
    RemoveSpareParts();
    m_pSpareCar = nullptr;
  }
  if (m_pCar == car) Abort();
}

// ---- The sequence -----------------------------------------------------------------------------

void sko_PitCrew::ClearGroups() {
  for (sko_ActionGroup& g : m_Groups) {
    g.Clear();
    g.trigger = nullptr;
  }
}

// The arrays show only for tyre kinds 5 and 7, which attach wheels and body. Nose kinds also
// attach the nose, and kind 6 and -1 attach nothing.
void sko_PitCrew::ResetVisibility() {
  HideDummies();
  for (sko_ModelArray* a : m_pArrays) a->m_Visible = 0;
  m_TyreChange = m_Kind == 5 || m_Kind == 7 ? 1 : 0;
  if (m_TyreChange) {
    for (sko_ModelArray* a : m_pArrays) a->m_Visible = 1;
  }
  m_Flags = m_Kind == 5 || m_Kind == 7 ? kWheels | kBody : NoseKind(m_Kind) ? kWheels | kBody | kNose : 0;
}

// The groups in the table are filled in order, and every other group stays cleared and counts as
// done. Kind 6, traced: group 3 starts at once and group 4 is held, and Draw starts group 4
// kHoldMs after the stop began.
void sko_PitCrew::StartSequence() {
  m_DoneCount = 0;
  m_CueCount = 0;
  ClearGroups();
  ResetVisibility();
  HideDummies();
  const std::initializer_list<GroupRow>* rows = SequenceOf(m_Kind);
  if (rows == nullptr) return;
  for (const GroupRow& row : *rows) {
    sko_ActionGroup& g = m_Groups[row.group];
    g.Init(static_cast<int>(row.members.size()));
    int i = 0;
    for (const RowMember& m : row.members) {
      g.models[i] = Member(m.model);
      g.animations[i] = m.animation;
      ++i;
    }
    g.threshold = row.threshold;
    g.trigger = row.trigger >= 0 ? &m_Groups[row.trigger] : nullptr;
    g.state = row.start;
  }
}

// Groups move from waiting to started, running and finished, and a held group moves only when Draw
// starts it. Finished and cleared groups leave all true.
void sko_PitCrew::StepGroups(int now) {
  bool all = true;
  for (sko_ActionGroup& g : m_Groups) {
    switch (g.state) {
      case sko_ActionGroup::kWaiting: {
        if (g.trigger == nullptr) break;  // counts as finished
        all = false;
        const sko_ActionGroup& t = *g.trigger;
        // The start field doubles as a mark: it stays 0 until the trigger group has begun to play,
        // so a trigger that never started holds its dependants whatever its state.
        if (t.start == 0) break;
        bool go = t.state == sko_ActionGroup::kFinished;
        if (!go && t.state == sko_ActionGroup::kRunning && t.count > 0 && t.models[0] != nullptr)
          go = t.models[0]->GetAnimationProgress() >= g.threshold;
        if (go) {
          g.start = now;
          g.state = sko_ActionGroup::kStarted;
        }
        break;
      }
      case sko_ActionGroup::kHeld:
        all = false;
        break;
      case sko_ActionGroup::kStarted:
        all = false;
        // delay is 0 from Init, so the group plays on a later step whose frame time is past its
        // start.
        if (g.start + g.delay < now) {
          // Groups started straight from the table, or by Draw without a time, still get a
          // non-zero start so their dependants can go.
          if (g.start == 0) g.start = 1;
          for (int i = 0; i < g.count; ++i) {
            if (g.models[i] == nullptr) continue;
            g.models[i]->PlayAnimation(g.animations[i], 0);
            g.models[i]->QueueAnimation(-1, 0);
          }
          g.state = sko_ActionGroup::kRunning;
        }
        break;
      case sko_ActionGroup::kRunning:
        all = false;
        // A group whose first model is missing has nothing to wait for.
        if (g.count == 0 || g.models[0] == nullptr || g.models[0]->AdvanceAnimation()) g.state = sko_ActionGroup::kFinished;
        break;
      default:
        break;
    }
  }
  // Counts steps in a row in which every group is done; Draw ends the stop on the next frame after
  // the first such step.
  m_DoneCount = all ? m_DoneCount + 1 : 0;
}

// Without a board, the fuel counts as done at once.
bool sko_PitCrew::FuelDone() const {
  hud_PitBoard* board = Board();
  if (board == nullptr || board->IsFuelDone()) return true;
  // mend: a board whose selected fuel the car never reaches held group 7 back for ever
  // (the jacks and the lollipop wait on it, so the car was never released); the rig
  // gives up after kFuelLimitMs of fuelling.
  return m_FuelSince >= 0 && Anim_GetClock() - m_FuelSince > kFuelLimitMs;
}

void sko_PitCrew::Draw() {
  if (!m_Active) return;
  // A release time of 0 means none is pending. On the frame the release comes, the crew resets and
  // draws nothing.
  if (m_ReleaseTime > 0 && m_ReleaseTime < Anim_GetClock()) {
    Reset();
    return;
  }
  // Groups run on the frame time, while release, fuelling and kind 6's hold use the animation
  // clock.
  const int now = Sys_FrameMilliseconds();
  if (m_pCar != nullptr) {
    const sko_ActionGroup& g6 = m_Groups[6];
    const sko_ActionGroup& g7 = m_Groups[7];
    // Fuelling is timed from the first frame in which group 6 has left waiting while group 7 is
    // still held. kFuelPerFrame goes in on each such frame until the board has its fuel.
    if (g6.state != sko_ActionGroup::kWaiting && g7.state == sko_ActionGroup::kHeld && m_FuelSince < 0)
      m_FuelSince = Anim_GetClock();
    hud_PitBoard* board = Board();
    if (board != nullptr && g6.state != sko_ActionGroup::kWaiting && g7.state == sko_ActionGroup::kHeld &&
        !board->IsFuelDone())
      m_pCar->SkoAddFuel(kFuelPerFrame);
    if (m_InStop) {
      if (m_Phase == kArriving) {
        const Vec4 v = m_pCar->SkoVelocity();
        // The crew works only once the car's speed falls below 0.1, but the groups step all the
        // while.
        if (Float_Sqrt(v.x * v.x + v.y * v.y + v.z * v.z) < 0.1f) m_Phase = kWorking;
      }
      if (m_Phase == kWorking) {
        // The fuelled kinds 1, 2 and 5 release group 7 once fuelling is over and group 6 has
        // finished.
        if ((m_Kind == 1 || m_Kind == 2 || m_Kind == 5) && FuelDone() && g6.state == sko_ActionGroup::kFinished &&
            g7.state == sko_ActionGroup::kHeld) {
          m_Groups[7].start = now;
          m_Groups[7].state = sko_ActionGroup::kStarted;
        }
        if ((m_Kind == 1 || m_Kind == 2) && m_Groups[4].state == sko_ActionGroup::kHeld &&
            m_Groups[7].state == sko_ActionGroup::kFinished && m_Groups[2].state == sko_ActionGroup::kFinished)
          m_Groups[4].state = sko_ActionGroup::kStarted;
        if (m_Kind == 6 && Anim_GetClock() > m_StopStart + kHoldMs && m_Groups[4].state == sko_ActionGroup::kHeld)
          m_Groups[4].state = sko_ActionGroup::kStarted;
        // Tyres and fuel are reported before EndStop forgets the car.
        if (m_DoneCount >= 1) {
          m_Phase = kDone;
          ReportTyres();
          m_pCar->SkoSendFuelSetting();
          EndStop();
        }
      }
    }
  }
  // The box is tested one unit above the base, with z negated back. Its result is the pass every
  // figure draws with, so the arrays skip an outside box.
  const int pass = m_CullBox.Test(Vec4{m_Base.x, m_Base.y + 1.0f, -m_Base.z, 1.0f});
  BindTeamTextures();
  if (m_pSlots[2] != nullptr) m_pSlots[2]->BindTextures();
  if (m_pSlots[11] != nullptr) m_pSlots[11]->BindTextures();
  sko_SetRenderState();
  // Kinds outside 0-7, such as -1 without a car, draw set 5.
  const int set = m_Kind >= 0 && m_Kind < 8 ? m_Kind : 5;
  for (int i = 0; i < m_VisibleCount[set]; ++i) {
    sko_Model* m = m_pSlots[m_Visible[set][i]];
    if (m == nullptr) continue;
    m->m_Visible = 1;
    m->UpdateAndDraw(pass, 255);
  }
  for (sko_ModelArray* a : m_pArrays) {
    if (a->m_Visible) a->Draw(pass);
  }
  // Groups step after drawing, and the wheels and parts attach after that, from the dummies as
  // AttachStopWheels updates them.
  StepGroups(now);
  AttachStopWheels();
  PlaySoundCues();
}

// ---- Attachments ------------------------------------------------------------------------------

bool sko_PitCrew::DummyMatrix(int dummy, Matrix44& out, bool lowered) const {
  // The dummy's matrix is the world matrix of its root's first child, one level deeper for a nose
  // dummy. Lowered drops it 0.2 in y, and the result is combined with the quarter turn. Returns
  // false without a model or that node, and the caller then leaves its part where it was.
  const sko_Model* d = m_pDummies[dummy];
  const ModelInfo* info = d != nullptr ? d->Info() : nullptr;
  const ModelNode* node = info != nullptr && info->root != nullptr ? info->root->child : nullptr;
  if (dummy == kOutgoingNose || dummy == kIncomingNose) node = node != nullptr ? node->child : nullptr;
  if (node == nullptr) return false;
  out = node->world;
  if (lowered) out.m[3][1] -= 0.2f;
  Matrix44::PreMultiply(out, m_QuarterTurn);
  return true;
}

// Centred in x: an anchor (0.3, 0.2, 1.0) puts the fin at (0, 0.7, 0.4) and the nose at (0, 0.61,
// 0.493).
Vec4 sko_PitCrew::FrontPartOffset(int part, const Vec4& anchor) {
  if (part == sko_Car::kFrontFin) return Vec4{0.0f, anchor.y + 0.5f, anchor.z - 0.6f, 1.0f};
  return Vec4{0.0f, anchor.y + 0.41f, anchor.z - 0.507f, 1.0f};
}

void sko_PitCrew::AttachStopWheels() {
  for (sko_Model* d : m_pDummies) {
    if (d != nullptr) Model_Update(d->Info());
  }
  if (m_Flags & kWheels) {
    // Wheel w follows kRemoved[w] until ReportTyres sets m_TyresSwapped, then kSwapped[w]; for
    // example, wheel 0 passes from dummy 3 to dummy 2.
    static constexpr int kSwapped[4] = {2, 0, 6, 4};
    static constexpr int kRemoved[4] = {3, 1, 7, 5};
    for (int w = 0; w < 4; ++w) {
      if (m_pStopWheels[w] == nullptr) continue;
      Matrix44 m;
      if (DummyMatrix(m_TyresSwapped ? kSwapped[w] : kRemoved[w], m, false)) m_pStopWheels[w]->SetPitOverride(1, m);
    }
  }
  if (m_Flags & kNose) PlaceSpareParts();
}

void sko_PitCrew::AttachCar() {
  if (!(m_Flags & kBody) || m_pCar == nullptr || !m_InStop || m_Phase != kWorking) return;
  Matrix44 m;
  if (DummyMatrix(kCarDummy, m, true)) m_pCar->SkoSetBodyMatrix(m);
}

void sko_PitCrew::PlaceNose(int part, const Vec4& offset) {
  if (!(m_Flags & kNose) || m_pCar == nullptr || !m_InStop || m_Phase != kWorking) return;
  // A part already off the car is not placed. The car's part rides the outgoing nose dummy until
  // the swap and the incoming one after it, and the spares do the reverse.
  if (!m_pCar->SkoPartOnCar(part)) return;
  Matrix44 m;
  if (!DummyMatrix(m_NoseSwapped ? kIncomingNose : kOutgoingNose, m, true)) return;
  const Vec4 o = Matrix44::TransformDirectionByValue(m, Vec4{offset.x, offset.y, offset.z, 0.0f});
  m.m[3][0] += o.x;
  m.m[3][1] += o.y;
  m.m[3][2] += o.z;
  m_pCar->SkoSetPartMatrix(part, m);
}

void sko_PitCrew::PlaceSpareParts() {
  const Spare& s = m_Spares[m_Team >= 0 && m_Team < kTeams ? m_Team : 1];
  Matrix44 m;
  if (!DummyMatrix(m_NoseSwapped ? kOutgoingNose : kIncomingNose, m, true)) return;
  const struct {
    LodMeshInstance* instance;
    Vec4 offset;
  } parts[2] = {{s.fin, FrontPartOffset(sko_Car::kFrontFin, m_FinAnchor)},
                {s.nose, FrontPartOffset(sko_Car::kNose, m_NoseAnchor)}};
  for (const auto& p : parts) {
    if (p.instance == nullptr) continue;
    Matrix44 placed = m;
    const Vec4 o = Matrix44::TransformDirectionByValue(m, Vec4{p.offset.x, p.offset.y, p.offset.z, 0.0f});
    placed.m[3][0] += o.x;
    placed.m[3][1] += o.y;
    placed.m[3][2] += o.z;
    p.instance->SetMatrix(placed, 0.0f);
  }
}

// Acts only for the bound car and a team in range, and skips a part that already exists or has no
// name. The file is opened just to see that the mesh is there.
void sko_PitCrew::CreateSpareParts(int team) {
  if (m_pCar == nullptr || team < 0 || team >= kTeams) return;
  Spare& s = m_Spares[team];
  m_pSpareCar = m_pCar;
  const struct {
    LodMeshInstance** instance;
    const char* name;
  } parts[2] = {{&s.fin, s.finName}, {&s.nose, s.noseName}};
  for (const auto& p : parts) {
    if (*p.instance != nullptr || p.name[0] == '\0') continue;
    // A spare mesh the disc does not have is left out (the mesh cache would stop the
    // game on it): the stop then shows no new part.
    io_Stream* stream = fs_FileSystem::Get().OpenWithExtension(p.name, ".vif");
    if (stream == nullptr) {
      std::printf("sko_PitCrew: no spare mesh %s\n", p.name);
      continue;
    }
    delete stream;
    *p.instance = new LodMeshInstance(p.name, 0);
    // The part joins the car's group, and m_pSpareCar remembers which car so RemoveSpareParts can
    // take it out.
    m_pSpareCar->SkoAddToGroup(*p.instance);
  }
}

void sko_PitCrew::RemoveSpareParts() {
  Spare& s = m_Spares[m_Team >= 0 && m_Team < kTeams ? m_Team : 1];
  for (LodMeshInstance** p : {&s.fin, &s.nose}) {
    if (*p == nullptr) continue;
    if (m_pSpareCar != nullptr) m_pSpareCar->SkoRemoveFromGroup(*p);
    delete *p;
    *p = nullptr;
  }
}

// Deletes only the spares of parts the car no longer has on; the others stay.
void sko_PitCrew::DropSpareParts() {
  Spare& s = m_Spares[m_Team >= 0 && m_Team < kTeams ? m_Team : 1];
  if (m_pSpareCar == nullptr) return;
  const struct {
    LodMeshInstance** instance;
    int part;
  } parts[2] = {{&s.fin, sko_Car::kFrontFin}, {&s.nose, sko_Car::kNose}};
  for (const auto& p : parts) {
    if (*p.instance == nullptr || m_pSpareCar->SkoPartOnCar(p.part)) continue;
    m_pSpareCar->SkoRemoveFromGroup(*p.instance);
    delete *p.instance;
    *p.instance = nullptr;
  }
}

void sko_PitCrew::CreateStopWheels() {
  DeleteStopWheels();
  if (m_pCar == nullptr || m_pClient == nullptr) return;
  hud_PitBoard* board = Board();
  for (int w = 0; w < 4; ++w) {
    int kind = m_pCar->SkoWheelKind(w);
    // Bit 4 of the wheel kind is replaced by the board's wet-tyre choice: kind 3 becomes 7 with
    // wet tyres chosen, and 7 becomes 3 without.
    if (board != nullptr) kind = (kind & ~4) | (board->WetTyres() ? 4 : 0);
    m_pStopWheels[w] = m_pClient->SkoCreateStopWheel(kind, m_pCar->SkoWheelStyle(w));
  }
}

void sko_PitCrew::UpdateStopWheels() {
  if (m_pCar == nullptr) return;
  hud_PitBoard* board = Board();
  for (int w = 0; w < 4; ++w) {
    if (m_pStopWheels[w] == nullptr) continue;
    int kind = m_pCar->SkoWheelKind(w);
    if (board != nullptr) kind = (kind & ~4) | (board->WetTyres() ? 4 : 0);
    m_pStopWheels[w]->SetStyle(kind);
  }
}

void sko_PitCrew::DeleteStopWheels() {
  for (sko_StopWheel*& w : m_pStopWheels) {
    delete w;
    w = nullptr;
  }
}

// ---- Reports --------------------------------------------------------------------------------------

void sko_PitCrew::Send(std::initializer_list<int> words) {
  if (m_pClient == nullptr) return;
  int buffer[8];
  int n = 0;
  for (int w : words) buffer[n++] = w;
  m_pClient->SkoSendObjectCommand(buffer, n);
}

// Acts only for tyre kinds. The car takes the board's wet choice, or keeps its own without a
// board, and the command carries that choice with the dry compound.
void sko_PitCrew::ReportTyres() {
  if (!m_TyreChange || m_pCar == nullptr) return;
  m_TyresSwapped = 1;
  const int wet = m_pCar->SkoWetTyres();
  // The stop wheels now show the tyres taken off.
  for (int w = 0; w < 4; ++w) {
    if (m_pStopWheels[w] != nullptr) m_pStopWheels[w]->SetStyle((m_pCar->SkoWheelKind(w) & ~4) | (wet ? 4 : 0));
  }
  hud_PitBoard* board = Board();
  const int fresh = board != nullptr ? board->WetTyres() : wet;
  m_pCar->SkoSetWetTyres(fresh);
  Send({m_pCar->SkoCarId(), 2, fresh, m_pCar->SkoDryCompound()});
}

void sko_PitCrew::ReportRepair() {
  // Kind 6 reports no repair, and nose kinds drop their unused spares first.
  if (NoseKind(m_Kind)) DropSpareParts();
  if (m_Kind != 6 && m_pCar != nullptr) Send({m_pCar->SkoCarId(), 1, -1});
}

void sko_PitCrew::PlaySoundCues() {
  if ((m_Kind != 5 && m_Kind != 7) || m_pCar == nullptr) return;
  sko_Model* gun = m_pSlots[5];
  // A loop, so both cues can fire in one frame if the progress jumped past both; StartSequence
  // resets the count.
  while (m_CueCount < 2 && gun != nullptr && gun->CurrentAnimation() == 14 &&
         gun->GetAnimationProgress() > kCueFractions[m_CueCount]) {
    if (snd_Interface* sound = snd_Interface::Get())
      sound->PushCarEvent(m_pCar->SkoSoundNumber(), kCueKinds[m_CueCount], 0x900);
    ++m_CueCount;
  }
}

// ---- Team textures ------------------------------------------------------------------------------

void sko_PitCrew::LoadTeamTextures() {
  // The model team's two textures are loaded only to learn their slots, which are then handed to
  // the cache with the team's own textures.
  ReleaseTeamTextures();
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  char name[128];
  int slots[2];
  for (int i = 0; i < 2; ++i) {
    sko_Names::CrewTexture(name, sizeof name, sko_Names::kModelTeam, i);
    gfx_Texture* t = cache->Load(name, -1);
    slots[i] = SlotOf(t);
    // mend: the model team's texture was released twice here, taking away the
    // reference the crew's own meshes hold; it is released once, as it was loaded.
    if (t != nullptr) cache->ReleaseRef(&t);
  }
  for (int i = 0; i < 2; ++i) {
    sko_Names::CrewTexture(name, sizeof name, m_Team, i);
    m_pCrewTextures[i] = cache->Load(name, slots[i]);
  }
}

void sko_PitCrew::BindTeamTextures() {
  for (const gfx_Texture* t : m_pCrewTextures) sko_MakeResident(t);
}

void sko_PitCrew::ReleaseTeamTextures() {
  for (gfx_Texture*& t : m_pCrewTextures) {
    if (t != nullptr) gfx_TextureCache::Get()->ReleaseRef(&t);
  }
}
