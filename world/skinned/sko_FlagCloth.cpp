/*
 * Builds and animates the flag cloth. The constructor derives its spacings from size and builds a
 * 6 x 2 grid mesh in memory. Reset lays each row's vertices on that row's point along the attached
 * node. Update pins the first vertex of every row there and lets the rest follow as a damped chain
 * under a constant force. Positions live in the mesh's skin-position array and velocities in a
 * parallel array, both indexed row x columns + column and both negated. Update scatters the
 * positions into the mesh, and Draw lights and draws it.
 */
#include "world/skinned/sko_FlagCloth.h"

#include <cstdio>
#include <cstring>

#include "core/maths/Matrix34.h"
#include "render/model/Model.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_TextureCache.h"
#include "world/skinned/sko_Model.h"

sko_FlagCloth::sko_FlagCloth(const char* textureName, float size)
    : m_Columns(kColumns),
      m_Rows(kRows),
      m_AttachOffset(5.0f * size),
      m_ColumnSpacing(size),
      m_RowSpacing(4.0f * size),
      m_MaxLinkSquared(size * size * 1.21f) {
  // BuildMesh allocates the skin arrays, so the normals can only be set after it.
  BuildMesh(textureName);
  m_pVelocities = new Vec4[static_cast<std::size_t>(m_Columns * m_Rows)]();
  for (int k = 0; k < m_Columns * m_Rows; ++k) m_Mesh.m_pSkinNormals[k] = {0.0f, 0.0f, 1.0f, 0.0f};
}

sko_FlagCloth::~sko_FlagCloth() { delete[] m_pVelocities; }

void sko_FlagCloth::BuildMesh(const char* textureName) {
  CMesh& m = m_Mesh;
  m.m_Flags |= CMesh::kFlagSkin;
  const int n = m_Columns * m_Rows;
  m.m_PositionCount = m.m_NormalCount = m.m_VertexCount = n;
  m.m_pPositions = new CMesh_FilePosition[static_cast<std::size_t>(n)]();
  m.m_pNormals = new CMesh_FileNormal[static_cast<std::size_t>(n)]();
  m.m_pVertices = new CMesh_FileVertex[static_cast<std::size_t>(n)]();
  for (int k = 0; k < n; ++k) {
    // Bind positions lie on a unit grid (column, row) with bone index k, so each vertex follows
    // its own skin position.
    m.m_pPositions[k] = {static_cast<float>(k % m_Columns), static_cast<float>(k / m_Columns), 0.0f, 1.0f, k, {}};
    m.m_pNormals[k] = {0.0f, 1.0f, 0.0f, 0};
    // Texture u runs 0..1 across the columns and v runs 0..-1 down the rows; vertex 7 (column 1,
    // row 1) gets u = 0.2, v = -1.
    m.m_pVertices[k] = {k, 0, static_cast<float>(k % m_Columns) / static_cast<float>(m_Columns - 1),
                        -static_cast<float>(k / m_Columns) / static_cast<float>(m_Rows - 1)};
  }
  char path[256];
  std::snprintf(path, sizeof path, "skins\\Textures\\%s.tga", textureName);
  m.m_pTextures[0] = gfx_TextureCache::Get()->Load(path, -1);
  m.m_TextureCount = 1;
  // Six columns by two rows give 5 quads, emitting 20 vertices.
  m.m_PolygonCount = (m_Columns - 1) * (m_Rows - 1);
  m.m_pPolygons = new CMesh_FilePolygon[static_cast<std::size_t>(m.m_PolygonCount)]();
  for (int r = 0; r + 1 < m_Rows; ++r) {
    for (int c = 0; c + 1 < m_Columns; ++c) {
      CMesh_FilePolygon& p = m.m_pPolygons[r * (m_Columns - 1) + c];
      p.count = 4;
      // Each quad lists top-right, top-left, bottom-left, bottom-right; for r = 0, c = 0 that is
      // vertices 1, 0, 6, 7.
      p.vertices[0] = r * m_Columns + c + 1;
      p.vertices[1] = r * m_Columns + c;
      p.vertices[2] = (r + 1) * m_Columns + c;
      p.vertices[3] = (r + 1) * m_Columns + c + 1;
      p.texture = 0;
    }
  }
  m.m_SkinVertexCount = n;
  m.m_EmittedCount = 4 * m.m_PolygonCount;
  m.m_pSkinPositions = new Vec4[static_cast<std::size_t>(n)]();
  m.m_pSkinNormals = new Vec4[static_cast<std::size_t>(n)]();
  m.BuildPackets(1);
  m.BuildSkinNodeLists(m.m_SkinLists[0], 0, 0);
}

