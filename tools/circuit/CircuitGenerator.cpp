#include "tools/circuit/CircuitGenerator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "core/files/RaceNames.h"
#include "hud/hud_TrackMap.h"
#include "tools/circuit/CircuitMaths.h"

namespace circuit {

namespace {

// ---------------------------------------------------------------------------------------
// Plane geometry (x to the right, z forward)

struct V2 {
  double x, z;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.z + b.z}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.z - b.z}; }
V2 operator*(V2 a, double s) { return {a.x * s, a.z * s}; }
double Dot(V2 a, V2 b) { return a.x * b.x + a.z * b.z; }
double Length(V2 a) { return std::sqrt(Dot(a, a)); }
V2 Unit(V2 a) {
  const double l = Length(a);
  return l > 0.0 ? a * (1.0 / l) : V2{0.0, 1.0};
}
// The inner side of a direction of travel t: (t.z, -t.x), the side where
// t.z d.x - t.x d.z > 0.
V2 InnerOf(V2 t) { return {t.z, -t.x}; }

// The radius of the circle through three points (infinite when they lie in a line).
double Circumradius(V2 a, V2 b, V2 c) {
  const double ab = Length(b - a), bc = Length(c - b), ca = Length(a - c);
  const double cross = std::fabs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
  if (cross < 1e-12) return 1e12;
  return ab * bc * ca / (2.0 * cross);
}

// ---------------------------------------------------------------------------------------
// The plan's fixed distances (metres along the main straight, from its start)

constexpr double kControlSpacing = 100.0;  // control points along the straight
constexpr double kMinRadius = 45.0;        // tightest corner of the racing line
constexpr double kMinLap = 3000.0;
constexpr double kPitDiverge = 90.0;       // the pit lane leaves the racing line
constexpr double kPitRamp = 100.0;         // and reaches its own line this far on
constexpr double kPitInAhead = 50.0;       // "ai pitIn" before the divergence
constexpr double kFirstGarage = 40.0;      // first garage after the ramp
constexpr double kGarageSpacing = 8.0;
// The computer drivers' lap against the speed profile's (measured on the championship's
// circuits at every skill level: 0.85 to 0.87).
constexpr float kDriverPace = 0.857f;
constexpr double kAfterLastGarage = 30.0;        // parallel lane beyond the last garage
constexpr double kStartAfterFirstGarage = 84.0;  // between garages 11 and 12
constexpr double kRowSpacing = 8.0;              // grid rows
constexpr double kStandShadeHalf = 50.0;         // the main grandstand's shade, each side of the start line
constexpr double kTurnRadius = 6.0;              // paths into and out of the garages
constexpr double kBezierArc = 0.5522847498;      // a quarter circle as a cubic
constexpr double kLayoutRamp = 60.0;             // the wide pit-side layout widens over this

// The cross-section: 14 columns of vertices from the outer wall to the inner wall.
constexpr int kColumns = 13;  // intervals
constexpr int kTarmac = 1, kKerb = 9, kGrass = 17, kGravel = 25, kPitEntry = 33, kPitExit = 34;
constexpr int kMaxTriangles = 32000;

struct PitPlan {
  double kerb;     // G0: the outer kerb's outer edge, as a distance from the line
  double boxLine;  // lateral place of the "pitlane" curve (negative: outer side)
  double diverge, parallelStart, parallelEnd, converge;
  double firstGarage;
  double startLine;
  double Garage(int g) const { return firstGarage + kGarageSpacing * (g - 1); }
  double Lane(double s) const {
    if (s <= diverge || s >= converge) return 0.0;
    if (s < parallelStart) return boxLine * SmoothStep((s - diverge) / kPitRamp);
    if (s > parallelEnd) return boxLine * SmoothStep((converge - s) / kPitRamp);
    return boxLine;
  }
};

// ---------------------------------------------------------------------------------------
// The shape

struct Bump {
  double centre, halfSpan, amount;
};

struct Shape {
  double straightLength = 0.0;
  std::vector<V2> controls;  // closed; controls[1] is the straight's start (0, 0)
  double width0 = 0.0;
  std::vector<Bump> widthBumps;
  std::vector<double> heights;  // periodic, evenly along the lap
};

// The uniform cubic B-spline of a closed control polygon, segment i (from the knot of
// controls[i] to that of controls[i + 1]) at t in [0, 1].
V2 SplinePoint(const std::vector<V2>& q, int i, double t) {
  const int n = static_cast<int>(q.size());
  const V2& a = q[static_cast<std::size_t>((i - 1 + n) % n)];
  const V2& b = q[static_cast<std::size_t>(i % n)];
  const V2& c = q[static_cast<std::size_t>((i + 1) % n)];
  const V2& d = q[static_cast<std::size_t>((i + 2) % n)];
  const double t2 = t * t, t3 = t2 * t, u = 1.0 - t;
  const double w0 = u * u * u / 6.0;
  const double w1 = (3.0 * t3 - 6.0 * t2 + 4.0) / 6.0;
  const double w2 = (-3.0 * t3 + 3.0 * t2 + 3.0 * t + 1.0) / 6.0;
  const double w3 = t3 / 6.0;
  return a * w0 + b * w1 + c * w2 + d * w3;
}

// A periodic cubic B-spline smoothing values spaced evenly over [0, period).
double PeriodicValue(const std::vector<double>& v, double period, double s) {
  const int n = static_cast<int>(v.size());
  double u = s / period * n;
  u -= std::floor(u / n) * n;
  const int i = static_cast<int>(u) % n;
  const double t = u - std::floor(u);
  auto at = [&](int k) { return v[static_cast<std::size_t>(((k % n) + n) % n)]; };
  const double t2 = t * t, t3 = t2 * t, w = 1.0 - t;
  return at(i - 1) * w * w * w / 6.0 + at(i) * (3.0 * t3 - 6.0 * t2 + 4.0) / 6.0 +
         at(i + 1) * (-3.0 * t3 + 3.0 * t2 + 3.0 * t + 1.0) / 6.0 + at(i + 2) * t3 / 6.0;
}

// How large a shape is drawn: the main straight's length range (in control spacings)
// and the factor on the loop's half-widths, so that the lap fits its track map.
struct ShapeSize {
  int straightMin = 7, straightMax = 9;
  double loop = 1.0;
  // The room across and along the straight (0: any); the loop's control points keep
  // inside it, and with them the lap (a B-spline keeps to its control polygon's hull).
  double roomX = 0.0, roomZ = 0.0;
};

