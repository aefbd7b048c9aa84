// Model descriptions and meshes: parent linking, geometry, the stream cache's replay,
// the mesh reader's refusals, and the packets a mesh builds (vertex order, texture
// switches, one destination per emitted vertex).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModelTestMachine.h"
#include "core/files/fs_FileSystem.h"
#include "core/files/io_MemoryStream.h"
#include "render/mesh/CMesh.h"
#include "render/model/Model.h"
#include "render/queue/gfx_HwCodes.h"
#include "tools/texture/TextureWriter.h"
#include "world/skinned/sko_Model.h"

namespace {

int s_Opens = 0;
void CountOpen(const char* name) {
  if (std::strncmp(name, "skins\\podium\\", 13) == 0 || std::strncmp(name, "skins\\podiumskin\\", 17) == 0)
    ++s_Opens;
}

TEST(ModelDescription, LinksParentsReadsGeometryAndFreesStrayNodes) {
  wad::PackWriter disc;
  AddText(disc, "skins\\tester\\model.mod",
          "CHARACTER tester\r\n"
          "ROOTNULL root\r\nPARENT NULL\r\nEND\r\n"
          "GENERIC arm\r\nPARENT NULL\r\nGEO YAW 0 PITCH 0 ROLL 0 TRANSX 10 TRANSY 0 TRANSZ 0\r\nEND\r\n"
          // The failed PARENT ends the node: its next word starts the next node.
          "GENERIC stray\r\nPARENT NULL\r\n"
          "GENERIC unlinked\r\nMESH NULL\r\nEND\r\n"
          "GENERIC hand\r\nPARENT ARM\r\nGEO YAW 90 PITCH 0 ROLL 0 TRANSX 0 TRANSY 5 TRANSZ 0\r\nEND\r\n"
          "GENERIC bad\r\nPARENT root\r\nGEO YAW 0 NORMX\r\n"
          "END\r\n");
  std::string out;
  const host::RunResult r = RunModelMachine(disc, [&out] {
    EXPECT_EQ(Model_Load("missing", "", 0, 1), nullptr);
    testing::internal::CaptureStdout();
    ModelInfo* m = Model_Load("tester", "", 0, 1);
    out = testing::internal::GetCapturedStdout();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "tester");
    std::vector<std::string> names;
    for (ModelNode* n = m->root; n; n = n->next) names.push_back(n->name);
    EXPECT_EQ(names, (std::vector<std::string>{"root", "arm", "hand", "bad"}));
    ModelNode* root = Model_FindNode(m, "ROOT");
    ModelNode* arm = Model_FindNode(m, "arm");
    ModelNode* hand = Model_FindNode(m, "Hand");
    ASSERT_TRUE(root && arm && hand);
    EXPECT_EQ(arm->parent, root);     // a second parentless node hangs below the root
    EXPECT_EQ(root->child, arm);
    EXPECT_EQ(arm->sibling, Model_FindNode(m, "bad"));
    EXPECT_EQ(hand->parent, arm);
    EXPECT_EQ(hand->index, 4);        // every node keyword counts, linked or not
    EXPECT_FLOAT_EQ(arm->translation.x, -1.0f);
    EXPECT_FLOAT_EQ(arm->local.m[3][0], -1.0f);
    // YAW 90: the local x axis turns onto z.
    EXPECT_NEAR(hand->local.m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(hand->local.m[0][2], 1.0f, 1e-6f);
    Model_Update(m);
    EXPECT_FLOAT_EQ(hand->world.m[3][0], -1.0f);
    EXPECT_FLOAT_EQ(hand->world.m[3][1], 0.5f);
    Model_Destroy(m);
    Model_CloseDescription();
  });
  ASSERT_EQ(r.status, 0) << r.text;
  EXPECT_NE(out.find("Model_ParseLinkParent: stray Child With No Parent!\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Model_ParseGeometry: Unknown Geometry!\n"), std::string::npos) << out;
}

TEST(ModelDescription, TheStreamCacheReplaysTheSameModelAndEmptiesForAnother) {
  wad::PackWriter disc;
  AddFigure(disc, rig::PodiumStandFigure());
  AddFigure(disc, rig::PodiumSkinFigure());
  const host::RunResult r = RunModelMachine(disc, [] {
    fs_FileSystem::Get().SetObserver(CountOpen);
    s_Opens = 0;
    ModelInfo* a = Model_Load("podium", "", 0, 1);
    EXPECT_EQ(s_Opens, 4);  // the description and three meshes
    EXPECT_EQ(Model_CachedStreamCount(), 3);
    s_Opens = 0;
    ModelInfo* b = Model_Load("podium", "", 0, 1);
    EXPECT_EQ(s_Opens, 0) << "a second load reads its files from the kept streams";
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->root->next->holder->mesh, b->root->next->holder->mesh);
    EXPECT_EQ(b->root->next->holder->mesh->m_EmittedCount, a->root->next->holder->mesh->m_EmittedCount);
    ModelInfo* c = Model_Load("podiumskin", "", 0, 1);
    EXPECT_EQ(Model_CachedStreamCount(), 16);  // the skin and 15 weight files
    s_Opens = 0;
    ModelInfo* d = Model_Load("podium", "", 0, 1);
    EXPECT_EQ(s_Opens, 4) << "another model in between emptied the cache";
    for (ModelInfo* m : {a, b, c, d}) Model_Destroy(m);
    Model_CloseDescription();
    EXPECT_EQ(Model_CachedStreamCount(), 0);
    fs_FileSystem::Get().SetObserver(nullptr);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// A triangle and its file offsets: P 3 at 8, position 0's normal index at 28, vertex 0's
// position index at 164, the polygon's count at 232 and first vertex index at 236, T
// at 280.
std::vector<std::uint8_t> Triangle() {
  rig::Mesh m;
  m.positions = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 2}};
  m.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  m.vertices = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}};
  m.polygons = {{3, {0, 1, 2, 0, 0}, 0}};
  m.textures = {"t"};
  return rig::MeshFileBytes(m);
}

