/*
 * Builds and runs the podium ceremony. The constructor loads three skinned figures, three hats,
 * three trophies and the stand from the podium texture folder, then puts them all at one point and
 * heading through PlaceModels. Place moves that point, and SetFinishers swaps the team textures
 * the figures wear. Update skins each figure from the previous frame's pose and leaves it posed at
 * the current frame. Draw hangs each hat on its figure's head node, draws every model, steps the
 * frame unless the borrowed pause word is set, and poses the trophies at the new frame.
 */
#include "world/skinned/sko_Podium.h"

#include "core/maths/math_Float.h"
#include "render/mesh/CMesh.h"
#include "render/model/Animation.h"
#include "render/model/Model.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "render/texture/gfx_TextureRecord.h"
#include "world/skinned/sko_Manager.h"
#include "world/skinned/sko_Names.h"
#include "world/skinned/sko_Timer.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFigureScale = 0.10500001f;
constexpr float kSceneryScale = 0.014285717f;

// Returns the cache slot of the texture's record, or -1 when the texture or its record is absent;
// -1 is the slot value the constructor passes to Load.
int SlotOf(const gfx_Texture* t) { return t != nullptr && t->GetRecord() != nullptr ? t->GetRecord()->slot : -1; }

}  // namespace

sko_Podium::sko_Podium(const int* paused)
    : scn_Renderable(LAYER_PODIUM), scn_SceneObject(LAYER_PODIUM), m_pPaused(paused) {
  const sko_TrackInfo& info = sko_Manager::Get()->trackInfo;
  for (int i = 0; i < 3; ++i) m_Eye[i] = info.podiumEye[i];
  Mesh_SetTextureFolder("podium\\");
  // g_ModelLoadScale is global state read as each model loads. The figures, hats, trophies and
  // stand all load under kFigureScale, and the scale is then left at kSceneryScale for whatever
  // loads next.
  g_ModelLoadScale = kFigureScale;
  for (int i = 0; i < 3; ++i) {
    m_pFigures[i] = new sko_Model("podiumskin");
    // Figure i plays animation i, so each of the three places gets its own looped animation from
    // the same skin.
    m_pFigures[i]->PlayAnimation(i, kAnimLoop);
  }
  for (sko_Model*& hat : m_pHats) hat = new sko_Model("hat");
  m_pEnvironment = gfx_TextureCache::Get()->Load("skins\\textures\\podium\\envmap.tga", -1);
  const char* trophies[3] = {"trophy1", "trophy2", "trophy3"};
  for (int i = 0; i < 3; ++i) {
    m_pTrophies[i] = new sko_Model(trophies[i], 1, 0);
    // The trophy node takes the environment map, so that map has to be loaded before this loop.
    m_pTrophies[i]->SetNodeTexture("trophy", 1, m_pEnvironment);
    m_pTrophies[i]->FreeLoadData();
    m_pTrophies[i]->PlayAnimation(0, kAnimLoop);
  }
  m_pStand = new sko_Model("podium");
  g_ModelLoadScale = kSceneryScale;
  PlaceModels();
  // A null folder ends the podium-only texture lookup set at the start.
  Mesh_SetTextureFolder(nullptr);
}

sko_Podium::~sko_Podium() {
  for (sko_Model* m : m_pFigures) delete m;
  for (sko_Model* m : m_pHats) delete m;
  for (sko_Model* m : m_pTrophies) delete m;
  delete m_pStand;
  // The figure textures and the environment map are cache references, so they are released through
  // ReleaseRef rather than deleted.
  ReleaseFigureTextures();
  if (m_pEnvironment != nullptr) gfx_TextureCache::Get()->ReleaseRef(&m_pEnvironment);
}

void sko_Podium::ReleaseFigureTextures() {
  for (auto& figure : m_pFigureTextures) {
    for (gfx_Texture*& t : figure) {
      // Slots that SetFinishers has not filled are still null and are skipped, so this also runs
      // before the first SetFinishers.
      if (t != nullptr) gfx_TextureCache::Get()->ReleaseRef(&t);
    }
  }
}

void sko_Podium::PlaceModels() {
  // The models stand at the track point itself: Place takes the negated-z form.
  const Vec4 at{m_Position[0], m_Position[1], -m_Position[2], 1.0f};
  // Every model gets the same point and heading, and null entries are skipped.
  for (sko_Model* m : {m_pFigures[0], m_pFigures[1], m_pFigures[2], m_pHats[0], m_pHats[1], m_pHats[2], m_pStand,
                       m_pTrophies[0], m_pTrophies[1], m_pTrophies[2]}) {
    if (m != nullptr) m->Place(at, m_Heading);
  }
}

