/*
 * Draws the sky: a haze wall and haze plane from prebuilt packets, and a cloud mesh that
 * cross-fades the two cloud textures. The singleton's constructor loads the haze texture and six
 * colours (three clear, three overcast) from a file or a built-in set, and seeds three colour
 * bands from them. Build must run before anything draws: it sizes the haze to the track bounds and
 * makes the haze packets and the cloud mesh. Each Update moves the bands one step toward a
 * clear-to-overcast mix, flips the buffer index, and patches that buffer's alphas, haze colours
 * and depths; Draw sends that buffer. StartCloudFade and StepCloudFade run the fade that
 * sky_Clouds waits on.
 */
#include "world/sky/sky_Dome.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "core/system/SessionSettings.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "world/sky/sky_Clouds.h"
#include "world/sky/sky_Sun.h"

namespace {

sky_Dome* s_pDome = nullptr;

constexpr const char* kPaletteFile = "tracks\\textures\\clouddata\\colstestsky.pal";
constexpr const char* kHazeTexture = "tracks\\textures\\haze.tga";

// The haze plane's 12 vertices (x, depth fraction, u, v) and the wall's 6 (x, top (1) or
// bottom (0), u, v).
constexpr float kPlane[12][4] = {{-1900, 0, 0, 0},        {1900, 0, 1, 0},      {1900, 0.25f, 1, 0.5f},
                                 {1900, 0.25f, 1, 0.5f},  {-1900, 0.25f, 0, 0.5f}, {-1900, 0, 0, 0},
                                 {-1900, 0.25f, 0, 0.5f}, {1900, 0.25f, 1, 0.5f}, {1900, 1, 1, 1},
                                 {1900, 1, 1, 1},         {-1900, 1, 0, 1},     {-1900, 0.25f, 0, 0.5f}};
// The wall's six vertices make two triangles. The plane's twelve make four triangles, split at
// depth fraction 0.25, where v is 0.5.
constexpr float kWall[6][4] = {{-1900, 0, 0, 0}, {1900, 0, 1, 0}, {1900, 1, 1, 1},
                               {1900, 1, 1, 1},  {-1900, 1, 0, 1}, {-1900, 0, 0, 0}};

// Example: the band {10, 20, 30, 40} gives the word 0xFF0A141E. The band's own alpha byte is not
// used.
u32 ColourWord(const u8* band) {
  // Bands are kept as B, G, R, A; a colour word is R, G, B, 255 in memory order.
  return static_cast<u32>(band[2]) | static_cast<u32>(band[1]) << 8 | static_cast<u32>(band[0]) << 16 | 0xffu << 24;
}

// Writes the float's bytes at any byte offset inside a packet.
void PutFloat(u8* at, float value) { std::memcpy(at, &value, sizeof value); }

// The colours a sky without its palette file keeps: bands 1-3 clear, then overcast.
constexpr u8 kDefaultPalette[18] = {120, 160, 210, 170, 195, 225, 150, 170, 190,
                                    130, 135, 140, 160, 163, 166, 120, 122, 125};

// Colour (0-1) to a band byte: red, green and blue on the 0-128 scale, alpha 0-255.
u8 Scale(float value, float scale) { return static_cast<u8>(static_cast<int>(value * scale)); }

}  // namespace

sky_Dome* sky_Dome::Get() {
  if (!s_pDome) s_pDome = new sky_Dome;
  return s_pDome;
}

void sky_Dome::Destroy() {
  delete s_pDome;
  s_pDome = nullptr;
}

void sky_Dome::ForgetMachine() { s_pDome = nullptr; }