Shape MakeShape(Random& random, const ShapeSize& size) {
  Shape shape;
  shape.straightLength = kControlSpacing * random.Int(size.straightMin, size.straightMax);
  const double ls = shape.straightLength;
  for (double z = -kControlSpacing; z <= ls + kControlSpacing + 1e-9; z += kControlSpacing)
    shape.controls.push_back({0.0, z});
  const int loop = random.Int(9, 16);
  const double a = size.loop * random.Uniform(320.0, 720.0);
  const double b = ls / 2.0 + size.loop * random.Uniform(180.0, 520.0);
  const V2 centre{a, ls / 2.0};
  const double thetaEnd = Atan2(ls / 2.0 + kControlSpacing, -a);
  const double step = 2.0 * thetaEnd / (loop + 1);
  std::vector<double> radius(static_cast<std::size_t>(loop));
  for (double& r : radius) r = random.Uniform(0.45, 1.35);
  for (int k = 0; k < loop; ++k) {
    const double before = k > 0 ? radius[static_cast<std::size_t>(k - 1)] : 1.0;
    const double after = k + 1 < loop ? radius[static_cast<std::size_t>(k + 1)] : 1.0;
    const double r = 0.7 * radius[static_cast<std::size_t>(k)] + 0.15 * (before + after);
    const double theta = thetaEnd - (k + 1) * step + random.Uniform(-0.3, 0.3) * step;
    V2 p{centre.x + r * a * Cos(theta), centre.z + r * b * Sin(theta)};
    p.x = std::max(p.x, 60.0);
    if (size.roomX > 0.0) p.x = std::min(p.x, size.roomX - 20.0);
    if (size.roomZ > 0.0) p.z = std::clamp(p.z, (ls - size.roomZ) / 2.0 + 20.0, (ls + size.roomZ) / 2.0 - 20.0);
    shape.controls.push_back(p);
  }
  shape.width0 = random.Uniform(12.0, 14.5);
  const int bumps = random.Int(2, 4);
  for (int i = 0; i < bumps; ++i) {
    shape.widthBumps.push_back({random.Uniform(0.0, 1.0), random.Uniform(120.0, 260.0), random.Uniform(-1.2, 1.5)});
  }
  const int heights = random.Int(8, 14);
  for (int i = 0; i < heights; ++i) shape.heights.push_back(random.Uniform(0.0, 6.0));
  return shape;
}

// ---------------------------------------------------------------------------------------
// Polylines

// The closed centreline sampled finely from the straight's start, and its length.
std::vector<V2> SampleCentreline(const std::vector<V2>& q) {
  const int n = static_cast<int>(q.size());
  auto samplesFrom = [&](int i) {
    const double chord = Length(q[static_cast<std::size_t>((i + 1) % n)] - q[static_cast<std::size_t>(i)]);
    return std::max(8, static_cast<int>(std::ceil(chord / 0.2)));
  };
  // Sized first: a lap is tens of thousands of points, and every attempt at a circuit
  // samples one.
  std::size_t total = 0;
  for (int i = 0; i < n; ++i) total += static_cast<std::size_t>(samplesFrom(i));
  std::vector<V2> out;
  out.reserve(total);
  for (int k = 0; k < n; ++k) {
    const int i = (1 + k) % n;
    const int samples = samplesFrom(i);
    for (int j = 0; j < samples; ++j) out.push_back(SplinePoint(q, i, static_cast<double>(j) / samples));
  }
  return out;
}

double PolylineLength(const std::vector<V2>& p, bool closed) {
  double length = 0.0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) length += Length(p[i + 1] - p[i]);
  if (closed) length += Length(p.front() - p.back());
  return length;
}

// count points evenly spaced by length along a polyline; a closed one does not repeat
// its first point at the end, an open one ends on its last point.
std::vector<V2> Resample(const std::vector<V2>& p, bool closed, int count) {
  std::vector<V2> out;
  out.reserve(static_cast<std::size_t>(count));
  const double length = PolylineLength(p, closed);
  const double spacing = closed ? length / count : length / (count - 1);
  std::size_t seg = 0;
  double segStart = 0.0;
  const std::size_t segments = closed ? p.size() : p.size() - 1;
  for (int k = 0; k < count; ++k) {
    const double s = spacing * k;
    for (;;) {
      const V2& a = p[seg];
      const V2& b = p[(seg + 1) % p.size()];
      const double l = Length(b - a);
      if (s <= segStart + l || seg + 1 >= segments) {
        const double t = l > 0.0 ? std::min(1.0, std::max(0.0, (s - segStart) / l)) : 0.0;
        out.push_back(a + (b - a) * t);
        break;
      }
      segStart += l;
      ++seg;
    }
  }
  return out;
}

// About one point a metre.
std::vector<V2> ResampleMetres(const std::vector<V2>& p, bool closed) {
  const int count = std::max(2, static_cast<int>(std::lround(PolylineLength(p, closed))) + (closed ? 0 : 1));
  return Resample(p, closed, count);
}

// A cubic Bezier from p0 to p3, finely sampled (p3 left out).
void AppendBezier(std::vector<V2>& out, V2 p0, V2 p1, V2 p2, V2 p3) {
  for (int i = 0; i < 64; ++i) {
    const double t = i / 64.0, u = 1.0 - t;
    out.push_back(p0 * (u * u * u) + p1 * (3.0 * u * u * t) + p2 * (3.0 * u * t * t) + p3 * (t * t * t));
  }
}

void AppendLine(std::vector<V2>& out, V2 from, V2 to) {
  const int n = std::max(1, static_cast<int>(std::ceil(Length(to - from) / 0.25)));
  for (int i = 0; i < n; ++i) out.push_back(from + (to - from) * (static_cast<double>(i) / n));
}

// ---------------------------------------------------------------------------------------
// The lap

struct Lap {
  std::vector<V2> line;        // the racing line, one point a metre
  std::vector<V2> tangent;     // unit direction of travel at each point
  std::vector<double> radius;  // corner radius at each point
  std::vector<double> turn;    // +1 turning towards the inner side, -1 away, 0 straight
  double length = 0.0;
  double spacing = 0.0;  // metres between points
};

Lap MakeLap(const Shape& shape) {
  Lap lap;
  const std::vector<V2> fine = SampleCentreline(shape.controls);
  lap.length = PolylineLength(fine, true);
  const int n = static_cast<int>(std::lround(lap.length));
  lap.spacing = lap.length / n;
  lap.line = Resample(fine, true, n);
  lap.tangent.resize(static_cast<std::size_t>(n));
  lap.radius.resize(static_cast<std::size_t>(n));
  lap.turn.resize(static_cast<std::size_t>(n));
  auto at = [&](int i) { return lap.line[static_cast<std::size_t>(((i % n) + n) % n)]; };
  for (int i = 0; i < n; ++i) {
    lap.tangent[static_cast<std::size_t>(i)] = Unit(at(i + 1) - at(i - 1));
    lap.radius[static_cast<std::size_t>(i)] = Circumradius(at(i - 4), at(i), at(i + 4));
    const V2 chord = at(i + 4) - at(i - 4);
    const V2 middle = at(i) - (at(i + 4) + at(i - 4)) * 0.5;
    const double side = Dot(middle, InnerOf(Unit(chord)));
    lap.turn[static_cast<std::size_t>(i)] =
        lap.radius[static_cast<std::size_t>(i)] > 1e6 ? 0.0 : (side < 0.0 ? 1.0 : -1.0);
  }
  return lap;
}

