// The landscape: its band limits, its files and their refusals, what a draw emits, the
// mirror's trees, and every demo circuit's landscape drawn from its racing line.
#include <gtest/gtest.h>

#include <cstring>

#include "core/files/RaceNames.h"
#include "core/maths/math_Float.h"
#include "core/system/TrackIndex.h"
#include "platform/machine/Machine.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_Rover.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/landscape/LandscapeRenderable.h"
#include "render/landscape/LandscapeTree.h"
#include "render/light/light_List.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/Texture.h"
#include "render/texture/gfx_TextureRecord.h"
#include "tests/render/camera/FreeCameraFrame.h"
#include "tests/render/landscape/LandscapeTestMachine.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/landscape/LandscapeGenerator.h"

namespace {

// Each case sets the three globals BandLimits reads (detail factor, field-of-view adjustment,
// track index), then checks the bands it derives from a near base of 300 and a far base of 1200.
// Least detail scales both by 0.7, while half detail gives 0.7 near and 0.8 far. With the
// adjustment at 0.4636476, 2.1568105 × 0.4636476 is 1, so the near term is unchanged and 0.8 × 300
// = 240. At 0.3 the term is (0.647 - 1) × 0.667 = -0.235, so the near band is 0.8 × (300 + 70.6) ≈
// 296.5.
TEST(Landscape, BandLimits) {
  struct Case {
    const char* what;
    float detail;
    int adjust;
    float fov;
    int track;
    float x, z;
    float nearBand, farBand;
  };
  const float b = 300.0f, c = 1200.0f;
  const Case cases[] = {
      {"full detail, no adjustment", 1.0f, 0, 0.3f, 0, 0, 0, b, c},
      {"least detail", 0.1f, 0, 0.3f, 0, 0, 0, 0.7f * b, 0.7f * c},
      {"half detail", 0.5f, 0, 0.3f, 0, 0, 0, 0.7f * b, 0.8f * c},
      {"adjusted at the default field of view", 1.0f, 1, 0.4636476f, 0, 0, 0, 0.8f * b, 0.8f * c},
      {"adjusted for a narrower view", 1.0f, 1, 0.3f, 0, 0, 0,
       0.8f * (b - b * (2.1568105f * 0.3f - 1.0f) * 0.6666667f), 0.8f * c},
      {"track 1 beside its point", 1.0f, 0, 0.3f, 1, -70.0f, -460.0f, 350.0f, 650.0f},
      {"track 1 elsewhere", 1.0f, 0, 0.3f, 1, -70.0f, -440.0f, b, c},
      {"another track beside the point", 1.0f, 0, 0.3f, 2, -70.0f, -500.0f, b, c},
  };
  // The globals are saved here and restored after the loop, so later tests in the process still
  // see their own values.
  const float detail = g_DetailFactor;
  const s32 adjust = g_LandscapeFovAdjust;
  const std::int32_t track = g_TrackIndex;
  for (const Case& k : cases) {
    g_DetailFactor = k.detail;
    g_LandscapeFovAdjust = k.adjust;
    g_TrackIndex = k.track;
    float nearBand = 0, farBand = 0;
    // Only track 1 at (-70, -460) gets the fixed 350 and 650. The same track 20 units away, or
    // track 2 near the point, keeps the scaled bases.
    LandscapeRenderable::BandLimits(b, c, k.fov, k.x, k.z, &nearBand, &farBand);
    EXPECT_NEAR(nearBand, k.nearBand, 1e-3f) << k.what;
    EXPECT_NEAR(farBand, k.farBand, 1e-3f) << k.what;
  }
  g_DetailFactor = detail;
  g_LandscapeFovAdjust = adjust;
  g_TrackIndex = track;
}

// A light that carries only a name. The tests count lights and find them by name, so nothing else
// needs setting.
model::Light Ambient(const std::string& name) {
  model::Light l;
  l.name = name;
  return l;
}

// A landscape whose every root has one leaf: a level quad from z = 1 to 1000 ahead of a
// camera at the origin, root r at height r. Textures "red" and "green".
landscape::Landscape SixRoots() {
  landscape::Landscape l;
  l.textures = {SolidTexture("red", 0, 0xff2020e0), SolidTexture("green", 1, 0xff20e020)};
  for (int r = 0; r < landscape::kRootCount; ++r)
    l.trees[static_cast<std::size_t>(r)] = {QuadLeaf(-50, 1, 50, 1000, static_cast<float>(r) - 10.0f, r % 2)};
  return l;
}

// The disc holds a split landscape with three inline lights and a single ".cod" landscape whose
// lights are not inline. It also holds damaged copies of one good landscape, each with a single
// 32-bit word overwritten in one of its parts.
iso::Tree FilesDisc() {
  iso::Tree disc;
  landscape::Landscape inlineLights = SixRoots();
  inlineLights.lights = {Ambient("one"), Ambient("two"), Ambient("three")};
  AddLandscapeFiles(disc, "t\\split", landscape::Write(inlineLights), false);

  landscape::Landscape litFile = SixRoots();
  litFile.lights = {Ambient("lit1"), Ambient("lit2")};
  // With lightsInline false the lights end up in files.lit. AddLandscapeFiles adds that as ".lit"
  // only when it is non-empty.
  litFile.lightsInline = false;
  AddLandscapeFiles(disc, "t\\single", landscape::Write(litFile), true);

  const landscape::Files good = landscape::Write(SixRoots());
  const auto damaged = [&disc, &good](const std::string& stem, std::size_t at, u32 value, bool single,
                                      const char* part) {
    // Each damaged landscape starts from a fresh copy of the good files, so one stem's damage
    // never leaks into another. The part string picks header or blob, and anything else means the
    // textures.
    landscape::Files f = good;
    std::vector<std::uint8_t>& bytes = std::string(part) == "header" ? f.header : std::string(part) == "blob" ? f.blob : f.textures;
    std::memcpy(bytes.data() + at, &value, 4);
    AddLandscapeFiles(disc, stem, f, single);
  };
  // Each stem's damage is matched by the file its refusal must name in the files test. For
  // example, "t\\badroot" damages the header, yet the refusal is expected to name ".co2", while
  // "t\\bigblob" is single and names ".cod".
  damaged("t\\manytextures", 8, 300, false, "header");
  damaged("t\\bigblob", 4, 0x7ffffff0, true, "header");
  damaged("t\\badroot", 12 + 4 * 3, static_cast<u32>(good.blob.size()), false, "header");
  damaged("t\\badslot", 4, 200, false, "textures");
  // The first leaf's packet begins with a tag the binding does not know.
  u32 nodes;
  // Blob word 4 is the offset of the node array. Each node is 16 bytes, so nodes + 16 + 8 is word
  // 2 of node 1, read here as the packet offset. The packet's first word is then overwritten.
  std::memcpy(&nodes, good.blob.data() + 4, 4);
  u32 packet;
  std::memcpy(&packet, good.blob.data() + nodes + 16 + 8, 4);
  damaged("t\\badpacket", packet, 0x70000001, false, "blob");
  return disc;
}

TEST(Landscape, FilesLoadOrAreRefusedWhole) {
  const iso::Tree disc = FilesDisc();
  // Stderr is captured because each refusal must print a message naming its stem, which is checked
  // after the run.
  testing::internal::CaptureStderr();
  const host::RunResult r = RunLandscapeMachine(disc, [] {
    scn_Scene* scene = scn_Scene::Get();
    ASSERT_EQ(scene->LoadLandscape("t\\split"), 1);
    LandscapeRenderable* split = scene->GetLandscape();
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->TextureCount(), 2);
    // The landscape file gives the textures slots 0 and 1, but the loaded records are expected in
    // slots 8 and 9.
    EXPECT_EQ(split->Texture(0)->slot, 8);
    EXPECT_EQ(split->Texture(1)->slot, 9);
    EXPECT_EQ(light_List::Get()->Count(), 3) << "the lights after the textures";
    Vec4 mn, mx;
    split->GetBounds(mn, mx);
    EXPECT_EQ(mn.x, -50.0f);
    EXPECT_EQ(mn.y, -10.0f);
    EXPECT_EQ(mx.y, -5.0f) << "root 5's height; root 2 (-8) is no part of it either way";
    EXPECT_EQ(mx.z, 1000.0f);

    // A ".cod" ending after its textures: the lights of the ".lit"; the split landscape
    // and its lights are gone.
    ASSERT_EQ(scene->LoadLandscape("t\\single"), 1);
    EXPECT_NE(scene->GetLandscape(), nullptr);
    EXPECT_EQ(light_List::Get()->Count(), 2);
    EXPECT_NE(light_List::Get()->Find("lit2"), nullptr);
    // Freeing must release the landscape, its lights and every texture record. The refusal loop
    // below relies on starting from this empty state.
    scene->FreeLandscape();
    EXPECT_EQ(scene->GetLandscape(), nullptr);
    EXPECT_EQ(light_List::Get()->Count(), 0);
    EXPECT_EQ(Texture_FirstRecord(), nullptr);

    // Each refusal names the file refused: the header's, the blob's or the textures'.
    const struct {
      const char* stem;
      const char* file;
    } refusals[] = {
        {"t\\none", "t\\none.co1 (or .cod)"}, {"t\\manytextures", "t\\manytextures.co1"},
        {"t\\bigblob", "t\\bigblob.cod"},     {"t\\badroot", "t\\badroot.co2"},
        {"t\\badslot", "t\\badslot.co3"},     {"t\\badpacket", "t\\badpacket.co2"},
    };
    for (const auto& [stem, file] : refusals) {
      // The buffer receives the name of the refused file. It is zeroed so that a load which writes
      // nothing fails the string comparison.
      char refused[LandscapeRenderable::kFileNameSize] = {};
      // A refusal must return 0 and leave no landscape, no texture record and no light. Nothing
      // partly loaded may survive.
      EXPECT_EQ(scene->LoadLandscape(stem, refused, sizeof refused), 0) << stem;
      EXPECT_STREQ(refused, file) << stem;
      EXPECT_EQ(scene->GetLandscape(), nullptr) << stem;
      EXPECT_EQ(Texture_FirstRecord(), nullptr) << stem << ": a texture stays";
      EXPECT_EQ(light_List::Get()->Count(), 0) << stem;
    }
    // A fresh load after the refusals.
    EXPECT_EQ(scene->LoadLandscape("t\\split"), 1);
    scene->FreeLandscape();
  });
  // Capture is ended before the status assertion, so a failed run cannot return early with stderr
  // still captured.
  const std::string out = testing::internal::GetCapturedStderr();
  ASSERT_EQ(r.status, 0) << r.text;
  for (const char* message : {"neither t\\none.co1 nor t\\none.cod opens", "t\\manytextures", "t\\bigblob",
                              "t\\badroot", "t\\badslot", "t\\badpacket"})
    EXPECT_NE(out.find(message), std::string::npos) << message;
}

