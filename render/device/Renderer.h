// The engine's general rendering interface: begin and end of a scene, the view clear,
// the viewport hand-over, image and object release. The drawing itself goes through the
// render queue and the packet builder; the renderer's state operations only keep the
// current transform.
//
// The render thread is the thread that first asked for the renderer (the main
// program's); a scene begun on any other thread opens the frame but leaves the packet
// builder's work-buffer half alone.
#pragma once

#include "core/maths/Matrix34.h"
#include "platform/ee/eetypes.h"

class gfx_Image;
class gfx_View;
struct gfx_ViewportRecord;

// An empty object that the renderer makes for the immediate-drawing module.
class gfx_RendererObject {
 public:
  gfx_RendererObject() = default;
  gfx_RendererObject(const gfx_RendererObject&) = delete;
  gfx_RendererObject& operator=(const gfx_RendererObject&) = delete;
  virtual ~gfx_RendererObject() = default;

 private:
  [[maybe_unused]] s32 m_Reserved = 0;
};

class Renderer {
 public:
  // The renderer, made on first use; the calling thread becomes the render thread.
  static Renderer* Get();
  // host: forgets the previous machine's renderer (its memory went with it).
  static void ForgetMachine();

  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  virtual ~Renderer() = default;

  // Sets up the render device (once, before the first frame): 1, or 0 when the device
  // ran out of memory.
  int Init();
  void Shutdown() {}
  // The camera manager's hook before BeginScene: nothing to do.
  int PreScene() { return 1; }
  // Opens a frame; on the render thread the packet builder moves to its other half.
  int BeginScene();
  // Closes, paces, presents and kicks the frame.
  int EndScene();
  // Copies the viewport record into the view.
  int SetViewport(gfx_View* view, const gfx_ViewportRecord& record);
  // 1 after deleting the image and nulling the holder; 0 for an empty holder.
  int ReleaseImage(gfx_Image** holder);
  gfx_RendererObject* CreateObject();
  // 1 after deleting the object and nulling the holder; 0 for an empty holder.
  int DestroyObject(gfx_RendererObject** holder);
  // Draws nothing (the debug markers' only path): 1.
  int DrawPrimitives(int type, int format, const void* vertices, int count, int stride);
  // 1; a transform equal to the current one in all 12 elements changes nothing.
  int SetTransform(const Matrix34& transform);
  const Matrix34& GetTransform() const { return m_Transform; }

 private:
  Renderer();

  Matrix34 m_Transform;
  s32 m_Flags = 0;
  int m_RenderThread = -1;
};

// Appends a clear of a rectangle of the view's viewport size at the centre of the
// screen, whatever the view's position: sky colour (0xdd, 0xee, 0xff, alpha 0x80),
// depth 0, under depth test ALWAYS, which is set back to GREATER after it. Returns 0.
int Renderer_ClearView(const gfx_View* view);