double WidthAt(const Shape& shape, const Lap& lap, double s) {
  // The bumps lie in the loop, clear of the straight and of the lap's end.
  double w = shape.width0;
  const double loopStart = shape.straightLength + 300.0;
  const double loopLength = lap.length - loopStart - 300.0;
  for (const Bump& b : shape.widthBumps) {
    const double centre = loopStart + b.centre * loopLength;
    const double u = (s - centre) / b.halfSpan;
    if (std::fabs(u) < 1.0) w += b.amount * (1.0 - u * u) * (1.0 - u * u);
  }
  return std::max(w, 11.5);
}

double HeightAt(const Shape& shape, const Lap& lap, double s) { return PeriodicValue(shape.heights, lap.length, s); }

// The factor of the wide layout beside the straight: 1 along it, 0 off it.
double PitSideFactor(const Shape& shape, double s) {
  const double ls = shape.straightLength;
  if (s < 0.0 || s > ls) return 0.0;
  return SmoothStep(s / kLayoutRamp) * SmoothStep((ls - s) / kLayoutRamp);
}

// The lateral places of the 14 columns at s (outer wall first).
std::array<double, kColumns + 1> Columns(const Shape& shape, const Lap& lap, double s) {
  const double w = WidthAt(shape, lap, s);
  const double g = w / 2.0 + 1.5;
  std::array<double, kColumns + 1> l{};
  const double normal[5] = {-(g + 15.0), -(g + 12.0), -(g + 9.0), -(g + 6.0), -(g + 3.0)};
  const double pit[5] = {-(g + 33.0), -(g + 26.5), -(g + 20.0), -(g + 14.0), -(g + 8.0)};
  const double f = PitSideFactor(shape, s);
  for (int j = 0; j < 5; ++j) l[static_cast<std::size_t>(j)] = normal[j] + (pit[j] - normal[j]) * f;
  l[5] = -g;
  l[6] = -w / 2.0;
  l[7] = -w / 4.0;
  l[8] = 0.0;
  l[9] = w / 4.0;
  l[10] = w / 2.0;
  l[11] = g;
  l[12] = g + 6.0;
  l[13] = g + 12.0;
  return l;
}

// The racing line's point and direction at arc length s (wrapped).
void LineAt(const Lap& lap, double s, V2* point, V2* tangent) {
  const int n = static_cast<int>(lap.line.size());
  double u = s / lap.spacing;
  u -= std::floor(u / n) * n;
  const int i = static_cast<int>(u) % n;
  const int j = (i + 1) % n;
  const double t = u - std::floor(u);
  *point = lap.line[static_cast<std::size_t>(i)] +
           (lap.line[static_cast<std::size_t>(j)] - lap.line[static_cast<std::size_t>(i)]) * t;
  *tangent = Unit(lap.tangent[static_cast<std::size_t>(i)] * (1.0 - t) + lap.tangent[static_cast<std::size_t>(j)] * t);
}