// A view at the origin looking along +z, made current.
gfx_View* CurrentView() {
  // The caller owns the view and destroys it with gfx_View_Destroy. Setting it on the render queue
  // is what makes the landscape's draws use it.
  gfx_View* view = gfx_View_Create();
  view->SetMatrix(Matrix44::kIdentity);
  view->SetPerspective(1.0f, 1100.0f, 0.4636476f);
  gfx_RenderQueue::SetView(view);
  return view;
}

// The packet of the one leaf of root r (its root node).
const void* RootPacket(const LandscapeRenderable* l, int r) {
  // The blob stores addresses as 32-bit words, read back here as pointers. Header word 1 is the
  // node array. Nodes are four words each, so nodes[4 + 2] is word 2 of node 1, the root, which
  // holds the packet of its one leaf.
  const u32* header = reinterpret_cast<const u32*>(l->Root(r));
  const u32* nodes = reinterpret_cast<const u32*>(static_cast<std::uintptr_t>(header[1]));
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(nodes[4 + 2]));
}

std::vector<int> ItemRoots(const LandscapeRenderable* l) {
  // Items are scanned in draw order and each is matched against every root's packet. The result
  // lists roots in the order drawn, and an item matching no root packet adds nothing.
  std::vector<int> roots;
  for (int i = 0; i < LandscapeItem_Count(); ++i) {
    for (int r = 0; r < landscape::kRootCount; ++r)
      if (LandscapeItem_Items()[i].packet == RootPacket(l, r)) roots.push_back(r);
  }
  return roots;
}