sky_Dome::sky_Dome() {
  m_pHazeTexture = gfx_TextureCache::Get()->Load(kHazeTexture, -1);
  // The built-in colours go in first, so a missing or short file below leaves them in place.
  ApplyPalette(kDefaultPalette);
  std::vector<u8> bytes;
  if (io_Stream* stream = fs_FileSystem::Get().Open(kPaletteFile)) {
    bytes.resize(kPaletteBytes);
    // The buffer shrinks to the bytes actually read, and SetPalette checks that count against
    // kPaletteBytes.
    bytes.resize(static_cast<std::size_t>(stream->Read(bytes.data(), kPaletteBytes)));
    delete stream;
  }
  // An empty vector's data() may be null, and SetPalette rejects null and short input alike.
  if (!SetPalette(bytes.data(), static_cast<int>(bytes.size())))
    std::printf("sky: palette %s missing or short (%d bytes): default sky colours\n", kPaletteFile,
                static_cast<int>(bytes.size()));
  // The bands start at palette colours 0, 1 and 5 (the third one overcast).
  const int start[3] = {0, 1, 5};
  for (int k = 0; k < 3; ++k) {
    const float* c = m_Palette[start[k]];
    // Example: default colour 0 (120, 160, 210) gives the bytes 105, 80, 60 in B, G, R order, and
    // alpha 255.
    m_Bands[k][0] = Scale(c[2], 128.0f);
    m_Bands[k][1] = Scale(c[1], 128.0f);
    m_Bands[k][2] = Scale(c[0], 128.0f);
    m_Bands[k][3] = Scale(c[3], 255.0f);
  }
}

sky_Dome::~sky_Dome() {
  if (m_pHazeTexture) gfx_TextureCache::Get()->ReleaseRef(&m_pHazeTexture);
  FreePackets();
  // The fade and buffer index go back to the start values that Build sets, and the sun's flares
  // are cleared.
  m_FadeOut = 255;
  m_FadeIn = 0;
  m_Index = 0;
  if (sky_Sun* sun = sky_Sun::GetIfMade()) sun->ClearFlares();
}

void sky_Dome::FreePackets() {
  for (u8*& packet : m_pHaze) {
    Scene_FreeAfterFrame(packet);
    packet = nullptr;
  }
  delete m_pMesh;
  m_pMesh = nullptr;
}

// ---- Cloud mesh ------------------------------------------------------------------------

float sky_CloudMesh::HalfWidth() { return std::sqrt(kOuterRadius * kOuterRadius - kInnerRadius * kInnerRadius); }

sky_CloudMesh::sky_CloudMesh() {
  // Each grid square takes six indices, so n squares per side need n x n x 6 indices; n is
  // recovered by a square root.
  const int n = static_cast<int>(std::sqrt(static_cast<float>(kIndexCount / 6)));  // 14
  // The grid spans plus and minus c, where c = sqrt(R^2 - r^2) for the outer radius R and inner
  // radius r.
  const float c = HalfWidth();
  const float h = 2.0f * c / static_cast<float>(n);
  float lowest = 1e30f, highest = -1e30f;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      float* v = m_Vertices[i * (n + 1) + j];
      v[0] = c - h * static_cast<float>(j);
      v[2] = c - h * static_cast<float>(i);
      // Height grows with the squared distance from the centre, from 200 there to 2c^2 / R + 200
      // at the corners.
      v[1] = (v[0] * v[0] + v[2] * v[2]) / kOuterRadius + 200.0f;
      v[3] = kRepeats * static_cast<float>(j) / static_cast<float>(n);
      v[4] = kRepeats * (1.0f - static_cast<float>(i) / static_cast<float>(n));
      lowest = v[1] < lowest ? v[1] : lowest;
      highest = v[1] > highest ? v[1] : highest;
    }
  }
  // y from -149.09 at the centre to 200 at the corners.
  for (auto& v : m_Vertices) v[1] += lowest - highest;
  int indices[kIndexCount];
  int k = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int b = i * (n + 1) + j;
      // Each square is two triangles from its top-left vertex b. Example: with n = 14, square 0
      // uses vertices 0, 1, 15 and 1, 16, 15.
      const int quad[6] = {b, b + 1, b + n + 1, b + 1, b + n + 2, b + n + 1};
      for (int q : quad) indices[k++] = q;
    }
  }
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 0);
  builder->BeginTag();
  m_Batches = 0;
  // Batches hold at most kBatchVertices indices, and the last one takes what remains. Each batch's
  // count and colour offset are kept for SetAlpha.
  for (int first = 0; first < kIndexCount; first += kBatchVertices) {
    const int count = kIndexCount - first < kBatchVertices ? kIndexCount - first : kBatchVertices;
    builder->BeginBatch2(count, 1);
    for (int i = 0; i < count; ++i) {
      const float* v = m_Vertices[indices[first + i]];
      // The clouds' own colour is the texture's: the vertex colour is the neutral grey
      // of a modulated texture, its alpha the cross-fade's.
      const int offset = builder->AddVertex2(gfx_VertexUvFirst{{v[3], v[4], 0.0f, 0.0f}, 128, 128, 128, 255, v[0], v[1], v[2]});
      (void)offset;
      // SetAlpha writes every vertex's alpha at 4-byte steps from this first-vertex offset.
      if (i == 0) m_BatchColour[m_Batches] = builder->GetColourOffset();
    }
    builder->EndBatch2();
    m_BatchCount[m_Batches++] = count;
  }
  builder->EndTag();
  builder->End();
  const gfx_PacketBuilder::Packet built = builder->GetPacketSync();
  const int size = built.size;
  // There is one copy per texture and per buffer, so Update can patch one index's copies while the
  // other index's copies keep their alphas.
  for (auto& texture : m_pPackets) {
    for (u8*& packet : texture) {
      packet = new u8[static_cast<std::size_t>(size)];
      std::memcpy(packet, built.address, static_cast<std::size_t>(size));
    }
  }
  builder->Reset();
}

