/*
 * Holds one model-library model for a trackside figure, its transform kept as a position and three
 * axis rows that ApplyTransform writes into the root's world and local matrices after each change.
 * Animation, skinning and drawing forward to the model library, and each draw first sets the
 * lights at a brightness. Textures the meshes report during Load gather in a list that
 * BindTextures makes resident. sko_ModelArray redraws one posed figure through per-instance turn
 * and offset matrices, and sko_CullBox tests a moved box against the current view.
 */
#include "world/skinned/sko_Model.h"

#include <cstdio>

#include "core/text/str_String.h"
#include "render/mesh/CMesh.h"
#include "render/model/Animation.h"
#include "render/model/Model.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureRecord.h"
#include "render/texture/TextureManager.h"

namespace {

// The animation tables are reset by the first figure of the program's life.
bool s_AnimationPoolsReset = false;

// Turns the rows already there, so the headings of successive Move calls add up. With heading pi/2
// (c 0, s 1) the row (1, 0, 0) becomes (0, 0, -1) and (0, 0, 1) becomes (1, 0, 0).
void TurnRows(Vec4* axes, float heading) {
  const float c = Float_Cos(heading), s = Float_Sin(heading);
  // Each axis row times the turn with rows (c, 0, -s), (0, 1, 0), (s, 0, c).
  for (int i = 0; i < 3; ++i) {
    const Vec4 a = axes[i];
    axes[i] = {a.x * c + a.z * s, a.y, -a.x * s + a.z * c, a.w};
  }
}

}  // namespace

// ---- sko_Model ------------------------------------------------------------------------------

sko_Model::sko_Model(const char* name) { Load(name, 1, 1); }

sko_Model::sko_Model(const char* name, int loadOption, int prepare) { Load(name, loadOption, prepare); }

// The figure names itself as the load context so the mesh loading reports its textures to its
// AddTextureSlot. The previous context is restored at the end, so a load made inside another
// figure's load hands the context back to that figure.
void sko_Model::Load(const char* name, int loadOption, int prepare) {
  ModelLoadContext* previous = g_ModelLoadContext;
  g_ModelLoadContext = this;
  if (!s_AnimationPoolsReset) {
    Anim_ResetPools();
    s_AnimationPoolsReset = true;
  }
  // A null name is stored empty, and no load is tried.
  std::snprintf(m_Name, sizeof m_Name, "%s", name != nullptr ? name : "");
  ResetTransform();
  m_Visible = 1;
  m_pModel = name != nullptr ? Model_Load(name, name, 0, loadOption) : nullptr;
  if (m_pModel == nullptr) std::printf("sko_Model: no model \"%s\"\n", m_Name);
  ApplyTransform();
  if (prepare) FreeLoadData();
  g_ModelLoadContext = previous;
}

sko_Model::~sko_Model() {
  // The effect textures were lent: the meshes must not release them.
  for (CMesh* mesh : m_pOverridden) {
    if (mesh != nullptr) mesh->m_pTextures[CMesh::kTextureSlots - 1] = nullptr;
  }
  Model_Destroy(m_pModel);
  ClearTextureSlots();
}

