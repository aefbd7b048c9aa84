// A developer's view of the loaded landscape's textures: a camera with a modal loop of
// its own that shows every texture as a 64 x 64 thumbnail in rows of 16 and, side by
// side at full size, the selected texture and the picture of the same name from a
// source folder, with its name, size and slot. Left and Right move the selection, Up and
// Down go to the texture of the next or previous slot number, the left stick moves the
// grid and Start (or the program's quit) ends the loop. While it runs it owns the input
// handlers and the frame; the game is not ticked.
#pragma once

#include <string>
#include <vector>

#include "render/camera/cam_Camera.h"

class TextObject;
class evt_Event;
class gfx_Texture;

class dbg_LandscapeTextures : public cam_Camera {
 public:
  static constexpr int kThumb = 64;
  static constexpr int kPerRow = 16;

  // source: a file path whose folder (up to its last backslash) holds the full-size
  // pictures. Selects itself on the camera manager.
  explicit dbg_LandscapeTextures(const char* source);
  ~dbg_LandscapeTextures() override;

  void SetUpViewport() override {}
  void Activate() override;
  void Render() override;
  void Deactivate() override;
  void Update(float) override {}

  // Polls, dispatches, updates and draws until done; maxFrames > 0 bounds the frames.
  void Run(int maxFrames = 0);

  // The view's pad handler (both ports) and its frame-time handler.
  static void OnPad(evt_Event* event);
  static void OnFrameTime(evt_Event* event);

  // State for the tests.
  int Count() const { return static_cast<int>(m_Thumbnails.size()); }
  int Selected() const { return m_Selected; }
  int PreviewIndex() const { return m_PreviewIndex; }
  int PreviewLoads() const { return m_PreviewLoads; }
  int Done() const { return m_Done; }
  // Where thumbnail i is drawn (its top-left corner).
  void ThumbnailAt(int i, int& x, int& y) const;
  static int GridX();
  static int GridY();
  static void SetGrid(int x, int y);

 private:
  void Press(unsigned buttons, const unsigned char* sticks);
  int SlotOf(int i) const;
  void UpdatePreview();

  std::vector<gfx_Texture*> m_Thumbnails;
  std::vector<int> m_Slots;
  std::vector<std::string> m_Names;
  TextObject* m_pText;
  int m_Selected = 0;
  int m_PreviewIndex = -1;
  int m_PreviewLoads = 0;
  gfx_Texture* m_pPreview = nullptr;
  cam_Camera* m_pPrevious;
  int m_Done = 0;
  char m_Source[256] = {};
};