sky_CloudMesh::~sky_CloudMesh() {
  for (auto& texture : m_pPackets) {
    for (u8*& packet : texture) {
      Scene_FreeAfterFrame(packet);
      packet = nullptr;
    }
  }
}

void sky_CloudMesh::SetAlpha(int texture, int buffer, int alpha) {
  // Texture and buffer are masked to 0 or 1.
  u8* packet = m_pPackets[texture & 1][buffer & 1];
  for (int b = 0; b < m_Batches; ++b) {
    u8* colour = packet + m_BatchColour[b];
    for (int i = 0; i < m_BatchCount[b]; ++i) colour[4 * i + 3] = static_cast<u8>(alpha);
  }
}
void sky_Dome::ApplyPalette(const u8* six) {
  for (int i = 0; i < 6; ++i) {
    for (int c = 0; c < 3; ++c) m_Palette[i][c] = static_cast<float>(six[3 * i + c]) / 255.0f;
    m_Palette[i][3] = 1.0f;
  }
}

bool sky_Dome::SetPalette(const u8* bytes, int size) {
  // A null or short buffer leaves the current colours in place.
  if (!bytes || size < kPaletteBytes) return false;
  ApplyPalette(bytes);
  return true;
}

void sky_Dome::Build(const Vec4& boundsMin, const Vec4& boundsMax) {
  // Example: a highest point of 50 gives a top of 115, and one of 300 gives 355. The bottom is 20
  // below the lowest point.
  m_Top = (boundsMax.y < 100.0f ? 100.0f : boundsMax.y + 40.0f) + 15.0f;
  m_Bottom = boundsMin.y - 20.0f;
  // The old packets and mesh are freed first, so Build can run again for another track.
  FreePackets();
  for (int i = 0; i < 6; ++i) {
    float* v = m_HazeVertices[i];
    // Each haze vertex holds u, v, x, height and depth fraction. Wall vertices take m_Top or
    // m_Bottom as their height and fraction 1, so the whole wall sits at the full haze depth.
    v[0] = kWall[i][2];
    v[1] = kWall[i][3];
    v[2] = kWall[i][0];
    v[3] = kWall[i][1] > 0.0f ? m_Top : m_Bottom;
    v[4] = 1.0f;
  }
  for (int i = 0; i < 12; ++i) {
    float* v = m_HazeVertices[6 + i];
    v[0] = kPlane[i][2];
    v[1] = kPlane[i][3];
    v[2] = kPlane[i][0];
    // Plane vertices all sit at m_Top, with the depth fraction running from 0 near to 1 at the far
    // edge.
    v[3] = m_Top;
    v[4] = kPlane[i][1];
  }
  BuildHaze();
  if (sky_Sun* sun = sky_Sun::GetIfMade()) sun->BuildFlares();
  m_FadeOut = 255;
  m_FadeIn = 0;
  m_Index = 0;
  m_pMesh = new sky_CloudMesh;
  // Buffer 0 starts at 127 (255 halved) for texture 0 and 0 for texture 1, matching fade-out 255
  // and fade-in 0. The first Update sets buffer 1.
  m_pMesh->SetAlpha(0, 0, 255 / 2);
  m_pMesh->SetAlpha(1, 0, 0);
  // Only buffer 0's haze is patched here. The first Update flips to buffer 1 and patches that one.
  PatchHaze(0);
}