void sko_Model::ResetTransform() {
  m_Position = {0.0f, 0.0f, 0.0f, 1.0f};
  m_Axes[0] = {1.0f, 0.0f, 0.0f, 0.0f};
  m_Axes[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  m_Axes[2] = {0.0f, 0.0f, 1.0f, 0.0f};
}

// Axis row i becomes column i of the upper three rows, and the position becomes the last row. The
// world matrix is copied to m_RootCopy, through which Move and SetInstance turn their offsets.
void sko_Model::ApplyTransform() {
  if (m_pModel == nullptr || m_pModel->root == nullptr) return;
  ModelNode* root = m_pModel->root;
  for (Matrix44* m : {&root->world, &root->local}) {
    for (int r = 0; r < 3; ++r) {
      m->m[r][0] = (&m_Axes[0].x)[r];
      m->m[r][1] = (&m_Axes[1].x)[r];
      m->m[r][2] = (&m_Axes[2].x)[r];
    }
    m->m[3][0] = m_Position.x;
    m->m[3][1] = m_Position.y;
    m->m[3][2] = m_Position.z;
  }
  root->flags |= ModelNode::kFlagRecomputeWorld;
  m_RootCopy = root->world;
}

// ResetTransform leaves the root copy alone, so it is reset here; otherwise Move would turn the
// offset by the old facing. Place((1, 2, 3), 0) thus stores (1, 2, -3).
void sko_Model::Place(const Vec4& position, float heading) {
  ResetTransform();
  m_RootCopy = Matrix44::kIdentity;
  Move(position.x, position.y, position.z, heading);
}

// The heading turns the axes only after the step, so it bends later moves and not this one.
// Move(0.5, 0, 0, pi) on an unturned figure steps 0.5 along x and then faces back, and a second
// such call brings it back to the start.
void sko_Model::Move(sko_Model* model, float dx, float dy, float dz, float heading) {
  if (model == nullptr) return;
  const Vec4 o = Matrix44::TransformDirectionByValue(model->m_RootCopy, Vec4{dx, dy, dz, 0.0f});
  model->m_Position.x += o.x;
  model->m_Position.y += o.y;
  model->m_Position.z -= o.z;
  TurnRows(model->m_Axes, heading);
  model->ApplyTransform();
}

// This is the inverse of ApplyTransform's write: SetMatrix of the root's world matrix leaves the
// figure where it is.
void sko_Model::SetMatrix(const Matrix44& m) {
  m_Axes[0] = {m.m[0][0], m.m[1][0], m.m[2][0], 0.0f};
  m_Axes[1] = {m.m[0][1], m.m[1][1], m.m[2][1], 0.0f};
  m_Axes[2] = {m.m[0][2], m.m[1][2], m.m[2][2], 0.0f};
  m_Position = {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
  ApplyTransform();
}

// Place rebuilds the axes, so mirroring after each Place does not stack up.
void sko_Model::Mirror() {
  for (Vec4& a : m_Axes) a.z = -a.z;
  ApplyTransform();
}

void sko_Model::PlayAnimation(int index, int flags) { Anim_Switch(m_pModel, index, flags); }

void sko_Model::QueueAnimation(int index, int flags) { Anim_Play(m_pModel, index, flags); }

bool sko_Model::AdvanceAnimation() { return Anim_Advance(m_pModel) != 0; }

int sko_Model::CurrentAnimation() const {
  return m_pModel != nullptr && m_pModel->anim != nullptr ? m_pModel->anim->current : -1;
}

// The frame is cut to a whole number: frame 7.6 of 20 gives 0.35. The pit crew's action groups
// compare this value with their thresholds.
float sko_Model::GetAnimationProgress() {
  AnimState* st = m_pModel != nullptr ? m_pModel->anim : nullptr;
  if (st == nullptr || st->current < 0) return 1.0f;
  const float frame = Anim_GetFrame(st);
  if (st->current < 0 || st->frameCount <= 0) return 1.0f;
  return static_cast<float>(static_cast<int>(frame)) / static_cast<float>(st->frameCount);
}

// The animation is on only while the frame is applied, so afterwards the nodes stay at that frame.
void sko_Model::Pose(int animation, float frame) {
  PlayAnimation(animation, 0);
  Model_ApplyAnimation(m_pModel, frame);
  PlayAnimation(-1, 0);
  Model_Update(m_pModel);
}

void sko_Model::Update() { Model_UpdateAll(m_pModel); }

void sko_Model::UpdateSkin() {
  if (m_pModel != nullptr && m_pModel->skinMesh != nullptr) Model_UpdateSkin(m_pModel);
}

void sko_Model::DrawSkin(int pass, int brightness) {
  if (!m_Visible || m_pModel == nullptr || m_pModel->skinMesh == nullptr) return;
  sko_SetLighting(brightness);
  Model_DrawSkin(m_pModel, pass);
}

void sko_Model::DrawNodes(int pass, int brightness) {
  if (!m_Visible || m_pModel == nullptr) return;
  sko_SetLighting(brightness);
  Model_Draw(m_pModel, pass);
}

void sko_Model::UpdateAndDraw(int pass, int brightness) {
  Update();
  UpdateSkin();
  DrawSkin(pass, brightness);
  DrawNodes(pass, brightness);
}

void sko_Model::UpdateAndDrawTwoPass(int pass, int brightness, float second, float scale) {
  if (!m_Visible || m_pModel == nullptr) return;
  sko_SetLighting(brightness);
  Model_UpdateAndDraw(m_pModel, pass, static_cast<float>(brightness), second, scale);
}

void sko_Model::AddTextureSlot(gfx_Texture* texture) {
  for (s32 i = 0; i < m_TextureSlotCount; ++i) {
    if (m_pTextureSlots[i] == texture) return;
  }
  // mend: the list holds nine; a tenth distinct texture was written past the list (and
  // past the object). It is left out of the list: the meshes still select it, it is
  // only not re-uploaded before the figure draws.
  if (m_TextureSlotCount < kTextureSlots) {
    m_pTextureSlots[m_TextureSlotCount++] = texture;
  } else {
    std::printf("sko_Model: %s selects more than %d textures\n", m_Name, kTextureSlots);
  }
}

void sko_Model::BindTextures() const {
  for (s32 i = 0; i < m_TextureSlotCount; ++i) sko_MakeResident(m_pTextureSlots[i]);
}

void sko_Model::ClearTextureSlots() {
  for (gfx_Texture*& t : m_pTextureSlots) t = nullptr;
  m_TextureSlotCount = 0;
}

// The override goes into the mesh's last texture slot, after the mesh's effect packets are built.
void sko_Model::SetNodeTexture(const char* nodeName, int value, gfx_Texture* texture) {
  if (m_pModel == nullptr) return;
  for (ModelNode* n = m_pModel->root; n != nullptr; n = n->next) {
    if (Str_CompareNoCase(n->name, nodeName) != 0) continue;
    CMesh* mesh = n->holder->mesh;
    if (mesh != nullptr) {
      mesh->CreatevifPackets();
      mesh->m_EffectTextureMode = value;
      gfx_Texture*& slot = mesh->m_pTextures[CMesh::kTextureSlots - 1];
      // A null texture only fills an empty slot; it never clears one.
      if (texture != nullptr || slot == nullptr) slot = texture;
      if (texture != nullptr) {
        for (CMesh*& o : m_pOverridden) {
          if (o == nullptr || o == mesh) {
            o = mesh;
            break;
          }
        }
      }
    }
    m_pLastNode = n;
  }
}

void sko_Model::FreeLoadData() {
  if (m_pModel == nullptr) return;
  if (m_pModel->skinMesh != nullptr) m_pModel->skinMesh->FreeSourceData();
  for (ModelNode* n = m_pModel->root; n != nullptr; n = n->next) {
    if (n->holder->mesh != nullptr) n->holder->mesh->FreeSourceData();
  }
}

// Lighting is taken at the origin, not at the figure, with one light. Brightness 128 gives level
// 1.0, and 255 gives about 1.99.
void sko_SetLighting(int brightness) {
  Vec4 colour{};
  scn_Scene::Get()->ComputeLighting(Vec4{0.0f, 0.0f, 0.0f, 1.0f}, g_ModelLightDirections, colour, 1,
                                    static_cast<float>(brightness) * (1.0f / 128.0f));
  g_ModelLightColours = Matrix44::kZero;
  Matrix44::SetRow(g_ModelLightColours, 0, Vec4{colour.x, colour.y, colour.z, 0.0f});
}

// Two textures that share a slot are uploaded again each time they take turns in it.
void sko_MakeResident(const gfx_Texture* texture) {
  if (texture == nullptr) return;
  gfx_TextureRecord* record = texture->GetRecord();
  if (record == nullptr || !record->managed || record->slot < 0 || record->slot >= kTextureSlotCount) return;
  if (g_TextureSlotOwner[record->slot] == record) return;
  texture->Upload();
  g_TextureSlotOwner[record->slot] = record;
}

// ---- sko_ModelArray --------------------------------------------------------------------------

sko_ModelArray::~sko_ModelArray() {
  delete[] m_pTurn;
  delete[] m_pNodeOffset;
  delete[] m_pSkinOffset;
}

// A negative count counts as zero. New instances start at the identity, so each one draws on top
// of the figure until SetInstance places it.
void sko_ModelArray::SetCount(int n) {
  delete[] m_pTurn;
  delete[] m_pNodeOffset;
  delete[] m_pSkinOffset;
  m_pTurn = m_pNodeOffset = m_pSkinOffset = nullptr;
  m_Count = n > 0 ? n : 0;
  if (m_Count == 0) return;
  m_pTurn = new Matrix44[static_cast<std::size_t>(m_Count)];
  m_pNodeOffset = new Matrix44[static_cast<std::size_t>(m_Count)];
  m_pSkinOffset = new Matrix44[static_cast<std::size_t>(m_Count)];
  for (int i = 0; i < m_Count; ++i) m_pTurn[i] = m_pNodeOffset[i] = m_pSkinOffset[i] = Matrix44::kIdentity;
}

// Points are row vectors: an instance's point is (w - P) T + P + o R, for the figure at
// P with root rotation R; the node offset holds the translation, the skin offset its
// negation (skin packets hold negated positions).
void sko_ModelArray::SetInstance(int i, const Vec4& offset, float heading) {
  // The offset is turned through the figure's root copy so it follows the figure's facing. With an
  // identity root copy, offset (3, 0, 2) gives node translation (3, 0, -2) and skin translation
  // (-3, 0, 2).
  if (i < 0 || i >= m_Count) return;
  const float c = Float_Cos(heading), s = Float_Sin(heading);
  Matrix44 t = Matrix44::kIdentity;
  t.m[0][0] = c;
  t.m[0][2] = -s;
  t.m[2][0] = s;
  t.m[2][2] = c;
  m_pTurn[i] = t;
  Vec4 o = offset;
  o.w = 0.0f;
  if (m_pModel != nullptr) o = Matrix44::TransformDirectionByValue(m_pModel->RootCopy(), o);
  // As Move: the offset's z is taken off, the model library's z running the other way.
  o.z = -o.z;
  m_pNodeOffset[i] = Matrix44::kIdentity;
  m_pNodeOffset[i].m[3][0] = o.x;
  m_pNodeOffset[i].m[3][1] = o.y;
  m_pNodeOffset[i].m[3][2] = o.z;
  m_pSkinOffset[i] = Matrix44::kIdentity;
  m_pSkinOffset[i].m[3][0] = -o.x;
  m_pSkinOffset[i].m[3][1] = -o.y;
  m_pSkinOffset[i].m[3][2] = -o.z;
}

// Adds the difference between the base and its turned image, so the turn pivots about the base and
// not the origin. With heading pi and p = (10, 0, 4): at = (10, 0, -4), q = (-10, 0, 4), dx = 20
// and dz = -8, and the turned base plus that difference is the base again.
void sko_ModelArray::Rebase(int i, const Vec4& p) {
  if (i < 0 || i >= m_Count) return;
  // p is a base in the form Place takes: the figure stands at (p.x, p.y, -p.z).
  const Vec4 at{p.x, p.y, -p.z, 0.0f};
  const Vec4 q = Matrix44::TransformDirectionByValue(m_pTurn[i], at);
  const float dx = at.x - q.x, dz = at.z - q.z;
  m_pNodeOffset[i].m[3][0] += dx;
  m_pNodeOffset[i].m[3][2] += dz;
  m_pSkinOffset[i].m[3][0] -= dx;
  m_pSkinOffset[i].m[3][2] -= dz;
}

// Every instance draws the figure's current skin and node meshes, so all copies share one pose. A
// crossing pass (1) is passed on as the last flag.
void sko_ModelArray::Draw(int pass) {
  if (m_pModel == nullptr || pass == 2) return;
  ModelInfo* info = m_pModel->Info();
  if (info == nullptr) return;
  sko_SetLighting(128);
  if (info->skinMesh != nullptr) {
    for (int i = 0; i < m_Count; ++i) {
      Matrix44 m;
      Model_MulMatrix(m, m_pTurn[i], m_pSkinOffset[i]);
      gfx_RenderQueue::SetTransformAndLights(m, g_ModelLightDirections, g_ModelLightColours, 1, pass == 1 ? 1 : 0);
      info->skinMesh->Draw();
    }
  }
  for (int i = 0; i < m_Count; ++i) Model_DrawTransformed(info, m_pNodeOffset[i], m_pTurn[i], pass);
}

// ---- sko_CullBox -------------------------------------------------------------------------------

void sko_CullBox::SetSize(float size) {
  const float h = static_cast<float>(static_cast<double>(size) * 1.4);
  SetSizeAndHeight(size, h);
}

// The crew's SetSizeAndHeight(3.5, 1.5) gives corners at x and z of +-4.9 and y of +-1.5.
void sko_CullBox::SetSizeAndHeight(float size, float height) {
  const float h = static_cast<float>(static_cast<double>(size) * 1.4);
  const float y = height;
  const float c[8][3] = {{-h, y, -h}, {-h, y, h}, {h, y, h}, {h, y, -h},
                         {h, -y, -h}, {-h, -y, -h}, {-h, -y, h}, {h, -y, h}};
  for (int i = 0; i < 8; ++i) m_Corners[i] = {c[i][0], c[i][1], c[i][2], 1.0f};
}

// The box is moved, never turned. The result doubles as a drawing pass, while the visibility word
// runs the other way.
int sko_CullBox::Test(const Vec4& position) {
  // Outside a drawing pass there is no view to test against: nothing is in view.
  if (gfx_RenderQueue::GetCurrentView() == nullptr) {
    m_Visibility = 0;
    return 2;
  }
  Matrix44 m = Matrix44::kIdentity;
  m.m[3][0] = position.x;
  m.m[3][1] = position.y;
  m.m[3][2] = position.z;
  const int result = gfx_RenderQueue::ClipBox(m_Corners, m);
  m_Visibility = result == 0 ? 2 : result == 1 ? 1 : 0;
  return result;
}
