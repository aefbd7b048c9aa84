/*
 * Draws the start-light gantry, the beam flares of the track's lights, and a fountain on tracks
 * the link names. trk_StartLights is one instance made by Get; BuildFromScene turns the scene's
 * spot lights named "wylit" or "yellite" into beam flares and makes a new trk_StartLightGantry.
 * The gantry holds two sets of lamps in five groups: set A on its overlay model and set B at the
 * track's own lamp places, each baked into two packet copies. SetGroup switches the groups on in
 * order. Update swings the overlay and fades the lamps by writing into one copy, and Draw draws
 * that same copy.
 */
#include "world/lights/trk_StartLights.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "platform/mem/ConsoleMemory.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/light/light_List.h"
#include "render/light/light_SoftImageSpot.h"
#include "render/mesh/gfx_LightFile.h"
#include "render/mesh/gfx_SimpleMesh.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_TextureCache.h"
#include "world/particles/part_Manager.h"

namespace {

// The single instance; ForgetMachine drops it without deleting it.
trk_StartLights* s_pLights = nullptr;
// Callbacks set through SetRaceLink; each one is checked for null before it is called.
trk_RaceLink s_Link;
// Flips every gantry update: the overlay fades in every second frame.
s32 s_Toggle = 0;

constexpr const char* kModelFile = "startlight\\startlightorig.msh";
constexpr const char* kLightFile = "startlight\\startlight.lts";
constexpr const char* kTextureDir = "startlight";
constexpr const char* kLampTexture = "startlight\\startlightflare.tga";
constexpr const char* kBeamTexture = "startlight\\lightflare.tga";

template <class T>
u8* Uncached(T* p) {
  // Sets the uncached-alias bits of the address; bytes changed after a packet is built, its alpha
  // and lamp colours, are written through such addresses.
  return reinterpret_cast<u8*>(reinterpret_cast<std::uintptr_t>(p) | host::kUncachedAlias);
}

// A block of GS register writes. alphaOffset, when given, receives where the ALPHA
// write's data lies in the packet.
void* AlphaPacket(int a, int b, int c, int d, u64 fix, int* alphaOffset, bool test) {
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 0);
  builder->BeginTag();
  builder->BeginGsRegs(0);
  if (test) builder->SetTest(1, 0, 0, 1, 0, 0, 1, 3);
  // The builder's size just before the ALPHA write, so PacketBuilder_WriteAlpha can rewrite that
  // register each frame without rebuilding the packet.
  if (alphaOffset != nullptr) *alphaOffset = builder->GetSize();
  builder->SetAlpha(a, b, c, d, fix);
  builder->EndGsRegs();
  builder->EndTag();
  builder->End();
  return builder->Detach();
}

// Two upright strips at x = -0.7 and 0.7 reaching back to z = reach, and a ground strip,
// in the beam's own frame (its z axis the light's direction).
void* BeamPacket(int r, int g, int b, float reach) {
  struct Corner {
    float x, y, z, s, t;
  };
  const Corner strips[3][4] = {
      {{-0.7f, 0.8f, reach, 1.0f, 0.0f}, {-0.7f, -0.8f, reach, 0.5f, 0.0f}, {-0.7f, 0.8f, 0.2f, 1.0f, 0.5f}, {-0.7f, -0.8f, 0.2f, 0.5f, 0.5f}},
      {{0.7f, 0.8f, reach, 1.0f, 0.0f}, {0.7f, -0.8f, reach, 0.5f, 0.0f}, {0.7f, 0.8f, 0.2f, 1.0f, 0.5f}, {0.7f, -0.8f, 0.2f, 0.5f, 0.5f}},
      {{-7.5f, -0.8f, 0.2f, 0.0f, 0.5f}, {-7.5f, -0.8f, -6.0f, 0.0f, 1.0f}, {7.5f, -0.8f, 0.2f, 1.0f, 0.5f}, {7.5f, -0.8f, -6.0f, 1.0f, 1.0f}}};
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 0);
  builder->BeginTag();
  for (const auto& strip : strips) {
    builder->BeginBatch2(4, 1);
    // Coordinates are negated as each vertex is added. The upright strips take the texture's s
    // 0.5-1, t 0-0.5, and the ground strip takes t 0.5-1.
    for (const Corner& c : strip) builder->AddVertex2(gfx_VertexUvFirst{{c.s, c.t, 0.0f, 0.0f}, r, g, b, 255, -c.x, -c.y, -c.z});
    builder->EndBatch2();
  }
  builder->EndTag();
  builder->End();
  return builder->Detach();
}

