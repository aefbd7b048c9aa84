#include "frontend/outline/fe_TrackOutline.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/maths/math_Float.h"
#include "core/memory/mem_Heap.h"
#include "frontend/gadget/fe_Draw.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_Texture.h"
#include "render/texture/gfx_TextureRecord.h"

float* g_TrackOutlines[kOutlineTracks] = {};
int g_OutlinePoints = 0;
u8* g_OutlineFile = nullptr;

namespace {

constexpr int kRing = 9;  // vertices of a cross-section
constexpr float kRingA[kRing] = {-6.0f, -5.543f, -4.243f, -2.296f, 0.0f, 2.296f, 4.243f, 5.543f, 6.0f};
constexpr float kRingB[kRing] = {0.0f, -2.296f, -4.243f, -5.543f, -6.0f, -5.543f, -4.243f, -2.296f, 0.0f};

// The view.
float s_Shown[(kOutlineMaxPoints + 1) * 3];
float s_Source[kOutlineMaxPoints * 3];
const float* s_Target = nullptr;
float s_MorphT = 1.0f;
float s_MorphSpeed = 0.0f;
float s_Tilt = 0.0f;
float s_TiltSpeed = 0.0f;
float s_Spin = 0.0f;
// The transformed points of a draw and their cross-sections.
float s_View[(kOutlineMaxPoints + 1) * 3];
fe_Vertex s_Rings[(kOutlineMaxPoints + 1) * kRing];

u32 Word(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

void FreeArrays() {
  for (float*& points : g_TrackOutlines) {
    if (!g_OutlineFile) Mem_Free(points);
    points = nullptr;
  }
  Mem_Free(g_OutlineFile);
  g_OutlineFile = nullptr;
  g_OutlinePoints = 0;
}

// The next line of the text from *at (cut at its line feed); false at the end.
bool NextLine(const char* text, int size, int* at, char* line, int room) {
  if (*at >= size) return false;
  int n = 0;
  while (*at < size && text[*at] != '\n') {
    if (n < room - 1) line[n++] = text[*at];
    ++*at;
  }
  ++*at;
  line[n] = '\0';
  return true;
}

}  // namespace

int fe_ReadOutlineBinary(u8* buffer, int size) {
  FreeArrays();
  // mend: the point count was trusted: 12 n + 15 could overflow and 17 blocks of it could
  // lie past the end of the file, so the view read outside it; the count is checked
  // against the file (a file of another size is refused).
  if (!buffer || size < 8) {
    std::printf("Front end: track outlines: the binary file has no header\n");
    Mem_Free(buffer);
    return 0;
  }
  const std::uint64_t n = Word(buffer);
  const std::uint64_t block = (12 * n + 15) & ~std::uint64_t{15};
  if (n < 1 || 8 + kOutlineTracks * block > static_cast<std::uint64_t>(size)) {
    std::printf("Front end: track outlines: %llu points a track do not fit the file\n",
                static_cast<unsigned long long>(n));
    Mem_Free(buffer);
    return 0;
  }
  // The points are read as floats in place: the blocks start on 4-byte boundaries.
  if (reinterpret_cast<std::uintptr_t>(buffer) % 16 != 0) {
    u8* aligned = static_cast<u8*>(Mem_AllocAligned(size, 16));
    std::memcpy(aligned, buffer, static_cast<std::size_t>(size));
    Mem_Free(buffer);
    buffer = aligned;
  }
  g_OutlineFile = buffer;
  g_OutlinePoints = static_cast<int>(n);
  for (int k = 0; k < kOutlineTracks; ++k) g_TrackOutlines[k] = reinterpret_cast<float*>(buffer + 8 + k * block);
  return 1;
}

int fe_ReadOutlineText(const char* text, int size) {
  FreeArrays();
  int at = 0;
  char line[256];
  for (int k = 0; k < kOutlineTracks; ++k) {
    int n = 0;
    // mend: each record's count replaced the last and every outline was drawn with the
    // last record's, so a shorter record was read past its end; records of differing
    // counts, counts without their lines and counts that are not a number are refused.
    if (!NextLine(text, size, &at, line, sizeof line) || std::sscanf(line, "%d", &n) != 1 || n < 1 ||
        n > (1 << 20) || (k > 0 && n != g_OutlinePoints)) {
      std::printf("Front end: track outlines: record %d has no usable point count\n", k);
      FreeArrays();
      return 0;
    }
    g_OutlinePoints = n;
    float* points = static_cast<float*>(Mem_Alloc(n * 12));
    if (!points) {
      FreeArrays();
      return 0;
    }
    g_TrackOutlines[k] = points;
    for (int i = 0; i < n; ++i) {
      char c = 0;
      float* p = points + 3 * i;
      if (!NextLine(text, size, &at, line, sizeof line) || std::sscanf(line, "%c %f %f %f", &c, &p[0], &p[1], &p[2]) != 4) {
        std::printf("Front end: track outlines: record %d ends before its %d points\n", k, n);
        FreeArrays();
        return 0;
      }
    }
    // Centre each axis on the middle of its extent, then scale.
    const float scale = k == 15 ? 0.2f : 0.3f;
    for (int axis = 0; axis < 3; ++axis) {
      float lo = 2147483648.0f, hi = -2147483648.0f;
      for (int i = 0; i < n; ++i) {
        const float v = points[3 * i + axis];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
      }
      const float centre = lo + (hi - lo) * 0.5f;
      for (int i = 0; i < n; ++i) points[3 * i + axis] = (points[3 * i + axis] - centre) * scale;
    }
  }
  return 1;
}

int fe_LoadTrackOutlines() {
  int size = 0;
  if (u8* binary = static_cast<u8*>(fe_OpenFile("fedata\\trackdat2.bin", &size))) return fe_ReadOutlineBinary(binary, size);
  char* text = static_cast<char*>(fe_OpenFile("fedata\\trackdat2.kgm", &size));
  if (!text) {
    std::printf("Front end: track outlines: neither fedata\\trackdat2.bin nor fedata\\trackdat2.kgm\n");
    return 0;
  }
  const int read = fe_ReadOutlineText(text, size);
  Mem_Free(text);
  return read;
}

void fe_ReleaseTrackOutlines() {
  FreeArrays();
  s_Target = nullptr;
}

void fe_OutlineShow(int track) {
  if (track < 0 || track >= kOutlineTracks || !g_TrackOutlines[track] || g_OutlinePoints > kOutlineMaxPoints) return;
  const int n = g_OutlinePoints;
  std::memcpy(s_Shown, g_TrackOutlines[track], static_cast<std::size_t>(n) * 12);
  std::memcpy(s_Source, g_TrackOutlines[track], static_cast<std::size_t>(n) * 12);
  s_Target = g_TrackOutlines[track];
  s_MorphT = 1.0f;
  s_MorphSpeed = 0.0f;
  s_Tilt = 0.0f;
  s_TiltSpeed = 0.0f;
}

void fe_OutlineMorphTo(int track) {
  if (track < 0 || track >= kOutlineTracks || !g_TrackOutlines[track] || g_OutlinePoints > kOutlineMaxPoints) return;
  std::memcpy(s_Source, s_Shown, static_cast<std::size_t>(g_OutlinePoints) * 12);
  s_Target = g_TrackOutlines[track];
  s_MorphT = 0.0f;
  s_MorphSpeed = 0.0f;
}

void fe_OutlineTilt() {
  if (s_Tilt > -0.62831855f) {
    s_TiltSpeed += 0.01f;
    s_Tilt -= s_TiltSpeed;
  }
}

const float* fe_OutlineShownPoints() { return s_Shown; }

void fe_DrawTrackOutline(fe_Gadget* gadget, int mode, int frame) {
  const float spin = s_Spin;
  const float tilt = s_Tilt;
  s_Spin += 0.01f;
  const int n = g_OutlinePoints;
  if (n > kOutlineMaxPoints || n < 1 || !s_Target) return;
  // Morph towards the target, easing in.
  if (s_MorphT < 1.0f) {
    s_MorphT += s_MorphSpeed;
    s_MorphSpeed += 0.01f;
    if (s_MorphT > 1.0f) s_MorphT = 1.0f;
  }
  for (int i = 0; i < 3 * n; ++i) s_Shown[i] = s_Source[i] + (s_Target[i] - s_Source[i]) * s_MorphT;
  if (s_MorphT >= 1.0f) std::memcpy(s_Shown, s_Target, static_cast<std::size_t>(n) * 12);
  std::memcpy(s_Shown + 3 * n, s_Shown, 12);

  // Turn about the vertical axis by the spin, then tip over by the tilt, at the distance.
  const float ss = Float_Sin(spin), cs = Float_Cos(spin);
  const float sr = Float_Sin(tilt), cr = Float_Cos(tilt);
  const float distance = static_cast<float>(gadget->width);
  for (int i = 0; i <= n; ++i) {
    const float x = s_Shown[3 * i], y = s_Shown[3 * i + 1], z = s_Shown[3 * i + 2];
    const float x1 = z * ss + x * cs;
    const float z1 = z * cs - x * ss;
    s_View[3 * i] = x1;
    s_View[3 * i + 1] = z1 * sr + y * cr;
    s_View[3 * i + 2] = z1 * cr - y * sr + distance;
  }
  // A half circle of vertices around each point, shaded and mapped as a reflection.
  for (int i = 0; i <= n; ++i) {
    const int before = i == 0 ? n - 1 : i - 1;
    const float* p = s_View + 3 * i;
    const float* q = s_View + 3 * before;
    float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    const float length = Float_Sqrt(dx * dx + dy * dy + dz * dz);
    if (length > 0.0f) {
      dx /= length;
      dy /= length;
      dz /= length;
    } else {
      dx = dy = 0.0f;
      dz = 1.0f;
    }
    const float ax = dz * cr + dy * sr, ay = -dx * sr, az = -dx * cr;
    const float bx = 0.0f, by = cr, bz = -sr;
    for (int v = 0; v < kRing; ++v) {
      const float a = kRingA[v], b = kRingB[v];
      const float nx = (a * ax + b * bx) / 6.0f, ny = (a * ay + b * by) / 6.0f;
      const float X = p[0] + a * ax + b * bx, Y = p[1] + a * ay + b * by, Z = p[2] + a * az + b * bz;
      const float sx = 200.0f * X / Z + static_cast<float>(gadget->x);
      const float sy = 200.0f * Y / Z + static_cast<float>(gadget->y);
      const float k = (nx + ny) * 0.70710677f;
      u32 colour;
      if (k < 0.0f) {
        const u32 c = 47 + static_cast<u32>(static_cast<int>(-80.0f * k));
        colour = c | c << 8 | c << 16;
      } else {
        const u32 c = 47 + static_cast<u32>(static_cast<int>(80.0f * k));
        colour = c | ((c & 0x7E) / 2) << 8;
      }
      fe_Vertex& out = s_Rings[i * kRing + v];
      out.x = fe_ScreenXf(sx);
      out.y = fe_FieldY(sy * 0.5f);
      out.z = static_cast<u32>(static_cast<s32>(-1024.0f * Z));
      out.u = static_cast<int>((nx + 1.0f) * 2048.0f);
      out.v = 1024 * (v <= 3 ? v : 8 - v);
      out.colour = colour;
      out.alpha = 0x80;
    }
  }
  // While the page fades out the tube unwinds over 30 frames.
  int segments = n;
  if (mode == 1) {
    if (frame >= 30) return;
    segments = (n + 1) * (30 - frame) / 30;
    if (segments > n) segments = n;
  }
  const auto* callback = static_cast<const fe_GadgetCallback*>(gadget);
  gfx_TextureRecord* texture = callback->frames.shown;
  const bool textured = texture && texture->levels;
  if (textured) fe_EnsureTexture(texture);
  fe_DrawSetState(textured ? texture : nullptr, FE_BLEND_NONE, false, true);
  fe_DrawSetDepthTest(true);
  fe_Vertex strip[2 * kRing];
  for (int s = 0; s < segments; ++s) {
    for (int v = 0; v < kRing; ++v) {
      strip[2 * v] = s_Rings[s * kRing + v];
      strip[2 * v + 1] = s_Rings[(s + 1) * kRing + v];
    }
    fe_DrawTriangles(strip, 2 * kRing, false, textured, false, true, true);
  }
  fe_DrawSetDepthTest(false);
}

void fe_ForgetTrackOutlines() {
  for (float*& points : g_TrackOutlines) points = nullptr;
  g_OutlineFile = nullptr;
  g_OutlinePoints = 0;
  s_Target = nullptr;
  s_MorphT = 1.0f;
  s_MorphSpeed = 0.0f;
  s_Tilt = 0.0f;
  s_TiltSpeed = 0.0f;
  s_Spin = 0.0f;
}
