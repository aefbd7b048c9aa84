/*
 * Builds a car part's mesh instance at the identity with its LOD scale, and applies a detached
 * piece's record: matrix, optional surface triangle, then lighting.
 */
#include "game/car/cl_CarPart.h"

#include "game/car/cl_RecordMatrix.h"
#include "server/net/net_MessageReader.h"

cl_CarPart::cl_CarPart(const char* model, int privateCopy, float lodScale) : m_Instance(model, privateCopy) {
  m_Instance.m_Matrix = Matrix44::kIdentity;
  m_Instance.m_LodScale = lodScale;
}

void cl_CarPart::ReadState(net_MessageReader& reader) {
  cl_ReadRecordMatrix(reader, m_Instance.m_Matrix);
  const int triangle = reader.ReadInt();
  if (triangle >= 0) m_Instance.m_SurfaceHint = triangle;
  m_Instance.UpdateLighting();
}