bool FileThere(const char* name) {
  io_Stream* stream = fs_FileSystem::Get().Open(name);
  // Opening is the only test; the stream is deleted at once.
  if (stream == nullptr) return false;
  delete stream;
  return true;
}

void Normalise(float* v) {
  const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero-length vector is left as it is.
  if (l > 0.0f)
    for (int i = 0; i < 3; ++i) v[i] /= l;
}

void Cross(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// ---- Gantry ------------------------------------------------------------------------------

int trk_StartLightGantry::LampNumber(const char* name) {
  // Reads the two digits right after the first "startlight": "startlight23" gives 23,
  // "startlight7" gives -1.
  const char* at = std::strstr(name, "startlight");
  if (at == nullptr) return -1;
  at += std::strlen("startlight");
  // mend: the two characters after "startlight" were read as digits whatever they
  // were, so a name with one digit (or none) took its terminator or the next letter as
  // a digit; such a name has no lamp number.
  if (at[0] < '0' || at[0] > '9' || at[1] < '0' || at[1] > '9') return -1;
  return (at[0] - '0') * 10 + (at[1] - '0');
}

int trk_StartLightGantry::LampGroup(int n) {
  // 6-15 is group 0, 16-25 group 1, 26-35 group 2, 46-54 group 4, and every other number from 36
  // up (36-45, and 55 on) group 3; so 50 gives 4 and 40 gives 3. Below 6, including LampNumber's
  // -1, there is no group.
  if (n < 6) return -1;
  if (n <= 15) return 0;
  if (n <= 25) return 1;
  if (n <= 35) return 2;
  if (n >= 46 && n <= 54) return 4;
  return 3;
}

trk_StartLightGantry::trk_StartLightGantry() : scn_Renderable(LAYER_OVERLAY3D), scn_SceneObject(LAYER_OVERLAY3D) {
  // The overlay model; a gantry without its model file has no overlay model.
  // mend: a missing model or light file went unnoticed (an empty model, no lamps):
  // the gantry now says once what it goes without.
  if (FileThere(kModelFile))
    m_pModel = new gfx_SimpleMesh(kModelFile, kTextureDir);
  else
    std::printf("trk_StartLightGantry: couldn't open '%s', no overlay model\n", kModelFile);
  m_pLampTexture = gfx_TextureCache::Get()->Load(kLampTexture, -1);
  // Folded and gone with sequence -1, so no overlay shows and no track lamps draw until Restart
  // clears both flags.
  m_Visible = 1;
  m_State.retracting = 1;
  m_State.gone = 1;
  m_State.sequence = -1;
  m_State.swingAngle = kFolded;
  Matrix44::RotationZ(m_State.swing, m_State.swingAngle);
  m_State.placement = Matrix44::kIdentity;

  // Set A: the overlay model's lamps, from the light file (z turned into the model's).
  std::vector<Vec4> lamps[kGroups];
  if (FileThere(kLightFile)) {
    gfx_LightFile file(kLightFile);
    for (int i = 0; i < file.Count(); ++i) {
      const gfx_LightFile::Record& r = file.Get(i);
      if (std::strstr(r.name, "startlight") == nullptr) continue;
      const int n = LampNumber(r.name);
      const int g = LampGroup(n);
      if (g < 0) {
        std::printf("ARSE INVALID LIGHTNUM %d!!!\n", n);
        continue;
      }
      float p[3];
      std::memcpy(p, r.words, sizeof p);
      // The record's first three words are the position; its z is negated into the model's frame,
      // and w is 0.75 here against 1.75 for the track's lamps.
      lamps[g].push_back(Vec4{p[0], p[1], -p[2], 0.75f});
    }
  } else {
    std::printf("trk_StartLightGantry: couldn't open '%s', no overlay lamps\n", kLightFile);
  }
  BuildLamps(lamps, m_State.groupsA, m_pSetA);

  // Set B: the track's own lamps, the scene's spot lights (world space, negated).
  std::vector<Vec4> track[kGroups];
  const light_List* scene = light_List::Get();
  for (const light_List::Node* node = scene->First(); node != nullptr; node = scene->Next(node)) {
    const light_Base* light = node->light;
    if (light->m_Kind != light_Base::kSpot || light->m_pName == nullptr || std::strstr(light->m_pName, "startlight") == nullptr)
      continue;
    const int n = LampNumber(light->m_pName);
    const int g = LampGroup(n);
    if (g < 0) {
      std::printf("ARSE INVALID LIGHTNUM %d NAME %s!!!\n", n, light->m_pName);
      continue;
    }
    // All three axes are negated, as the beam vertices are.
    track[g].push_back(Vec4{-light->m_Position[0], -light->m_Position[1], -light->m_Position[2], 1.75f});
  }
  BuildLamps(track, m_State.groupsB, m_pSetB);

  // Lamps add their light.
  m_State.lampState = AlphaPacket(0, 2, 0, 1, 0, nullptr, false);
  // The overlay blends towards the model by its alpha (FIX).
  for (int copy = 0; copy < 2; ++copy) {
    int offset = 0;
    // Each copy keeps where its ALPHA data lies, so Update rewrites only the copy it draws that
    // frame.
    m_pOverlay[copy] = AlphaPacket(0, 1, 2, 1, 16, &offset, false);
    m_pOverlayAlpha[copy] = Uncached(static_cast<u8*>(m_pOverlay[copy])) + offset;
  }
  m_Buffer = 0;
  m_OverlayAlpha = 0;
}

trk_StartLightGantry::~trk_StartLightGantry() {
  delete m_pModel;
  if (m_pLampTexture != nullptr) gfx_TextureCache::Get()->ReleaseRef(&m_pLampTexture);
  // Packets go through Scene_FreeAfterFrame, so a frame that already queued them can still read
  // them.
  Scene_FreeAfterFrame(m_State.lampState);
  for (int copy = 0; copy < 2; ++copy) {
    Scene_FreeAfterFrame(m_pOverlay[copy]);
    Scene_FreeAfterFrame(m_pSetA[copy]);
    Scene_FreeAfterFrame(m_pSetB[copy]);
  }
}

void trk_StartLightGantry::BuildLamps(const std::vector<Vec4> (&lamps)[kGroups], trk_LampGroup* groups, void** copies) {
  int total = 0;
  for (int g = 0; g < kGroups; ++g) {
    // Every group's count is set and its on flag and brightness cleared, even with no lamps; with
    // no lamps at all no packet is built and copies is left untouched.
    groups[g] = trk_LampGroup{static_cast<s32>(lamps[g].size()), {nullptr, nullptr}, 0, 0};
    total += static_cast<int>(lamps[g].size());
  }
  if (total == 0) return;
  std::vector<const Vec4*> order;
  // Lamps are ordered by group, so each group's lamps follow its first in the packet.
  for (int g = 0; g < kGroups; ++g)
    for (const Vec4& lamp : lamps[g]) order.push_back(&lamp);
  for (int copy = 0; copy < 2; ++copy) {
    std::vector<int> offsets(order.size());
    gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
    builder->Begin(0, 1);
    builder->BeginTag();
    // Batches of at most 15 sprites, the room the sprite program has for its output.
    for (std::size_t first = 0; first < order.size(); first += 15) {
      const std::size_t n = order.size() - first < 15 ? order.size() - first : 15;
      builder->BeginBatch3(static_cast<int>(n));
      for (std::size_t k = 0; k < n; ++k) {
        builder->AddVertexPair(*order[first + k], Vec4{0.0f, 0.0f, 0.0f, 0.0f});
        if (k == 0)
          for (std::size_t j = 0; j < n; ++j) offsets[first + j] = builder->GetPositionOffset() + 32 * static_cast<int>(j);
      }
      builder->EndBatch3();
    }
    builder->EndTag();
    builder->End();
    copies[copy] = builder->Detach();
    u8* base = Uncached(static_cast<u8*>(copies[copy]));
    std::size_t index = 0;
    for (int g = 0; g < kGroups; ++g) {
      // index walks the group counts, so with counts {3, 2, ...} group 1 starts at the fourth
      // lamp.
      if (groups[g].count > 0) groups[g].first[copy] = reinterpret_cast<u32*>(base + offsets[index]);
      index += static_cast<std::size_t>(groups[g].count);
    }
    // Every lamp's colour starts at 127 in all four channels.
    for (std::size_t i = 0; i < order.size(); ++i) {
      // The colour is the pair's second vector, four words into the lamp.
      u32* colour = reinterpret_cast<u32*>(base + offsets[i]) + 4;
      colour[0] = colour[1] = colour[2] = colour[3] = 127;
    }
  }
}

void trk_StartLightGantry::SetGroup(int step, int on) {
  // Steps switch the groups on in order. Step 1 sets group 0, and steps 2-5 set group step - 1
  // only if set A's group step - 2 is on; otherwise every lamp goes off, so step 4 with group 2
  // off clears all. Zero or less turns everything off, and anything above 5 restarts the gantry.
  if (step <= 0) {
    AllOff();
  } else if (step == 1) {
    m_State.groupsA[0].on = on;
    m_State.groupsB[0].on = on;
  } else if (step <= 5) {
    if (m_State.groupsA[step - 2].on) {
      m_State.groupsA[step - 1].on = on;
      m_State.groupsB[step - 1].on = on;
    } else {
      AllOff();
    }
  } else {
    Restart();
  }
}

void trk_StartLightGantry::Restart() {
  // Unfolds from kFolded with the lamps off and the overlay transparent; sequence -1 then waits
  // for group 0.
  m_State.sequence = -1;
  m_State.swingAngle = kFolded;
  m_State.retracting = 0;
  m_State.gone = 0;
  m_OverlayAlpha = 0;
  AllOff();
}

void trk_StartLightGantry::AllOff() {
  for (int g = 0; g < kGroups; ++g) {
    m_State.groupsA[g].on = m_State.groupsB[g].on = 0;
    m_State.groupsA[g].brightness = m_State.groupsB[g].brightness = 0;
  }
  m_OverlayAlpha = 0;
}

void trk_StartLightGantry::SaveState() {
  // The whole State block is saved, lamp packet and placement included, and then the live lamps go
  // dark.
  m_Saved = m_State;
  AllOff();
}

void trk_StartLightGantry::RestoreState() {
  // mend: a restore without a save copied the empty block over the gantry (no lamp
  // state packet, no lamp places); with nothing saved it does nothing.
  if (m_Saved.lampState == nullptr) return;
  m_State = m_Saved;
  // Zeroed after restoring, so a second restore without a new save does nothing.
  std::memset(static_cast<void*>(&m_Saved), 0, sizeof m_Saved);
}

int trk_StartLightGantry::OverlayOffset(cam_Camera* camera, Vec4& offset) {
  offset = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  // A "Dialog" camera is replaced by the camera beneath it, taken from the link; without the
  // callback no overlay shows.
  if (camera != nullptr && std::strcmp(camera->GetName(), "Dialog") == 0)
    camera = s_Link.cameraUnder != nullptr ? s_Link.cameraUnder(camera) : nullptr;
  if (camera == nullptr) return 0;
  if (std::strcmp(camera->GetName(), "player") == 0) {
    int view = -1, position = 0;
    if (s_Link.playerView == nullptr || !s_Link.playerView(camera, &view, &position)) return 0;
    // Player views 0, 1 and 3 offset the overlay by 1.5 on y and 7 on z in the camera's frame, and
    // view 2 by 2.75 on y; any other view hides it. Even with an offset, it shows only when the
    // reported position is above 3.
    if (view == 0 || view == 1 || view == 3)
      offset = Vec4{0.0f, 1.5f, 7.0f, 1.0f};
    else if (view == 2)
      offset = Vec4{0.0f, 2.75f, 7.0f, 1.0f};
    else
      return 0;
    return position > 3 ? 1 : 0;
  }
  if (std::strcmp(camera->GetName(), "twoplayer_cam") == 0) {
    // The two-player camera always shows the overlay, at y -0.75 and z 10.
    offset = Vec4{0.0f, -0.75f, 10.0f, 1.0f};
    return 1;
  }
  return 0;
}

void trk_StartLightGantry::Fade(trk_LampGroup* groups, int copy) {
  for (int g = 0; g < kGroups; ++g) {
    trk_LampGroup& group = groups[g];
    // Lit groups brighten by 8 a step and jump to 128 from 115 up; dark groups fall by 12 and snap
    // to 0 below 12. From 0 a lit group reads 8, 16 ... 112, 120, 128, which is full after 16
    // steps.
    if (group.on)
      group.brightness = group.brightness >= 115 ? 128 : group.brightness + 8;
    else
      group.brightness = group.brightness < 12 ? 0 : group.brightness - 12;
    // Brightness moves even for a group with no lamps in this copy; only the colour writes are
    // skipped.
    if (group.first[copy] == nullptr) continue;
    for (int i = 0; i < group.count; ++i) {
      // Lamps lie 8 words apart; each is set to white with the brightness as its alpha.
      u32* colour = group.first[copy] + 8 * i + 4;
      colour[0] = colour[1] = colour[2] = 255;
      colour[3] = group.brightness;
    }
  }
}

void trk_StartLightGantry::Update() {
  State& s = m_State;
  // Swing.
  if (!s.retracting) {
    if (s.swingAngle < 0.0f) {
      // Unfolding adds pi/90 (2 degrees) a frame until the angle reaches 0; retracting takes 4
      // degrees a frame back to kFolded.
      s.swingAngle += 0.034906585f;
      Matrix44::RotationZ(s.swing, s.swingAngle);
    }
    // Sequence -1 waits for set A's group 0 to switch on; after that, once every set A group has
    // dimmed below 8, the gantry retracts.
    if (s.sequence == -1) {
      if (s.groupsA[0].on) s.sequence = 1;
    } else {
      bool dark = true;
      for (const trk_LampGroup& g : s.groupsA) dark = dark && g.brightness < 8;
      if (dark) {
        s.sequence = -1;
        s.retracting = 1;
      }
    }
  } else if (!s.gone) {
    if (s.swingAngle > kFolded) {
      s.swingAngle -= 0.06981317f;
      Matrix44::RotationZ(s.swing, s.swingAngle);
    } else {
      s.gone = 1;
    }
  }
  // Overlay alpha.
  if (!s.retracting) {
    // The alpha climbs by 2 on every second frame, about 128 frames from 0 to 128; while
    // retracting it drops by 8 a frame and stops at 0.
    if (m_OverlayAlpha < 128 && s_Toggle == 0) m_OverlayAlpha += 2;
  } else if (!s.gone) {
    // mend: an alpha that was not a multiple of 8 (it climbs by 2) went below 0 and
    // on down without end, a negative blend factor; it stops at 0.
    if (m_OverlayAlpha != 0) m_OverlayAlpha -= 8;
    if (m_OverlayAlpha < 0) m_OverlayAlpha = 0;
    // Setting 1 here leaves the toggle at 0 after the flip that follows, on each retracting frame.
    s_Toggle = 1;
  }
  s_Toggle ^= 1;
  // Whether the overlay shows.
  Vec4 offset{0.0f, 0.0f, 0.0f, 1.0f};
  s.noOverlay = 1;
  // Shown only when visible, when the camera gives an offset and returns 1, when the link's start
  // mode is 2, and when the gantry is not both retracting and gone.
  if (m_Visible && OverlayOffset(cam_Manager::Get()->GetCurrent(), offset) &&
      (s_Link.startMode != nullptr && s_Link.startMode() == 2) && !(s.retracting && s.gone))
    s.noOverlay = 0;
  if (!s.noOverlay) {
    const gfx_View* view = gfx_RenderQueue::GetCurrentView();
    if (view != nullptr) {
      Matrix44 r;
      Matrix44::RotationY(r, -1.5707964f);
      Matrix44::PreMultiply(r, s.swing);
      // The view matrix's translation row is moved by the offset turned into the view's axes, then
      // combined with a -90 degree turn about y and the swing.
      Matrix44 c = view->GetMatrix();
      const Vec4 turned = Matrix44::TransformDirectionByValue(c, Vec4{offset.x, offset.y, offset.z, 0.0f});
      Matrix44::SetRow(c, 3, Vec4{c.m[3][0] + turned.x, c.m[3][1] + turned.y, c.m[3][2] + turned.z, 1.0f});
      Matrix44::PreMultiply(c, r);
      s.placement = c;
    } else {
      s.noOverlay = 1;
    }
  }
  // The copy this frame draws.
  m_Buffer ^= 1;
  PacketBuilder_WriteAlpha(m_pOverlayAlpha[m_Buffer], 0, 1, 2, 1, static_cast<u64>(m_OverlayAlpha));
  if (m_pSetB[0] != nullptr) Fade(s.groupsB, m_Buffer);
  if (m_pSetA[0] != nullptr) Fade(s.groupsA, m_Buffer);
}

void trk_StartLightGantry::Draw() {
  if (!m_Visible) return;
  const State& s = m_State;
  RenderDevice_DrawScreenMask();
  // Set B draws in the world until the gantry is gone; set A draws only with the overlay, under
  // the overlay's placement.
  if (m_pSetB[m_Buffer] != nullptr && !(s.retracting && s.gone)) {
    gfx_RenderQueue::SetMicroProgram(4, 1);
    if (m_pLampTexture != nullptr) gfx_RenderQueue::SetTexture(m_pLampTexture);
    gfx_RenderQueue::Call(s.lampState);
    gfx_RenderQueue::Call(m_pSetB[m_Buffer]);
  }
  if (!s.noOverlay) {
    Matrix44 lightDirections = Matrix44::kIdentity;
    Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    // Lighting is sampled at the overlay's position, and only the first row of the colour matrix
    // is filled, so the model gets one light.
    scn_Scene::Get()->ComputeLighting(Matrix44::GetRow(s.placement, 3), lightDirections, colour, 1, 1.0f);
    Matrix44 lightColours = Matrix44::kZero;
    Matrix44::SetRow(lightColours, 0, colour);
    gfx_RenderQueue::Call(m_pOverlay[m_Buffer]);
    if (m_pModel != nullptr) m_pModel->Draw(s.placement, lightDirections, lightColours);
    if (m_pSetA[m_Buffer] != nullptr) {
      gfx_RenderQueue::SetTransform(s.placement, 4, 1);
      if (m_pLampTexture != nullptr) gfx_RenderQueue::SetTexture(m_pLampTexture);
      gfx_RenderQueue::Call(s.lampState);
      gfx_RenderQueue::Call(m_pSetA[m_Buffer]);
    }
  }
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(2));
}

