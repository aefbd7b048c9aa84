// Skinned nodes: a two-bone rig deformed against positions computed by hand, from the
// binary weights (preferred over a text file beside them) and from text weights alone,
// and loaded twice through the stream cache with shared meshes.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ModelTestMachine.h"
#include "render/mesh/CMesh.h"
#include "render/model/Model.h"
#include "render/model/SkinNode.h"

namespace {

// Bone "a" at the origin, bone "b" one unit above it. Skin vertices: 0 on a (weight
// 1.0), 1 on b (1.0), 2 on b alone with 0.9998, 3 halved between a and b.
rig::Figure TwoBones(const std::string& folder) {
  rig::Figure f;
  f.folder = folder;
  rig::Node a;
  a.keyword = "ROOTNULL";
  a.name = "a";
  a.skin = "skin";
  a.mesh = "box";
  rig::Node b;
  b.name = "b";
  b.parent = "a";
  b.skin = "skin";
  b.transY = 10.0f;
  f.nodes = {a, b};
  rig::Mesh skin;
  skin.positions = {{0, 0.5f, 0, 0}, {0, 1.5f, 0, 1}, {1, 1.5f, 0, 2}, {0.5f, 1, 1, 3}};
  skin.normals = {{1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}};
  skin.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  skin.polygons = {{3, {0, 1, 2, 0, 0}, -1}, {3, {3, 2, 3, 0, 0}, -1}};
  rig::Mesh box;
  box.positions = {{0, 0, 0, 0}, {0.2f, 0, 0, 0}, {0, 0.2f, 0, 0}};
  box.normals = {{0, 0, 1}};
  box.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  box.polygons = {{3, {0, 1, 2, 0, 0}, -1}};
  f.meshes = {{"skin", skin}, {"box", box}};
  rig::SkinWeights wa, wb;
  wa.first = wb.first = 2;
  wa.value1 = 7;  // spare header values are kept
  wa.entries = {{0, 1.0f}, {3, 0.5f}};
  wb.entries = {{1, 1.0f}, {2, 0.9998f}, {3, 0.5f}};
  f.weights = {wa, wb};
  return f;
}

// Turns b a quarter about z and deforms the skin; the packets then hold, for each
// emitted vertex, the negated position and normal of its skin vertex.
void PoseAndCheck(ModelInfo* m) {
  ASSERT_NE(m->skinMesh, nullptr);
  ModelNode* b = Model_FindNode(m, "b");
  ASSERT_NE(b, nullptr);
  b->roll = 1.5707964f;
  b->flags |= ModelNode::kFlagRebuildLocal;
  Model_Update(m);
  EXPECT_EQ(Model_UpdateSkin(m), 1);
  // By hand: a is the identity; b turns (x, y, z) into (-y, x, z) and lifts it by 1.
  const std::array<Vec4, 4> position = {{{0, -0.5f, 0, 1},                      // a: (0, 0.5, 0)
                                         {0.5f, -1, 0, 1},                      // b: (-0.5, 1, 0)
                                         {0.9998f * 0.5f, -0.9998f * 2, 0, 1},  // 0.9998 (-0.5, 2, 0)
                                         {-0.25f, -1.25f, -1, 1}}};             // ((0.5, 1, 1) + (0, 1.5, 1)) / 2
  const std::array<Vec4, 4> normal = {{{-1, 0, 0, 0}, {0, 0, -1, 0}, {0, -0.9998f, 0, 0}, {0, 0, -1, 0}}};
  const int source[6] = {0, 1, 2, 3, 2, 3};  // the skin vertex of each emitted vertex
  CMesh* mesh = m->skinMesh;
  ASSERT_EQ(mesh->m_EmittedCount, 6);
  for (int e = 0; e < 6; ++e) {
    const Vec4& p = *mesh->m_pPositionDest[0][e];
    const Vec4& n = *mesh->m_pNormalDest[0][e];
    const Vec4& wp = position[static_cast<std::size_t>(source[e])];
    const Vec4& wn = normal[static_cast<std::size_t>(source[e])];
    EXPECT_NEAR(p.x, wp.x, 3e-3f) << e;
    EXPECT_NEAR(p.y, wp.y, 3e-3f) << e;
    EXPECT_NEAR(p.z, wp.z, 3e-3f) << e;
    EXPECT_EQ(p.w, 1.0f) << e;
    EXPECT_NEAR(n.x, wn.x, 3e-3f) << e;
    EXPECT_NEAR(n.y, wn.y, 3e-3f) << e;
    EXPECT_NEAR(n.z, wn.z, 3e-3f) << e;
  }
}

TEST(SkinnedNodes, ATwoBoneRigDeformsToHandComputedPositions) {
  wad::PackWriter disc;
  AddFigure(disc, TwoBones("twobone"));
  // A text file beside the binary one, which would halve vertex 2: not read.
  AddText(disc, "skins\\twobone\\node1.skn", "3 0 2 0 0 0\r\n1 1.0\r\n2 0.5\r\n3 0.5\r\n");
  AddFigure(disc, TwoBones("texttwo"), "", true);
  const host::RunResult r = RunModelMachine(disc, [] {
    for (const char* folder : {"twobone", "texttwo"}) {
      SCOPED_TRACE(folder);
      ModelInfo* m = Model_Load(folder, "", 0, 1);
      ASSERT_NE(m, nullptr);
      const SkinNode* a = Model_FindNode(m, "a")->holder->skin;
      const SkinNode* b = Model_FindNode(m, "b")->holder->skin;
      ASSERT_TRUE(a && b);
      EXPECT_EQ(a->influenceCount, 1);  // weight 1.0 is rigid, 0.5 an influence
      EXPECT_EQ(b->influenceCount, 2);  // 0.9998 is an influence
      EXPECT_EQ(a->header1, 7);
      EXPECT_EQ(b->rigid[0]->count, 1);
      EXPECT_EQ(m->skinMesh->m_SkinLists[0].first, 2);
      PoseAndCheck(m);
      Model_Destroy(m);
    }
    Model_CloseDescription();
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(SkinnedNodes, ASecondLoadWithSharedMeshesReadsEachFileFromItsOwnStream) {
  wad::PackWriter disc;
  AddFigure(disc, TwoBones("twobone"));
  const host::RunResult r = RunModelMachine(disc, [] {
    g_MeshShareByName = 1;
    ModelInfo* first = Model_Load("twobone", "", 0, 1);
    ModelInfo* second = Model_Load("twobone", "", 0, 1);
    ASSERT_TRUE(first && second);
    CMesh* box = Model_FindNode(first, "a")->holder->mesh;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Model_FindNode(second, "a")->holder->mesh, box);  // shared, not read again
    EXPECT_EQ(box->m_UseCount, 2);
    EXPECT_TRUE(box->m_Flags & CMesh::kFlagNodeSpace);
    // The box was taken into a's space once: a sits at the origin, so its vertices are
    // back at their model positions.
    EXPECT_FLOAT_EQ(box->m_pPositionDest[0][1]->x, 0.2f);
    PoseAndCheck(second);
    Model_Destroy(first);
    EXPECT_EQ(box->m_UseCount, 1);
    Model_Destroy(second);
    Model_CloseDescription();
    g_MeshShareByName = 0;
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

}  // namespace
