// The scene: the one registry of everything drawn (renderables) and everything stepped
// once a frame (scene objects), kept in 30 render layers in a fixed draw order.
//
// The render device's frame end updates the objects: those of the synchronised layers
// under the layer's semaphore (so the hardware never reads a layer's packets while the
// main thread rewrites them), those of the asynchronous layers after the wait for the
// previous frame's chain. A camera draws the layers through the scene. The scene also
// keeps the track's light grid, ten tint colours, the lighting of lit models and a small
// GS state packet whose blend level it animates.
//
// Renderables and scene objects register themselves in their base constructors and
// leave in their base destructors; the scene owns neither. Main thread only.
#pragma once

#include <vector>

#include "platform/ee/eetypes.h"
#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_SceneObject.h"

struct Matrix44;
struct Vec4;
class gfx_View;
class LandscapeRenderable;

// What lights the scene's lit objects: the sun's light direction and the track wetness.
// The trackside world's weather supplies them (scn_Scene::SetLightSource); without a
// source the scene lights from straight ahead, (0, 0, -1), on a dry track.
class scn_LightSource {
 public:
  virtual ~scn_LightSource() = default;
  // The light direction (four floats; x, y and z are used).
  virtual const float* GetSunDirection() const = 0;
  // The track wetness, 0 dry to 1 wet.
  virtual float GetWetness() const = 0;
};

// The render layers, in draw order.
enum scn_Layer : s32 {
  LAYER_BACKDROP = 0,
  LAYER_SKY = 1,
  LAYER_PODIUM = 2,
  LAYER_LANDSCAPE = 3,
  LAYER_SCENERY = 4,
  LAYER_RACINGLINE = 5,
  LAYER_HEATWAVE = 6,
  LAYER_SUN = 7,
  LAYER_LODMESHES = 8,
  LAYER_ACTORS = 9,
  LAYER_LODMESH = 10,
  LAYER_LODMESHFX = 11,
  LAYER_WHEELS = 12,
  LAYER_MARSHAL = 13,
  LAYER_CROWD = 14,
  LAYER_PITCREW = 15,
  LAYER_SKIDTRAILS = 16,
  LAYER_COCKPIT = 17,
  LAYER_SHADOWS = 18,
  LAYER_FOG = 19,
  LAYER_RAIN = 20,
  LAYER_SUNGLOW = 21,
  LAYER_PARTICLES = 22,
  LAYER_SKOTIMER = 23,
  LAYER_TRANSLUCENT = 24,
  LAYER_OVERLAYBACK = 25,
  LAYER_OVERLAY3D = 26,
  LAYER_OVERLAYFORE = 27,
  LAYER_OVERLAYFADER = 28,
  LAYER_DEBUG = 29,
};
inline constexpr int kRenderLayerCount = 30;

// 1 for the layers whose draw is bracketed by marks and whose objects are updated under
// the layer's semaphore (1, 2, 12, 13, 16, 18, 22, 24, 27).
extern const s32 g_SyncLayers[kRenderLayerCount];
// 1 for the layers whose objects the asynchronous update steps (15, 17, 26, 29).
extern const s32 g_AsyncLayers[kRenderLayerCount];
// The layer's name; "?" for a number outside 0-29.
const char* scn_LayerName(int layer);
inline bool scn_ValidLayer(int layer) { return layer >= 0 && layer < kRenderLayerCount; }

class scn_Scene {
 public:
  static constexpr int kTintCount = 10;
  static constexpr int kLightGridBytes = 65536;

  // The scene, constructed on first use.
  static scn_Scene* Get();
  // Destroys the scene (program exit).
  static void Destroy();
  // host: forgets the previous machine's scene and light source (their memory went with
  // that machine), so the next Get builds a fresh one.
  static void ForgetMachine();
  // The source ComputeLighting reads, or null for the default light. Independent of the
  // scene's own lifetime: the source may exist before the scene does.
  static void SetLightSource(scn_LightSource* source);
  static scn_LightSource* GetLightSource();
  // The message for a layer number outside 0-29 handed to the scene by caller.
  static void ReportBadLayer(const char* caller, int layer);

  // Append to the list of the object's layer. An object whose layer is outside 0-29 is
  // refused with a message and not registered.
  void AddRenderable(scn_Renderable* renderable);
  void AddObject(scn_SceneObject* object);
  // Remove the first entry equal to the pointer; the others keep their order. An object
  // that is not in the list leaves the list unchanged.
  void RemoveRenderable(scn_Renderable* renderable);
  void RemoveObject(scn_SceneObject* object);

