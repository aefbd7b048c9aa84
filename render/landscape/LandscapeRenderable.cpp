/*
 * Loads a track's landscape and draws it each frame. The split form reads the header from .co1,
 * the tree blob from .co2, and the textures and lights from .co3; the single form reads all of
 * these from .cod. Root offsets, texture count and each tree are checked before the trees are
 * bound on the loader queue and the two render-state packets are built. Drawing clears the shared
 * landscape item list, and LandscapeTree_Draw fills it during passes over the six roots, with
 * g_LandscapeClipMask set before the passes. The backdrop items, which come first, are emitted
 * through the camera-placed matrix and the rest after the program is selected again.
 */
#include "render/landscape/LandscapeRenderable.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/memory/mem_Heap.h"
#include "core/system/TrackIndex.h"
#include "core/system/sys_LoaderQueue.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/landscape/LandscapeTree.h"
#include "render/light/light_List.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/Texture.h"
#include "render/texture/TextureRegisters.h"
#include "render/texture/gfx_TextureRecord.h"

// When nonzero, BandLimits narrows the near band by field of view; when zero, only the track-1
// case below can change the bands.
s32 g_LandscapeFovAdjust = 1;

namespace {

// The trees' preparation arguments, roots 0 to 5.
constexpr int kFixFlag[LandscapeRenderable::kRootCount] = {1, 1, 0, 1, 1, 1};
// Indexed by root and passed to LandscapeTree_Init as its last two arguments.
constexpr int kNoCull[LandscapeRenderable::kRootCount] = {1, 0, 0, 0, 0, 0};
constexpr float kInvAtanHalf = 2.1568105f;  // 1 / atan(0.5)
constexpr u32 kMaskNoNear = 0x156;
constexpr u32 kMaskNoFar = 0x155;
constexpr u32 kMaskMirrorBackdrop = 0x154;
constexpr int kMaxTextures = 255;  // texture lists name them by one byte

// Carries Prepare's result out of the loader-queue callback. It lives on the stack, and ok is read
// as soon as Push returns.
struct PrepareJob {
  LandscapeRenderable* landscape;
  int ok;
};

}  // namespace

LandscapeRenderable::LandscapeRenderable() : scn_Renderable(LAYER_LANDSCAPE) {}

// Returns the new landscape, or null after a refusal, having copied into refused, truncated to
// size, the name of the file that was being read.
LandscapeRenderable* LandscapeRenderable::Load(const char* path, char* refused, int size) {
  auto* landscape = new LandscapeRenderable;
  char file[kFileNameSize] = {};
  if (!landscape->Read(path, file)) {
    // On stderr, as every report of a landscape file that is missing or damaged: the
    // track has no scenery without it.
    std::fprintf(stderr, "Landscape: %s is refused\n", path);
    if (refused != nullptr && size > 0) std::snprintf(refused, static_cast<std::size_t>(size), "%s", file);
    delete landscape;
    return nullptr;
  }
  return landscape;
}