TEST(Landscape, TheDrawEmitsEveryBandTheMirrorRootsZeroOneAndThree) {
  const host::RunResult r = RunLandscapeMachine(FilesDisc(), [] {
    scn_Scene* scene = scn_Scene::Get();
    ASSERT_EQ(scene->LoadLandscape("t\\split"), 1);
    LandscapeRenderable* l = scene->GetLandscape();
    l->m_NearBand = 300.0f;
    l->m_FarBand = 900.0f;
    gfx_View* view = CurrentView();
    l->Draw();
    // The main draw emits all six roots in root order. The mirror pass afterwards is expected to
    // emit only roots 0, 1 and 3.
    EXPECT_EQ(ItemRoots(l), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    l->DrawMirror();
    EXPECT_EQ(ItemRoots(l), (std::vector<int>{0, 1, 3}));
    gfx_View_Destroy(&view);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(Landscape, ATextureIsUploadedOnlyWhenItsSlotHoldsAnother) {
  iso::Tree disc;
  landscape::Landscape l;
  l.textures = {SolidTexture("red", 0, 0xff2020e0)};
  // Root 3: a leaf without textures, then two of the one texture.
  l.trees[3] = {QuadLeaf(-5, 10, 5, 20, 0, -1), QuadLeaf(-5, 30, 5, 40, 0, 0), QuadLeaf(-5, 50, 5, 60, 0, 0)};
  AddLandscapeFiles(disc, "t\\one", landscape::Write(l), false);
  const host::RunResult r = RunLandscapeMachine(disc, [] {
    scn_Scene* scene = scn_Scene::Get();
    ASSERT_EQ(scene->LoadLandscape("t\\one"), 1);
    LandscapeRenderable* landscape = scene->GetLandscape();
    landscape->m_NearBand = 300.0f;
    landscape->m_FarBand = 900.0f;
    gfx_View* view = CurrentView();
    gfx_TextureRecord* red = landscape->Texture(0);
    // Clearing the slot's owner forces the first textured item to upload red. The second then
    // finds its slot already owned by red, so the count of uploads stays at 1.
    g_TextureSlotOwner[red->slot] = nullptr;
    landscape->Draw();
    ASSERT_EQ(LandscapeItem_Count(), 3);
    const std::vector<std::uint32_t> calls = ChainCalls();
    // Chain CALL addresses keep only 28 bits, so the record's address is masked the same way
    // before comparing.
    const u32 redAddress = static_cast<u32>(reinterpret_cast<std::uintptr_t>(red)) & 0x0fffffff;
    int uploads = 0;
    for (std::uint32_t c : calls) uploads += c == redAddress;
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(g_TextureSlotOwner[red->slot], red);
    // The leaf without textures calls only its packet: the CALL before its packet's is
    // render-state copy 0 or another item's packet, never a texture.
    const LandscapeItem* items = LandscapeItem_Items();
    EXPECT_EQ(items[0].textures[0], 0);
    for (std::size_t i = 1; i < calls.size(); ++i) {
      if (calls[i] == (static_cast<u32>(reinterpret_cast<std::uintptr_t>(items[0].packet)) & 0x0fffffff)) {
        EXPECT_NE(calls[i - 1], redAddress);
      }
    }
    gfx_View_Destroy(&view);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// Every demo circuit's landscape loads and is drawn from five points on its racing line,
// with the bands its description gives. It generates and loads all seventeen landscapes
// (the longest of these tests under the sanitizers): each circuit's scenery differs.
TEST(Landscape, EveryDemoCircuitLoadsAndDrawsFromItsRacingLine) {
  iso::Tree disc;
  std::vector<circuit::Circuit> circuits;
  for (int i = 0; i < names::kCircuitCount; ++i) {
    // Every circuit is generated and its files added before the machine starts, because the whole
    // disc must exist up front.
    circuits.push_back(circuit::Generate(i));
    for (auto& [name, bytes] : landscape::LandscapeFiles(circuits.back(), i)) disc.AddFile(name, std::move(bytes));
  }
  const host::RunResult r = RunLandscapeMachine(disc, [&circuits] {
    g_FarDistance = landscape::kFarZ;
    for (const circuit::Circuit& c : circuits) {
      const std::string stem = "tracks\\" + c.name + "\\" + c.name;
      ASSERT_EQ(scn_Scene::Get()->LoadLandscape(stem.c_str()), 1) << c.name;
      LandscapeRenderable* l = scn_Scene::Get()->GetLandscape();
      l->m_NearBand = landscape::kNearLOD;
      l->m_FarBand = landscape::kFarLOD;
      // 3 << 20 is 3 MiB (3,145,728 bytes), the limit on each landscape's blob.
      EXPECT_LT(l->BlobBytes(), 3 << 20) << c.name;
      EXPECT_NE(light_List::Get()->Find("startlight26"), nullptr) << c.name;
      const std::vector<circuit::Point>& line = c.Find("racingline")->points;
      for (int k = 0; k < 5; ++k) {
        // The five camera points sit at 0, 1/5 … 4/5 of the line. For example, a line of 1000
        // points gives 0, 200, 400, 600 and 800.
        const std::size_t at = line.size() * static_cast<std::size_t>(k) / 5;
        const circuit::Point& p = line[at];
        // Looking at the point 10 ahead, wrapped modulo the line's length, points the yaw along
        // the racing line. Atan2 takes x before z, so yaw 0 faces +z.
        const circuit::Point& q = line[(at + 10) % line.size()];
        const float yaw = Float_Atan2(q.x - p.x, q.z - p.z);
        cam_Rover* camera = new cam_Rover(Vec3{p.x, p.y + 2.0f, p.z}, yaw, 0.05f, 0.0f, 0.5f, 1100.0f, 0.4636476f);
        cam_Manager::Get()->Add(camera);
        cam_Manager::Get()->Select(camera);
        CameraFrame();
        EXPECT_GT(LandscapeItem_Count(), 0) << c.name << " point " << k;
        cam_Manager::Get()->Remove(camera);
        delete camera;
      }
      // Each landscape is freed before the next circuit's load.
      scn_Scene::Get()->FreeLandscape();
    }
    host::ConsumeTime(2 * host::kFieldNs);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

}  // namespace