void sky_Dome::BuildHaze() {
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 0);
  builder->BeginTag();
  builder->BeginGsRegs(0);
  builder->SetClamp(0, 0);
  // Colour written, depth not (alpha test never, frame buffer only); depth GREATER.
  builder->SetTest(1, 0, 0, 1, 0, 0, 1, 3);
  builder->SetAlpha(0, 1, 0, 1, 0);
  builder->EndGsRegs();
  for (int strip = 0; strip < 2; ++strip) {
    // Strip 0 is the wall's six vertices and strip 1 the plane's twelve.
    const int first = strip == 0 ? 0 : 6, count = strip == 0 ? 6 : 12;
    builder->BeginBatch2(count, 1);
    for (int i = 0; i < count; ++i) {
      const float* v = m_HazeVertices[first + i];
      // Red and blue exchanged as the colour record keeps them; x, y and depth negated
      // (the depth is rewritten by every Update).
      const int position = builder->AddVertex2(gfx_VertexUvFirst{{v[0], v[1], 0.0f, 0.0f}, 128, 128, 0, 0, -v[2], -v[3], -v[4]});
      // PatchHaze steps 4 bytes per colour and 12 per position from these first-vertex offsets.
      if (i == 0) {
        m_HazeColour[strip] = builder->GetColourOffset();
        m_HazePosition[strip] = position;
      }
    }
    builder->EndBatch2();
  }
  builder->EndTag();
  builder->End();
  const gfx_PacketBuilder::Packet built = builder->GetPacketSync();
  for (u8*& packet : m_pHaze) {
    packet = new u8[static_cast<std::size_t>(built.size)];
    std::memcpy(packet, built.address, static_cast<std::size_t>(built.size));
  }
  builder->Reset();
}

void sky_Dome::PatchHaze(int i) {
  u8* packet = m_pHaze[i & 1];
  if (!packet) return;
  // Example: a far distance of 1000 gives d = -950, so a plane vertex at fraction 0.25 gets depth
  // -237.5 and the wall gets -950.
  const float d = -0.95f * g_TrackFarZ;
  for (int strip = 0; strip < 2; ++strip) {
    const int first = strip == 0 ? 0 : 6, count = strip == 0 ? 6 : 12;
    u8* colour = packet + m_HazeColour[strip];
    u8* position = packet + m_HazePosition[strip];
    for (int k = 0; k < count; ++k) {
      const float* v = m_HazeVertices[first + k];
      int band;
      if (strip == 0) {
        band = v[3] == m_Top ? 1 : 2;  // the wall: band 2 at the top, band 3 at the bottom
      } else {
        band = v[4] < 1.0f ? 0 : 1;  // the plane: band 1 near, band 2 at its far edge
      }
      const u32 word = ColourWord(m_Bands[band]);
      std::memcpy(colour + 4 * k, &word, 4);
      // Byte 8 of a 12-byte position is its third component, the depth.
      PutFloat(position + 12 * k + 8, v[4] * d);
    }
  }
}

int sky_Dome::Update(float darkness) {
  // x reaches 1 near darkness 0.7 and is held there. Darkness 0.35 mixes about halfway.
  float x = darkness * 1.428f;
  if (x > 1.0f) x = 1.0f;
  for (int k = 0; k < 3; ++k) {
    const float* clear = m_Palette[k];
    const float* overcast = m_Palette[k + 3];
    // Bytes B, G, R, A against the colour's channels R, G, B, A.
    const int channel[4] = {2, 1, 0, 3};
    for (int b = 0; b < 4; ++b) {
      const int c = channel[b];
      const float scale = c == 3 ? 255.0f : 128.0f;
      // Example: clear 0.5 and overcast 0.7 at x = 0.5 give 0.6 x 128 = 76.8. A byte of 70 moves
      // to 71, and one of 77 moves to 76.
      const float target = (clear[c] + (overcast[c] - clear[c]) * x) * scale;
      int value = m_Bands[k][b];
      // Up one when below, then down one when above: a target between two bytes
      // leaves the byte where it is.
      if (static_cast<float>(value) < target) ++value;
      if (static_cast<float>(value) > target) --value;
      m_Bands[k][b] = static_cast<u8>(value);
    }
  }
  // The index flips every call, and Draw sends the copies of the index that was just patched.
  m_Index ^= 1;
  if (m_pMesh) {
    // Fade levels from 0 to 255 are halved to the 0-127 alpha the mesh carries.
    m_pMesh->SetAlpha(0, m_Index, m_FadeOut / 2);
    m_pMesh->SetAlpha(1, m_Index, m_FadeIn / 2);
  }
  PatchHaze(m_Index);
  return 0;
}