void sko_FlagCloth::Attach(sko_Model* model, const char* nodeName) {
  m_pNode = model != nullptr ? Model_FindNode(model->Info(), nodeName) : nullptr;
}

Vec4 sko_FlagCloth::AlongNode(float d) const {
  Matrix34 t;
  Model_MatrixToTransform(t, m_pNode->world);
  Vec3 out;
  // The node's axis is its local -X, so d is measured along that direction.
  Matrix34::TransformPoint(out, t, Vec3{-d, 0.0f, 0.0f});
  return Vec4{out.x, out.y, out.z, 1.0f};
}

void sko_FlagCloth::Reset() {
  // mend: a cloth whose node was not found read the node's matrix through a null
  // pointer; it now rests at the origin and neither moves nor draws.
  for (int r = 0; r < m_Rows; ++r) {
    // Without a node, every vertex rests at the origin.
    const Vec4 a = m_pNode != nullptr ? AlongNode(m_AttachOffset + static_cast<float>(r) * m_RowSpacing)
                                      : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    for (int c = 0; c < m_Columns; ++c) {
      // Stored negated to match the skin positions; velocities start at zero.
      Position(r * m_Columns + c) = {-a.x, -a.y, -a.z, 1.0f};
      Velocity(r * m_Columns + c) = {0.0f, 0.0f, 0.0f, 1.0f};
    }
  }
}

void sko_FlagCloth::Link(Vec4& p, Vec4& v, const Vec4& q) const {
  const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  const float d2 = dx * dx + dy * dy + dz * dz;
  // The negated test also returns on a NaN distance; links within the limit are left untouched.
  if (!(d2 > m_MaxLinkSquared)) return;
  // s rescales the offset from q to 1.1 x column spacing. With spacing 0.5 and a distance of 1.0,
  // s = 0.55 and p lands 0.55 from q.
  const float s = 1.1f * m_ColumnSpacing / Float_Sqrt(d2);
  const Vec4 to{q.x + dx * s, q.y + dy * s, q.z + dz * s, p.w};
  // The velocity gains a tenth of the correction, so the next step carries on in the direction of
  // the pull.
  v.x += (to.x - p.x) * 0.1f;
  v.y += (to.y - p.y) * 0.1f;
  v.z += (to.z - p.z) * 0.1f;
  p = to;
}

void sko_FlagCloth::Update() {
  if (m_pNode == nullptr) return;
  // a and b are the attachments of rows 0 and 1; row r's pinned vertex is a + r(b - a), written
  // negated.
  const Vec4 a = AlongNode(m_AttachOffset);
  const Vec4 b = AlongNode(m_AttachOffset + m_RowSpacing);
  for (int r = 0; r < m_Rows; ++r) {
    const float f = static_cast<float>(r);
    Position(r * m_Columns) = {-a.x + f * (a.x - b.x), -a.y + f * (a.y - b.y), -a.z + f * (a.z - b.z), 1.0f};
    // Columns run outwards, so each vertex links against its neighbour's position as already moved
    // this frame.
    for (int c = 1; c < m_Columns; ++c) {
      Vec4& p = Position(r * m_Columns + c);
      Vec4& v = Velocity(r * m_Columns + c);
      const Vec4& q = Position(r * m_Columns + c - 1);
      // The position moves by the old velocity first; then the velocity is damped by 0.95 per axis
      // and gains the force.
      p.x += v.x;
      p.y += v.y;
      p.z += v.z;
      v = {v.x * m_Damping.x + m_Force.x, v.y * m_Damping.y + m_Force.y, v.z * m_Damping.z + m_Force.z, v.w};
      Link(p, v, q);
    }
  }
  m_Mesh.ScatterSkinPositions(m_Mesh.m_pSkinPositions);
}

void sko_FlagCloth::Draw(int pass) {
  // A pass of 2 draws nothing, as does a missing node.
  if (m_pNode == nullptr || pass == 2) return;
  Vec4 colour{};
  // The light is computed at the origin, not at the cloth; only row 0 of the colours is filled,
  // and one light is set, flagged when pass is 1.
  scn_Scene::Get()->ComputeLighting(Vec4{0.0f, 0.0f, 0.0f, 1.0f}, g_ModelLightDirections, colour, 0, 2.0f);
  g_ModelLightColours = Matrix44::kZero;
  Matrix44::SetRow(g_ModelLightColours, 0, Vec4{colour.x, colour.y, colour.z, 0.0f});
  gfx_RenderQueue::SetLights(g_ModelLightDirections, g_ModelLightColours, 1, pass == 1 ? 1 : 0);
  m_Mesh.Draw();
}