  // DrawLayers (view, 0, 29).
  void Draw(gfx_View* view);
  // Draws layers first..last in order (nothing while "render" is 0): a synchronised
  // layer with renderables is bracketed by Mark (0x5000 + L) and Mark (0x6000 + L); an
  // empty layer gets no marks. The range is clamped to 0-29.
  void DrawLayers(gfx_View* view, int first, int last);
  // The mirror pass over all 30 layers (nothing while the mirror switch is 0).
  void DrawMirror();
  // Mirror switch = 1 if it was not 1, else 0; returns the new value.
  int ToggleMirror();

  // The synchronised layers of the range that have objects: each under its layer's
  // semaphore, with a data-cache write-back before the semaphore is released.
  void UpdateSync(int first, int last);
  // The blend step, then the objects of the asynchronous layers of the range.
  void UpdateAsync(int first, int last);

  // The track's landscape: LoadLandscape destroys the current one, if any, and loads the
  // landscape files of path; 1, or 0 (no landscape then) when they are refused, the
  // refused file's name then in refused when given (size bytes). FreeLandscape destroys
  // it. The scene owns it.
  int LoadLandscape(const char* path, char* refused = nullptr, int size = 0);
  void FreeLandscape();
  LandscapeRenderable* GetLandscape() const { return m_pLandscape; }

  // Copies 65536 bytes into the light grid.
  void SetLightGrid(const u8* bytes);
  const u8* GetLightGrid() const { return m_pLightGrid; }
  // Reads the ten tints from "particle\" + dustFile (the track's "DustFile" value, at
  // most 255 characters); nothing for a null name. Each of ten lines holds "%f %f %f"
  // (0-255); lines the file does not have (all of them when it is missing) give white.
  void LoadTintFile(const char* dustFile);
  // Tint index (0-9): three floats, red, green, blue, 0-1. Null for another index.
  const float* GetTint(int index) const;

  // The lighting of one lit object, from the light source: writes the sun direction and
  // the ambient level into lightMatrix (row 0 x, row 1 x, row 2 x, row 3 x/y/z) and the
  // diffuse level into the colour's x, y and z; nothing else of either.
  void ComputeLighting(const Vec4& position, Matrix44& lightMatrix, Vec4& colour, int useGrid, float level);

  const char* GetLayerName(int layer) const { return scn_LayerName(layer); }
  const char* GetLayerName(const scn_Renderable* renderable) const { return scn_LayerName(renderable->GetLayer()); }
  const char* GetLayerName(const scn_SceneObject* object) const { return scn_LayerName(object->GetLayer()); }

  // Read-only views of the lists (tests, debugging); removed entries are skipped.
  std::vector<scn_Renderable*> DrawList(int layer) const;
  std::vector<scn_SceneObject*> UpdateList(int layer) const;

  // The blend packet (a detached packet of GS register writes) that blended geometry
  // CALLs, and its animated level. The client car writes direction and ceiling.
  u8* GetBlendPacket() const { return m_pBlendPacket; }
  s32 m_BlendDirection = 0;  // 0 idle, +1 rising, -1 falling
  s32 m_BlendLevel = 24;
  s32 m_BlendCeiling = 24;

  // Console variables of zone "scn" (booleans are s32); the scene itself reads only
  // "render".
  s32 m_ColorKey = 0;
  s32 m_Bilinear = 1;
  s32 m_Cull = 1;
  s32 m_WireFrame = 0;
  s32 m_Lighting = 1;
  float m_Radius = 500.0f;
  s32 m_Render = 1;
  s32 m_Draw = 1;
  float m_MipLod = 0.0f;
  float m_NearLod = 1200.0f;
  float m_FarLod = 5000.0f;

 private:
  scn_Scene();
  ~scn_Scene();

  // A list walked by position. While a walk runs, a removal leaves a null entry (compacted
  // when the last walk ends) and an addition lands behind the walk's end, so a change made
  // by an object's Draw or Update neither skips nor repeats an entry nor reads a freed one.
  template <typename T>
  struct List {
    std::vector<T*> items;
    bool holes = false;
  };
  template <typename T>
  void Append(List<T>& list, T* item);
  template <typename T>
  void Erase(List<T>& list, T* item);
  template <typename T, typename F>
  void Walk(List<T>& list, F&& visit);
  void EndWalk();

  float m_Tints[kTintCount][3];
  s32 m_Mirror = 1;
  u8* m_pBlendPacket = nullptr;
  u32 m_BlendWriteAddress = 0;  // the alpha block, through the uncached alias
  float m_LastBlendStep = 0.0f;
  List<scn_Renderable> m_DrawLists[kRenderLayerCount];
  List<scn_SceneObject> m_UpdateLists[kRenderLayerCount];
  u8* m_pLightGrid = nullptr;
  LandscapeRenderable* m_pLandscape = nullptr;
  int m_Walking = 0;
};
