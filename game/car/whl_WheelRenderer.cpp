/*
 * Implements the wheel renderer's single instance, its file loading and the per-frame choice of
 * what to draw. Get creates the renderer on first use, and its constructor loads the style names,
 * the model and the textures in that order. Update runs every wheel's level and glow update unless
 * paused. Draw classifies each registered wheel for the current view, puts visible ones into an
 * ordinary or a ghost list, sorts each list by level then distance, and spreads levels across both
 * lists with one running count before issuing the passes. DrawMirror only places and lights the
 * wheels.
 */
#include "game/car/whl_WheelRenderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_LineReader.h"
#include "core/files/io_Stream.h"
#include "core/maths/math_Float.h"
#include "core/memory/mem_Heap.h"
#include "core/system/sys_FrameTimer.h"
#include "game/car/whl_Wheel.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/scene/scn_Scene.h"

namespace {

// The one renderer instance. Destroy deletes it; ForgetMachine only drops the pointer.
whl_WheelRenderer* s_pRenderer = nullptr;

constexpr const char kNamesFile[] = "tyres\\release\\wheelnames.ini";
constexpr const char kModelFile[] = "tyres\\release\\wheelandspecnew.whl";

// The two distance tables, as read (squared distances).
constexpr float kDistances[2][whl_WheelModel::kLevels] = {
    {0.0f, 20.833334f, 41.666668f, 83.33334f, 166.66667f, 250.0f, 291.66668f, 333.33334f, 375.0f, 416.6667f,
     458.33334f, 500.0f},
    {0.0f, 41.666668f, 83.33334f, 166.66667f, 333.33334f, 500.0f, 583.3334f, 666.6667f, 750.0f, 833.3334f,
     916.6667f, 1000.0f},
};

// The wheel's box for the view test: x +-0.381, y and z +-0.3302.
constexpr Vec4 kBox[8] = {
    {-0.381f, -0.3302f, -0.3302f, 1.0f}, {0.381f, -0.3302f, -0.3302f, 1.0f}, {-0.381f, 0.3302f, -0.3302f, 1.0f},
    {0.381f, 0.3302f, -0.3302f, 1.0f},   {-0.381f, -0.3302f, 0.3302f, 1.0f}, {0.381f, -0.3302f, 0.3302f, 1.0f},
    {-0.381f, 0.3302f, 0.3302f, 1.0f},   {0.381f, 0.3302f, 0.3302f, 1.0f},
};

// Assembles the value byte by byte, so the result does not depend on the host's byte order.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The same kind set that whl_Glow uses to pick the glow's side.
bool LeftHand(int kind) {
  const int k = kind & 7;
  return k == 0 || k == 3 || k == 4 || k == 7;
}

// A strict ordering by level, then by distance. Used with stable_sort, wheels with equal keys keep
// their registration order.
bool ByLevelThenDistance(const whl_Wheel* a, const whl_Wheel* b) {
  if (a->m_DetailLevel != b->m_DetailLevel) return a->m_DetailLevel < b->m_DetailLevel;
  return a->m_Distance < b->m_Distance;
}

}  // namespace

// Builds the table in a local copy and assigns it only on success, so a failed read leaves model
// untouched. Each block is 16 header bytes followed by its data, and the recorded offset points
// past the header. For example, a first block with n = 32 has its data at offset 16, and the next
// header starts at 48. Bytes after the last block are ignored.
bool whl_ReadWheelModel(const std::uint8_t* data, std::uint32_t size, whl_WheelModel& model, const char* label) {
  whl_WheelModel read;
  std::uint32_t at = 0;
  for (int level = 0; level < whl_WheelModel::kLevels; ++level) {
    for (int block = 0; block < whl_WheelModel::kBlocks; ++block) {
      // at never exceeds size, so this unsigned subtraction cannot wrap.
      if (size - at < 16) {
        std::printf("%s: the file ends inside level %d (block %d)\n", label, level, block);
        return false;
      }
      const std::uint32_t n = Le32(data + at);
      at += 16;
      // Comparing against the remaining bytes, rather than testing at + n, avoids overflowing the
      // unsigned sum.
      if (n > size - at) {
        std::printf("%s: block %d of level %d claims %u bytes, %u are left\n", label, block, level, n, size - at);
        return false;
      }
      if (n % 16 != 0) {
        std::printf("%s: block %d of level %d is %u bytes, not whole quadwords\n", label, block, level, n);
        return false;
      }
      read.blocks[level][block] = whl_WheelModel::Block{at, n};
      at += n;
    }
  }
  model = read;
  return true;
}

// Stops at eleven names, at the reader's end or at a null line. Entries not reached keep what they
// held before, which LoadNames sets to "default".
int whl_ReadWheelNames(io_LineReader& reader, char (&names)[11][32]) {
  int n = 0;
  while (n < 11 && reader.HasMore()) {
    const char* line = reader.ReadLine();
    if (line == nullptr) break;
    // The %.31s format cuts the line to 31 characters and leaves room for the terminator. An empty
    // line gives an empty name.
    std::snprintf(names[n], sizeof names[n], "%.31s", line);
    ++n;
  }
  return n;
}