int LandscapeRenderable::Read(const char* path, char (&file)[kFileNameSize]) {
  // file names the file being read, so that a refusal can name it.
  const auto name = [&](const char* extension) { std::snprintf(file, sizeof file, "%s%s", path, extension); };
  fs_FileSystem& files = fs_FileSystem::Get();
  io_Stream* stream = files.OpenWithExtension(path, ".co1");
  // Split form exactly when the .co1 file opens; .cod is tried only otherwise.
  const bool split = stream != nullptr;
  if (!stream) stream = files.OpenWithExtension(path, ".cod");
  // mend: when neither file opened, the header was read from no stream at all; the
  // landscape is now refused.
  if (!stream) {
    name(".co1 (or .cod)");
    std::fprintf(stderr, "Landscape: neither %s.co1 nor %s.cod opens\n", path, path);
    return 0;
  }
  s32 header[kHeaderWords];
  const char* form = split ? ".co1" : ".cod";
  // Refusals about the blob or its trees name .co2 in the split form and .cod otherwise.
  const char* const blobForm = split ? ".co2" : ".cod";
  name(form);
  if (stream->Available() < static_cast<int>(sizeof header)) {
    std::fprintf(stderr, "Landscape: %s%s ends inside its header\n", path, form);
    delete stream;
    return 0;
  }
  stream->Read(header, sizeof header);
  // Word 2 is the texture count, words 3 onward are the root offsets, and in the single form word
  // 1 is the blob size.
  const s32 textureCount = header[2];
  if (textureCount < 0 || textureCount > kMaxTextures) {
    std::fprintf(stderr, "Landscape: %s%s names %d textures\n", path, form, textureCount);
    delete stream;
    return 0;
  }
  // In the split form the .co1 stream supplies only the header.
  if (split) {
    delete stream;
    stream = nullptr;
    name(".co2");
    int size = 0;
    m_pBlob = static_cast<u8*>(files.Load((std::string(path) + ".co2").c_str(), &size));
    m_BlobBytes = size;
    if (!m_pBlob) {
      std::fprintf(stderr, "Landscape: %s.co2 does not open\n", path);
      return 0;
    }
    // The trees' corners are read as quadwords: a blob off its quadword is moved.
    if (reinterpret_cast<std::uintptr_t>(m_pBlob) % 16 != 0) {
      // At least 16 bytes are allocated, so even an empty blob gets an aligned buffer.
      u8* aligned = static_cast<u8*>(Mem_AllocAligned(std::max(size, 16), 16));
      std::memcpy(aligned, m_pBlob, static_cast<std::size_t>(size));
      Mem_Free(m_pBlob);
      m_pBlob = aligned;
    }
    name(".co3");
    stream = files.OpenWithExtension(path, ".co3");
    if (!stream) {
      std::fprintf(stderr, "Landscape: %s.co3 does not open\n", path);
      return 0;
    }
    form = ".co3";
  } else {
    const s32 size = header[1];
    // The blob must be non-empty and fit in what the stream still holds.
    if (size <= 0 || size > stream->Available()) {
      std::fprintf(stderr, "Landscape: %s.cod holds a blob of %d bytes with %d left\n", path, size,
                   stream->Available());
      delete stream;
      return 0;
    }
    m_pBlob = static_cast<u8*>(Mem_AllocAligned(size, 16));
    m_BlobBytes = size;
    stream->Read(m_pBlob, size);
  }
  for (int r = 0; r < kRootCount; ++r) {
    const s32 offset = header[3 + r];
    // Each root must leave room for a whole tree header and sit on a quadword: in a 4096-byte
    // blob, offset 32 passes and offset 40 is refused.
    if (offset < 0 || offset > m_BlobBytes - kLandscapeTreeHeaderBytes || offset % 16 != 0) {
      name(blobForm);
      std::fprintf(stderr, "Landscape: %s: root %d's offset %d lies outside the blob of %d bytes\n", path, r, offset,
                   m_BlobBytes);
      delete stream;
      return 0;
    }
    m_Roots[r] = m_pBlob + offset;
  }
  // m_TextureCount counts only the textures read so far, so a failure on the third names texture
  // 2.
  if (!ReadTextures(stream, textureCount)) {
    std::fprintf(stderr, "Landscape: %s%s: texture %d of %d is damaged\n", path, form, m_TextureCount, textureCount);
    delete stream;
    return 0;
  }
  if (stream->Available() > 0) {
    // Lights that fail to parse are reported, but the landscape is still accepted.
    if (!light_List::Get()->Parse(stream)) std::fprintf(stderr, "Landscape: %s%s: its lights are damaged\n", path, form);
  } else {
    light_List::Get()->Load(path);  // a missing ".lit" leaves the track without lights
  }
  delete stream;

  name(blobForm);
  // Trees are checked only after the textures are read, so that m_TextureCount is known when each
  // tree is checked.
  for (int r = 0; r < kRootCount; ++r) {
    if (!LandscapeTree_Check(m_pBlob, m_BlobBytes, static_cast<int>(m_Roots[r] - m_pBlob), m_TextureCount)) {
      std::fprintf(stderr, "Landscape: %s: tree %d is damaged\n", path, r);
      return 0;
    }
  }
  PrepareJob job{this, 0};
  sys_LoaderQueue::Get().Push(
      [](void* argument) {
        auto* j = static_cast<PrepareJob*>(argument);
        j->ok = j->landscape->Prepare();
        return j->ok;
      },
      &job);
  if (!job.ok) {
    std::fprintf(stderr, "Landscape: %s: a tree's packets do not bind\n", path);
    return 0;
  }
  // The state packets are built only once every tree has bound.
  BuildStatePackets();
  return 1;
}

