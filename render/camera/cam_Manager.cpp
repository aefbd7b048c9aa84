/*
 * Keeps the cameras in a ring of nodes around a sentinel and makes at most one of them current,
 * pairing each Deactivate of the old camera with an Activate of the new one. The sentinel's camera
 * is null, so a current pointer at the sentinel means no camera: GetCurrent returns null and the
 * frame calls skip the camera. Console commands in the cam zone select and step cameras, and a
 * stack of saved names lets a caller return to an earlier camera by name.
 */
#include "render/camera/cam_Manager.h"

#include <cstdio>
#include <cstring>

#include "core/console/con_Console.h"
#include "core/console/con_Function.h"
#include "core/text/str_String.h"
#include "render/device/Renderer.h"
#include "render/camera/cam_Camera.h"
#include "render/draw/gfx_Draw.h"

namespace {

constexpr const char* kZone = "cam";

cam_Manager* s_pManager = nullptr;

}  // namespace

cam_Manager* cam_Manager::Get() {
  if (s_pManager == nullptr) s_pManager = new cam_Manager;
  return s_pManager;
}

void cam_Manager::Destroy() {
  delete s_pManager;
  s_pManager = nullptr;
}

// Drops the old machine's manager without deleting it. The next Get builds a new one, and Made
// returns null until then.
void cam_Manager::ForgetMachine() { s_pManager = nullptr; }

cam_Manager* cam_Manager::Made() { return s_pManager; }

cam_Manager::cam_Manager() : m_Sentinel{&m_Sentinel, &m_Sentinel, nullptr}, m_pCurrent(&m_Sentinel) {
  std::memset(m_SavedNames, 0, sizeof m_SavedNames);
  con_Console* console = con_Console::Get();
  using Command = con_MemberFunction<cam_Manager>;
  console->Add(new Command(kZone, "list", this, &cam_Manager::CmdList));
  console->Add(new Command(kZone, "select", this, &cam_Manager::CmdSelect));
  console->Add(new Command(kZone, "next", this, &cam_Manager::Next));
  console->Add(new Command(kZone, "previous", this, &cam_Manager::Previous));
  console->Add(new Command(kZone, "position", this, &cam_Manager::CmdPosition));
  console->Bind("+", kZone, "next");
  console->Bind("-", kZone, "previous");
}

// Deletes the nodes only, not the cameras, and no camera is deactivated.
cam_Manager::~cam_Manager() {
  Node* node = m_Sentinel.next;
  while (node != &m_Sentinel) {
    Node* next = node->next;
    delete node;
    node = next;
  }
  m_Sentinel.next = m_Sentinel.previous = &m_Sentinel;
  m_pCurrent = &m_Sentinel;
  con_Console::Get()->RemoveZone(kZone);
}

// ---------------------------------------------------------------------------------------
// The ring

cam_Manager::Node* cam_Manager::NodeOf(const cam_Camera* camera) const {
  for (Node* node = m_Sentinel.next; node != &m_Sentinel; node = node->next) {
    if (node->camera == camera) return node;
  }
  return nullptr;
}

int cam_Manager::Count() const {
  int count = 0;
  for (const Node* node = m_Sentinel.next; node != &m_Sentinel; node = node->next) ++count;
  return count;
}

// Appends at the ring's end without making the camera current. Adding one camera twice makes two
// nodes, and NodeOf, Remove and Select reach only the first.
void cam_Manager::Add(cam_Camera* camera) {
  Node* node = new Node{&m_Sentinel, m_Sentinel.previous, camera};
  m_Sentinel.previous->next = node;
  m_Sentinel.previous = node;
}

void cam_Manager::Remove(cam_Camera* camera) {
  Node* node = NodeOf(camera);
  if (node == nullptr) return;
  const bool wasCurrent = node == m_pCurrent;
  if (wasCurrent) node->camera->Deactivate();
  Node* following = node->next;
  node->previous->next = node->next;
  node->next->previous = node->previous;
  delete node;
  if (!wasCurrent) return;
  // The next camera, or the first when the removed one was the last; the sentinel
  // when the ring is empty now.
  m_pCurrent = following != &m_Sentinel ? following : m_Sentinel.next;
  // Example: with A, B and C in the ring and C current, removing C makes A current and activates
  // it. Removing the only camera activates nothing.
  if (m_pCurrent != &m_Sentinel) m_pCurrent->camera->Activate();
}

