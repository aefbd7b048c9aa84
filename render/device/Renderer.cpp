/*
 * Holds one lazily made Renderer whose constructor records the calling thread's id as the render
 * thread. BeginScene and EndScene pass straight through to the render device's frame begin and
 * end, and only the render thread swaps the packet builder's halves. ReleaseImage and
 * DestroyObject delete through a holder pointer and null it, so a second call returns 0.
 * Renderer_ClearView builds one CNT packet by hand in the render queue: a VIF FLUSH, then a DIRECT
 * transfer of a GIF tag and six A+D register writes.
 */
#include "render/device/Renderer.h"

#include <bit>
#include <cstring>

#include "platform/ee/eekernel.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/texture/gfx_Image.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"

namespace {

Renderer* s_pRenderer = nullptr;

// Writes a 64-bit value into two adjacent u32 words through memcpy, so the store does not depend
// on the word pointer's 8-byte alignment.
inline void Store64(u32* p, u64 v) { std::memcpy(p, &v, 8); }

}  // namespace

Renderer* Renderer::Get() {
  if (!s_pRenderer) s_pRenderer = new Renderer;
  return s_pRenderer;
}

// Only drops the pointer, so the next Get makes a new renderer and records the new caller's
// thread.
void Renderer::ForgetMachine() { s_pRenderer = nullptr; }

Renderer::Renderer() : m_RenderThread(GetThreadId()) { Matrix34::SetIdentity(m_Transform); }

int Renderer::Init() {
  const int ok = RenderDevice_Init();
  m_Flags = 0;
  return ok;
}

int Renderer::BeginScene() {
  RenderDevice_BeginFrame();
  // A scene begun on another thread still opens the frame, but it must not move the render
  // thread's work-buffer half.
  if (GetThreadId() == m_RenderThread) gfx_PacketBuilder::Get()->SwapHalves();
  return 1;
}

int Renderer::EndScene() {
  RenderDevice_EndFrame(1, 1);
  return 1;
}

int Renderer::SetViewport(gfx_View* view, const gfx_ViewportRecord& record) {
  view->SetViewportRecord(record);
  return 0;
}

int Renderer::ReleaseImage(gfx_Image** holder) {
  if (!*holder) return 0;
  delete *holder;
  *holder = nullptr;
  return 1;
}

gfx_RendererObject* Renderer::CreateObject() { return new gfx_RendererObject; }

int Renderer::DestroyObject(gfx_RendererObject** holder) {
  if (!*holder) return 0;
  delete *holder;
  *holder = nullptr;
  return 1;
}

int Renderer::DrawPrimitives(int, int, const void*, int, int) { return 1; }

int Renderer::SetTransform(const Matrix34& transform) {
  bool same = true;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col)
      same = same && Matrix34::Element(transform, row, col) == Matrix34::Element(m_Transform, row, col);
  // The result is 1 either way; an equal transform only skips the copy.
  if (same) return 1;
  m_Transform = transform;
  return 1;
}

int Renderer_ClearView(const gfx_View* view) {
  const gfx_ViewportRecord& viewport = view->GetViewport();
  const s32 w = viewport.width;
  const s32 h = viewport.height;
  // The 512 x 512 logical screen is 512 x 256 in the buffer, centred on (2048, 2048).
  const u64 x0 = static_cast<u64>(2048 - w / 2) << 4;
  const u64 y0 = static_cast<u64>(2048 - h / 4) << 4;
  const u64 x1 = x0 + (static_cast<u64>(w) << 4);
  const u64 y1 = y0 + (static_cast<u64>(h / 2) << 4);
  // The reservation is 8 quadwords: 1 for the DMA tag and its two VIF words, and 7 for the GIF tag
  // and the six register writes.
  u32* w32 = gfx_RenderQueue::Reserve(8);
  Store64(w32, gfx::DmaTag(gfx::kDmaCnt, 7, 0));
  w32[2] = gfx::kVifFlush;
  w32[3] = gfx::kVifDirect | 7;
  u64* q = reinterpret_cast<u64*>(w32 + 4);
  auto ad = [&q](u64 data, u32 reg) {
    q[0] = data;
    q[1] = reg;
    q += 2;
  };
  // The GIF tag has NLOOP 6 and EOP set, with one register descriptor of A+D, so each of the six
  // quadwords that follow carries data and a register address.
  ad(gfx::GifTag(6, true, false, 0, 1), gfx::kGifRegsAd);
  ad(0x30000, gfx::kGsTest_1);  // depth test ALWAYS
  ad(6, gfx::kGsPrim);          // sprite
  // R, G, B and A fill the low 32 bits; Q = 1.0 goes in as raw float bits in the high 32.
  ad(0xdd | 0xee << 8 | 0xff << 16 | u64{0x80} << 24 | u64{std::bit_cast<u32>(1.0f)} << 32, gfx::kGsRgbaq);
  ad((x0 & 0xffff) | (y0 & 0xffff) << 16, gfx::kGsXyz2);  // depth 0
  // The second vertex completes the sprite and starts its drawing. Both vertices leave Z (the
  // upper 32 bits) at 0.
  ad((x1 & 0xffff) | (y1 & 0xffff) << 16, gfx::kGsXyz2);
  ad(0x70000, gfx::kGsTest_1);  // depth test GREATER again
  return 0;
}
