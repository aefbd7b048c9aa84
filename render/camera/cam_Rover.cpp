#include "render/camera/cam_Rover.h"

#include "core/maths/Euler.h"
#include "core/maths/Matrix33.h"
#include "core/maths/Matrix44.h"
#include "core/console/con_CommandBuffer.h"
#include "core/console/con_Console.h"
#include "core/console/con_FunctionSet.h"
#include "core/input/inp_PadManager.h"
#include "render/device/Renderer.h"
#include "render/camera/cam_Manager.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"

namespace {

constexpr const char* kSpeedZone = "rover";
constexpr const char* kSpeedName = "speed";
constexpr float kDefaultSpeed = 100.0f;

// The pad's logical controls in port 0 (pressures from 16 on).
enum : int {
  kPadNarrow = 10,
  kPadWiden = 11,
  kPadYawLeft = 16,
  kPadYawRight = 17,
  kPadPitchDown = 18,
  kPadPitchUp = 19,
  kPadRight = 21,
  kPadBack = 22,
  kPadLeft = 23,
  kPadForward = 25,
};

// Key, control: bound while the rover is current.
struct Binding {
  const char* key;
  const char* control;
};
constexpr Binding kBindings[] = {
    {"*MOUSEX", "look_left_right"}, {"*MOUSEY", "look_up_down"}, {"*UPARROW", "forwards"},
    {"*DOWNARROW", "backwards"},    {"*7", "upwards"},           {"*1", "downwards"},
    {"*LEFTARROW", "strafe_left"},  {"*RIGHTARROW", "strafe_right"},
};

constexpr float kNarrowest = 0.01f;
constexpr float kWidest = 0.7853981f;

// R of the orientation, and the same rotation in the view's row form (rows 0-2 the
// camera's right, up and view direction).
void Rotation(const Quaternion& q, Matrix33& r, Matrix44& rows) {
  Matrix44::FromQuaternion(rows, q);
  Matrix33::SetFromMatrix44Transposed(r, rows);
}

Vec3 Row(const Matrix44& m, int row) { return Vec3{m.m[row][0], m.m[row][1], m.m[row][2]}; }

// position += v * s.
void AddScaled(Vec3& position, const Vec3& v, float s) {
  position.x += v.x * s;
  position.y += v.y * s;
  position.z += v.z * s;
}

}  // namespace

cam_Rover::cam_Rover()
    : cam_Camera("rover"), m_pScene(scn_Scene::Get()), m_pConsole(con_Console::Get()), m_pPads(inp_PadManager::Get()) {
  RegisterSpeed();
  m_pView = gfx_View_Create();
  m_pView->SetViewport(0, 0, 512, 512);
  m_pView->SetPerspective(0.5f, 500.0f, m_Fov);
}

cam_Rover::cam_Rover(const Vec3& position, float yaw, float pitch, float roll, float nearDistance,
                     float farDistance, float fov)
    : cam_Camera("rover"),
      m_Position(position),
      m_Fov(fov),
      m_Yaw(yaw),
      m_Pitch(pitch),
      m_Roll(roll),
      m_pScene(scn_Scene::Get()),
      m_pConsole(con_Console::Get()),
      m_pPads(inp_PadManager::Get()) {
  RegisterSpeed();
  m_pView = gfx_View_Create();
  m_pView->SetViewport(0, 0, 512, 512);
  m_pView->SetPerspective(nearDistance, farDistance, fov);
  Con_ExecScript("rover_cvars.ini");
}

void cam_Rover::RegisterSpeed() {
  // A second rover finds rover::speed taken: it keeps its own speed at the default and
  // leaves the first rover's variable alone.
  m_Speed = kDefaultSpeed;
  if (con_FunctionSet::Get()->Find(kSpeedZone, kSpeedName) != nullptr) return;
  m_pConsole->AddFloat(kSpeedZone, kSpeedName, &m_Speed, nullptr, kDefaultSpeed);
  m_OwnsSpeed = con_FunctionSet::Get()->Find(kSpeedZone, kSpeedName) != nullptr;
}

cam_Rover::~cam_Rover() {
  // The console must not keep bindings to controls that go with this camera.
  if (cam_Manager* manager = cam_Manager::Made()) manager->Remove(this);
  if (m_Active) Deactivate();
  // mend: rover::speed stayed registered after the rover was destroyed, so writing it
  // from the console or a script wrote into freed memory. The rover that registered it
  // now removes it.
  if (m_OwnsSpeed) m_pConsole->Remove(kSpeedZone, kSpeedName);
  gfx_View_Destroy(&m_pView);
}

