// The placement of a state record: position x, y, z, then the rotation column by column
// (rows 0, 1, 2 of column 0, then of column 1, then of column 2), into a matrix whose
// rows 0-2 are the axes and row 3 the position.
#pragma once

#include "core/maths/Matrix44.h"
#include "server/net/net_MessageReader.h"

inline void cl_ReadRecordMatrix(net_MessageReader& reader, Matrix44& m) {
  const float x = reader.ReadFloat();
  const float y = reader.ReadFloat();
  const float z = reader.ReadFloat();
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) m.m[row][column] = reader.ReadFloat();
  }
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  m.m[3][3] = 1.0f;
}