whl_WheelRenderer* whl_WheelRenderer::Get() {
  if (s_pRenderer == nullptr) s_pRenderer = new whl_WheelRenderer;
  return s_pRenderer;
}

whl_WheelRenderer* whl_WheelRenderer::Made() { return s_pRenderer; }

// Nulling the pointer lets a later Get build a fresh renderer.
void whl_WheelRenderer::Destroy() {
  delete s_pRenderer;
  s_pRenderer = nullptr;
}

// The instance it pointed to is neither deleted nor unregistered; only the pointer is cleared.
void whl_WheelRenderer::ForgetMachine() { s_pRenderer = nullptr; }

float whl_WheelRenderer::Now() { return sys_FrameTimer::GetTime(); }

// The order matters: LoadTextures builds the rim file names from m_StyleNames, so the names must
// be read first.
whl_WheelRenderer::whl_WheelRenderer() : scn_Renderable(kLayer), scn_SceneObject(kLayer) {
  LoadNames();
  LoadModel();
  LoadTextures();
}

whl_WheelRenderer::~whl_WheelRenderer() {
  // Wheels still registered stay as they are; they no longer have a renderer.
  ReleaseTextures();
  // The free is deferred through Scene_FreeAfterFrame because queued frames CALL packets that lie
  // inside this buffer.
  if (m_pModelData != nullptr) Scene_FreeAfterFrame(m_pModelData);
  m_pModelData = nullptr;
}

void whl_WheelRenderer::LoadNames() {
  // Filled first, so styles beyond the lines actually read, or all of them when the file is
  // missing, are named "default".
  for (char(&name)[32] : m_StyleNames) std::snprintf(name, sizeof name, "default");
  io_Stream* stream = fs_FileSystem::Get().Open(kNamesFile);
  if (stream == nullptr) {
    std::printf("whl_WheelRenderer: %s is missing; every wheel style is \"default\"\n", kNamesFile);
    return;
  }
  {
    io_LineReader reader(stream);
    whl_ReadWheelNames(reader, m_StyleNames);
  }
}

void whl_WheelRenderer::LoadModel() {
  int size = 0;
  void* data = fs_FileSystem::Get().Load(kModelFile, &size);
  if (data == nullptr) {
    std::printf("whl_WheelRenderer: %s is missing; no wheels are drawn\n", kModelFile);
    return;
  }
  // A negative size is rejected before the unsigned cast. On failure the buffer is freed and
  // m_pModelData stays null, so HasModel is false and both pass functions return at once.
  if (size < 0 || !whl_ReadWheelModel(static_cast<const std::uint8_t*>(data), static_cast<std::uint32_t>(size), m_Model,
                                       kModelFile)) {
    std::printf("whl_WheelRenderer: %s is damaged; no wheels are drawn\n", kModelFile);
    Mem_Free(data);
    return;
  }
  m_pModelData = static_cast<std::uint8_t*>(data);
}

void whl_WheelRenderer::Register(whl_Wheel* wheel) {
  // Registering a wheel that is already in the list does nothing.
  if (std::find(m_Wheels.begin(), m_Wheels.end(), wheel) == m_Wheels.end()) m_Wheels.push_back(wheel);
}

void whl_WheelRenderer::Unregister(whl_Wheel* wheel) {
  // The wheel is also taken out of this frame's draw and ghost lists, so a wheel destroyed between
  // Draw and the passes is not dereferenced.
  m_Wheels.erase(std::remove(m_Wheels.begin(), m_Wheels.end(), wheel), m_Wheels.end());
  m_DrawList.erase(std::remove(m_DrawList.begin(), m_DrawList.end(), wheel), m_DrawList.end());
  m_GhostList.erase(std::remove(m_GhostList.begin(), m_GhostList.end(), wheel), m_GhostList.end());
}

void whl_WheelRenderer::Update() {
  // While paused, the alphas hold their values and glows stop fading.
  if (m_Paused) return;
  for (whl_Wheel* wheel : m_Wheels) wheel->UpdateLevels();
}

// The tables hold squared distances, so this returns a plain distance. For example, row 0, level 5
// gives sqrt(250) ≈ 15.81.
float whl_WheelRenderer::DistanceTable(int row, int level) { return Float_Sqrt(kDistances[row][level]); }

int whl_WheelRenderer::RimFace(float spinDelta) {
  // The second threshold is twice the first. For example, a spin delta of 0.15 gives face 1.
  if (spinDelta <= 0.10471975f) return 0;
  if (spinDelta <= 0.2094395f) return 1;
  return 2;
}

