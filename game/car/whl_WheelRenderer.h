// The wheel renderer: draws every registered wheel (whl_Wheel) from one shared set of
// prebuilt level-of-detail packets, "tyres\release\wheelandspecnew.whl", with textures
// chosen per wheel (rim face by the team's wheel style and the spin, sharp or blurred;
// tread by dry or wet tyres, dirt and grass), and the hot-rim glow. Detail levels are
// handed out nearest first, at most three wheels moved onto a level. Render layer 12
// (draw and mirror draw) and scene object of layer 12 (the per-frame levels and glow
// fade, held while paused). Made by the first wheel, deleted with the race assets.
//
// Files: "tyres\release\wheelnames.ini", eleven lines, line n + 1 naming wheel style n
// (its first 31 characters); "tyres\release\wheelandspecnew.whl", loaded whole: 12
// levels, level 0 first, each of six blocks (front tread, rear tread, front rim, rear
// rim, front third, rear third), each block a 32-bit little-endian byte count n, twelve
// further bytes and n bytes of prebuilt packet data. A missing or damaged model file is
// reported and the renderer then draws no wheels; missing names leave "default" for
// every style.
#pragma once

#include <cstdint>
#include <vector>

#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_SceneObject.h"

class gfx_Texture;
class io_LineReader;
class whl_Wheel;

// The packets of the wheel model: per axle (0 front, 1 rear) and level (0-11) the tread,
// rim and third packets, as offsets into the loaded file.
struct whl_WheelModel {
  static constexpr int kLevels = 12;
  static constexpr int kBlocks = 6;
  struct Block {
    std::uint32_t offset = 0;  // of the packet data in the file
    std::uint32_t size = 0;
  };
  Block blocks[kLevels][kBlocks];
};

// Reads the wheel model's block table from the whole file: false, with a message naming
// label, for a file that ends inside a block or before the twelfth level, or whose packet
// sizes are not whole quadwords.
bool whl_ReadWheelModel(const std::uint8_t* data, std::uint32_t size, whl_WheelModel& model, const char* label);
// Reads up to eleven style names (each cut to 31 characters); returns how many lines
// were read.
int whl_ReadWheelNames(io_LineReader& reader, char (&names)[11][32]);

class whl_WheelRenderer : public scn_Renderable, public scn_SceneObject {
 public:
  static constexpr int kLayer = 12;
  static constexpr int kStyles = 11;
  static constexpr int kMaxLevel = 11;

  static whl_WheelRenderer* Get();
  // The renderer if it exists, else null.
  static whl_WheelRenderer* Made();
  static void Destroy();
  // host: forgets the previous machine's renderer.
  static void ForgetMachine();
  // The time value glows note when switched on (the frame timer's).
  static float Now();

  void Register(whl_Wheel* wheel);
  void Unregister(whl_Wheel* wheel);
  void SetPaused(int paused) { m_Paused = paused; }
  int IsPaused() const { return m_Paused; }

  // scn_SceneObject: the levels and glows of every wheel, unless paused.
  void Update() override;
  // scn_Renderable: the main pass and the mirror pass.
  void Draw() override;
  void DrawMirror() override;

  // Classification of one wheel for the current view (main pass: it joins the frame's
  // list of its kind).
  void Classify(whl_Wheel* wheel, bool mainPass);
  // Spreads the detail levels of a list sorted by level and distance, continuing from
  // the running level and count.
  static void SpreadLevels(std::vector<whl_Wheel*>& list, int& level, int& count);
  // The rim face for a spin delta: 0 sharp, 1 blurred, 2 more blurred.
  static int RimFace(float spinDelta);

  const std::vector<whl_Wheel*>& Wheels() const { return m_Wheels; }
  const std::vector<whl_Wheel*>& DrawList() const { return m_DrawList; }
  const std::vector<whl_Wheel*>& GhostList() const { return m_GhostList; }
  bool HasModel() const { return m_pModelData != nullptr; }
  const char* StyleName(int style) const { return m_StyleNames[style]; }
  // The two distance tables (square roots of the table values).
  static float DistanceTable(int row, int level);

 private:
  whl_WheelRenderer();
  ~whl_WheelRenderer() override;
  void LoadNames();
  void LoadModel();
  // The tread, overlay, rim and glow passes over the frame's lists, and the mirror's
  // tread pass (whl_WheelRenderer_Draw.cpp).
  void DrawPasses();
  void DrawMirrorPass();

  std::vector<whl_Wheel*> m_Wheels;
  std::vector<whl_Wheel*> m_DrawList;
  std::vector<whl_Wheel*> m_GhostList;
  char m_StyleNames[kStyles][32] = {};
  std::uint8_t* m_pModelData = nullptr;  // the file, in console memory
  whl_WheelModel m_Model;
  int m_Paused = 0;

  // Textures (texture cache handles, null when missing).
  void LoadTextures();
  void ReleaseTextures();
  enum Tread {
    kDry, kDryDirty, kDryGrassy, kWet, kWetDirty, kWetGrassy, kWetBlur, kWetDirtyBlur, kWetGrassyBlur,
    kDrySpec, kWetSpec, kTreads
  };
  gfx_Texture* m_pHotRim = nullptr;
  gfx_Texture* m_pTreads[kTreads] = {};
  gfx_Texture* m_pRims[kStyles][3] = {};
  // The rim state and the glow state (GS register packets).
  void* m_pRimState = nullptr;
  void* m_pGlowState = nullptr;
  // The glow quads' packet, rebuilt per wheel in the frame's packet half.
  const void* GlowPacket(const whl_Wheel& wheel);
  // The packet of one block of the wheel model (axle, level, block 0 tread, 1 rim).
  const void* Packet(int axle, int level, int block) const;
  const gfx_Texture* TreadTexture(const whl_Wheel& wheel) const;
  const gfx_Texture* OverlayTexture(const whl_Wheel& wheel) const;
  void DrawList(const std::vector<whl_Wheel*>& list, bool ghost);
  // What the last frame drew, for the tests: wheels of each pass.
  int m_DrawnTreads = 0, m_DrawnOverlays = 0, m_DrawnRims = 0, m_DrawnGlows = 0;

 public:
  int DrawnTreads() const { return m_DrawnTreads; }
  int DrawnOverlays() const { return m_DrawnOverlays; }
  int DrawnRims() const { return m_DrawnRims; }
  int DrawnGlows() const { return m_DrawnGlows; }
};