// ---- The start lights ----------------------------------------------------------------------

trk_StartLights* trk_StartLights::Get() {
  // Made on first use; Made returns the instance without creating one.
  if (s_pLights == nullptr) s_pLights = new trk_StartLights;
  return s_pLights;
}

trk_StartLights* trk_StartLights::Made() { return s_pLights; }

void trk_StartLights::Destroy() {
  delete s_pLights;
  s_pLights = nullptr;
}

void trk_StartLights::ForgetMachine() {
  s_pLights = nullptr;
  // The toggle is reset along with the pointer, so the next instance starts its overlay fade from
  // 0.
  s_Toggle = 0;
}

void trk_StartLights::SetRaceLink(const trk_RaceLink& link) { s_Link = link; }

const trk_RaceLink& trk_StartLights::RaceLink() { return s_Link; }

trk_StartLights::trk_StartLights() : scn_Renderable(LAYER_PARTICLES) {
  m_pBeamTexture = gfx_TextureCache::Get()->Load(kBeamTexture, -1);
  m_pBeamState = AlphaPacket(0, 2, 2, 1, 79, nullptr, true);
  // The yellow beams reach 2.5 back against 3 for white, in a dimmer colour; both use one blend
  // and test state.
  m_pWhiteBeams = BeamPacket(160, 160, 160, -3.0f);
  m_pYellowBeams = BeamPacket(116, 108, 2, -2.5f);
}

