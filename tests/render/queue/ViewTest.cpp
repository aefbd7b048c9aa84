// Views: the frustum, the projection upload, viewports and the box test.
#include <gtest/gtest.h>

#include "core/maths/Matrix44.h"
#include "render/device/RenderDevice.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "tests/render/RenderTestUtil.h"

namespace {

using render_test::Addr;
using render_test::F;
using render_test::Q;
using render_test::Qword;

// The default view's near plane (0, 0, -1, 0.5) puts the near distance at 0.5, and plane 1's -1250
// puts the far distance at 1250. Plane 8 is (2, 0, -1) normalised, so the side passes through x =
// z / 2. Plane 9 is (1, 0, -4) normalised, a wider side through x = 4z.
TEST(View, DefaultFrustumPlanesAndCorners) {
  gfx_View view;
  const gfx_Frustum& f = view.GetFrustum();
  struct Case {
    int plane;
    float a, b, c, d;
    int first, second;
  };
  const Case cases[] = {
      {0, 0, 0, -1, 0.5f, 0, 6},
      {1, 0, 0, 1, -1250, 4, 2},
      {8, 0.8944272f, 0, -0.4472136f, 0, 1, 7},
      {9, 0.2425356f, 0, -0.9701425f, 0, 1, 7},
      {2, 0, -0.8944272f, -0.4472136f, 0, 0, 6},
  };
  // SCOPED_TRACE tags each failure with the plane index, because the loop checks five planes
  // against the same expectations.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plane);
    const gfx_FrustumPlane& p = f.planes[c.plane];
    EXPECT_NEAR(p.plane.x, c.a, 1e-6f);
    EXPECT_NEAR(p.plane.y, c.b, 1e-6f);
    EXPECT_NEAR(p.plane.z, c.c, 1e-6f);
    // The looser tolerance on w covers the far plane's -1250, where 1e-6 is below float
    // resolution.
    EXPECT_NEAR(p.plane.w, c.d, 1e-4f);
    EXPECT_EQ(p.firstCorner, c.first);
    EXPECT_EQ(p.secondCorner, c.second);
  }
  struct Sphere {
    Vec3 centre;
    float radius;
    int visible;
  };
  // By these cases, a sphere is rejected when a plane's a·x + b·y + c·z + d exceeds its radius. At
  // the near plane the first centre gives -0.4 + 0.5 = 0.1, more than 0.05. At plane 8 the second
  // gives 8.94 - 4.47 = 4.47, more than 1. The third gives 3.58 - 4.47 = -0.89, so it stays
  // visible.
  const Sphere spheres[] = {
      {{0, 0, 0.4f}, 0.05f, 0},  // in front of the near plane
      {{10, 0, 10}, 1, 0},       // beyond the right side
      {{4, 0, 10}, 1, 1},
  };
  for (const Sphere& s : spheres) EXPECT_EQ(gfx_Frustum::SphereVisible(f, s.centre, s.radius), s.visible);
}

// By these cases, zoom is 0.4636476 / fov, and scale is (height / 512) / zoom. Halving the fov
// gives zoom 2 and scale 0.5. Halving the height gives scale 0.5 at zoom 1.
TEST(View, ZoomAndScaleFollowTheFieldOfView) {
  struct Case {
    int height;
    float fov, zoom, scale;
  };
  const Case cases[] = {{512, 0.4636476f, 1.0f, 1.0f}, {512, 0.2318238f, 2.0f, 0.5f}, {256, 0.4636476f, 1.0f, 0.5f}};
  for (const Case& c : cases) {
    gfx_View view;
    view.SetViewport(0, 0, 512, c.height);
    EXPECT_EQ(view.SetPerspective(0.5f, 500.0f, c.fov), 1);
    EXPECT_NEAR(view.GetZoom(), c.zoom, 1e-5f);
    EXPECT_NEAR(view.GetScale(), c.scale, 1e-5f);
    // SetFov returns the zoom it computes, so it matches GetZoom.
    EXPECT_NEAR(view.SetFov(c.fov), c.zoom, 1e-5f);
  }
}