TEST(CMeshFile, RefusesCountsAndIndicesThatDoNotFit) {
  struct Case {
    const char* what;
    int offset;  // -1: cut the file at value
    std::int32_t value;
  };
  const Case cases[] = {
      {"version 2", 0, 2},
      {"more positions than the file holds", 8, 1000},
      {"a negative count", 8, -1},
      {"a polygon of no vertices", 232, 0},
      {"a polygon of six vertices", 232, 6},
      {"a vertex index past the vertices", 236, 3},
      {"a negative vertex index", 236, -1},
      {"a position index past the positions", 164, 5},
      {"a normal index past the normals", 28, 7},
      {"ten texture names", 280, 10},
      {"a file cut short", -1, 250},
  };
  const host::RunResult r = RunModelMachine(wad::PackWriter{}, [&cases] {
    {
      std::vector<std::uint8_t> good = Triangle();
      io_MemoryStream s(good.data(), static_cast<int>(good.size()), false);
      CMesh mesh;
      EXPECT_EQ(mesh.ReadPacketStream(&s, "good"), 1);
      EXPECT_EQ(mesh.m_PolygonCount, 1);
    }
    for (const Case& c : cases) {
      std::vector<std::uint8_t> bytes = Triangle();
      if (c.offset < 0) {
        bytes.resize(static_cast<std::size_t>(c.value));
      } else {
        std::memcpy(&bytes[static_cast<std::size_t>(c.offset)], &c.value, 4);
        if (c.offset == 280) bytes.resize(bytes.size() + 9 * 20, 0);
      }
      io_MemoryStream s(bytes.data(), static_cast<int>(bytes.size()), false);
      CMesh mesh;
      EXPECT_EQ(mesh.ReadPacketStream(&s, c.what), 0) << c.what;
      EXPECT_EQ(mesh.m_pPositions, nullptr) << c.what;
      EXPECT_EQ(mesh.m_pPolygons, nullptr) << c.what;
    }
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// Counts the texture switches (alternate register blocks) in a packet of size bytes.
int Switches(const void* packet, int size) {
  const auto* w = static_cast<const std::uint32_t*>(packet);
  int n = 0;
  for (int i = 0; i < size / 4; ++i) n += w[i] == gfx::VifMscal(gfx::kVu1GsRegisterBlockAlt);
  return n;
}

TEST(CMeshPackets, VertexOrderTextureSwitchesAndADestinationForEveryVertex) {
  // A strip of 300 quads with one texture (several packets), a quad with the other and
  // a polygon whose texture index names no texture.
  rig::Mesh strip;
  for (int i = 0; i <= 300; ++i) {
    for (int k = 0; k < 2; ++k) {
      const int p = static_cast<int>(strip.positions.size());
      strip.positions.push_back({static_cast<float>(i), static_cast<float>(k), 2.0f, p});
      strip.normals.push_back({0, 0, 3});
      strip.vertices.push_back({p, static_cast<float>(i), static_cast<float>(k)});
    }
  }
  for (int i = 0; i < 300; ++i) strip.polygons.push_back({4, {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3, 0}, 0});
  strip.polygons.push_back({4, {0, 1, 2, 3, 0}, 1});
  strip.polygons.push_back({3, {0, 1, 2, 0, 0}, -1});
  strip.textures = {"red", "blue"};
  for (const bool stored : {true, false}) {
    strip.storedOrder = stored;
    wad::PackWriter disc;
    disc.Add("skins\\strip\\strip.bin", rig::MeshFileBytes(strip));
    disc.Add("skins\\Textures\\red.dmp", texture::DumpBytes(texture::Solid(16, 16, 0xff0000ffu)));
    disc.Add("skins\\Textures\\blue.dmp", texture::DumpBytes(texture::Solid(16, 16, 0xffff0000u)));
    const host::RunResult r = RunModelMachine(disc, [&strip, stored] {
      sko_Model figure;
      g_ModelLoadContext = &figure;
      CMesh mesh;
      ASSERT_EQ(mesh.Load("strip", "strip", 0), 1);
      g_ModelLoadContext = nullptr;
      EXPECT_STREQ(mesh.m_Name, "skins\\strip\\strip");
      EXPECT_EQ(figure.GetTextureSlotCount(), 2);  // each texture listed once
      EXPECT_EQ(mesh.m_EmittedCount, 300 * 4 + 4 + 3);
      ASSERT_GT(mesh.m_GroupCount, 2);
      int switches = 0;
      for (s32 g = 0; g < mesh.m_GroupCount; ++g) {
        const CMesh_Group& group = mesh.m_pGroups[g];
        EXPECT_LE(group.size, CMesh::kPacketBytes + 400);
        switches += Switches(*group.sets[0].packetSlot, group.size);
      }
      // One switch per group for the strip's texture, one for the last quad's.
      EXPECT_EQ(switches, mesh.m_GroupCount + 1);
      EXPECT_EQ(mesh.m_pGroups[mesh.m_GroupCount - 1].texture, -1);
      // Every emitted vertex has its place in a packet, holding its negated position;
      // the first two of a polygon are exchanged unless the order flag is set.
      s32 e = 0;
      for (const rig::MeshPolygon& poly : strip.polygons) {
        for (int k = 0; k < poly.count; ++k, ++e) {
          const int slot = stored || k > 1 ? k : 1 - k;
          const rig::MeshPosition& p =
              strip.positions[static_cast<std::size_t>(strip.vertices[static_cast<std::size_t>(poly.vertices[slot])].position)];
          const Vec4& q = *mesh.m_pPositionDest[0][e];
          ASSERT_EQ(q.x, -p.x) << e;
          ASSERT_EQ(q.y, -p.y) << e;
          ASSERT_EQ(q.z, -p.z) << e;
          ASSERT_EQ(q.w, 1.0f);
          ASSERT_EQ(mesh.m_pNormalDest[0][e]->z, 1.0f);  // normalised
        }
      }
      // The mesh's box holds every group's corners (negated positions).
      EXPECT_EQ(mesh.m_Box[5].x, -300.0f);
      EXPECT_EQ(mesh.m_Box[2].z, -2.0f);
      // A skin-vertex list is built once.
      mesh.BuildSkinNodeLists(mesh.m_SkinLists[0], 100, 0);
      mesh.BuildSkinNodeLists(mesh.m_SkinLists[0], 200, 0);
      EXPECT_EQ(mesh.m_SkinLists[0].first, 100);
      EXPECT_EQ(mesh.m_SkinLists[0].count, 602 - 100);
      EXPECT_EQ(CMesh::Find("strip", "strip"), &mesh);
      EXPECT_EQ(CMesh::Find("strip", "other"), nullptr);
    });
    ASSERT_EQ(r.status, 0) << r.text;
  }
}

}  // namespace