// The mirror pass also calls this with mainPass false: the wheel is placed, culled and lit, but
// not listed and given no new level.
void whl_WheelRenderer::Classify(whl_Wheel* wheel, bool mainPass) {
  // The model is turned for its side of the car, then placed by the spin matrix.
  if (LeftHand(wheel->TyreKind())) {
    Matrix44 side = Matrix44::kIdentity;
    // Negating x and z is a half-turn about the model's y axis, which faces the model outward on
    // the left-hand wheels.
    side.m[0][0] = -1.0f;
    side.m[2][2] = -1.0f;
    wheel->m_DrawMatrix = wheel->m_SpinMatrix;
    Matrix44::PreMultiply(wheel->m_DrawMatrix, side);
  } else {
    wheel->m_DrawMatrix = wheel->m_SpinMatrix;
  }
  wheel->m_Hidden = wheel->m_Shown ? 0 : 1;
  wheel->m_Clip = 0;
  if (wheel->m_Shown) {
    // With no current view there is no culling. A result of 2 hides the wheel and skips its
    // lighting; a result of 1 marks it for clipped drawing.
    const int clip = gfx_RenderQueue::GetCurrentView() != nullptr ? gfx_RenderQueue::ClipBox(kBox, wheel->m_DrawMatrix) : 0;
    if (clip == 2) {
      wheel->m_Hidden = 1;
      return;
    }
    if (clip == 1) wheel->m_Clip = 1;
  }
  if (wheel->m_Hidden) return;
  const Vec4 position{wheel->m_DrawMatrix.m[3][0], wheel->m_DrawMatrix.m[3][1], wheel->m_DrawMatrix.m[3][2], 1.0f};
  // Light 255 gives 1.99, which is capped to 1. Light 64 gives 0.5.
  const float level = static_cast<float>(wheel->m_LightLevel) / 128.0f;
  scn_Scene::Get()->ComputeLighting(position, wheel->m_LightMatrix, wheel->m_LightColour, 1, level < 1.0f ? level : 1.0f);
  if (!mainPass) return;
  (wheel->m_GhostWheel ? m_GhostList : m_DrawList).push_back(wheel);
  const gfx_View* view = gfx_RenderQueue::GetCurrentView();
  float distance = 0.0f;
  if (view != nullptr) {
    const Matrix44& camera = view->GetMatrix();
    const float dx = camera.m[3][0] - position.x, dy = camera.m[3][1] - position.y, dz = camera.m[3][2] - position.z;
    // A larger g_DetailFactor shrinks the scaled distance, so finer levels reach further out. At
    // factor 1 the last term is 1. With no view the distance stays 0, which gives level 0.
    distance = Float_Sqrt(dx * dx + dy * dy + dz * dz) * (view->GetScale() * 2.1568105f) * (2.0f - g_DetailFactor);
  }
  wheel->m_Distance = distance;
  // Row 1 doubles every threshold, so those wheels keep each level out to twice the distance.
  const int row = wheel->m_DetailRow != 0 ? 1 : 0;
  int chosen = 0;
  // Picks the highest level whose threshold is below the distance. For example, on row 0 at
  // distance 16: level 6 needs more than 17.08, but level 5 (15.81) passes, so the level is 5.
  // Level 0 is kept only up to about 4.56.
  for (int n = kMaxLevel; n >= 1; --n) {
    if (DistanceTable(row, n) < distance) {
      chosen = n;
      break;
    }
  }
  wheel->m_DetailLevel = chosen;
}

// Walks a sorted list. Each wheel at or below the running level is raised to it and counted. After
// a third wheel on a level, the level steps up by one. A wheel already coarser moves the running
// level up to its own and restarts the count without being counted. For example, four level-0
// wheels end as 0, 0, 0, 1. Once the running level reaches kMaxLevel, every later wheel is set to
// kMaxLevel.
void whl_WheelRenderer::SpreadLevels(std::vector<whl_Wheel*>& list, int& level, int& count) {
  for (whl_Wheel* wheel : list) {
    if (wheel->m_DetailLevel <= level) {
      wheel->m_DetailLevel = level;
      ++count;
    }
    if (level < kMaxLevel) {
      if (wheel->m_DetailLevel > level) {
        level = wheel->m_DetailLevel < kMaxLevel ? wheel->m_DetailLevel : kMaxLevel;
        count = 0;
      } else if (count >= 3) {
        ++level;
        count = 0;
      }
    }
  }
}

void whl_WheelRenderer::Draw() {
  if (m_Wheels.empty()) return;
  m_DrawList.clear();
  m_GhostList.clear();
  for (whl_Wheel* wheel : m_Wheels) Classify(wheel, true);
  int level = 0;
  int count = 0;
  // The ghost list continues from the ordinary list's running level and count, so no ghost ends
  // finer than the ordinary list's last running level.
  std::stable_sort(m_DrawList.begin(), m_DrawList.end(), ByLevelThenDistance);
  SpreadLevels(m_DrawList, level, count);
  std::stable_sort(m_GhostList.begin(), m_GhostList.end(), ByLevelThenDistance);
  SpreadLevels(m_GhostList, level, count);
  DrawPasses();
}

void whl_WheelRenderer::DrawMirror() {
  // Unlike Draw, this keeps the lists and levels from the last main pass; the mirror pass draws
  // every unhidden registered wheel at kMaxLevel.
  for (whl_Wheel* wheel : m_Wheels) Classify(wheel, false);
  DrawMirrorPass();
}
