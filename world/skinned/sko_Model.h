// A skinned trackside figure's hold on one model of the model library: the model with
// its world transform (root position and three axis rows), its animation control, the
// per-node texture overrides, the list of textures its meshes select (which must be
// resident in video memory before it draws) and its draw calls at a brightness.
//
// Beside it: sko_ModelArray draws one already animated figure again at several other
// places (the pit crew's wheel men at the other three wheels), and sko_CullBox is the
// axis-aligned box each trackside object tests against the view before drawing.
//
// While a figure's model loads, g_ModelLoadContext (the model library's) names it, and
// the mesh loading reports every texture a mesh selects to its AddTextureSlot.
//
// Positions: the model library places models at the negated-z form of track
// coordinates, so Place((x, y, z), h) stores (x, y, -z).
#pragma once

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"
#include "render/model/ModelLoadContext.h"

class gfx_Texture;
class CMesh;
struct ModelInfo;
struct ModelNode;

class sko_Model : public ModelLoadContext {
 public:
  static constexpr int kTextureSlots = 9;
  static constexpr int kNameSize = 256;
  static constexpr int kOverrides = 8;

  // No model: only a texture list (a holder for a load the caller runs itself).
  sko_Model() = default;
  // Loads "skins\<name>" with its animation set of the same name, meshes on, and frees
  // the meshes' load data.
  explicit sko_Model(const char* name);
  // Loads with that option (non-zero: meshes on); frees the load data only when
  // prepare is non-zero. A missing model leaves Info() null: the figure then draws and
  // moves nothing.
  sko_Model(const char* name, int loadOption, int prepare);
  sko_Model(const sko_Model&) = delete;
  sko_Model& operator=(const sko_Model&) = delete;
  ~sko_Model() override;

  // ---- Transform --------------------------------------------------------------------
  // Writes the axis rows (as columns) and the position into the root node's matrices
  // and keeps a copy. Nothing without a model or a root.
  void ApplyTransform();
  // Back to the identity, then Move(position, heading): the stored position is
  // (x, y, -z).
  void Place(const Vec4& position, float heading);
  // The offset taken through the root matrix copy (its z subtracted), then the axes
  // turned by the heading about y. Safe on a null pointer.
  static void Move(sko_Model* model, float dx, float dy, float dz, float heading);
  void Move(float dx, float dy, float dz, float heading) { Move(this, dx, dy, dz, heading); }
  // Axes from the columns of m's rotation, position from its last row.
  void SetMatrix(const Matrix44& m);
  // The third component of each axis row negated (mirrored pits).
  void Mirror();

  // ---- Animation --------------------------------------------------------------------
  void PlayAnimation(int index, int flags);
  void QueueAnimation(int index, int flags);
  // True when no animation plays any more.
  bool AdvanceAnimation();
  // 1.0 when nothing plays, else the whole frame over the frame count.
  float GetAnimationProgress();
  // The node tree holds that frame of that animation, and nothing is left playing.
  void Pose(int animation, float frame);
  // The animation playing, -1 none.
  int CurrentAnimation() const;

  // ---- Drawing (pass: 0 inside, 1 crossing, 2 outside; brightness 128 normal) ---------
  void Update();
  void UpdateSkin();
  void DrawSkin(int pass, int brightness);
  void DrawNodes(int pass, int brightness);
  void UpdateAndDraw(int pass, int brightness);
  void UpdateAndDrawTwoPass(int pass, int brightness, float second, float scale);

  // ---- Textures ---------------------------------------------------------------------
  // Appends the texture unless the list holds it already; a tenth distinct texture is
  // not listed.
  void AddTextureSlot(gfx_Texture* texture) override;
  // Uploads each listed texture whose video-memory slot now holds another one.
  void BindTextures() const;
  void ClearTextureSlots();
  int GetTextureSlotCount() const { return m_TextureSlotCount; }
  gfx_Texture* GetTextureSlot(int i) const { return m_pTextureSlots[i]; }
  // Every node of that name (without regard to case): its mesh gets its effect packets
  // and the override (value 1: the effect pass uses the texture). Borrowed texture.
  void SetNodeTexture(const char* nodeName, int value, gfx_Texture* texture);
  ModelNode* LastOverriddenNode() const { return m_pLastNode; }
  void FreeLoadData();

  ModelInfo* Info() const { return m_pModel; }
  const char* Name() const { return m_Name; }
  const Vec4& Position() const { return m_Position; }
  const Vec4& Axis(int i) const { return m_Axes[i]; }
  const Matrix44& RootCopy() const { return m_RootCopy; }

  s32 m_Visible = 1;

 private:
  void Load(const char* name, int loadOption, int prepare);
  void ResetTransform();

  char m_Name[kNameSize] = {};
  Vec4 m_Position{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 m_Axes[3] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
  Matrix44 m_RootCopy = Matrix44::kIdentity;
  ModelInfo* m_pModel = nullptr;
  ModelNode* m_pLastNode = nullptr;
  // Meshes whose effect texture this figure set (cleared before the model goes, as the
  // texture is borrowed).
  CMesh* m_pOverridden[kOverrides] = {};
  s32 m_TextureSlotCount = 0;
  gfx_Texture* m_pTextureSlots[kTextureSlots] = {};
};

// Fills the model library's light matrices from the scene's lighting at the origin
// (with the light grid) at level brightness / 128.
void sko_SetLighting(int brightness);
// Uploads the texture when its video-memory slot holds another one, and records it as
// the slot's occupant (without selecting it).
void sko_MakeResident(const gfx_Texture* texture);

// One animated figure drawn again at n other places: instance i is the figure's pose,
// offset by its offset in the figure's root frame and turned by its heading.
class sko_ModelArray {
 public:
  sko_ModelArray() = default;
  sko_ModelArray(const sko_ModelArray&) = delete;
  sko_ModelArray& operator=(const sko_ModelArray&) = delete;
  virtual ~sko_ModelArray();

  void SetModel(sko_Model* model) { m_pModel = model; }
  void SetCount(int n);
  int Count() const { return m_Count; }
  void SetInstance(int i, const Vec4& offset, float heading);
  // Keeps instance i in place after the shared figure moved to base p.
  void Rebase(int i, const Vec4& p);
  // Nothing without a model or for pass 2.
  void Draw(int pass);
  const Matrix44& Turn(int i) const { return m_pTurn[i]; }
  const Matrix44& NodeOffset(int i) const { return m_pNodeOffset[i]; }
  const Matrix44& SkinOffset(int i) const { return m_pSkinOffset[i]; }

  s32 m_Visible = 0;
  s32 m_Enabled = 1;

 private:
  int m_Count = 0;
  Matrix44* m_pTurn = nullptr;
  Matrix44* m_pNodeOffset = nullptr;
  Matrix44* m_pSkinOffset = nullptr;
  sko_Model* m_pModel = nullptr;  // not owned
};

// A never-turned box around a position, tested against the current view.
class sko_CullBox {
 public:
  virtual ~sko_CullBox() = default;
  // Corners at +-1.4 x size on every axis.
  void SetSize(float size);
  // x and z at +-1.4 x size, y at +-height.
  void SetSizeAndHeight(float size, float height);
  // 0 inside, 1 crossing, 2 outside; the visibility word becomes 2, 1 or 0.
  int Test(const Vec4& position);
  const Vec4& Corner(int i) const { return m_Corners[i]; }

  s32 m_Visibility = 0;

 private:
  Vec4 m_Corners[8] = {};
};
