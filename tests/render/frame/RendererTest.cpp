// The renderer: the scene bracket and the render thread, the view clear's picture and
// the holders it empties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameTestMachine.h"
#include "core/system/sys_Thread.h"
#include "platform/display/Display.h"
#include "platform/machine/Machine.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/Renderer.h"
#include "render/texture/gfx_Image.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_View.h"

namespace {

// Where the packet builder's next packet would start.
const u8* BuilderPosition() {
  // Builds an empty tagged packet only to read the address it lands at, then resets the builder;
  // comparing that address before and after a scene shows which half the builder is writing in.
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  b->Begin(0, 0);
  b->BeginTag();
  b->EndTag();
  b->End();
  const u8* at = static_cast<const u8*>(b->GetPacket().address);
  b->Reset();
  return at;
}

class SceneOnAnotherThread : public sys_Thread {
 public:
  SceneOnAnotherThread() : sys_Thread(4) {}  // above the main thread: runs at Start
  void Run() override { Renderer::Get()->BeginScene(); }
};

// BeginScene from a thread other than the main thread still opens the frame but leaves the builder
// in its half; only the main thread's BeginScene moves it by a half.
TEST(Renderer, OnlyTheRenderThreadSwapsTheBuilderHalves) {
  const host::RunResult r = RunFrameMachine([] {
    Renderer* renderer = Renderer::Get();
    ASSERT_EQ(renderer->Init(), 1);
    const u8* before = BuilderPosition();

    SceneOnAnotherThread other;
    other.Start();
    other.Join();
    // Join returns after the other thread's BeginScene has run, so the frame it opened is still
    // open here and the main thread's EndScene closes it.
    EXPECT_EQ(g_RenderDevice.frameOpen, 1) << "the frame is open";
    EXPECT_EQ(BuilderPosition(), before) << "the builder kept its half";
    EXPECT_EQ(renderer->EndScene(), 1);
    EXPECT_EQ(g_RenderDevice.frameOpen, 0);

    EXPECT_EQ(renderer->BeginScene(), 1);
    const u8* after = BuilderPosition();
    // The distance is compared without sign because the test does not fix which half comes first.
    EXPECT_EQ(after > before ? after - before : before - after, gfx_PacketBuilder::kHalfSize);
    renderer->EndScene();
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(Renderer, ViewClearFillsTheViewportSizeAtTheScreenCentreInTheSkyColour) {
  const host::RunResult r = RunFrameMachine([] {
    Renderer* renderer = Renderer::Get();
    ASSERT_EQ(renderer->Init(), 1);
    gfx_View* view = gfx_View_Create();
    // Only the size is used: the clear is expected at the screen centre, not at 300, 20.
    view->SetViewport(300, 20, 128, 64);  // the position does not matter
    for (int i = 0; i < 3; ++i) {
      renderer->BeginScene();
      RenderDevice_ClearScreen();
      EXPECT_EQ(Renderer_ClearView(view), 0);
      renderer->EndScene();
    }
    host::ConsumeTime(2 * host::kFieldNs);
    gfx_View_Destroy(&view);
  });
  ASSERT_EQ(r.status, 0) << r.text;
  // 128 x 64 logical pixels centred: x 192..319, buffer lines 112..143.
  const host::gs::Picture picture = host::display::CurrentPicture();
  ASSERT_EQ(picture.width, 512);
  const auto at = [&](int x, int line) { return picture.rgba[line * picture.width + x]; };
  const std::uint32_t sky = 0xffffeeddu, black = 0xff000000u;
  struct Probe {
    int x, line;
    std::uint32_t colour;
  };
  // Each probe sits inside a corner, at the centre, or one pixel past an edge.
  for (const Probe& p : std::vector<Probe>{{192, 112, sky}, {319, 143, sky}, {256, 128, sky}, {191, 128, black},
                                           {320, 128, black}, {256, 111, black}, {256, 144, black}, {10, 10, black}})
    EXPECT_EQ(at(p.x, p.line), p.colour) << "at " << p.x << ", " << p.line;
}

// Counts its own destruction through the pointer, so the test can see that ReleaseImage ran the
// destructor.
class Picture : public gfx_Image {
 public:
  explicit Picture(int* destroyed) : gfx_Image(8, 8), m_Destroyed(destroyed) {}
  ~Picture() override { ++*m_Destroyed; }
  int* m_Destroyed;
};

// Holders that are null give 0; filled ones give 1 and come back null.
TEST(Renderer, ReleasesEmptyHoldersAsNothingAndFullOnesThroughTheirDestructor) {
  const host::RunResult r = RunFrameMachine([] {
    Renderer* renderer = Renderer::Get();
    gfx_Image* image = nullptr;
    gfx_RendererObject* object = nullptr;
    EXPECT_EQ(renderer->ReleaseImage(&image), 0);
    EXPECT_EQ(renderer->DestroyObject(&object), 0);

    int destroyed = 0;
    image = new Picture(&destroyed);
    EXPECT_EQ(renderer->ReleaseImage(&image), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(image, nullptr);
    object = renderer->CreateObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(renderer->DestroyObject(&object), 1);
    EXPECT_EQ(object, nullptr);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

}  // namespace
