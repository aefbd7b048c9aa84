// A named path curve of a track: the racing line, the inner and outer edges of the
// road, the pit lane and its entry and exit paths, warm-up paths, camera rails, the
// podium. Each is a polyline of points (x, y, z, w = 1); users find a curve by name and
// ask for the point nearest a position, a point at a fractional index or the difference
// between two points some indices apart. Every query works on the curve's second point
// list, "the curve's points"; the first list and the words A to F are carried for the
// users.
//
// In a curve file (".crv"), each curve is: the name length L (at most 39) and L bytes of
// name without terminator, word A (int32), flag B and flag C (one byte each), words D,
// E and F (four bytes each), then the two point lists, each a count N and N points
// x, y, z (floats).
//
// Closed curves: flag B is 1 for a closed curve, whose last point runs on to its first
// (the racing line and the road's inner and outer lines), 0 for an open one (the pit
// lane, the pit entry and exit paths, the warm-up paths). The track files are written
// so, and the server's path tracking wraps from the last point to the first only on a
// closed curve.
#pragma once

#include <vector>

#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"

class io_Stream;

class crv_Curve {
 public:
  // The name field, terminator included: names of up to 39 bytes.
  static constexpr int kNameSize = 40;

  // A curve made in code: empty, named "constructed", word A = 4.
  crv_Curve();
  // A curve made in code under a name (cut to 39 bytes): empty, every word 0.
  explicit crv_Curve(const char* name);

  // Reads one curve from the stream. A name longer than 39 bytes or a curve the stream
  // ends inside is refused with a message naming label: false (the curve is then
  // incomplete and must not be used).
  bool Read(io_Stream* stream, const char* label);

  const char* GetName() const { return m_Name; }
  s32 GetWordA() const { return m_WordA; }
  int GetFlagB() const { return m_FlagB; }
  int GetFlagC() const { return m_FlagC; }
  u32 GetWordD() const { return m_WordD; }
  u32 GetWordE() const { return m_WordE; }
  u32 GetWordF() const { return m_WordF; }
  // Flag B set: the curve closes from its last point back to its first.
  bool IsClosed() const { return m_FlagB != 0; }

  // The curve's points (the second list) and the first list.
  int PointCount() const { return static_cast<int>(m_Points.size()); }
  const Vec4& Point(int i) const { return m_Points[static_cast<std::size_t>(i)]; }
  Vec4& Point(int i) { return m_Points[static_cast<std::size_t>(i)]; }
  std::vector<Vec4>& Points() { return m_Points; }
  const std::vector<Vec4>& Points() const { return m_Points; }
  std::vector<Vec4>& FirstPoints() { return m_FirstPoints; }
  const std::vector<Vec4>& FirstPoints() const { return m_FirstPoints; }
  // 1 / the number of points of each list, as read (0 for an empty list).
  float PointStep() const { return m_RecipPoints; }
  float FirstPointStep() const { return m_RecipFirstPoints; }

  // Index of the point nearest p in the x-z plane (y ignored; the first of equals), or
  // -1 for a curve without points.
  int NearestPoint(const Vec4& p) const;
  // Searches over a whole curve since the last ResetCounts (for measuring).
  static unsigned long long FullSearches() { return s_FullSearches; }
  static void ResetCounts() { s_FullSearches = 0; }
  // The same over the indices first .. end - 1 (callers pass first < end <= count); the
  // best starts as point first.
  int NearestPointInRange(const Vec4& p, int first, int end) const;
  // The point at fractional index t: P(i) + (P(i + 1) - P(i)) x (t - i) with i = t cut
  // towards zero; from the last point the curve runs on to point 0. A t outside
  // 0 .. count is first brought into it by whole laps of the curve.
  Vec4 Interpolate(float t) const;
  // P(j) - P(i) with j = i + k, both indices taken round the curve (w = 0).
  Vec4 Delta(int i, int k) const;
  // Delta with its y cleared.
  Vec4 FlatDelta(int i, int k) const;

 private:
  // A count and that many points into list; false when the stream cannot hold them.
  static bool ReadPoints(io_Stream* stream, std::vector<Vec4>& list);
  // i brought into 0 .. count - 1 by whole laps.
  int Wrap(int i) const;

  static unsigned long long s_FullSearches;

  char m_Name[kNameSize] = {};
  s32 m_WordA = 0;
  int m_FlagB = 0;
  int m_FlagC = 0;
  u32 m_WordD = 0;
  u32 m_WordE = 0;
  u32 m_WordF = 0;
  std::vector<Vec4> m_FirstPoints;
  std::vector<Vec4> m_Points;
  float m_RecipFirstPoints = 0.0f;
  float m_RecipPoints = 0.0f;
};
