#include "game/car/cl_CarWheel.h"

#include "game/car/cl_RecordMatrix.h"
#include "server/physics/col_TrackSurface.h"

cl_CarWheel::cl_CarWheel(int tyreKind, int wheelStyle) : whl_Wheel(tyreKind, wheelStyle) { m_DetailRow = 1; }

void cl_CarWheel::ReadState(net_MessageReader& reader) {
  Matrix44 m = Matrix44::kIdentity;
  cl_ReadRecordMatrix(reader, m);
  const int triangle = reader.ReadInt();
  if (triangle >= 0) m_TriangleHint = triangle;
  // mend: Locate's "none" (-1) is kept as the hint but never indexes the surface; the
  // light level then keeps its value.
  if (const col_TrackSurface* surface = col_TrackSurface::Current()) {
    // The triangle's light byte is the high byte of its kind-and-light word.
    const int found = surface->Locate(m_TriangleHint, m.m[3][0], m.m[3][2]);
    m_TriangleHint = found;
    if (found >= 0 && found < surface->TriangleCount()) m_LightLevel = surface->Triangle(found).light;
  }
  m_SpinMatrix = m;
  m_Glow.matrix = m;
  m_SpinDelta = -m_SpinAngle;
  m_SpinAngle = 0.0f;
}