int LandscapeRenderable::ReadTextures(io_Stream* stream, int count) {
  // At least one pointer is allocated, so a landscape with no textures still has a list.
  m_pTextures = static_cast<gfx_TextureRecord**>(Mem_Alloc(static_cast<int>(sizeof(gfx_TextureRecord*)) *
                                                           std::max(count, 1)));
  m_TextureCount = 0;
  for (int i = 0; i < count; ++i) {
    gfx_TextureRecord* t = Texture_ReadEmbedded(stream, kTextureSlotBase);
    if (!t) return 0;
    m_pTextures[m_TextureCount++] = t;
  }
  return 1;
}

int LandscapeRenderable::Prepare() {
  // The binding is reset on each call, then points at the landscape's texture list.
  m_Binding = tm_ModelRecord{};
  m_Binding.textureCount = m_TextureCount;
  m_Binding.managed = 1;
  m_Binding.textures = m_pTextures;
  // The vertices' colours are lit by the noise map while the trees' packets are bound;
  // the scene keeps it as the track's light grid.
  const u8* noise = LandscapeTree_NoiseMap();
  if (noise) scn_Scene::Get()->SetLightGrid(noise);
  TextureManager_SetLightingMap(noise);
  int ok = 1;
  // Binding stops at the first tree that fails; the lighting map is cleared afterwards in either
  // case.
  for (int r = 0; r < kRootCount && ok; ++r)
    ok = LandscapeTree_Init(m_Roots[r], m_pBlob, m_BlobBytes, &m_Binding, kFixFlag[r], kNoCull[r]);
  TextureManager_SetLightingMap(nullptr);
  return ok;
}

// Builds one render-state packet and keeps two copies side by side: copy 0 as built, and copy 1
// with its test register rewritten.
void LandscapeRenderable::BuildStatePackets() {
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  b->SetAlpha(0, 1, 0, 1, 0);
  // The builder's size just before SetTest is where copy 1's replacement test word is written.
  const int testOffset = b->GetSize();
  b->SetTest(1, 5, 126, 1, 0, 0, 1, 3);
  b->SetClamp(0, 0);
  b->EndGsRegs();
  b->EndTag();
  b->End();
  // Rounded down to a multiple of 16 so that the second copy starts on a quadword.
  const int size = b->GetPacket().size & ~15;
  u8* packet = static_cast<u8*>(b->Detach());
  m_StatePacketBytes = size;
  m_pStatePackets = static_cast<u8*>(Mem_AllocAligned(2 * size, 16));
  std::memcpy(m_pStatePackets, packet, static_cast<std::size_t>(size));
  std::memcpy(m_pStatePackets + size, packet, static_cast<std::size_t>(size));
  ::operator delete(packet);
  // Copy 1: alpha test off, depth still GREATER.
  const u64 test = gfx::GsTest({.ate = 0, .atst = 0, .aref = 1, .afail = 1, .date = 0, .datm = 0, .zte = 1, .ztst = 3});
  std::memcpy(m_pStatePackets + size + testOffset, &test, 8);
}

LandscapeRenderable::~LandscapeRenderable() {
  TextureManager_ClearMonitorList();
  for (int i = 0; i < m_TextureCount; ++i) Texture_Release(m_pTextures[i]);
  Mem_Free(m_pTextures);
  Scene_FreeAfterFrame(m_pBlob);
  // The blob and state packets are released only after the frame, since queued draws may still use
  // them.
  Scene_FreeAfterFrame(m_pStatePackets);
  light_List::Get()->DeleteAll();
  LandscapeItem_Free();
}

