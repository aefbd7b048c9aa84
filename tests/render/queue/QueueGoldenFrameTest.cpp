// A frame's chain of the render queue drawn through the host layer (DMA, VIF1, the
// VU1 microcode, the GIF and the GS) and compared with a committed picture: a clear
// made of sprite columns, blended rectangles, a PATH2 point list and a textured,
// Gouraud-shaded 3-D triangle drawn by program kind 0 through a view. Also triangles
// drawn with clipping after the render device's own start-up, cut at the screen edges.
//
// Set VANTRA_UPDATE_GOLDEN=1 to write the picture instead of comparing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/memory/mem_Heap.h"
#include "platform/display/Display.h"
#include "platform/gslib/libgraph.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/image/Png.h"
#include "render/device/RenderDevice.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/texture/gfx_TextureRecord.h"
#include "render/queue/gfx_View.h"
#include "render/microcode/vu1_Microcode.h"
#include "tests/render/RenderTestUtil.h"
#include "tests/support/GoldenImage.h"

namespace {

void ExpectGolden(const host::gs::Picture& picture, const std::string& name) {
  testsupport::ExpectGolden(picture, "queue/golden/" + name);
}

void Kick(const void* tag) {
  HwWrite32(D1_QWC, 0);
  HwWrite32(D1_TADR, host::EeAddress(tag));
  HwWrite32(D_STAT, 2);
  HwWrite32(D1_CHCR, 0x145);
  sceGsSyncPath(0, 0);
}

// The render device's start-up, as far as a frame needs it: GS reset, the microcode,
// the chain buffers, the viewports and the VU1 environment.
void StartUp() {
  sceGsResetGraph(0, 1, 2, 1);
  sceGsResetPath();
  auto* microcode = static_cast<u32*>(Mem_AllocAligned(kVu1_MicrocodeQwords * 16, 16));
  std::memcpy(microcode, vu1_Microcode.data(), kVu1_MicrocodeQwords * 16);
  Kick(microcode);
  gfx_RenderQueue::Allocate(240000);
  RenderDevice_InitViewports(0, 0x80000, 0x100000, 0x180000);
  gfx_RenderQueue::InitEnvironment();
  gfx_RenderQueue::InitStatePackets();
  sceGsSetHalfOffset(&g_Viewports[0].packetA->draw, 2048, 2048, 0);
}


TEST(QueueGoldenFrame, AFrameChainDrawnThroughTheHostLayer) {
  host::MachineOptions options;
  const host::RunResult r = host::RunMachine(options, [options] {
    Mem_StartUp();
    Render_StartUp();
    host::display::BootGraphics(options);
    StartUp();
    gfx_PacketBuilder* b = gfx_PacketBuilder::Get();

    gfx_RenderQueue::SelectViewport(0);
    // The clear: 16 columns of 32 x 512, depth test ALWAYS, then GREATER again.
    b->Begin(0, 0);
    b->BeginTag();
    b->BeginGsRegs(0);
    b->SetZTest(1);
    b->SetSpritePrim(0, 0);
    for (int c = 0; c < 16; ++c) b->AddRect(32 * c, 0, 32 * c + 32, 512, 0xff000000 | (0x101010u * (c / 2)));
    b->SetZTest(3);
    b->EndGsRegs();
    b->EndTag();
    b->End();
    gfx_RenderQueue::Call(b->GetPacket().address);

    // Blended rectangles over it, in the scratchpad form.
    b->Begin(1, 0);
    b->BeginTag();
    b->BeginGsRegs(0);
    b->SetAlpha(0, 1, 0, 1, 0);
    b->SetZTest(1);
    b->SetSpritePrim(1, 0);
    b->AddRect(40, 40, 240, 200, 0x800080ff);
    b->AddRect(160, 120, 400, 300, 0x80ff8000);
    b->SetZTest(3);
    b->EndGsRegs();
    b->EndTag();
    b->End();
    gfx_RenderQueue::Call(b->GetPacketSync().address);

    // A PATH2 point list: a dotted line across the bottom (depth test ALWAYS around it,
    // through register blocks that VU1 sends in order with the PATH2 data).
    b->Begin(0, 0);
    b->BeginTag();
    b->BeginGsRegs(0);
    b->SetZTest(1);
    b->EndGsRegs();
    b->AddFlush();
    b->BeginDirect();
    b->BeginPoints(100);
    for (int p = 0; p < 100; ++p) b->AddPoint(6 + 5 * p, 440 + (p % 10), 0xff00ff00);
    b->EndPoints();
    b->EndDirect();
    b->BeginGsRegs(0);
    b->SetZTest(3);
    b->EndGsRegs();
    b->EndTag();
    b->End();
    gfx_RenderQueue::Call(b->GetPacket().address);

    // A view, the texture, and a Gouraud triangle in front of the camera (positions in
    // the model data's negated convention).
    gfx_View* view = gfx_View_Create();
    gfx_RenderQueue::SetView(view);
    gfx_RenderQueue::Call(render_test::GreyTextureUpload());
    static gfx_TextureRecord* texture = new gfx_TextureRecord{};
    texture->width = texture->height = 16;
    texture->log2Width = texture->log2Height = 4;
    texture->levelCount = 1;
    texture->vramAddress = 8004;
    texture->paletteAddress = 8000;
    b->Begin(0, 0);
    b->BeginTag();
    b->BeginGsRegs(0);
    b->SetTexture(texture, 0, 0);
    b->EndGsRegs();
    b->EndTag();
    b->End();
    gfx_RenderQueue::Call(b->Detach());
    gfx_RenderQueue::SetTransform(Matrix44::kIdentity, 0, 0);
    b->Begin(0, 0);
    b->BeginTag();
    b->BeginBatch2(3, 0);
    b->AddVertex2({{0, 0, 0, 0}, 255, 0, 0, 128, 3, 2, -10});
    b->AddVertex2({{1, 0, 0, 0}, 0, 255, 0, 128, -3, 2, -10});
    b->AddVertex2({{0, 1, 0, 0}, 0, 0, 255, 128, 0, -3, -10});
    b->EndBatch2();
    b->EndTag();
    b->End();
    gfx_RenderQueue::CallProgramPacket(b->GetPacket().address, 0);

    gfx_RenderQueue::Swap();
    Kick(gfx_RenderQueue::GetPrologue());
    static sceGsDispEnv disp;
    sceGsSetDefDispEnv(&disp, SCE_GS_PSMCT24, 512, 256, 0, 0);
    sceGsPutDispEnv(&disp);
    return 0;
  });
  ASSERT_EQ(r.status, 0) << r.text;
  ExpectGolden(host::display::CurrentPicture(), "queue_frame.png");
}

// A flat grey triangle list of one triangle, drawn through the current view by program
// kind 0 with clipping; positions in the model data's negated convention.
void DrawClippedTriangle(const float (&p)[3][3]) {
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  gfx_RenderQueue::Call(render_test::GreyTextureUpload());
  gfx_TextureRecord texture{};
  texture.width = texture.height = 16;
  texture.log2Width = texture.log2Height = 4;
  texture.levelCount = 1;
  texture.vramAddress = 8004;
  texture.paletteAddress = 8000;
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  b->SetTexture(&texture, 0, 0);
  b->EndGsRegs();
  b->EndTag();
  b->End();
  gfx_RenderQueue::Call(b->Detach());
  gfx_RenderQueue::SetTransform(Matrix44::kIdentity, 0, 1);
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginBatch2(3, 0);
  for (const auto& v : p) b->AddVertex2({{0, 0, 0, 0}, 200, 200, 200, 128, v[0], v[1], v[2]});
  b->EndBatch2();
  b->EndTag();
  b->End();
  gfx_RenderQueue::CallProgramPacket(b->GetPacket().address, 1);
}

// A triangle that reaches past one edge of the screen is cut there: its inside part
// draws up to the edge. The default view at depth 10 shows camera x and y within 5
// (model x, y and z are the camera's negated x, y and z; model y grows downwards).
TEST(QueueClippedFrame, AListTriangleCrossingAnEdgeDrawsItsInsidePart) {
  struct Case {
    const char* edge;
    float triangle[3][3];
    int x, y;  // a picture pixel at the edge, inside the triangle
  };
  const Case cases[] = {
      {"left", {{8, -2, -10}, {2, 0, -10}, {8, 2, -10}}, 0, 128},
      {"right", {{-8, -2, -10}, {-2, 0, -10}, {-8, 2, -10}}, 511, 128},
      {"bottom", {{-2, 8, -10}, {0, 2, -10}, {2, 8, -10}}, 256, 255},
      {"top", {{-2, -8, -10}, {0, -2, -10}, {2, -8, -10}}, 256, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    host::MachineOptions options;
    u32 pixel = 0;
    const host::RunResult r = host::RunMachine(options, [&] {
      Mem_StartUp();
      Render_StartUp();
      host::display::BootGraphics(options);
      StartUp();
      gfx_RenderQueue::SelectViewport(0);
      gfx_View* view = gfx_View_Create();
      gfx_RenderQueue::SetView(view);
      DrawClippedTriangle(c.triangle);
      gfx_RenderQueue::Swap();
      Kick(gfx_RenderQueue::GetPrologue());
      static sceGsDispEnv disp;
      sceGsSetDefDispEnv(&disp, SCE_GS_PSMCT24, 512, 256, 0, 0);
      sceGsPutDispEnv(&disp);
      const host::gs::Picture picture = host::display::CurrentPicture();
      pixel = picture.rgba[static_cast<std::size_t>(c.y * picture.width + c.x)];
      gfx_View_Destroy(&view);
      return 0;
    });
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(pixel & 0xffffff, 0xc8c8c8u) << std::hex << pixel;
  }
}

}  // namespace
