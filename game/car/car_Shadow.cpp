/*
 * Builds one car shadow quad and lays it onto the track. The constructor scales the box, keeps
 * four corners and a centre in car space, and builds two packets that each hold a four-vertex
 * strip. It records where the positions and colours sit inside each packet, so the renderer can
 * rewrite them every frame, then joins car_ShadowRenderer. Each frame SetMatrix must come before
 * Lay. Lay transforms the corners by the stored matrix, drops them onto the track triangle found
 * under the centre, and keeps that triangle as the next search's hint.
 */
#include "game/car/car_Shadow.h"

#include "game/car/car_ShadowRenderer.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/scene/scn_DeferredRelease.h"
#include "server/physics/col_TrackSurface.h"

namespace {

// The height of triangle t's plane at (x, z).
float PlaneHeight(const col_TrackSurface& surface, int t, float x, float z) {
  const col_SurfaceTriangle& tri = surface.Triangle(t);
  const col_SurfacePlane& plane = surface.Plane(tri.plane);
  const Vec4& v = surface.Vertex(tri.vertex[0]);
  // Solves the triangle's plane for y through its first vertex: y = v.y − (nx·dx + nz·dz) / ny,
  // with recipNy holding 1/ny. For example, nx = 0.1, nz = 0, recipNy = 1 and dx = 2 give v.y −
  // 0.2.
  return v.y - (plane.nx * (x - v.x) + plane.nz * (z - v.z)) * plane.recipNy;
}

bool Inside(const col_TrackSurface& surface, int t, const Vec4& p) {
  const col_SurfaceTriangle& tri = surface.Triangle(t);
  const Vec4& a = surface.Vertex(tri.vertex[0]);
  const Vec4& b = surface.Vertex(tri.vertex[1]);
  const Vec4& c = surface.Vertex(tri.vertex[2]);
  return col_TriangleTest(a, b, c, p) == 1;
}

}  // namespace