const void* LandscapeRenderable::StatePacket(int copy) const {
  // Any nonzero copy selects the second packet; before the packets are built this is null.
  return m_pStatePackets ? m_pStatePackets + (copy ? m_StatePacketBytes : 0) : nullptr;
}

// With the fov adjustment, a field of view of atan(0.5) leaves the near distance at its value, and
// one of twice that cuts it to a third; both distances are then scaled by 0.8. For example, near
// 100 and far 500 at fov atan(0.5) give 80 and 400; a detail factor of 0.5 then gives a near band
// of 80 * 0.7 = 56 and a far band of 400 * 0.8 = 320.
void LandscapeRenderable::BandLimits(float nearDistance, float farDistance, float fov, float cameraX, float cameraZ,
                                     float* nearBand, float* farBand) {
  float b = nearDistance, c = farDistance;
  if (g_LandscapeFovAdjust) {
    b = b - b * (kInvAtanHalf * fov - 1.0f) * 0.6666667f;
    b *= 0.8f;
    c *= 0.8f;
  } else if (g_TrackIndex == 1) {
    const float dx = cameraX + 70.0f, dz = cameraZ + 510.0f;
    // Without the fov adjustment, on track 1 within 60 units of (-70, -510), the bands become 350
    // and 650 before the detail scaling.
    if (dx * dx + dz * dz < 60.0f * 60.0f) {
      b = 350.0f;
      c = 650.0f;
    }
  }
  const float d = g_DetailFactor;
  *nearBand = b * std::max(d, 0.7f);
  *farBand = c * std::min(1.0f, std::max(d + 0.3f, 0.7f));
}

// Rebuilds the shared frustum for the given distances and appends root's visible items to the item
// list, with the view's translation row as the camera.
void LandscapeRenderable::Pass(const gfx_View* view, int root, float nearDistance, float farDistance) {
  gfx_Frustum::Build(m_Frustum, view->GetMatrix(), nearDistance, farDistance, view->GetFov());
  const Vec4 eye = Matrix44::GetRow(view->GetMatrix(), 3);
  const float camera[3] = {eye.x, eye.y, eye.z};
  LandscapeTree_Draw(m_Roots[root], camera, m_Frustum);
}

void LandscapeRenderable::Emit(const LandscapeItem& item) {
  // An item's textures are a zero-terminated list of 1-based indices; each is made resident before
  // the item's packet is called.
  for (const u8* t = item.textures; *t != 0; ++t) gfx_RenderQueue::EnsureResident(m_pTextures[*t - 1]);
  gfx_RenderQueue::CallProgramPacket(item.packet, item.clipFlag);
}

void LandscapeRenderable::EmitItems(int first, int last) {
  const LandscapeItem* items = LandscapeItem_Items();
  for (int i = first; i < last; ++i) Emit(items[i]);
}

// Returns how many items the backdrop pass added; those come first in the list. Root 1 runs from
// the near band to the far band, roots 2, 4 and 5 from the view's near to the near band, and root
// 3 from the view's near to the far band.
int LandscapeRenderable::Collect(const gfx_View* view) {
  LandscapeItem_Clear();
  const Vec4 eye = Matrix44::GetRow(view->GetMatrix(), 3);
  const float n = view->GetNear();
  float b = 0.0f, c = 0.0f;
  BandLimits(m_NearBand, m_FarBand, view->GetFov(), eye.x, eye.z, &b, &c);
  Pass(view, 0, b, g_FarDistance);
  const int backdrop = LandscapeItem_Count();
  g_LandscapeClipMask = kMaskNoNear;
  Pass(view, 1, b, c);
  g_LandscapeClipMask = kMaskNoFar;
  Pass(view, 2, n, b);
  Pass(view, 3, n, c);
  Pass(view, 4, n, b);
  Pass(view, 5, n, b);
  return backdrop;
}

