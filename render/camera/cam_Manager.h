// The camera manager: every camera that exists, in a ring, one of them current. The
// game's frame tick (and every modal loop: dialogs, menus, the garage) calls Update,
// RenderFrame and PostRender once per drawn frame; they step, draw and finish the
// current camera, so a caller selects a camera first.
//
// The manager does not own the cameras: their owners create them, Add them, Remove them
// and delete them. A camera receives Activate each time it becomes current and
// Deactivate each time it stops being current or is removed while current, so the two
// always alternate.
//
// Console zone "cam": "select NAME" selects by name, "next" and "previous" step through
// the ring, "list" and "position" do nothing. The key "+" runs cam::next and "-" runs
// cam::previous.
//
// A stack of saved camera names lets a screen that takes over the display return to the
// camera that was current before it (PushCamera, then PopCamera). It holds at most ten
// names of at most 39 characters. Main thread only.
#pragma once

#include "platform/ee/eetypes.h"

class cam_Camera;

class cam_Manager {
 public:
  static constexpr int kSavedNames = 10;
  static constexpr int kSavedNameSize = 40;

  // The manager, made on first use (registers zone "cam" and binds "+" and "-").
  static cam_Manager* Get();
  // Destroys the manager (program exit).
  static void Destroy();
  // host: forgets the previous machine's manager (its memory went with that machine),
  // so the next Get builds a fresh one.
  static void ForgetMachine();
  // The manager if it has been made, else null.
  static cam_Manager* Made();

  cam_Manager(const cam_Manager&) = delete;
  cam_Manager& operator=(const cam_Manager&) = delete;
  // Frees the ring's nodes and removes zone "cam".
  virtual ~cam_Manager();
  // The current camera's SetUpViewport; nothing when no camera is current.
  virtual void SetUpViewport();

  // Appends the camera at the end of the ring, neither selected nor activated.
  void Add(cam_Camera* camera);
  // Takes the camera out of the ring. When it is current it is deactivated and the next
  // camera (the first when it was the last) becomes current and is activated. A camera
  // that is not in the ring changes nothing.
  void Remove(cam_Camera* camera);
  int Contains(const cam_Camera* camera) const;
  cam_Camera* GetCurrent() const;
  // The first camera in ring order whose name equals name without regard to case.
  cam_Camera* Find(const char* name) const;
  // 0 when no camera has the name (nothing changes); else 1, and unless it is current
  // already the current camera is deactivated and the named one made current and
  // activated.
  int SelectByName(const char* name);
  // The same for a camera pointer (0 when it is not in the ring).
  int Select(cam_Camera* camera);
  // The commands cam::next and cam::previous: with two or more cameras, deactivate the
  // current one and activate the next (previous), wrapping round the ring; with no
  // camera current the first (last) becomes current. Return 0.
  int Next(int argc = 0, char** argv = nullptr);
  int Previous(int argc = 0, char** argv = nullptr);

  // The current camera's Update.
  void Update(float dt);
  // One frame: the renderer's pre-scene hook, Renderer::BeginScene, the current
  // camera's Render, gfx_Draw::EndFrame, Renderer::EndScene (which closes and kicks the
  // frame).
  void RenderFrame();
  // The current camera's PostRender.
  void PostRender();

  // Saves the current camera's name (nothing when skip is non-zero or no camera is
  // current).
  void PushCamera(int skip);
  // Null when nothing is saved; else the last saved name is taken off the stack,
  // selected by name and returned (valid until the next push).
  const char* PopCamera();
  // Forgets every saved name (a race is unloaded).
  void ClearStack() { m_SavedDepth = 0; }
  int GetSavedDepth() const { return m_SavedDepth; }

 private:
  struct Node {
    Node* next;
    Node* previous;
    cam_Camera* camera;
  };

  cam_Manager();
  Node* NodeOf(const cam_Camera* camera) const;
  int Count() const;
  // Makes node current (the sentinel for none): the old camera deactivated, the new one
  // activated.
  void MakeCurrent(Node* node);
  int Step(bool forwards);

  // Console commands of zone "cam".
  int CmdList(int argc, char** argv);
  int CmdSelect(int argc, char** argv);
  int CmdPosition(int argc, char** argv);

  Node m_Sentinel;
  Node* m_pCurrent;
  s32 m_SavedDepth = 0;
  char m_SavedNames[kSavedNames][kSavedNameSize];
};
