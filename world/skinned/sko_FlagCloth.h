// A small cloth hanging from a node of an animated model and trailing behind it as the
// node moves: the crowd's waving flags are such cloths on animated poles. It owns a
// mesh built in memory (a grid of 6 x 2 vertices with one texture), steps the grid once
// a frame as one chain of vertices per row pinned at the node, and draws the mesh with
// the scene's lighting. Its owner calls Attach once, Reset whenever the cloth is put in
// a new place, Update once a frame and Draw when it is in view.
//
// Positions and velocities are kept negated (-x, -y, -z of the world), the form in
// which the mesh's packets take positions.
#pragma once

#include "core/maths/Vector.h"
#include "render/mesh/CMesh.h"

class sko_Model;
struct ModelNode;

class sko_FlagCloth {
 public:
  static constexpr int kColumns = 6;
  static constexpr int kRows = 2;

  // The cloth of texture "skins\Textures\<name>.tga" and that size.
  sko_FlagCloth(const char* textureName, float size);
  sko_FlagCloth(const sko_FlagCloth&) = delete;
  sko_FlagCloth& operator=(const sko_FlagCloth&) = delete;
  virtual ~sko_FlagCloth();

  // The node of that name of the model (kept even when null).
  void Attach(sko_Model* model, const char* nodeName);
  // At rest at the node: each row's vertices on that row's attachment point.
  void Reset();
  // One step.
  void Update();
  // pass: the owner's cull result, 0 inside or 1 crossing.
  void Draw(int pass);

  int Columns() const { return m_Columns; }
  int Rows() const { return m_Rows; }
  float AttachOffset() const { return m_AttachOffset; }
  float ColumnSpacing() const { return m_ColumnSpacing; }
  float RowSpacing() const { return m_RowSpacing; }
  float MaxLinkSquared() const { return m_MaxLinkSquared; }
  ModelNode* Node() const { return m_pNode; }
  // Vertex k = row x columns + column (negated world position; velocity likewise).
  Vec4& Position(int k) { return m_Mesh.m_pSkinPositions[k]; }
  Vec4& Velocity(int k) { return m_pVelocities[k]; }
  CMesh& Mesh() { return m_Mesh; }
  // Of a vertex p trailing q (both negated world positions): a link longer than the
  // longest allowed is pulled back to 1.1 x spacing along it, and the velocity gains a
  // tenth of the correction.
  void Link(Vec4& p, Vec4& v, const Vec4& q) const;

 private:
  void BuildMesh(const char* textureName);
  // The world point at distance d along the node's axis.
  Vec4 AlongNode(float d) const;

  s32 m_Columns;
  s32 m_Rows;
  float m_AttachOffset;
  float m_ColumnSpacing;
  float m_RowSpacing;
  float m_MaxLinkSquared;
  Vec4 m_Damping{0.95f, 0.95f, 0.95f, 1.0f};
  Vec4 m_Force{0.001f, 0.0025f, 0.0f, 1.0f};
  Vec4* m_pVelocities = nullptr;
  CMesh m_Mesh;
  ModelNode* m_pNode = nullptr;
};
