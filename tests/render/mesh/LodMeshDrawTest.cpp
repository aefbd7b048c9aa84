// What layers 10 and 11 append to the frame's chain: the chrome pass's strength,
// scroll and choice of instances, the swap pair, the lighting level, the groups' order
// and lifetime, and the mirror pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ee/eetypes.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/mesh/LodMeshFxRenderable.h"
#include "render/mesh/LodMeshGroup.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/mesh/LodMeshListRenderable.h"
#include "render/mesh/LodMeshModel.h"
#include "render/mesh/LodMeshRenderable.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_TextureRecord.h"
#include "tests/render/mesh/LodMeshTestMachine.h"

namespace {

// Gives the path of one of the test team's car parts, the model stem followed by a suffix such as
// "_nose".
std::string Part(const char* suffix) { return model::CarModelStem(kTestTeam) + suffix; }

// The words appended to the chain since from.
std::vector<u32> Words(const u8* from) {
  // The cursor only moves forward while drawing, so the distance is a byte count; dividing by 4
  // keeps whole words, so a 40-byte advance gives 10 words.
  const u8* to = gfx_RenderQueue::GetCursor();
  std::vector<u32> w(static_cast<std::size_t>(to - from) / 4);
  std::memcpy(w.data(), from, w.size() * 4);
  return w;
}

int Count(const std::vector<u32>& words, u32 word) {
  int n = 0;
  // Each exact match adds 1, because the comparison converts to 0 or 1.
  for (u32 w : words) n += w == word;
  return n;
}

// The chain's CALL tags, in order: their addresses.
std::vector<u32> Calls(const std::vector<u32>& words) {
  std::vector<u32> out;
  // The bound keeps a whole four-word tag readable before its id, count and address are taken.
  for (std::size_t i = 0; i + 3 < words.size();) {
    // The tag id sits in bits 28 to 30 and the quadword count in the low 16 bits.
    const u32 id = words[i] >> 28 & 7, qwc = words[i] & 0xffff;
    if (id == gfx::kDmaCall) out.push_back(words[i + 1]);
    // A CALL's data lies at its address, so only the tag's four words are skipped; any other tag
    // is assumed to carry qwc quadwords inline, so a tag with qwc 3 moves the walk on 4 + 12 = 16
    // words.
    i += 4 + (id == gfx::kDmaCall ? 0 : 4 * qwc);
  }
  return out;
}

// The object upload of program kind k, variant v (MSCAL of its entry main - 3).
u32 Upload(int kind, int variant) { return gfx::VifMscal(static_cast<u32>(gfx_RenderQueue::GetProgramEntry(16 + 2 * kind + variant))); }

Matrix44 At(float x, float z) {
  // Row 3 holds the translation: x and z are set, y stays 0, and w stays 1 from the identity.
  Matrix44 m = Matrix44::kIdentity;
  m.m[3][0] = x;
  m.m[3][2] = z;
  return m;
}

gfx_View* SetUpView() {
  gfx_View* view = new gfx_View;
  // Each test that calls this deletes the view itself at its end.
  view->SetFar(1000.0f);
  gfx_RenderQueue::SetView(view);
  // The global detail factor is set to 1 on every setup, so each test starts from the same value.
  g_DetailFactor = 1.0f;
  return view;
}

TEST(LodMeshDraw, ChromeStrengthAndScroll) {
  struct Strength {
    s32 shade;
    float distance;
    s32 expected;
  };
  // The cases pin the falloff: shade 96 stays 96 at 10.9, halves to 48 at 12.5, quarters to 24 at
  // 13.9 and is 0 at 14.0; shade 32 at 12.5 gives 16, so the result scales with the shade.
  for (const Strength& c : {Strength{96, 10.9f, 96}, Strength{96, 12.5f, 48}, Strength{96, 13.9f, 24},
                            Strength{32, 12.5f, 16}, Strength{96, 14.0f, 0}})
    EXPECT_EQ(LodMeshFxRenderable::Strength(c.shade, c.distance), c.expected) << c.shade << " " << c.distance;
  struct Scroll {
    float scroll, offset;
  };
  Matrix44 placement = Matrix44::kIdentity;
  placement.m[0][0] = 0.0f, placement.m[0][2] = 1.0f;  // row 0 (0, y 0, 1, 0)
  // The placement's x translation of 5 never reaches the texture offset: in every case the offset
  // depends only on the scroll.
  placement.m[3][0] = 5.0f, placement.m[3][3] = 1.0f;
  // A scroll of 25.005 gives 0.5, -3 gives -0.3, and both 0 and 40 give 0.
  for (const Scroll& c : {Scroll{25.005f, 0.5f}, Scroll{-3.0f, -0.3f}, Scroll{0.0f, 0.0f}, Scroll{40.0f, 0.0f}}) {
    Matrix44 t;
    LodMeshFxRenderable::TextureMatrix(t, placement, c.scroll);
    EXPECT_EQ(t.m[3][0], c.offset) << c.scroll;
    EXPECT_EQ(t.m[0][0], -1.0f);  // (x, y, z, w) -> (-z, y, x, w), w of rows 0-2 cleared
    EXPECT_EQ(t.m[0][2], 0.0f);
    EXPECT_EQ(t.m[1][1], 1.0f);
    EXPECT_EQ(t.m[2][0], -1.0f + 0.0f * 0.0f) << "row 2 (0, 0, 1) turns into (-1, 0, 0)";
    EXPECT_EQ(t.m[3][3], 1.0f);
  }
  const host::RunResult r = RunLodMeshMachine([] {
    LodMeshInstance instance(Part("_nose").c_str(), 0);
    // A shade of 1.0 stores 32 and 0.25 stores 80, so m_Shade rises as the argument falls.
    instance.SetShade(1.0f);
    EXPECT_EQ(instance.m_Shade, 32);
    instance.SetShade(0.25f);
    EXPECT_EQ(instance.m_Shade, 80);
  });
  // r.text carries the machine's output and is printed only when the run reports a nonzero status.
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LodMeshDraw, ChromeRedrawsOnlyNearFinestSharedInstances) {
  const host::RunResult r = RunLodMeshMachine([] {
    gfx_View* view = SetUpView();
    // Only near and dim are meant to qualify for chrome: ghost is a private copy, and middle, at z
    // 20, draws at level 1 rather than the finest.
    LodMeshInstance near(Part("_body").c_str(), 0);
    LodMeshInstance ghost(Part("_body").c_str(), 1);  // a private copy
    LodMeshInstance middle(Part("_body").c_str(), 0);
    LodMeshInstance dim(Part("_body").c_str(), 0);
    near.SetMatrix(At(0.0f, 8.0f), 0.0f);
    ghost.SetMatrix(At(-1.0f, 9.0f), 0.0f);
    middle.SetMatrix(At(1.0f, 20.0f), 0.0f);
    dim.SetMatrix(At(2.0f, 10.0f), 0.0f);
    // A light of 100 is below 128, which later zeroes this instance's diffuse level in the
    // specular pass.
    dim.m_Light = 100;
    LodMeshListRenderable* list = LodMeshListRenderable::Get();
    // The list draw chooses each instance's level, so it must run before the chrome layer, which
    // reads m_Level.
    list->Draw();
    ASSERT_EQ(near.m_Level, 0);
    ASSERT_EQ(middle.m_Level, 1);

    const u8* at = gfx_RenderQueue::GetCursor();
    list->GetFx().Draw();
    const std::vector<u32> words = Words(at);
    // Two instances (the near one and the dim one), each two passes.
    const int env = Count(words, Upload(3, 0)) + Count(words, Upload(3, 1));
    const int specular = Count(words, Upload(2, 0)) + Count(words, Upload(2, 1));
    // Both variants of each program kind are counted, because either one may be chosen for an
    // instance.
    EXPECT_EQ(env, 2);
    EXPECT_EQ(specular, 2);
    // The closing default state packet.
    const std::vector<u32> calls = Calls(words);
    ASSERT_FALSE(calls.empty());
    // Calls sees only the tags appended since at, so the last CALL belongs to this chrome draw.
    EXPECT_EQ(calls.back(), gfx::DmaAddress(gfx_RenderQueue::GetStatePacket(2)));
    // The specular matrix's row 3 x (the diffuse level) reaches quadword 7 of kind 2's
    // upload: 0 for the dim instance (light below 128), not 0 for the near one.
    std::vector<float> rowX;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      if (words[i + 1] != Upload(2, 0) && words[i + 1] != Upload(2, 1)) continue;
      // The upload's quadword 7, (row 3 x, 0, 0.5, 0), comes right before the MSCALs.
      float x;
      std::memcpy(&x, &words[i + 1 - 4], 4);
      rowX.push_back(x);
    }
    // The test relies on the near instance's upload coming before the dim one's.
    ASSERT_EQ(rowX.size(), 2u);
    EXPECT_GT(rowX[0], 0.0f);
    EXPECT_EQ(rowX[1], 0.0f);

    // Switched off, the layer appends nothing at all.
    g_LodMeshFxEnabled = 0;
    at = gfx_RenderQueue::GetCursor();
    list->GetFx().Draw();
    EXPECT_EQ(gfx_RenderQueue::GetCursor(), at);
    // The flag is set back before the view is freed, so the rest of the run sees the layer
    // enabled.
    g_LodMeshFxEnabled = 1;
    delete view;
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LodMeshDraw, TheSwapPairIsRewrittenForEachInstance) {
  const host::RunResult r = RunLodMeshMachine([] {
    gfx_View* view = SetUpView();
    const model::SwapPair pair = model::CarSwapTextures(kTestTeam);
    LodMeshInstance first(Part("_nose").c_str(), 0);
    LodMeshInstance second(Part("_nose").c_str(), 0);
    first.SetMatrix(At(-1.0f, 10.0f), 0.0f);
    second.SetMatrix(At(1.0f, 10.0f), 0.0f);
    // Only the second instance asks for the swapped livery, so the two instances need different
    // textures.
    second.m_Swap = 1;
    LodMeshModel* nose = first.m_pModel;
    nose->SetSwapTexture(pair.texture1.c_str(), pair.texture2.c_str());
    gfx_TextureRecord* a = nose->GetSwapTexture(0);
    gfx_TextureRecord* b = nose->GetSwapTexture(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(nose->GetSwapSlotCount(), 4);  // the livery of each of the four levels
    // Both records share one VRAM address and slot, so only one livery can be resident at a time
    // and each instance must upload its own.
    EXPECT_EQ(b->vramAddress, a->vramAddress);
    EXPECT_EQ(b->slot, a->slot);
    LodMeshGroup group;
    group.Add(&first);
    group.Add(&second);
    // Levels and clipping are chosen here, before the renderable draws.
    LodMeshListRenderable::Get()->Draw();
    // A second frame checks that the uploads are written again each frame and do not happen only
    // on the first one.
    for (int frame = 0; frame < 2; ++frame) {
      const u8* at = gfx_RenderQueue::GetCursor();
      LodMeshRenderable::Get()->Draw();
      // Each instance's livery is made resident in the shared slot: A, then B.
      std::vector<u32> uploads;
      for (u32 call : Calls(Words(at)))
        if (call == gfx::DmaAddress(a) || call == gfx::DmaAddress(b)) uploads.push_back(call);
      const std::vector<u32> expected = {gfx::DmaAddress(a), gfx::DmaAddress(b)};
      EXPECT_EQ(uploads, expected) << frame;
      // After the second instance draws, the swap state is left at 1.
      EXPECT_EQ(nose->GetSwapState(), 1);
    }
    delete view;
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LodMeshDraw, TheLightLevelScalesTheSceneLighting) {
  const host::RunResult r = RunLodMeshMachine([] {
    LodMeshInstance instance(Part("_nose").c_str(), 0);
    struct Case {
      s32 light;
      float level;
    };
    float full = 0.0f;
    // The 255 case must come first, because it sets full; the cases agree with a level of light
    // divided by 128, capped at 1.
    for (const Case& c : {Case{255, 1.0f}, Case{128, 1.0f}, Case{64, 0.5f}, Case{0, 0.0f}}) {
      instance.m_Light = c.light;
      LodMeshRenderable::Light(&instance, 0);
      const float diffuse = LodMeshRenderable::LightColours().m[0][0];
      if (c.light == 255) full = diffuse;
      EXPECT_EQ(diffuse, full * c.level) << c.light;
      // Row 3 x of the direction matrix scales with the level, from 0.22 at full light down to 0.
      EXPECT_EQ(LodMeshRenderable::LightDirections().m[3][0], 0.22f * c.level) << c.light;
    }
    EXPECT_GT(full, 0.0f);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LodMeshDraw, GroupsSortByModelThenCreationAndLiveWithTheirRenderable) {
  const host::RunResult r = RunLodMeshMachine([] {
    // No renderable exists until a group is created.
    EXPECT_EQ(LodMeshRenderable::Get(), nullptr);
    LodMeshInstance nose(Part("_nose").c_str(), 0), body(Part("_body").c_str(), 0);
    LodMeshInstance nose2(Part("_nose").c_str(), 0);
    auto* g1 = new LodMeshGroup;
    // Creating the first group creates the renderable, and Get returns it.
    LodMeshRenderable* renderable = LodMeshRenderable::Get();
    ASSERT_NE(renderable, nullptr);
    // Adding groups leaves the renderable unsorted until a draw sorts it.
    EXPECT_EQ(renderable->IsSorted(), 0);
    auto* g2 = new LodMeshGroup;
    auto* empty = new LodMeshGroup;
    auto* g3 = new LodMeshGroup;
    g1->Add(&nose);
    g2->Add(&body);
    g3->Add(&nose2);
    renderable->DrawMirror();  // sorts (no view: draws nothing but the state packet)
    EXPECT_EQ(renderable->IsSorted(), 1);
    const bool noseFirst = nose.m_pModel < body.m_pModel;
    // Empty groups come first; the others are ordered by model address, then by creation, so g1
    // precedes g3 either way.
    const std::vector<const LodMeshGroup*> expected =
        noseFirst ? std::vector<const LodMeshGroup*>{empty, g1, g3, g2} : std::vector<const LodMeshGroup*>{empty, g2, g1, g3};
    ASSERT_EQ(renderable->Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(renderable->GroupAt(i), expected[static_cast<std::size_t>(i)]) << i;
    delete empty;  // destroying one keeps the order sorted
    EXPECT_EQ(renderable->IsSorted(), 1);
    delete g1;
    delete g2;
    delete g3;
    // When the last group is deleted, the renderable goes with it.
    EXPECT_EQ(LodMeshRenderable::Get(), nullptr);
    LodMeshGroup again;
    // A new group brings a renderable back.
    EXPECT_NE(LodMeshRenderable::Get(), nullptr);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LodMeshDraw, TheMirrorDrawsNearInstancesAtTheirCoarsestLevel) {
  const host::RunResult r = RunLodMeshMachine([] {
    gfx_View* view = SetUpView();
    LodMeshInstance behind(Part("_nose").c_str(), 0), far(Part("_nose").c_str(), 0);
    LodMeshInstance hidden(Part("_nose").c_str(), 0);
    // Behind is 10 units back, far is 80 units back, and hidden is switched off, so only behind
    // should reach the mirror.
    behind.SetMatrix(At(0.0f, -10.0f), 0.0f);  // behind the main view
    far.SetMatrix(At(0.0f, -80.0f), 0.0f);
    hidden.SetMatrix(At(0.0f, -12.0f), 0.0f);
    hidden.SetVisible(0);
    LodMeshGroup group;
    group.Add(&behind);
    group.Add(&far);
    group.Add(&hidden);
    LodMeshListRenderable::Get()->Draw();
    // A clip of 2 is what the list draw records for an instance behind the main view.
    ASSERT_EQ(behind.m_Clip, 2);
    const u8* at = gfx_RenderQueue::GetCursor();
    LodMeshRenderable::Get()->Draw();
    const std::vector<u32> main = Words(at);
    // The main view draws none of the three with kind 1.
    EXPECT_EQ(Count(main, Upload(1, 0)) + Count(main, Upload(1, 1)), 0);
    // The mirror looks back.
    Matrix44 back;
    Matrix44::RotationY(back, 3.14159265f);
    view->SetMatrix(back);
    // The view is set on the queue again after its matrix changes, as SetUpView did.
    gfx_RenderQueue::SetView(view);
    at = gfx_RenderQueue::GetCursor();
    LodMeshRenderable::Get()->DrawMirror();
    const std::vector<u32> mirror = Words(at);
    // Exactly one kind-1 upload appears: far lies beyond the mirror's reach and hidden is
    // invisible.
    EXPECT_EQ(Count(mirror, Upload(1, 0)) + Count(mirror, Upload(1, 1)), 1);
    // The coarsest level's part list is the one called.
    const tm_ModelRecord& coarsest = behind.m_pModel->GetLevel(3).parts[0];
    const std::vector<u32> calls = Calls(mirror);
    // The first part of level 3 is called through its first DMA list.
    EXPECT_NE(std::find(calls.begin(), calls.end(), gfx::DmaAddress(coarsest.dmaLists[0])), calls.end());
    delete view;
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

}  // namespace