trk_StartLights::~trk_StartLights() {
  Clear();
  if (m_pBeamTexture != nullptr) gfx_TextureCache::Get()->ReleaseRef(&m_pBeamTexture);
  Scene_FreeAfterFrame(m_pBeamState);
  Scene_FreeAfterFrame(m_pWhiteBeams);
  Scene_FreeAfterFrame(m_pYellowBeams);
}

void trk_StartLights::BuildFromScene(const info_Track* track) {
  // Cleared first, so a rebuild replaces the beams, fountain and gantry instead of adding to them.
  Clear();
  const light_List* scene = light_List::Get();
  for (const light_List::Node* node = scene->First(); node != nullptr; node = scene->Next(node)) {
    if (node->light->m_Kind != light_Base::kSpot || node->light->m_pName == nullptr) continue;
    const auto* light = static_cast<const light_SoftImageSpot*>(node->light);
    const bool white = std::strstr(light->m_pName, "wylit") != nullptr;
    if (!white && std::strstr(light->m_pName, "yellite") == nullptr) continue;
    float d[3] = {light->m_Direction[0], light->m_Direction[1], light->m_Direction[2]};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    float side[3], up2[3];
    // The beam's frame is side = up x d and its own up = d x side, all three then normalised; a
    // direction straight up or down makes side zero, and Normalise leaves it so.
    Cross(up, d, side);
    Cross(d, side, up2);
    Normalise(side);
    Normalise(up2);
    Normalise(d);
    trk_BeamFlare beam;
    // The origin sits 0.75 back along the beam from the light, and 0.5 lower.
    beam.matrix = Matrix44{{{side[0], side[1], side[2], 0.0f},
                            {up2[0], up2[1], up2[2], 0.0f},
                            {d[0], d[1], d[2], 0.0f},
                            {light->m_Position[0] - 0.75f * d[0], light->m_Position[1] - 0.75f * d[1] - 0.5f,
                             light->m_Position[2] - 0.75f * d[2], 1.0f}}};
    beam.packet = white ? m_pWhiteBeams : m_pYellowBeams;
    m_Beams.push_back(beam);
  }
  // The fountain needs both a track and a yes from the link; its place is fixed in world
  // coordinates.
  if (track != nullptr && s_Link.fountainTrack != nullptr && s_Link.fountainTrack(track)) {
    m_pFountain = part_Manager::Get()->SpawnBubbles(1);
    Matrix44 at = Matrix44::kIdentity;
    Matrix44::SetRow(at, 3, Vec4{-183.74f, 21.5f, -76.72f, 1.0f});
    m_pFountain->SetTransform(at);
    m_pFountain->SetActive(1);
  }
  m_pGantry = new trk_StartLightGantry;
  m_pGantry->SetVisible(1);
}

