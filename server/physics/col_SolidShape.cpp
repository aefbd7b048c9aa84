#include "server/physics/col_SolidShape.h"

#include <cstdio>

#include "core/files/io_Stream.h"
#include "platform/ee/eetypes.h"

col_SolidShape::col_SolidShape()
    : m_Minimum{-0.3f, -0.3f, -0.3f, 1.0f}, m_Maximum{0.3f, 0.3f, 0.3f, 1.0f} {
  for (int i = 0; i < 8; ++i) {
    m_Points.push_back(Vec4{(i & 4) ? 0.3f : -0.3f, (i & 2) ? 0.3f : -0.3f, (i & 1) ? 0.3f : -0.3f, 1.0f});
  }
}

bool col_SolidShape::Read(io_Stream* stream, const char* label) {
  // header, the two corners and N: eight words.
  if (stream->Available() < 32) {
    std::printf("Solid shape %s.sld is too short for its bounds\n", label);
    return false;
  }
  s32 header = 0;
  float corners[6];
  s32 count = 0;
  stream->Read(&header, 4);
  stream->Read(corners, 24);
  stream->Read(&count, 4);
  // mend: the point array was sized from the file's count as it stood, so a damaged
  // count asked for any amount of memory and the read ran past the file's end. A count
  // the file cannot hold is refused.
  if (count < 0 || count > stream->Available() / 12) {
    std::printf("Solid shape %s.sld: %d points do not fit the file\n", label, count);
    return false;
  }
  std::vector<float> xyz(static_cast<std::size_t>(count) * 3);
  if (count > 0) stream->Read(xyz.data(), count * 12);
  m_Points.resize(static_cast<std::size_t>(count));
  for (s32 i = 0; i < count; ++i) {
    const float* p = &xyz[static_cast<std::size_t>(i) * 3];
    m_Points[static_cast<std::size_t>(i)] = Vec4{p[0], p[1], p[2], 1.0f};
  }
  m_Minimum = Vec4{corners[0], corners[1], corners[2], 1.0f};
  m_Maximum = Vec4{corners[3], corners[4], corners[5], 1.0f};
  return true;
}