void sky_Dome::Draw() {
  gfx_View* view = gfx_RenderQueue::GetCurrentView();
  // Nothing draws without a current view or before Build has made the haze packets.
  if (!view || !m_pHaze[0]) return;
  const Matrix44& camera = view->GetMatrix();
  // The haze faces the camera's heading, level, at the camera's ground position.
  Vec3 forward{camera.m[2][0], 0.0f, camera.m[2][2]};
  Vec3::Normalise(forward);
  Matrix44 haze;
  Matrix44::FromForwardUp(haze, Vec4{forward.x, forward.y, forward.z, 1.0f}, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
  // The translation takes the camera's x and z with y set to 0, so the haze keeps its built
  // heights while following the camera.
  Matrix44::SetRow(haze, 3, Vec4{camera.m[3][0], 0.0f, camera.m[3][2], 1.0f});
  gfx_RenderQueue::SetTransform(haze, 0, 1);
  if (m_pHazeTexture) gfx_RenderQueue::SetTexture(m_pHazeTexture);
  gfx_RenderQueue::Call(m_pHaze[m_Index]);
  // The clouds over the camera, spread to the track's far distance.
  const sky_Clouds* clouds = sky_Clouds::GetIfMade();
  if (m_pMesh && clouds) {
    // Example: a far distance of 1000 gives a spread of 650 / HalfWidth, so the mesh edge lands
    // 650 from the camera in x and z.
    const float spread = g_TrackFarZ / sky_CloudMesh::HalfWidth() * 0.65f;
    Matrix44 mesh = Matrix44::kIdentity;
    mesh.m[0][0] = spread;
    mesh.m[2][2] = spread;
    Matrix44::SetRow(mesh, 3, Vec4{camera.m[3][0], 0.0f, camera.m[3][2], 1.0f});
    gfx_RenderQueue::SetTransform(mesh, 0, 1);
    const int current = clouds->GetCurrentIndex();
    // Role 0 draws the current texture with copy 0, faded out by m_FadeOut. Role 1 draws the other
    // texture with copy 1, faded in by m_FadeIn.
    for (int role = 0; role < 2; ++role) {
      const gfx_Texture* texture = clouds->GetTexture(current ^ role);
      if (!texture) continue;
      gfx_RenderQueue::SetTexture(texture);
      gfx_RenderQueue::Call(m_pMesh->Packet(role, m_Index));
    }
  }
  // Puts back state packet 2, the same state sko_SetRenderState sends.
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(2));
}

void sky_Dome::StartCloudFade() {
  m_FadeOut = 255;
  m_FadeIn = 0;
  m_FadePhase = 0;
  // Fade-in starts at 0 and fade-out at 255, with two waiting calls before the first step.
  m_FadeTicks = 2;
}

void sky_Dome::StepCloudFade() {
  // Each level moves by 1 every third call. Fade-in takes 766 calls to reach 255 and switch phase,
  // and fade-out then takes 765 more to reach 0.
  if (m_FadePhase == 0) {
    if (m_FadeIn > 254) {
      m_FadeIn = 255;
      m_FadePhase = 1;
      m_FadeTicks = 2;
    } else if (m_FadeTicks > 0) {
      --m_FadeTicks;
    } else {
      ++m_FadeIn;
      m_FadeTicks = 2;
    }
  } else if (m_FadeOut > 0) {
    if (m_FadeTicks > 0) {
      --m_FadeTicks;
    } else {
      --m_FadeOut;
      m_FadeTicks = 2;
    }
  } else {
    // Once fade-out is 0, only the tick count is reset, and the fade holds.
    m_FadeTicks = 2;
  }
}