// The checks a shape must pass: no corner tighter than kMinRadius, no two parts of the
// lap whose surfaces could overlap, a lap of 3.0 to 5.9 km.
bool ShapeIsSound(const Shape& shape, const Lap& lap) {
  if (lap.length < kMinLap || lap.length > 5900.0) return false;
  for (double r : lap.radius) {
    if (r < kMinRadius) return false;
  }
  // Every surface point of a cross-section lies within its reach of the line.
  const int n = static_cast<int>(lap.line.size());
  const int stride = 5;
  std::vector<double> reach;
  for (int i = 0; i < n; i += stride) {
    const std::array<double, kColumns + 1> l = Columns(shape, lap, i * lap.spacing);
    reach.push_back(std::max(-l[0], l[kColumns]));
  }
  const int samples = static_cast<int>(reach.size());
  for (int a = 0; a < samples; ++a) {
    for (int b = a + 1; b < samples; ++b) {
      const double apart = std::min(b - a, samples - (b - a)) * stride * lap.spacing;
      if (apart < 150.0) continue;
      const double d =
          Length(lap.line[static_cast<std::size_t>(a * stride)] - lap.line[static_cast<std::size_t>(b * stride)]);
      if (d < reach[static_cast<std::size_t>(a)] + reach[static_cast<std::size_t>(b)] + 8.0) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// The track map: the HUD draws the lap through its map row (a scale per axis and a
// rotation, then an offset) into a 128 x 128 box, and the cars' dots with it.

// The lap keeps this many map units clear of each edge of the box, so that a dot (8
// units across, centred on the car) and the drawn track stay inside it.
constexpr double kMapMargin = 6.0;
constexpr double kMapRoom = 128.0 - 2.0 * kMapMargin;

// A map row's view of the ground. The plan is laid on the ground turned by turn
// quarter turns (1: the straight runs along +x, for a map whose room along z is too
// short for the straight and its turns) and moved to the middle of the box.
struct MapView {
  double xScale, yScale, cosine, sine;
  double xOffset, yOffset;  // where the world's origin lies from the box's centre
  bool rotated;
  int turn = 0;
  double across = 0.0, along = 0.0;  // the room across and along the straight (0: any)

  explicit MapView(const hud_MapRow& row)
      : xScale(row.xScale),
        yScale(row.yScale),
        cosine(Cos(row.rotation * kPi / 180.0)),
        sine(Sin(row.rotation * kPi / 180.0)),
        xOffset(row.xOffset),
        yOffset(row.yOffset),
        rotated(row.rotation != 0.0) {
    // The scales apply before the rotation: on a map that keeps the axes level or turns
    // them a quarter, world x spans kMapRoom x scale metres and world z kMapRoom y scale.
    if (std::fabs(sine) > 1e-9 && std::fabs(cosine) > 1e-9) return;
    const double worldX = kMapRoom * xScale, worldZ = kMapRoom * yScale;
    turn = worldZ < 800.0 && worldX > worldZ ? 1 : 0;
    across = turn != 0 ? worldZ : worldX;
    along = turn != 0 ? worldX : worldZ;
  }

  // A place of the plan (before the move) in map units about the world's origin.
  V2 Of(V2 plan) const {
    const V2 p = turn != 0 ? V2{plan.z, -plan.x} : plan;
    const double mx = p.x / xScale, mz = -p.z / yScale;
    return rotated ? V2{mx * cosine + mz * sine, -mx * sine + mz * cosine} : V2{mx, mz};
  }
  // The world displacement that moves a point by d map units.
  V2 WorldOf(V2 d) const {
    const V2 m = rotated ? V2{d.x * cosine - d.z * sine, d.x * sine + d.z * cosine} : d;
    return {m.x * xScale, -m.z * yScale};
  }

  // Whether the lap fits the room, and then the whole metres to move it by so that it
  // lies in the middle of the box.
  bool Fit(const std::vector<V2>& line, V2* move) const {
    V2 low{1e300, 1e300}, high{-1e300, -1e300};
    for (const V2& p : line) {
      const V2 m = Of(p);
      low = {std::min(low.x, m.x), std::min(low.z, m.z)};
      high = {std::max(high.x, m.x), std::max(high.z, m.z)};
    }
    if (high.x - low.x > kMapRoom || high.z - low.z > kMapRoom) return false;
    const V2 by = WorldOf(V2{-xOffset - (low.x + high.x) / 2.0, -yOffset - (low.z + high.z) / 2.0});
    *move = {std::round(by.x), std::round(by.z)};
    return true;
  }
};

// A smaller shape for a lap that did not fit its map: a tighter loop, and below half
// the plan's loop a shorter straight (the pit lane needs 530 m of it).
void Shrink(ShapeSize& size) {
  size.loop = std::max(0.3, size.loop * 0.9);
  if (size.loop < 0.6) size.straightMin = 6, size.straightMax = 7;
  else if (size.loop < 0.8) size.straightMax = 8;
}

// ---------------------------------------------------------------------------------------
// Building the files' content

Point At(V2 p, double y) { return Point{static_cast<float>(p.x), static_cast<float>(y), static_cast<float>(p.z)}; }

// A heading whose forward is (sin h, 0, cos h).
float HeadingOf(V2 forward) { return static_cast<float>(Atan2(forward.x, forward.z)); }

struct Builder {
  const Shape& shape;
  const Lap& lap;
  PitPlan pit;
  Circuit& out;

  double Height(double s) const { return HeightAt(shape, lap, s); }
  int N() const { return static_cast<int>(lap.line.size()); }
  int PointAt(double s) const { return static_cast<int>(std::lround(s / lap.spacing)) % N(); }
  // A place beside the straight: lateral l, along s (the straight runs along +z at x 0).
  Point Straight(double l, double s) const {
    return Point{static_cast<float>(l), static_cast<float>(Height(s)), static_cast<float>(s)};
  }

  // A curve beside the straight, where a point's place along the lap is its z.
  void AddCurve(const std::string& name, bool closed, const std::vector<V2>& points) {
    Curve c;
    c.name = name;
    c.closed = closed;
    for (const V2& p : points) c.points.push_back(At(p, Height(p.z)));
    out.curves.push_back(std::move(c));
  }

  void RacingLineAndEdges() {
    Curve racing;
    racing.name = "racingline";
    racing.closed = true;
    std::vector<V2> inner, outer;
    for (int i = 0; i < N(); ++i) {
      const double s = i * lap.spacing;
      const V2 p = lap.line[static_cast<std::size_t>(i)];
      racing.points.push_back(At(p, Height(s)));
      const double half = WidthAt(shape, lap, s) / 2.0;
      const V2 side = InnerOf(lap.tangent[static_cast<std::size_t>(i)]);
      inner.push_back(p + side * half);
      outer.push_back(p - side * half);
    }
    out.curves.push_back(std::move(racing));
    EdgeCurve("innerline", ResampleMetres(inner, true));
    EdgeCurve("outerline", ResampleMetres(outer, true));
  }

  // An edge: each point takes the height of the racing line's point it was made from,
  // found by its place along the edge.
  void EdgeCurve(const char* name, const std::vector<V2>& points) {
    Curve c;
    c.name = name;
    c.closed = true;
    const double scale = lap.length / static_cast<double>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
      c.points.push_back(At(points[i], Height(scale * static_cast<double>(i))));
    out.curves.push_back(std::move(c));
  }

  void PitCurves() {
    // The pit lane: from the racing line out to the box line, along the boxes, back in.
    std::vector<V2> lane;
    for (double s = pit.diverge; s < pit.converge; s += 0.25) lane.push_back({pit.Lane(s), s});
    lane.push_back({0.0, pit.converge});
    AddCurve("pitlane", false, ResampleMetres(lane, false));
    const double box = pit.boxLine;
    const double r = kTurnRadius;
    // Into garage g: along the box line, a quarter turn to the outer side, into the
    // garage, the last three points inside it (the middle one the car's spot, facing out).
    for (int g = 1; g <= kGarages; ++g) {
      const double sg = pit.Garage(g);
      std::vector<V2> path;
      AppendLine(path, {box, sg - r - 10.0}, {box, sg - r});
      AppendBezier(path, {box, sg - r}, {box, sg - r + kBezierArc * r}, {box - r + kBezierArc * r, sg}, {box - r, sg});
      AppendLine(path, {box - r, sg}, {box - 12.5, sg});
      path.push_back({box - 12.5, sg});
      AddCurve("pitin" + std::to_string(g), false, ResampleMetres(path, false));
    }
    // Out of garage g: from its spot out to the box line, a quarter turn on to it and
    // along it, ending beside the pit lane.
    for (int g = 1; g <= kGarages; ++g) {
      const double sg = pit.Garage(g);
      std::vector<V2> path;
      AppendLine(path, {box - 11.5, sg}, {box - r, sg});
      AppendBezier(path, {box - r, sg}, {box - r + kBezierArc * r, sg}, {box, sg + r - kBezierArc * r}, {box, sg + r});
      AppendLine(path, {box, sg + r}, {box, sg + 10.0});
      path.push_back({box, sg + 10.0});
      AddCurve("pitout" + std::to_string(g), false, ResampleMetres(path, false));
    }
  }

  void GridAndWarmUp() {
    for (int i = 0; i < kGridSlots; ++i) {
      const double s = GridS(i);
      const double l = GridL(i);
      out.grid.push_back({static_cast<float>(l), static_cast<float>(Height(s)), static_cast<float>(s), 0.0f});
    }
    // Warm-up path n ends in grid slot n - 1: it leaves the racing line 62 metres before
    // the slot, moves across to the slot's side, and runs 20 metres past it, so that its
    // stop event (23 points before its end) comes 2 metres before the slot.
    for (int n = 1; n <= kGarages; ++n) {
      const double slot = GridS(n - 1);
      const double l = GridL(n - 1);
      std::vector<V2> path;
      for (double s = slot - 62.0; s < slot + 20.0; s += 0.25)
        path.push_back({l * SmoothStep((s - (slot - 62.0)) / 40.0), s});
      path.push_back({l, slot + 20.0});
      AddCurve("warmup" + std::to_string(n), false, ResampleMetres(path, false));
    }
  }
  double GridS(int slot) const { return pit.startLine - 6.0 - kRowSpacing * (slot / 2) - 4.0 * (slot % 2); }
  double GridL(int slot) const { return slot % 2 == 0 ? 3.0 : -3.0; }

  void Podium() {
    const double l = -(pit.kerb + 30.0);
    AddCurve("podium", false, {{l, pit.startLine}, {l, pit.startLine + 3.0}, {l, pit.startLine + 6.0}});
    const Point p0 = Straight(l, pit.startLine);
    out.info.podiumEye = {p0.x + 10.0f, p0.y + 4.0f, p0.z + 14.0f};
  }

  // Two grandstands on the far side of the straight, each a pair of curves: the first
  // runs along the stand's front (its length), the second across it (its depth).
  void Stands() {
    const double front = pit.kerb + 4.0, depth = 7.0;  // within the surface beside the track
    const struct {
      const char* name;
      double from, to;
    } stands[2] = {{"north", pit.firstGarage, pit.startLine}, {"south", pit.startLine + 20.0, pit.converge}};
    for (const auto& st : stands) {
      AddCurve(std::string("stand1") + st.name, false, {{front, st.from}, {front, (st.from + st.to) / 2.0}, {front, st.to}});
      AddCurve(std::string("stand2") + st.name, false, {{front, st.from}, {front + depth, st.from}});
    }
  }

  void Garages() {
    // Each garage's spot: the middle of its entry path's last three points, facing the
    // way from the last to the first of them (out of the garage).
    for (int g = 1; g <= kGarages; ++g) {
      const std::vector<Point>& p = out.Find("pitin" + std::to_string(g))->points;
      const std::size_t n = p.size();
      const V2 d{static_cast<double>(p[n - 3].x) - p[n - 1].x, static_cast<double>(p[n - 3].z) - p[n - 1].z};
      out.pits.push_back({p[n - 2].x, p[n - 2].y, p[n - 2].z, HeadingOf(d)});
    }
    // The pit box of team k (numbers 1-11) lies on the box line in front of its two
    // garages, where its cars stop; number 0 takes team 1's.
    for (int k = 1; k <= kTeams; ++k) {
      const double s = pit.Garage(2 * k - 1) + 12.0;
      out.info.pitBoxes[static_cast<std::size_t>(k)] = {static_cast<float>(pit.boxLine), static_cast<float>(Height(s)),
                                                        static_cast<float>(s), 0.0f};
    }
    out.info.pitBoxes[0] = out.info.pitBoxes[1];
  }

  // The racing line cut into sections, one per corner or straight: point 2 starts the
  // first; later ones start where the line changes between corner and straight, but
  // none within the first 32 points or the last 120, so that only the last section runs
  // over point 0 and no event lies on points N - 2 to 1.
  // The computer drivers' sections ("ai s%d"): a driver takes a section at the speed of
  // the radius through its first, middle and last points, so a section must hold one
  // corner (or one straight) whose three-point radius is near its tightest.
  void Sections() {
    const int n = N();
    // Each point's kind: 0 straight (radius 300 m or more), else the side it turns to.
    // mend: bends to either side made one kind, so an S-bend, or corners joined by
    // short straights, made one section whose three-point radius was a straight's; the
    // drivers took such a section's corners flat out and left the road.
    std::vector<int> kind(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const std::size_t u = static_cast<std::size_t>(i);
      kind[u] = lap.radius[u] >= 300.0 ? 0 : lap.turn[u] < 0.0 ? -1 : 1;
    }
    // Runs shorter than 40 points join the run before them.
    for (bool changed = true; changed;) {
      changed = false;
      int start = 0;
      while (start < n) {
        int end = start;
        while (end < n && kind[static_cast<std::size_t>(end)] == kind[static_cast<std::size_t>(start)]) ++end;
        if (end - start < 40 && start > 0) {
          for (int i = start; i < end; ++i) kind[static_cast<std::size_t>(i)] = kind[static_cast<std::size_t>(start - 1)];
          changed = true;
        }
        start = end;
      }
    }
    std::vector<int>& points = out.sectionPoints;
    points.push_back(2);
    for (int i = 1; i < n; ++i) {
      if (kind[static_cast<std::size_t>(i)] == kind[static_cast<std::size_t>(i - 1)]) continue;
      if (!SectionStartAllowed(i, points.back())) continue;
      points.push_back(i);
    }
    // A corner section whose three-point radius is well above its tightest is cut at its
    // tightest point (a corner that tightens or opens, or two corners to one side), as
    // long as both parts keep 30 points.
    for (bool cut = true; cut;) {
      cut = false;
      for (std::size_t k = 0; k < points.size() && !cut; ++k) {
        // The last section runs over the lap's end to the first one's start.
        const int a = points[k], b = k + 1 < points.size() ? points[k + 1] : points[0] + n;
        int tightest = a;
        for (int i = a; i < b; ++i) {
          if (lap.radius[static_cast<std::size_t>(i % n)] < lap.radius[static_cast<std::size_t>(tightest % n)]) tightest = i;
        }
        const double least = lap.radius[static_cast<std::size_t>(tightest % n)];
        if (least >= 300.0 || ThreePointRadius(a, b) <= 1.25 * least) continue;
        const int at = std::clamp(tightest, a + 30, b - 30);
        if (at - a < 30 || b - at < 30 || at > n - 10) continue;
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(k + 1), at);
        cut = true;
      }
    }
  }

  // Whether every corner section's three-point radius stays near its tightest point's
  // (a driver takes the section at that radius): a section the cuts could not split
  // would send the drivers into its corner far too fast.
  bool SectionsHoldTheirCorners() const {
    const int n = N();
    const std::vector<int>& points = out.sectionPoints;
    for (std::size_t k = 0; k < points.size(); ++k) {
      const int a = points[k], b = k + 1 < points.size() ? points[k + 1] : points[0] + n;
      double least = 1e12;
      for (int i = a; i < b; ++i) least = std::min(least, lap.radius[static_cast<std::size_t>(i % n)]);
      if (least < 200.0 && ThreePointRadius(a, b) > 3.5 * least) return false;
    }
    return true;
  }

  // Whether a section may start at point i after one that starts at previous: not on the
  // lap's first or last points (a wrapping step fires no event there) and 30 points on.
  bool SectionStartAllowed(int i, int previous) const { return i >= 32 && i <= N() - 120 && i - previous >= 30; }

  // The radius the drivers give the racing line from point a to point b (a < b, b
  // beyond the lap's end for a section over it): through the first, the middle and the
  // last point.
  double ThreePointRadius(int a, int b) const {
    const int n = N();
    const V2 first = lap.line[static_cast<std::size_t>(a % n)], last = lap.line[static_cast<std::size_t>(b % n)];
    const V2 middle = lap.line[static_cast<std::size_t>((a + (b - a) / 2) % n)];
    const double c = Length(last - first);
    const double h = Length(middle - (first + last) * 0.5);
    return h > 1e-9 ? h * 0.5 + c * c / (8.0 * h) : 1e12;
  }

  void Events() {
    const int n = N();
    std::map<int, std::vector<std::string>> line;
    for (std::size_t k = 0; k < out.sectionPoints.size(); ++k)
      line[out.sectionPoints[k]].push_back("ai s" + std::to_string(k));
    out.startFinishPoint = PointAt(pit.startLine);
    out.pitInPoint = PointAt(pit.diverge - kPitInAhead);
    auto awayFromTheWrap = [n](int p) { return p >= n - 2 || p <= 1 ? (p + 4) % n : p; };
    out.intermediate1Point = awayFromTheWrap((out.startFinishPoint + n / 3) % n);
    out.intermediate2Point = awayFromTheWrap((out.startFinishPoint + 2 * (n / 3)) % n);
    line[out.startFinishPoint].push_back("lap sf");
    line[out.intermediate1Point].push_back("lap i1");
    line[out.intermediate2Point].push_back("lap i2");
    line[out.pitInPoint].push_back("ai pitIn");
    for (auto& [id, strings] : line) out.racingLineEvents.push_back({id, strings});

    // The pit lane's exit event, 10 m before the lane's exit surface: the server follows a
    // car along the lane's curve, and fires the lane's events, only until the car drives
    // onto that surface, so an event beyond it is never passed.
    // mend: the event lay on the lane's ramp back to the racing line, beyond the exit
    // surface; no computer car passed it, each left the lane still bound for the pits and
    // followed the lane's end off the road.
    const Curve& lane = *out.Find("pitlane");
    const double exitAt = ExitRow() * StationSpacing() - 10.0;
    const V2 exit{pit.Lane(exitAt), exitAt};
    int best = 0;
    double bestD = 1e300;
    for (std::size_t i = 0; i < lane.points.size(); ++i) {
      const double d = Length(V2{lane.points[i].x, lane.points[i].z} - exit);
      if (d < bestD) {
        bestD = d;
        best = static_cast<int>(i);
      }
    }
    out.pitLaneEvents.push_back({best, {"ai pitOut"}});

    // Trackside cameras, about one per 350 metres: camera c takes the cars from its
    // stretch's first point on; driving backwards over it gives the one before.
    const int count = std::clamp(static_cast<int>(std::lround(lap.length / 350.0)), 8, 20);
    std::map<int, std::vector<std::string>> cams;
    for (int c = 0; c < count; ++c) {
      const int start = 10 + c * n / count;
      cams[start] = {"cam +" + std::to_string(c), "cam -" + std::to_string((c + count - 1) % count)};
      const double s = (start + n / (2 * count)) * lap.spacing;
      V2 p, t;
      LineAt(lap, s, &p, &t);
      const std::array<double, kColumns + 1> l = Columns(shape, lap, s);
      const V2 side = InnerOf(t);
      const V2 place = p + side * (l[11] + 10.0);
      out.cameras.push_back({static_cast<float>(place.x), static_cast<float>(Height(s) + 5.0),
                             static_cast<float>(place.z), HeadingOf(side * -1.0)});
    }
    AidEvents(cams);
    AudioZone(cams);
    for (auto& [id, strings] : cams) out.cameraEvents.push_back({id, strings});
  }

  // The driving-aid hints of the corner sign, on the camera list (the client's cars walk
  // it): "aid l<k>" or "aid r<k>" kAidLead points before each corner, on the side it
  // turns to, k from 1 for the tightest corner to 6 for the gentlest by its smallest
  // radius; "aid off" at that tightest point ends the hint (any other text does), so the
  // sign fades half a second after the apex. A corner is a run of points tighter than
  // 350 m turning one way, runs less than 40 points apart joined unless a bend the other
  // way lies between; a corner whose hint would lie on points N - 2 to 1, or on or
  // before the end of the corner before, has none.
  void AidEvents(std::map<int, std::vector<std::string>>& events) const {
    const int n = N();
    constexpr int kAidLead = 100;
    constexpr double kGrades[5] = {60.0, 90.0, 130.0, 190.0, 260.0};
    auto tight = [&](int i, double turn) {
      return lap.radius[static_cast<std::size_t>(i)] < 350.0 && lap.turn[static_cast<std::size_t>(i)] == turn;
    };
    int lastUsed = 1;
    for (int i = 0; i < n;) {
      const double turn = lap.turn[static_cast<std::size_t>(i)];
      if (!tight(i, turn)) {
        ++i;
        continue;
      }
      const int start = i;
      int end = i;
      for (int gap = 0; i < n && gap < 40; ++i) {
        if (tight(i, turn)) {
          end = i;
          gap = 0;
        } else if (lap.turn[static_cast<std::size_t>(i)] == -turn && lap.radius[static_cast<std::size_t>(i)] < 350.0) {
          break;  // a bend the other way starts the next corner
        } else {
          ++gap;
        }
      }
      int apex = start;
      for (int k = start; k <= end; ++k) {
        if (lap.radius[static_cast<std::size_t>(k)] < lap.radius[static_cast<std::size_t>(apex)]) apex = k;
      }
      const int hint = start - kAidLead;
      if (hint <= lastUsed || apex > n - 3 || apex <= hint) continue;
      const double r = lap.radius[static_cast<std::size_t>(apex)];
      int grade = 1;
      while (grade <= 5 && r >= kGrades[grade - 1]) ++grade;
      const char side = lap.turn[static_cast<std::size_t>(apex)] > 0.0 ? 'r' : 'l';
      events[hint].push_back(std::string("aid ") + side + std::to_string(grade));
      events[apex].push_back("aid off");
      lastUsed = apex;
    }
  }

  // The sound zone along the main grandstand (zone 3: the stand's echo, not a covered
  // area), on the camera list the client's cars walk: "audio +zn 3" 50 m before the
  // start line, "audio -zn 3" 50 m after it.
  void AudioZone(std::map<int, std::vector<std::string>>& events) const {
    events[PointAt(pit.startLine - 50.0)].push_back("audio +zn 3");
    events[PointAt(pit.startLine + 50.0)].push_back("audio -zn 3");
  }

  // The grandstands' curves the sound module hears the crowd from: the main grandstand
  // faces the pits across the straight, centred on the start line, a few metres beyond
  // the outer kerb; its two curves run along the kerb in front of it ("stand2a" is the
  // one the client reads), on the surface as every curve is.
  void StandCurves() {
    const double front = pit.kerb - 0.5;
    AddCurve("stand1a", false, {{front, pit.startLine - 50.0}, {front, pit.startLine + 50.0}});
    AddCurve("stand2a", false, {{front - 0.5, pit.startLine - 50.0}, {front - 0.5, pit.startLine + 50.0}});
  }

  // The rail cameras' rails, 2.5 m up: "pitrail" along the pit wall, between the fast
  // lane and the track, the length of the lane beside the garages; with two rails,
  // "pitrail1" also runs in front of the garages and "pitrail2" along the wall's second
  // half, past the start line.
  void PitRails(bool twoRails) {
    const double wall = -(pit.kerb + 6.5);
    const double from = pit.parallelStart - 40.0, to = pit.parallelEnd + 40.0;
    AddRail("pitrail", {{wall, from}, {wall, to}});
    if (!twoRails) return;
    AddRail("pitrail1", {{pit.boxLine - 9.0, pit.Garage(1) - 20.0}, {pit.boxLine - 9.0, pit.Garage(kGarages) + 20.0}});
    AddRail("pitrail2", {{wall, pit.startLine}, {wall, to}});
  }
  void AddRail(const std::string& name, const std::vector<V2>& ends) {
    std::vector<V2> path;
    AppendLine(path, ends[0], ends[1]);
    path.push_back(ends[1]);
    Curve c;
    c.name = name;
    for (const V2& p : ResampleMetres(path, false)) c.points.push_back(At(p, Height(p.z) + 2.5));
    out.curves.push_back(std::move(c));
  }

  // Sector times from a speed profile of the lap: the corner speed of each point's
  // radius, then acceleration and braking limits both ways round.
  void SectorTimes() {
    const int n = N();
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      v[static_cast<std::size_t>(i)] = std::min(85.0, std::sqrt(9.9 * lap.radius[static_cast<std::size_t>(i)]));
    for (int pass = 0; pass < 2; ++pass) {
      for (int k = 1; k <= n; ++k) {
        const std::size_t i = static_cast<std::size_t>(k % n), p = static_cast<std::size_t>(k - 1);
        v[i] = std::min(v[i], std::sqrt(v[p] * v[p] + 2.0 * 8.0 * lap.spacing));
      }
      for (int k = n - 1; k >= 0; --k) {
        const std::size_t i = static_cast<std::size_t>(k), q = static_cast<std::size_t>((k + 1) % n);
        v[i] = std::min(v[i], std::sqrt(v[q] * v[q] + 2.0 * 25.0 * lap.spacing));
      }
    }
    const int marks[4] = {out.startFinishPoint, out.intermediate1Point, out.intermediate2Point, out.startFinishPoint};
    const double skill[4] = {1.12, 1.07, 1.03, 1.0};
    // The computer drivers lap the generated circuits this much faster than the profile
    // (their corner speeds come from the track's grip of each skill level, above the
    // profile's): the references are their pace, so lap-down margins, projected finishes
    // and simulated qualifying agree with what the cars do.
    for (int sector = 0; sector < 3; ++sector) {
      double t = 0.0;
      for (int i = marks[sector]; i != marks[sector + 1]; i = (i + 1) % n)
        t += lap.spacing / v[static_cast<std::size_t>(i)];
      for (int k = 0; k < 4; ++k)
        out.sectorTimes[static_cast<std::size_t>(sector)][static_cast<std::size_t>(k)] =
            static_cast<float>(t * skill[k] * kDriverPace);
    }
    out.info.sectorTimes = out.sectorTimes;
  }

  // The surface's cross-sections round the lap, and the spacing between them.
  int Stations() const {
    const int m = static_cast<int>(std::lround(lap.length / 4.5));
    return 2 * kColumns * m > kMaxTriangles ? kMaxTriangles / (2 * kColumns) : m;
  }
  double StationSpacing() const { return lap.length / Stations(); }
  // The rows of cells across the pit lane that are its entry and its exit surface.
  int EntryRow() const { return static_cast<int>(std::ceil((pit.parallelStart + 2.0) / StationSpacing())); }
  int ExitRow() const { return static_cast<int>(std::floor((pit.parallelEnd - 2.0) / StationSpacing())) - 1; }

  // The surface: a ribbon of cross-sections every 4 to 5 metres round the lap, each of
  // 14 columns from the outer wall to the inner wall; two triangles per cell.
  void Surface() {
    const int m = Stations();
    out.stationSpacing = StationSpacing();
    track::Surface& surface = out.surface;
    std::vector<std::array<double, kColumns + 1>> lateral(static_cast<std::size_t>(m));
    std::vector<double> along(static_cast<std::size_t>(m));
    std::vector<double> bend(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k) {
      const double s = k * out.stationSpacing;
      V2 p, t;
      LineAt(lap, s, &p, &t);
      const V2 side = InnerOf(t);
      lateral[static_cast<std::size_t>(k)] = Columns(shape, lap, s);
      along[static_cast<std::size_t>(k)] = s;
      const int i = PointAt(s);
      bend[static_cast<std::size_t>(k)] =
          lap.radius[static_cast<std::size_t>(i)] < 250.0 ? lap.turn[static_cast<std::size_t>(i)] : 0.0;
      for (int j = 0; j <= kColumns; ++j) {
        const V2 v = p + side * lateral[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
        surface.vertices.push_back({static_cast<float>(v.x), static_cast<float>(Height(s)), static_cast<float>(v.z)});
      }
    }
    const int entryRow = EntryRow();
    const int exitRow = ExitRow();
    auto vertex = [m](int k, int j) { return (k % m) * (kColumns + 1) + j; };
    for (int k = 0; k < m; ++k) {
      for (int j = 0; j < kColumns; ++j) {
        const int a = vertex(k, j), b = vertex(k, j + 1), c = vertex(k + 1, j), d = vertex(k + 1, j + 1);
        for (int half = 0; half < 2; ++half) {
          track::SurfaceTriangle t;
          if (half == 0) {
            t.vertex[0] = a, t.vertex[1] = b, t.vertex[2] = c;
          } else {
            t.vertex[0] = b, t.vertex[1] = d, t.vertex[2] = c;
          }
          // The cell's middle, across and along: the triangle's kind.
          const std::size_t k0 = static_cast<std::size_t>(k), k1 = static_cast<std::size_t>((k + 1) % m);
          const double l =
              0.25 * (lateral[k0][static_cast<std::size_t>(j)] + lateral[k0][static_cast<std::size_t>(j + 1)] +
                      lateral[k1][static_cast<std::size_t>(j)] + lateral[k1][static_cast<std::size_t>(j + 1)]);
          const double s = along[k0] + 0.5 * out.stationSpacing;
          const int kind = KindAt(s, l, j, bend[k0], k == entryRow, k == exitRow);
          t.kind = static_cast<std::uint8_t>(kind);
          t.light = static_cast<std::uint8_t>(LightAt(kind, s));
          surface.triangles.push_back(t);
        }
      }
    }
    track::CompleteSurface(surface);
  }

  // The light level of a cell of kind at s: by kind, and low on the stretch of the main
  // straight that the main grandstand (100 long, centred on the start line) shades.
  int LightAt(int kind, double s) const {
    const bool shaded = s > pit.startLine - kStandShadeHalf && s < pit.startLine + kStandShadeHalf;
    if (shaded) return kind == kKerb ? 100 : 80;
    return kind == kTarmac   ? 200
           : kind == kKerb   ? 210
           : kind == kGrass  ? 170
           : kind == kGravel ? 185
                             : 190;
  }

  // The kind of a cell from its middle: lateral l at s, in column j, in a bend turning
  // towards the inner side (+1) or away (-1).
  int KindAt(double s, double l, int j, double bendSide, bool entryRow, bool exitRow) const {
    const double w = WidthAt(shape, lap, s);
    const bool besideStraight = s > 0.0 && s < shape.straightLength;
    if (besideStraight) {
      const double lane = pit.Lane(s);
      if (s > pit.diverge && s < pit.converge && l >= lane - 4.0 && l <= lane + 8.0) {
        if (entryRow) return kPitEntry;
        if (exitRow) return kPitExit;
        return kTarmac;
      }
      if (l < pit.boxLine - 4.0 && s > pit.Garage(1) - 8.0 && s < pit.Garage(kGarages) + 8.0) return kTarmac;
    }
    if (std::fabs(l) < w / 2.0) return kTarmac;
    if (std::fabs(l) < w / 2.0 + 1.5) return kKerb;
    // Gravel on the far run-off of a bend's outside.
    const bool outside = (bendSide > 0.0 && j < 3) || (bendSide < 0.0 && j > 11);
    return outside ? kGravel : kGrass;
  }
};

// Turns everything placed by a circuit about the origin, by angle whose cosine and
// sine are given (a point (x, z) goes to (x c + z s, z c - x s), a heading grows by the
// angle), then moves it by shift; before is added to every place first.
void Rigid(Circuit& c, double cosine, double sine, double angle, V2 before, V2 shift) {
  auto place = [&](float& x, float& z) {
    const double px = x + before.x, pz = z + before.z;
    x = static_cast<float>(px * cosine + pz * sine + shift.x);
    z = static_cast<float>(pz * cosine - px * sine + shift.z);
  };
  auto turn = [angle](float& heading) {
    double h = heading + angle;
    if (h > kPi) h -= 2.0 * kPi;
    if (h <= -kPi) h += 2.0 * kPi;
    heading = static_cast<float>(h);
  };
  for (Curve& curve : c.curves) {
    for (Point& p : curve.points) place(p.x, p.z);
  }
  for (track::SurfaceVertex& v : c.surface.vertices) place(v.x, v.z);
  track::CompleteSurface(c.surface);  // the planes follow their triangles
  for (std::vector<track::Position>* set : {&c.grid, &c.pits, &c.cameras}) {
    for (track::Position& p : *set) {
      place(p.x, p.z);
      turn(p.heading);
    }
  }
  for (auto& box : c.info.pitBoxes) {
    place(box[0], box[2]);
    turn(box[3]);
  }
  place(c.info.podiumEye[0], c.info.podiumEye[2]);
}

// Lays the plan on the ground: turned by turn quarter turns, moved by whole metres.
void Lay(Circuit& c, int turn, V2 by) {
  c.turn = turn;
  c.originX = by.x;
  c.originZ = by.z;
  Rigid(c, turn != 0 ? 0.0 : 1.0, turn != 0 ? 1.0 : 0.0, turn * kPi / 2.0, {0.0, 0.0}, by);
}

}  // namespace

const Curve* Circuit::Find(const std::string& curveName) const {
  for (const Curve& c : curves) {
    if (c.name == curveName) return &c;
  }
  return nullptr;
}

Circuit InPlan(const Circuit& laid) {
  Circuit c = laid;
  Rigid(c, c.turn != 0 ? 0.0 : 1.0, c.turn != 0 ? -1.0 : 0.0, -c.turn * kPi / 2.0, {-c.originX, -c.originZ},
        {0.0, 0.0});
  c.turn = 0;
  c.originX = c.originZ = 0.0;
  return c;
}

namespace {

// Makes circuit index, without its driving surface when surface is false (the shape,
// lap, curves, events and sector times are decided before the surface, and the checks
// after it read only the sector times, so both ways choose the same shape).
Circuit Make(int index, bool surface) {
  if (index < 0 || index >= names::kCircuitCount) throw std::out_of_range("no circuit " + std::to_string(index));
  const char* name = names::kCircuits[index];
  const MapView map(hud_kMapTable[names::kCircuitPresentation[index].introNo]);
  ShapeSize size;  // the full plan first; smaller while the laps drawn miss the map
  size.roomX = map.across;
  size.roomZ = map.along;
  int misfits = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    Random random(NameSeed(name) + 0x51ED270B2A9Dull * static_cast<std::uint64_t>(attempt));
    const Shape shape = MakeShape(random, size);
    const Lap lap = MakeLap(shape);
    V2 move{};
    if (!map.Fit(lap.line, &move)) {
      if (++misfits % 20 == 0) Shrink(size);
      continue;
    }
    if (!ShapeIsSound(shape, lap)) continue;

    Circuit circuit;
    circuit.name = name;
    circuit.lapLength = lap.length;
    circuit.racingLinePoints = static_cast<int>(lap.line.size());
    circuit.straightLength = shape.straightLength;
    circuit.straightWidth = shape.width0;
    circuit.info = track::FreshTrackInfo();
    PitPlan pit;
    pit.kerb = shape.width0 / 2.0 + 1.5;
    pit.boxLine = -(pit.kerb + 16.0);
    pit.diverge = kPitDiverge;
    pit.parallelStart = kPitDiverge + kPitRamp;
    pit.firstGarage = pit.parallelStart + kFirstGarage;
    pit.parallelEnd = pit.Garage(kGarages) + kAfterLastGarage;
    pit.converge = pit.parallelEnd + kPitRamp;
    pit.startLine = pit.firstGarage + kStartAfterFirstGarage;
    Builder b{shape, lap, pit, circuit};
    b.RacingLineAndEdges();
    b.PitCurves();
    b.GridAndWarmUp();
    b.Podium();
    b.Stands();
    b.PitRails(index % 2 == 1);
    b.StandCurves();
    b.Garages();
    b.Sections();
    if (!b.SectionsHoldTheirCorners()) continue;
    b.Events();
    b.SectorTimes();
    if (surface) b.Surface();
    bool timesFit = true;
    for (const auto& sector : circuit.sectorTimes) {
      for (float t : sector) timesFit = timesFit && t >= 12.0f * kDriverPace && t <= 48.0f * kDriverPace;
    }
    if (!timesFit) continue;
    Lay(circuit, map.turn, move);
    return circuit;
  }
  throw std::runtime_error(std::string("no sound circuit shape for ") + name);
}

}  // namespace

Circuit Generate(int index) { return Make(index, true); }

Circuit GenerateWithoutSurface(int index) { return Make(index, false); }

}  // namespace circuit