void trk_StartLights::Clear() {
  m_Beams.clear();
  delete m_pGantry;
  m_pGantry = nullptr;
  if (m_pFountain != nullptr) {
    // Bubbles are removed only while a particle manager exists.
    if (part_Manager* particles = part_Manager::Made()) particles->RemoveBubbles(&m_pFountain);
    m_pFountain = nullptr;
  }
}

// mend: these reached through the gantry whether or not there was one (before the
// track's lamps were built, or after the session's Clear); without a gantry they do
// nothing.
void trk_StartLights::SetLamps(int step, int on) {
  if (m_pGantry != nullptr) m_pGantry->SetGroup(step, on);
}

void trk_StartLights::AllOff() {
  if (m_pGantry != nullptr) m_pGantry->AllOff();
}

void trk_StartLights::SaveLamps() {
  if (m_pGantry != nullptr) m_pGantry->SaveState();
}

void trk_StartLights::RestoreLamps() {
  if (m_pGantry != nullptr) m_pGantry->RestoreState();
}

void trk_StartLights::Draw() {
  // With no beams nothing is drawn, not even the state packets.
  if (m_Beams.empty()) return;
  if (m_pBeamTexture != nullptr) gfx_RenderQueue::SetTexture(m_pBeamTexture);
  gfx_RenderQueue::Call(m_pBeamState);
  for (const trk_BeamFlare& beam : m_Beams) {
    gfx_RenderQueue::SetTransform(beam.matrix, 0, 1);
    gfx_RenderQueue::Call(beam.packet);
  }
  // State packet 2 closes the beam drawing, as it closes the gantry's Draw.
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(2));
}