TEST(View, UploadSendsTheScreenAndProjection) {
  struct Case {
    int x, y, w, h;
    float fov;
    float centreX, centreY, scaleX, scaleY;
    std::uint32_t lod;
  };
  // Halving the height halves scaleY from 128 to 64 and moves centreY down by 64. The lod word
  // changes only with the fov.
  const Case cases[] = {
      {0, 0, 512, 512, 0.4636476f, 2048, 2048, 256, 128, 0},
      {0, 0, 512, 256, 0.4636476f, 2048, 1984, 256, 64, 0},
      {0, 0, 512, 512, 0.2318238f, 2048, 2048, 256, 128, static_cast<std::uint32_t>(-22)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    render_test::RunOk([&c] {
      gfx_RenderQueue::Allocate(4096);
      gfx_RenderQueue::InitEnvironment();
      gfx_View* view = gfx_View_Create();
      view->SetViewport(c.x, c.y, c.w, c.h);
      view->SetFov(c.fov);
      // The cursor is read before SetView, so the upload's quadwords are checked from its first
      // one.
      const u8* at = gfx_RenderQueue::GetCursor();
      gfx_RenderQueue::SetView(view);
      EXPECT_EQ(gfx_RenderQueue::GetCurrentView(), view);
      EXPECT_EQ(Q(at, 0), (Qword{0x10000000, 0, 0, 0x11000000}));           // Flush
      EXPECT_EQ(Q(at, 1), (Qword{0x1000001c, 0, 0x01000404, 0x6c1c0000}));  // CNT 28, UNPACK 28 to 0
      // The rows start after the two header quadwords, the flush and the CNT/UNPACK tag, each 16
      // bytes.
      const u8* rows = at + 32;
      EXPECT_EQ(Q(rows, 0), (Qword{F(1), 0, 0, 0}));
      EXPECT_EQ(Q(rows, 20), (Qword{F(c.scaleX), 0, 0, 0}));
      EXPECT_EQ(Q(rows, 21), (Qword{0, F(c.scaleY), 0, 0}));
      EXPECT_EQ(Q(rows, 22), (Qword{0, 0, F(-8388350.0f), 0}));
      EXPECT_EQ(Q(rows, 23), (Qword{F(c.centreX), F(c.centreY), F(8388650.0f), F(1)}));
      EXPECT_EQ(Q(rows, 24), (Qword{127, 127, 127, 127}));
      EXPECT_EQ(Q(rows, 25), (Qword{4095, c.lod, static_cast<std::uint32_t>(-300), static_cast<std::uint32_t>(-25)}));
      EXPECT_EQ(Q(rows, 26), (Qword{F(-0.42f / c.fov), F(-0.42f / c.fov), 0, 0}));
      EXPECT_EQ(Q(rows, 27), (Qword{1024, 1024, F(4095.0f), F(10.0f)}));
      // The constant block keeps the upload for the next frame's prologue.
      const Vec4* block = gfx_RenderQueue::GetConstantBlock();
      // Only these rows are checked against the constant block; the others can differ from what
      // was sent.
      for (int r : {0, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26})
        EXPECT_EQ(Q(block, r), Q(rows, r)) << "row " << r;
      // Then the view's scissor.
      EXPECT_EQ(Q(at, 30)[0], 0x10000003u);
      // gfx_View_Destroy takes the pointer's address and sets it to null, which the next line
      // checks.
      gfx_View_Destroy(&view);
      EXPECT_EQ(view, nullptr);
    });
  }
}

// The projection's depth term comes from a fixed far distance of 2000, not from the view's own far
// distance. SetFar(500) followed by a second SetView leaves it unchanged.
TEST(View, ProjectionUsesTheCommonFarDistance) {
  render_test::RunOk([] {
    gfx_RenderQueue::Allocate(4096);
    gfx_RenderQueue::InitEnvironment();
    gfx_View view;
    gfx_RenderQueue::SetView(&view);
    // World to clip with the identity camera: row 2 is the projection's, negated by the
    // camera's sign convention.
    const float depth = gfx_RenderQueue::GetConstantBlock()[18].z;
    // This is -(far + near) / (far - near) with far 2000 and near 0.5.
    EXPECT_FLOAT_EQ(depth, -(2000.0f + 0.5f) / (2000.0f - 0.5f));
    view.SetFar(500.0f);
    gfx_RenderQueue::SetView(&view);
    EXPECT_EQ(gfx_RenderQueue::GetConstantBlock()[18].z, depth);
  });
}

TEST(View, ViewportPacketsFollowTheFrameParity) {
  render_test::RunOk([] {
    gfx_RenderQueue::Allocate(4096);
    // The three addresses after the first argument place the viewport packets. Their frame and
    // depth fields are checked by their low nine bits below.
    RenderDevice_InitViewports(0, 0x80000, 0x100000, 0x180000);
    const RenderDevice_ViewportPacket* a = g_Viewports[0].packetA;
    const RenderDevice_ViewportPacket* b = g_Viewports[0].packetB;
    const RenderDevice_ViewportPacket* target = g_Viewports[1].packetA;
    EXPECT_EQ(Q(a, 0), (Qword{0x60000009, 0, 0, 0x50000009}));  // RET 9; NOP, DIRECT 9
    EXPECT_EQ(a->draw.frame1.data & 0x1ff, 0u);
    EXPECT_EQ(b->draw.frame1.data & 0x1ff, 64u);
    EXPECT_EQ(target->draw.frame1.data & 0x1ff, 192u);
    EXPECT_EQ(target->draw.zbuf1.data & 0x1ff, 128u);
    EXPECT_EQ(RenderDevice_GetTargetTextureBase(), 6144);
    struct Case {
      u32 frame;
      int index;
      const void* packet;
    };
    // Viewport 0 switches between packet A on even frames and packet B on odd frames. Viewport 1
    // uses its packet A on every frame.
    const Case cases[] = {{0, 0, a}, {1, 0, b}, {1, 1, target}, {2, 1, target}};
    for (const Case& c : cases) {
      g_FrameCount = c.frame;
      const u8* at = gfx_RenderQueue::GetCursor();
      gfx_RenderQueue::SelectViewport(c.index);
      EXPECT_EQ(Q(at, 0), (Qword{0x10000000, 0, 0, 0x11000000}));
      // After the flush, the second quadword carries the selected packet's address. The queue
      // jumps to that packet, and the packet's own first quadword returns to the queue.
      EXPECT_EQ(Q(at, 1), (Qword{0x50000000, Addr(c.packet), 0, 0})) << c.frame << " " << c.index;
    }
  });
}

// The eight corners of a world box in the model data's convention (negated).
void Corners(Vec4* out, Vec3 mn, Vec3 mx) {
  // Bit 0 of i picks max x, bit 1 max y and bit 2 max z. For example, corner 5 is (mx.x, mn.y,
  // mx.z), before negation.
  for (int i = 0; i < 8; ++i) {
    const float x = i & 1 ? mx.x : mn.x, y = i & 2 ? mx.y : mn.y, z = i & 4 ? mx.z : mn.z;
    out[i] = Vec4{-x, -y, -z, 1.0f};
  }
}

// By these cases, ClipBox returns 0 for a box that needs no clipping, 1 for one that crosses the
// near plane or a wide side, and 2 for one to reject.
TEST(View, BoxTestResults) {
  struct Case {
    const char* name;
    Vec3 mn, mx;
    int result;
  };
  const Case cases[] = {
      {"inside", {-1, -1, 10}, {1, 1, 12}, 0},
      {"across a side, inside the wide region", {4, -1, 10}, {6, 1, 12}, 0},
      {"across the near plane", {-1, -1, 0}, {1, 1, 12}, 1},
      {"past a wide side", {4, -1, 10}, {60, 1, 12}, 1},
      {"outside a side while across the near plane", {7, -1, -5}, {100, 1, 12}, 2},
      {"behind the eye", {-1, -1, -10}, {1, 1, -5}, 2},
      {"beyond the view's far plane", {-1, -1, 1300}, {1, 1, 1400}, 2},
  };
  render_test::RunOk([&cases] {
    gfx_RenderQueue::Allocate(4096);
    gfx_RenderQueue::InitEnvironment();
    gfx_View view;
    gfx_RenderQueue::SetView(&view);
    for (const Case& c : cases) {
      Vec4 corners[8];
      Corners(corners, c.mn, c.mx);
      EXPECT_EQ(gfx_RenderQueue::ClipBox(corners, Matrix44::kIdentity), c.result) << c.name;
    }
    // The transformed box's corners in the test's own numbering.
    Vec4 corners[8];
    // The box reported back is in ClipBox's own corner order, so indices 0, 6 and 3 are checked by
    // value rather than by input index.
    Corners(corners, {-1, -2, 10}, {1, 2, 12});
    Matrix44 shift = Matrix44::kIdentity;
    // Row 3 holds the translation, so x moves by 100. For example, a corner x of 1 becomes 101 and
    // -1 becomes 99.
    shift.m[3][0] = 100.0f;
    gfx_RenderQueue::ClipBox(corners, shift);
    const Vec4* box = gfx_RenderQueue::GetBoxCorners();
    EXPECT_EQ(Q(box, 0), (Qword{F(101), F(2), F(12), F(1)}));
    EXPECT_EQ(Q(box, 6), (Qword{F(99), F(-2), F(10), F(1)}));
    EXPECT_EQ(Q(box, 3), (Qword{F(101), F(-2), F(12), F(1)}));
  });
}

}  // namespace
