#include "server/physics/crv_Curve.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/files/io_Stream.h"

namespace {

bool ReadWord(io_Stream* stream, void* out) {
  if (stream->Available() < 4) return false;
  stream->Read(out, 4);
  return true;
}

}  // namespace

crv_Curve::crv_Curve() : m_WordA(4) { std::strcpy(m_Name, "constructed"); }

crv_Curve::crv_Curve(const char* name) { std::snprintf(m_Name, sizeof m_Name, "%s", name != nullptr ? name : ""); }

bool crv_Curve::ReadPoints(io_Stream* stream, std::vector<Vec4>& list) {
  s32 count = 0;
  if (!ReadWord(stream, &count)) return false;
  if (count == 0) return true;
  if (count < 0 || count > stream->Available() / 12) return false;
  std::vector<float> xyz(static_cast<std::size_t>(count) * 3);
  stream->Read(xyz.data(), count * 12);
  list.resize(static_cast<std::size_t>(count));
  for (s32 i = 0; i < count; ++i) {
    const float* p = &xyz[static_cast<std::size_t>(i) * 3];
    list[static_cast<std::size_t>(i)] = Vec4{p[0], p[1], p[2], 1.0f};
  }
  return true;
}

bool crv_Curve::Read(io_Stream* stream, const char* label) {
  s32 length = 0;
  if (!ReadWord(stream, &length)) {
    std::fprintf(stderr, "Curve file %s.crv ends before a curve's name\n", label);
    return false;
  }
  // mend: the name was read into its 40-character field whatever its length, so a
  // longer name overwrote the curve's other fields. A length outside 0-39 is refused.
  if (length < 0 || length >= kNameSize || stream->Available() < length) {
    std::fprintf(stderr, "Curve file %s.crv: a curve name of %d bytes does not fit its field\n", label, length);
    return false;
  }
  stream->Read(m_Name, length);
  m_Name[length] = '\0';
  // Word A, the two flag bytes and words D, E, F.
  if (stream->Available() < 18) {
    std::fprintf(stderr, "Curve file %s.crv ends inside curve \"%s\"\n", label, m_Name);
    return false;
  }
  stream->Read(&m_WordA, 4);
  m_FlagB = stream->ReadByte();
  m_FlagC = stream->ReadByte();
  stream->Read(&m_WordD, 4);
  stream->Read(&m_WordE, 4);
  stream->Read(&m_WordF, 4);
  // mend: the point counts were used to size the lists as they stood, so a damaged
  // count read past the file's end; a count the file cannot hold is refused.
  if (!ReadPoints(stream, m_FirstPoints) || !ReadPoints(stream, m_Points)) {
    std::fprintf(stderr, "Curve file %s.crv: the points of curve \"%s\" do not fit the file\n", label, m_Name);
    return false;
  }
  // mend: an empty list gave 1 / 0; its step is 0.
  m_RecipFirstPoints = m_FirstPoints.empty() ? 0.0f : 1.0f / static_cast<float>(m_FirstPoints.size());
  m_RecipPoints = m_Points.empty() ? 0.0f : 1.0f / static_cast<float>(m_Points.size());
  return true;
}

unsigned long long crv_Curve::s_FullSearches = 0;

int crv_Curve::NearestPoint(const Vec4& p) const {
  // mend: a curve without points answered point 0, which its callers then read.
  if (m_Points.empty()) return -1;
  ++s_FullSearches;
  return NearestPointInRange(p, 0, PointCount());
}

int crv_Curve::NearestPointInRange(const Vec4& p, int first, int end) const {
  int best = first;
  float bestDistance = 0.0f;
  for (int i = first; i < end; ++i) {
    const Vec4& q = Point(i);
    const float dx = p.x - q.x;
    const float dz = p.z - q.z;
    const float d = dx * dx + dz * dz;
    if (i == first || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int crv_Curve::Wrap(int i) const {
  const int n = PointCount();
  i %= n;
  return i < 0 ? i + n : i;
}

Vec4 crv_Curve::Interpolate(float t) const {
  const int n = PointCount();
  if (n == 0) return Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  // mend: t was used as it stood, so a t outside 0 .. count indexed outside the points
  // (and a NaN converted to no integer at all). It is taken round the curve first.
  const float count = static_cast<float>(n);
  if (!(t >= 0.0f && t < count)) {
    t = std::isfinite(t) ? t - count * std::floor(t / count) : 0.0f;
    if (!(t >= 0.0f && t < count)) t = 0.0f;
  }
  const int i = static_cast<int>(t);
  const int j = i + 1 == n ? 0 : i + 1;
  const float f = t - static_cast<float>(i);
  const Vec4& a = Point(i);
  const Vec4& b = Point(j);
  return Vec4{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, 1.0f};
}

Vec4 crv_Curve::Delta(int i, int k) const {
  if (m_Points.empty()) return Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  // mend: i was used as it stood and i + k was brought into range by one lap only, so
  // an index outside the curve or a step of a lap or more read outside the points.
  // Both are now taken round the curve as often as needed.
  const int from = Wrap(i);
  const int to = Wrap(from + Wrap(k));
  const Vec4& a = Point(from);
  const Vec4& b = Point(to);
  return Vec4{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
}

Vec4 crv_Curve::FlatDelta(int i, int k) const {
  Vec4 d = Delta(i, k);
  d.y = 0.0f;
  return d;
}
