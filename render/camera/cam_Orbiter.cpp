/*
 * Runs the orbiter camera. Construction makes its view. Activate registers four controls in the
 * console zone of the camera's name and binds the mouse axes and the up and down arrows to them;
 * Deactivate removes both. Render, called once per drawn frame while the camera is current, turns
 * and moves the camera by those controls and by pad port 0, then places the view on a sphere round
 * the origin and draws the scene. Longitude, latitude and distance persist between frames.
 */
#include "render/camera/cam_Orbiter.h"

#include "core/maths/Euler.h"
#include "core/maths/Matrix44.h"
#include "core/console/con_Console.h"
#include "core/input/inp_PadManager.h"
#include "core/maths/math_Float.h"
#include "render/device/Renderer.h"
#include "render/camera/cam_Manager.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"

namespace {

// Key, control: bound while the orbiter is current.
struct Binding {
  const char* key;
  const char* control;
};
constexpr Binding kBindings[] = {
    {"*MOUSEX", "orbit_longitude"},
    {"*MOUSEY", "orbit_latitude"},
    {"*UPARROW", "move_in"},
    {"*DOWNARROW", "move_out"},
};

// The pad's buttons count only when fully down.
bool PadButton(inp_PadManager* pads, int control) { return pads->Value(0, control) == 1.0f; }

}  // namespace

cam_Orbiter::cam_Orbiter()
    : cam_Camera("orbiter"),
      m_pScene(scn_Scene::Get()),
      m_pConsole(con_Console::Get()),
      m_pPads(inp_PadManager::Get()) {
  m_pView = gfx_View_Create();
  m_pView->SetViewport(0, 0, 512, 512);
  // The perspective is set only here and Render never changes it, so near 0.5, far 4500 and field
  // of view 1.0 hold for the camera's whole life.
  m_pView->SetPerspective(0.5f, 4500.0f, 1.0f);
}

// Remove deactivates the camera when it is current, which clears m_Active; the m_Active check
// still unbinds the keys when no manager has been made.
cam_Orbiter::~cam_Orbiter() {
  // The console must not keep bindings to controls that go with this camera.
  if (cam_Manager* manager = cam_Manager::Made()) manager->Remove(this);
  if (m_Active) Deactivate();
  gfx_View_Destroy(&m_pView);
}

void cam_Orbiter::SetUpViewport() { m_pView->SetViewport(0, 0, 512, 512); }

void cam_Orbiter::Activate() {
  SetUpViewport();
  m_pConsole->AddControl(m_Name, "orbit_longitude", &m_OrbitLongitude);
  m_pConsole->AddControl(m_Name, "orbit_latitude", &m_OrbitLatitude);
  m_pConsole->AddControl(m_Name, "move_in", &m_MoveIn);
  m_pConsole->AddControl(m_Name, "move_out", &m_MoveOut);
  for (const Binding& b : kBindings) m_pConsole->Bind(b.key, m_Name, b.control);
  m_Active = true;
}

void cam_Orbiter::Deactivate() {
  for (const Binding& b : kBindings) m_pConsole->Remove(m_Name, b.control);
  for (const Binding& b : kBindings) m_pConsole->Unbind(b.key);
  m_Active = false;
}

void cam_Orbiter::Render() {
  // Each frame consumes what the bound mouse axes delivered since the last.
  m_Longitude += m_OrbitLongitude.Value() * 0.02f;
  // The axis deltas are scaled by 0.02, so an axis value of 10 adds 0.2 to the longitude; the
  // latitude axis is applied negated.
  m_Latitude += -m_OrbitLatitude.Value() * 0.02f;
  m_OrbitLongitude.Clear();
  m_OrbitLatitude.Clear();

  if (m_MoveIn.Value()) m_Distance -= 0.5f;
  if (m_MoveOut.Value()) m_Distance += 0.5f;
  if (PadButton(m_pPads, 0)) m_Distance -= 0.5f;
  if (PadButton(m_pPads, 1)) m_Distance += 0.5f;
  if (PadButton(m_pPads, 10)) m_Longitude += 0.05f;
  if (PadButton(m_pPads, 12)) m_Longitude -= 0.05f;

  // On a sphere round the origin, looking at it.
  Matrix44 camera;
  Matrix44::FromEuler(camera, Euler{0, m_Latitude, m_Longitude - kMath_Pi, 0.0f});
  const float cosLatitude = Math_Cos(m_Latitude);
  // Spherical placement, traced with the defaults (distance 20, longitude pi/4, latitude pi/6): x
  // = 20 x 0.707 x 0.866 ≈ 12.2, y = 20 x 0.5 = 10, z ≈ 12.2.
  camera.m[3][0] = m_Distance * Math_Sin(m_Longitude) * cosLatitude;
  camera.m[3][1] = m_Distance * Math_Sin(m_Latitude);
  camera.m[3][2] = m_Distance * Math_Cos(m_Longitude) * cosLatitude;
  camera.m[3][3] = 1.0f;

  m_pView->SetMatrix(camera);
  gfx_RenderQueue::SetView(m_pView);
  Renderer_ClearView(m_pView);
  m_pScene->Draw(m_pView);
}