void sko_Podium::Place(const float* p0, const float* p1) {
  // A missing end point leaves the podium where it was.
  if (p0 == nullptr || p1 == nullptr) return;
  float d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const float length = Float_Sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // The division is skipped when p0 and p1 coincide.
  if (length > 0.0f) {
    for (float& c : d) c /= length;
  }
  for (int i = 0; i < 3; ++i) m_Position[i] = p0[i];
  // Example: p1 - p0 along +z gives d = (0, 0, 1) and atan2(0, 1) = 0, so the heading is pi. Along
  // +x, d = (1, 0, 0) gives atan2(-1, 0) = -pi/2, so the heading is pi/2.
  m_Heading = Float_Atan2(-d[0], d[2]) + kPi;
  // The target sits one unit above the podium point. The eye keeps the value read from the track
  // information.
  m_Target[0] = p0[0];
  m_Target[1] = p0[1] + 1.0f;
  m_Target[2] = p0[2];
  PlaceModels();
}

void sko_Podium::SetFinishers(const int* teams) {
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  char name[128];
  int slots[4];
  // Each reference texture is loaded only to learn the cache slot it holds, and the reference is
  // dropped at once.
  for (int j = 0; j < 4; ++j) {
    sko_Names::PodiumReference(name, sizeof name, j);
    gfx_Texture* t = cache->Load(name, -1);
    slots[j] = SlotOf(t);
    if (t != nullptr) cache->ReleaseRef(&t);
  }
  // The old team textures are released only after the slots have been read, and before the new
  // ones load.
  ReleaseFigureTextures();
  for (int i = 0; i < 3; ++i) {
    // mend: the team slot indexed the podium texture table unchecked; a slot outside
    // 0-11 wears slot 1's colours.
    const int team = teams[i] >= 0 && teams[i] < sko_Names::kTeamSlots ? teams[i] : 1;
    m_Finishers[i] = team;
    for (int j = 0; j < 3; ++j) {
      sko_Names::PodiumTexture(name, sizeof name, team, j);
      // Part j of figure i loads into reference j's slot, so the team texture takes the place the
      // reference held. A reference that failed to load passes -1.
      m_pFigureTextures[i][j] = cache->Load(name, slots[j]);
    }
  }
}

int sko_Podium::GetFade() const {
  // The cast truncates toward zero. Example: frame 40 gives 39 x 8 - 4 = 308, and any frame past
  // 78.5 gives a negative value, which is clamped to 0.
  const int fade = static_cast<int>((79.0f - m_Frame) * 8.0f - 4.0f);
  return fade > 0 ? fade : 0;
}

void sko_Podium::Update() {
  for (int i = 0; i < 3; ++i) {
    sko_Model* figure = m_pFigures[i];
    if (figure == nullptr) continue;
    // The skin is updated from the pose at the previous frame, and the model is then left posed at
    // the current frame.
    figure->Pose(i, m_PreviousFrame);
    figure->UpdateSkin();
    figure->Pose(i, m_Frame);
  }
}

void sko_Podium::Draw() {
  if (!m_Enabled) return;
  sko_SetRenderState();
  for (int i = 0; i < 3; ++i) {
    sko_Model* figure = m_pFigures[i];
    if (figure == nullptr || m_pHats[i] == nullptr || figure->Info() == nullptr) continue;
    // The hat copies the head node's world matrix. A figure with no head node leaves its hat at
    // its last matrix.
    if (ModelNode* head = Model_FindNode(figure->Info(), "head")) m_pHats[i]->SetMatrix(head->world);
  }
  for (int i = 0; i < 3; ++i) {
    sko_Model* figure = m_pFigures[i];
    if (figure == nullptr) continue;
    figure->BindTextures();
    // The figure's three team textures are made resident after its own textures are bound and
    // before the skin draws.
    for (const gfx_Texture* t : m_pFigureTextures[i]) sko_MakeResident(t);
    figure->DrawSkin(1, 255);
    figure->Update();
    figure->DrawNodes(1, 255);
    if (m_pHats[i] != nullptr) {
      m_pHats[i]->Update();
      m_pHats[i]->BindTextures();
      // The hat wears the figure's first team texture.
      sko_MakeResident(m_pFigureTextures[i][0]);
      m_pHats[i]->DrawNodes(1, 255);
    }
  }
  if (m_pStand != nullptr) {
    m_pStand->Update();
    m_pStand->BindTextures();
    m_pStand->DrawNodes(1, 255);
  }
  // The frame just drawn becomes the one the next Update skins from.
  m_PreviousFrame = m_Frame;
  if (m_pPaused == nullptr || *m_pPaused == 0) {
    double frame = static_cast<double>(m_Frame) + kStep;
    // 79.85 is not a whole number of 0.125 steps: step 638 reaches 79.75, and step 639 would give
    // 79.875, so it is cut to 79.85.
    if (frame >= static_cast<double>(kLastFrame)) frame = static_cast<double>(kLastFrame);
    m_Frame = static_cast<float>(frame);
  }
  for (sko_Model* trophy : m_pTrophies) {
    if (trophy == nullptr) continue;
    // Trophies are posed at the frame just stepped to, while the figures drew with the pose Update
    // gave them.
    trophy->Pose(0, m_Frame);
    trophy->BindTextures();
    trophy->UpdateAndDrawTwoPass(1, 128, 64.0f, 0.0f);
    Model_Update(trophy->Info());
  }
}
