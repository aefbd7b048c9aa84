#include "world/particles/part_Effects.h"

void part_Effect::SetTransform(const Matrix44& m, const Vec4& offset) {
  m_Position = Vec4{m.m[3][0] + offset.x * m.m[0][0] + offset.y * m.m[1][0] + offset.z * m.m[2][0],
                    m.m[3][1] + offset.x * m.m[0][1] + offset.y * m.m[1][1] + offset.z * m.m[2][1],
                    m.m[3][2] + offset.x * m.m[0][2] + offset.y * m.m[1][2] + offset.z * m.m[2][2], 1.0f};
}
