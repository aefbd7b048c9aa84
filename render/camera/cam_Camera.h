// The camera base: every way of looking at the world (race cameras, the TV director,
// podium and garage cameras, dialogs and menus that take over the screen, the free
// debug cameras) is a named camera with seven virtual operations. The camera manager
// (render/camera/cam_Manager.h) keeps the cameras that exist, makes one current and steps and
// renders it once a frame.
//
// A camera's name identifies it for selection (compared without regard to case) and is
// the console zone of the controls a free camera registers. Derived cameras create and
// own their views.
//
// A Render does, in this order: place the view (gfx_View::SetMatrix, SetPerspective when
// the projection changes), make it current (gfx_RenderQueue::SetView, SelectViewport
// where the camera uses a viewport of the render device), clear it (Renderer_ClearView)
// and draw the scene (scn_Scene::Draw or chosen layer ranges).
#pragma once

#include "platform/ee/eetypes.h"

class gfx_View;

class cam_Camera {
 public:
  // The name field, terminator included.
  static constexpr int kNameSize = 80;

  explicit cam_Camera(const char* name);
  // Named first + "_" + second.
  cam_Camera(const char* first, const char* second);
  cam_Camera(const cam_Camera&) = delete;
  cam_Camera& operator=(const cam_Camera&) = delete;
  virtual ~cam_Camera();

  // Sets the viewport rectangles of the camera's views.
  virtual void SetUpViewport() = 0;
  // The camera has become current: bind its input controls, set its viewports.
  virtual void Activate() = 0;
  // Draws one frame, between the renderer's begin and end of scene.
  virtual void Render() = 0;
  // The camera stops being current: unbind what Activate bound.
  virtual void Deactivate() = 0;
  // Per-frame motion (dt in seconds), before the frame is rendered.
  virtual void Update(float dt);
  // After the frame has been closed.
  virtual void PostRender();

  const char* GetName() const { return m_Name; }
  gfx_View* GetView() const { return m_pView; }

 protected:
  char m_Name[kNameSize];
  gfx_View* m_pView = nullptr;  // the main view; null in the base
  s32 m_Reserved = 0;           // not used by the base
};