car_Shadow::car_Shadow(const Vec4& boxMin, const Vec4& boxMax, LodMeshInstance* linkedInstance, int kind)
    : m_Kind(kind), m_pLinkedInstance(linkedInstance) {
  // Only kind 1 is scaled, in x and z; a box from x -0.5 to 0.5 becomes -0.875 to 0.875.
  const float s = kind == 1 ? 1.75f : 1.0f;
  const float x0 = boxMin.x * s, x1 = boxMax.x * s, z0 = boxMin.z * s, z1 = boxMax.z * s;
  m_Corners[0] = Vec4{x0, 0.0f, z0, 1.0f};
  m_Corners[1] = Vec4{x0, 0.0f, z1, 1.0f};
  m_Corners[2] = Vec4{x1, 0.0f, z0, 1.0f};
  m_Corners[3] = Vec4{x1, 0.0f, z1, 1.0f};
  m_Centre = Vec4{(x0 + x1) * 0.5f, 0.0f, (z0 + z1) * 0.5f, 1.0f};
  // Two copies of a four-vertex strip: texture coordinates (0, 0), (0, 1), (1, 0),
  // (1, 1) in corner order; positions and colours are written each frame.
  static constexpr float kS[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  static constexpr float kT[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  // There is one packet copy per frame parity; the renderer picks between them by its parity bit.
  for (int copy = 0; copy < 2; ++copy) {
    gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
    builder->Begin(0, 0);
    builder->BeginTag();
    builder->BeginBatch(4, 1);
    for (int i = 0; i < 4; ++i) builder->AddVertex(gfx_Vertex{Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 128, 128, 128, 128, kS[i], kT[i]});
    const int positions = builder->GetPositionOffset();
    const int colours = builder->GetColourOffset();
    builder->EndBatch();
    builder->EndTag();
    builder->End();
    m_pPackets[copy] = builder->Detach();
    // The offsets are byte offsets into the detached packet, so these pointers are valid exactly
    // as long as the packet is.
    m_pPositions[copy] = reinterpret_cast<float*>(static_cast<u8*>(m_pPackets[copy]) + positions);
    m_pColours[copy] = reinterpret_cast<std::uint32_t*>(static_cast<u8*>(m_pPackets[copy]) + colours);
  }
  car_ShadowRenderer::Get()->Add(this);
}

car_Shadow::~car_Shadow() {
  if (car_ShadowRenderer* renderer = car_ShadowRenderer::Made()) renderer->Remove(this);
  for (void*& packet : m_pPackets) {
    // Packets are released through Scene_FreeAfterFrame rather than at once, then nulled.
    if (packet != nullptr) Scene_FreeAfterFrame(packet);
    packet = nullptr;
  }
}

void car_Shadow::SetMatrix(const Matrix44& m, const Vec4& offset) {
  m_Matrix = m;
  // The new translation is m's translation plus offset.x × row 0 + offset.y × row 1 + offset.z ×
  // row 2, which is the offset expressed in the matrix's own axes. The rotation rows are copied
  // unchanged.
  m_Matrix.m[3][0] = m.m[3][0] + offset.x * m.m[0][0] + offset.y * m.m[1][0] + offset.z * m.m[2][0];
  m_Matrix.m[3][1] = m.m[3][1] + offset.x * m.m[0][1] + offset.y * m.m[1][1] + offset.z * m.m[2][1];
  m_Matrix.m[3][2] = m.m[3][2] + offset.x * m.m[0][2] + offset.y * m.m[1][2] + offset.z * m.m[2][2];
}

void car_Shadow::ResetHint() {
  m_TriangleHint = -1;
  if (m_pLinkedShadow != nullptr) m_pLinkedShadow->m_TriangleHint = -1;
}

void car_Shadow::Lay(const col_TrackSurface* surface) {
  for (int i = 0; i < 4; ++i) Matrix44::Transform(m_Matrix, m_WorldCorners[i], m_Corners[i]);
  Matrix44::Transform(m_Matrix, m_WorldCentre, m_Centre);
  // With no surface or no triangles, the corners keep their transformed heights.
  if (surface == nullptr || surface->TriangleCount() == 0) return;
  // With no hint, the search starts from the linked instance's surface hint; otherwise the linked
  // shadow's hint replaces it. The renderer lays kind 0 before kind 1, so a part copies the body
  // shadow's hint from this frame.
  if (m_TriangleHint == -1) {
    if (m_pLinkedInstance != nullptr) m_TriangleHint = m_pLinkedInstance->m_SurfaceHint;
  } else if (m_pLinkedShadow != nullptr) {
    m_TriangleHint = m_pLinkedShadow->m_TriangleHint;
  }
  int hint = m_TriangleHint;
  Vec4 centre = m_WorldCentre;
  // HeightAt writes the height into centre and the triangle it found into hint. When it fails, a
  // second search starts from the linked shadow's hint, else the instance's, else -1.
  if (!surface->HeightAt(centre, hint)) {
    hint = m_pLinkedShadow != nullptr ? m_pLinkedShadow->m_TriangleHint
                                      : m_pLinkedInstance != nullptr ? m_pLinkedInstance->m_SurfaceHint : -1;
    centre = m_WorldCentre;
    if (!surface->HeightAt(centre, hint)) {
      // If both searches fail, the corners are left at their transformed heights and the last hint
      // tried is kept.
      m_TriangleHint = hint;
      return;
    }
  }
  m_TriangleHint = hint;
  m_WorldCentre.y = centre.y;
  // The range check comes before the triangle is read, since a search can succeed and still leave
  // an out-of-range hint here.
  if (hint < 0 || hint >= surface->TriangleCount()) return;
  for (Vec4& corner : m_WorldCorners) {
    // A corner lying outside the centre's triangle takes the centre's height rather than an
    // extended plane.
    corner.y = Inside(*surface, hint, corner) ? PlaneHeight(*surface, hint, corner.x, corner.z) : centre.y;
  }
}