int cam_Manager::Contains(const cam_Camera* camera) const { return NodeOf(camera) != nullptr ? 1 : 0; }

cam_Camera* cam_Manager::GetCurrent() const { return m_pCurrent->camera; }

cam_Camera* cam_Manager::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  for (Node* node = m_Sentinel.next; node != &m_Sentinel; node = node->next) {
    if (Str_CompareNoCase(node->camera->GetName(), name) == 0) return node->camera;
  }
  return nullptr;
}

void cam_Manager::MakeCurrent(Node* node) {
  if (m_pCurrent != &m_Sentinel) m_pCurrent->camera->Deactivate();
  m_pCurrent = node;
  if (m_pCurrent != &m_Sentinel) m_pCurrent->camera->Activate();
}

int cam_Manager::Select(cam_Camera* camera) {
  Node* node = NodeOf(camera);
  if (node == nullptr) return 0;
  // Selecting the current camera again does not deactivate and reactivate it.
  if (node != m_pCurrent) MakeCurrent(node);
  return 1;
}

int cam_Manager::SelectByName(const char* name) { return Select(Find(name)); }

int cam_Manager::Step(bool forwards) {
  // With a single camera, stepping does nothing, even when no camera is current yet. The result is
  // always 0.
  if (Count() < 2) return 0;
  // From the sentinel (no camera current) the step lands on the first (last) camera;
  // past the last (first) it wraps round.
  Node* node = forwards ? m_pCurrent->next : m_pCurrent->previous;
  if (node == &m_Sentinel) node = forwards ? m_Sentinel.next : m_Sentinel.previous;
  MakeCurrent(node);
  return 0;
}

int cam_Manager::Next(int, char**) { return Step(true); }

int cam_Manager::Previous(int, char**) { return Step(false); }

// ---------------------------------------------------------------------------------------
// The frame

void cam_Manager::SetUpViewport() {
  if (cam_Camera* camera = GetCurrent()) camera->SetUpViewport();
}

void cam_Manager::Update(float dt) {
  if (cam_Camera* camera = GetCurrent()) camera->Update(dt);
}

// gfx_Draw's EndFrame runs inside the scene, before EndScene, and the scene is begun and ended
// even with no camera current.
void cam_Manager::RenderFrame() {
  Renderer* renderer = Renderer::Get();
  renderer->PreScene();
  renderer->BeginScene();
  if (cam_Camera* camera = GetCurrent()) camera->Render();
  gfx_Draw::Get()->EndFrame();
  renderer->EndScene();
}

void cam_Manager::PostRender() {
  if (cam_Camera* camera = GetCurrent()) camera->PostRender();
}

// ---------------------------------------------------------------------------------------
// Saved cameras

void cam_Manager::PushCamera(int skip) {
  cam_Camera* camera = GetCurrent();
  if (skip != 0 || camera == nullptr) return;
  // mend: the stack took an eleventh name past its ten entries, and a name of 40
  // characters or more ran past its entry. A full stack now drops its oldest name (the
  // most recent ones are those the next pops return to), and a name is cut to 39
  // characters.
  if (m_SavedDepth >= kSavedNames) {
    // Example with ten names: the oldest, at entry 0, goes, the others move down one, and the new
    // name takes entry 9.
    std::memmove(m_SavedNames[0], m_SavedNames[1], sizeof m_SavedNames[0] * (kSavedNames - 1));
    m_SavedDepth = kSavedNames - 1;
  }
  if (m_SavedDepth < 0) m_SavedDepth = 0;
  std::snprintf(m_SavedNames[m_SavedDepth], kSavedNameSize, "%.39s", camera->GetName());
  ++m_SavedDepth;
}

const char* cam_Manager::PopCamera() {
  if (m_SavedDepth <= 0) return nullptr;
  --m_SavedDepth;
  // The returned name lives in the stack entry and is overwritten by the next push.
  const char* name = m_SavedNames[m_SavedDepth];
  // The name is popped even when no camera of that name (case ignored) exists now; selection then
  // changes nothing.
  SelectByName(name);
  return name;
}

// ---------------------------------------------------------------------------------------
// Console

int cam_Manager::CmdList(int, char**) { return 0; }

// argv[1] is the camera name. The command returns 1 only when it names a camera in the ring.
int cam_Manager::CmdSelect(int argc, char** argv) { return argc >= 2 ? SelectByName(argv[1]) : 0; }

int cam_Manager::CmdPosition(int, char**) { return 0; }