void cam_Rover::SetUpViewport() { m_pView->SetViewport(0, 0, 512, 512); }

void cam_Rover::Activate() {
  SetUpViewport();
  m_pConsole->AddControl(m_Name, "look_up_down", &m_LookUpDown);
  m_pConsole->AddControl(m_Name, "look_left_right", &m_LookLeftRight);
  m_pConsole->AddControl(m_Name, "forwards", &m_Forwards);
  m_pConsole->AddControl(m_Name, "backwards", &m_Backwards);
  m_pConsole->AddControl(m_Name, "upwards", &m_Upwards);
  m_pConsole->AddControl(m_Name, "downwards", &m_Downwards);
  m_pConsole->AddControl(m_Name, "strafe_left", &m_StrafeLeft);
  m_pConsole->AddControl(m_Name, "strafe_right", &m_StrafeRight);
  for (const Binding& b : kBindings) m_pConsole->Bind(b.key, m_Name, b.control);
  m_Active = true;
}

void cam_Rover::Deactivate() {
  for (const Binding& b : kBindings) m_pConsole->Remove(m_Name, b.control);
  for (const Binding& b : kBindings) m_pConsole->Unbind(b.key);
  m_Active = false;
}

void cam_Rover::Update(float dt) {
  // Each frame consumes what the bound mouse axes delivered since the last.
  m_Yaw += m_LookLeftRight.Value() * 0.02f;
  m_Pitch += -m_LookUpDown.Value() * 0.02f;
  m_LookLeftRight.Clear();
  m_LookUpDown.Clear();

  Quaternion::FromEuler(m_Orientation, Euler{0, m_Pitch, m_Yaw, m_Roll});
  Matrix33 r;
  Matrix44 rows;
  Rotation(m_Orientation, r, rows);
  const Vec3 right = Row(rows, 0);
  const Vec3 up = Row(rows, 1);
  const Vec3 ahead = Row(rows, 2);
  const float step = dt * m_Speed;

  const float forward = (m_pPads->Value(0, kPadForward) - m_pPads->Value(0, kPadBack)) * step;
  const float sideways = (m_pPads->Value(0, kPadRight) - m_pPads->Value(0, kPadLeft)) * step;
  m_Position.x += right.x * sideways + ahead.x * forward;
  m_Position.y += right.y * sideways + ahead.y * forward;
  m_Position.z += right.z * sideways + ahead.z * forward;

  // The turns take effect at the next update.
  m_Pitch += (m_pPads->Value(0, kPadPitchUp) - m_pPads->Value(0, kPadPitchDown)) * 0.05f;
  m_Yaw += (m_pPads->Value(0, kPadYawLeft) - m_pPads->Value(0, kPadYawRight)) * 0.05f;

  if (m_pPads->Value(0, kPadNarrow) == 1.0f && m_Fov > kNarrowest) m_Fov -= 0.01f;
  if (m_pPads->Value(0, kPadWiden) == 1.0f && m_Fov < kWidest) m_Fov += 0.01f;

  if (m_Forwards.Value()) AddScaled(m_Position, ahead, step);
  if (m_Backwards.Value()) AddScaled(m_Position, ahead, -step);
  if (m_Upwards.Value()) AddScaled(m_Position, up, step);
  if (m_Downwards.Value()) AddScaled(m_Position, up, -step);
  if (m_StrafeLeft.Value()) AddScaled(m_Position, right, -step);
  if (m_StrafeRight.Value()) AddScaled(m_Position, right, step);
}

void cam_Rover::Render() {
  Matrix33 r;
  Matrix44 rows;
  Rotation(m_Orientation, r, rows);
  Matrix44 camera;
  Matrix44::FromMatrix33(camera, r, m_Position);
  m_pView->SetMatrix(camera);
  // Always this perspective, whatever near and far the rover was made with.
  m_pView->SetPerspective(0.5f, 500.0f, m_Fov);
  gfx_RenderQueue::SetView(m_pView);
  gfx_RenderQueue::SelectViewport(0);
  Renderer_ClearView(m_pView);
  m_pScene->Draw(m_pView);
}