void LandscapeRenderable::PlaceAtCamera(const gfx_View* view) {
  const Vec4 eye = Matrix44::GetRow(view->GetMatrix(), 3);
  // Only the camera's x and z are copied, so the backdrop follows the camera across the ground but
  // not in height.
  Matrix44::SetRow(m_Matrix, 3, Vec4{eye.x, 0.0f, eye.z, 1.0f});
}

void LandscapeRenderable::Draw() {
  gfx_View* view = gfx_RenderQueue::GetCurrentView();
  if (!view) {
    LandscapeItem_Clear();
    return;
  }
  // The backdrop (root 0) is written relative to the camera: its items are drawn through
  // the landscape matrix, whose row 3 is the camera's x and z; selecting the program
  // again then runs the world set-up, which puts the identity back for the other trees.
  // mend: the matrix stayed the identity throughout, so the backdrop stood at the world's
  // origin instead of around the camera.
  PlaceAtCamera(view);
  gfx_RenderQueue::SetTransform(m_Matrix, 0, 1);
  gfx_RenderQueue::Call(StatePacket(0));
  const int backdrop = Collect(view);
  // Set again after Collect, just before the backdrop items are emitted.
  gfx_RenderQueue::SetTransform(m_Matrix, 0, 1);
  EmitItems(0, backdrop);
  gfx_RenderQueue::SetMicroProgram(0, 1);
  EmitItems(backdrop, LandscapeItem_Count());
  gfx_RenderQueue::Call(StatePacket(1));
}

// The mirror draws only roots 0, 1 and 3, collecting every item before any is emitted.
void LandscapeRenderable::DrawMirror() {
  LandscapeItem_Clear();
  gfx_View* view = gfx_RenderQueue::GetCurrentView();
  if (!view) return;
  const float n = view->GetNear();
  PlaceAtCamera(view);
  gfx_RenderQueue::SetTransform(m_Matrix, 0, 1);
  gfx_RenderQueue::Call(StatePacket(0));
  g_LandscapeClipMask = kMaskMirrorBackdrop;
  Pass(view, 0, n, g_FarDistance);
  const int backdrop = LandscapeItem_Count();
  gfx_RenderQueue::SetMicroProgram(0, 1);
  g_LandscapeClipMask = kMaskNoFar;
  // The far limit runs from half the view's far distance at a detail factor of 0 to all of it at
  // 1.
  const float far = view->GetFar() * (0.5f + 0.5f * g_DetailFactor);
  Pass(view, 1, n, far);
  Pass(view, 3, n, far);

  gfx_RenderQueue::SetTransform(m_Matrix, 0, 1);
  EmitItems(0, backdrop);
  gfx_RenderQueue::SetMicroProgram(0, 1);
  EmitItems(backdrop, LandscapeItem_Count());
  gfx_RenderQueue::Call(StatePacket(1));
}

// Gathers the eight corner points of roots 0, 1, 3, 4 and 5, skipping root 2. If every root is
// skipped, min stays above max.
void LandscapeRenderable::GetBounds(Vec4& min, Vec4& max) const {
  min = Vec4{1e13f, 1e13f, 1e13f, 1.0f};
  max = Vec4{-1e13f, -1e13f, -1e13f, 1.0f};
  for (int r : {0, 1, 3, 4, 5}) {
    const u32* tree = reinterpret_cast<const u32*>(m_Roots[r]);
    if (!tree || tree[2] == 0) continue;  // no root node, no box
    for (int j = 0; j < 8; ++j) {
      // Words 4 to 11 of a tree header hold 32-bit addresses, and the second Vec4 at each is a
      // corner point.
      const Vec4& q = reinterpret_cast<const Vec4*>(static_cast<std::uintptr_t>(tree[4 + j]))[1];
      min.x = std::min(min.x, q.x), min.y = std::min(min.y, q.y), min.z = std::min(min.z, q.z);
      max.x = std::max(max.x, q.x), max.y = std::max(max.y, q.y), max.z = std::max(max.z, q.z);
    }
  }
}
