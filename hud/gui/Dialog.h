// A modal screen that runs its own frame loop on top of whatever the player was
// watching. A dialog is a camera named "Dialog": while its loop runs it is the current
// camera and renders the camera that was current when it started (the race stays
// visible, frozen, behind it), or, when there was none, clears a view of its own and
// draws the scene into it. Its widgets live in a gui_DialogLayer that the loop makes
// for its duration and that draws the dialog's own graphics around the widgets.
//
// The loop, once a frame: poll and dispatch input (the GUI's handlers are in force),
// execute the console's queued lines, update the cameras, send the sound batch without
// waiting, render the frame, the dialog's Update; it ends when IsDone is true, or when
// the application's session-end flag is set (a quit event, or the race session's end),
// at the end of that frame. The race does not advance unless a dialog's Update ticks it.
// A dialog nobody answers (a headless run whose pad never presses) ends unanswered after
// ten minutes of frames, as the game's other waits do; its caller then takes the answer
// it takes for an unanswered dialog (a menu's resume, a confirmation's no).
#pragma once

#include "hud/gui/gui_Layer.h"
#include "render/camera/cam_Camera.h"

class Dialog;

// The layer of a running dialog: the dialog's pad and wheel hooks see each event
// first; left and right move the focus only while the left-right flag is set (nothing
// sets it), though they still step a captured widget.
class gui_DialogLayer : public gui_Layer {
 public:
  gui_DialogLayer(int priority, Dialog* dialog) : gui_Layer(priority), m_pDialog(dialog) {}
  void FocusLeft() override;
  void FocusRight() override;
  void OnPadButtons(int port, evt_Event* event) override;
  void OnWheelButtons(int wheel, evt_Event* event) override;
  // The dialog's Draw, the widgets, then the dialog's DrawOverlay.
  void Draw() override;

  Dialog* m_pDialog;
  int m_LeftRight = 0;
};

class Dialog : public cam_Camera {
 public:
  Dialog();

  void SetUpViewport() override;
  void Activate() override;
  void Render() override;
  void Deactivate() override {}

  virtual void Open(gui_DialogLayer* layer) = 0;
  virtual bool IsDone() = 0;
  virtual void Close(gui_DialogLayer* layer) = 0;
  virtual void Draw() {}
  virtual void DrawOverlay() {}
  // The dialog's own per-frame update (the camera's Update(dt) is the camera base's).
  using cam_Camera::Update;
  virtual void Update() {}
  virtual void OnPadButtons(int port, evt_Event* event) {}
  virtual void OnWheelButtons(int wheel, evt_Event* event) {}

  // The most frames one run of the loop waits for the dialog to be done.
  static constexpr long kMaxFrames = 60L * 60L * 10L;

  // The modal loop; returns when the dialog is done, the session ends or m_MaxFrames
  // frames have passed. It may run again on the same object. An exception through the
  // loop (the machine stopping) still closes the dialog and restores the camera; while
  // one is in flight (a list menu destroyed as the stack unwinds) no loop starts.
  void Run();

  cam_Camera* CameraUnder() const { return m_pCameraUnder; }
  gui_DialogLayer* Layer() const { return m_pLayer; }
  void SetOwnView(int flag) { m_OwnView = flag; }

 protected:
  cam_Camera* m_pCameraUnder = nullptr;
  int m_OwnView = 0;
  int m_LayerPriority = gui_Layer::kOverlayFore;
  gui_DialogLayer* m_pLayer = nullptr;
  long m_MaxFrames = kMaxFrames;

 private:
  // The end of a run, on every way out of the loop: Close, the dialog out of the camera
  // ring, the camera under current again (or the own view destroyed).
  void EndRun(gui_DialogLayer* layer);
};
