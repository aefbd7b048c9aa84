// Developer markers in the 3-D scene. dbg_DriverLines draws two lines from a computer
// driver's car: to its racing-line point (blue) and to its lap tracker's point
// (magenta). dbg_PathLoop draws a closed loop through its points when switched on. The
// other markers hold what they were given and draw nothing. Nothing in the game makes
// them; the developer command "dbg::driverlines" puts lines on every car of the server.
#pragma once

#include <vector>

#include "core/maths/Vector.h"
#include "render/scene/scn_Renderable.h"

struct Matrix44;
class ai_Tracking;
class col_SolidShape;
class crv_CurveSet;

class dbg_DriverLines : public scn_Renderable {
 public:
  explicit dbg_DriverLines(ai_Tracking* driver);
  void Draw() override;
  ai_Tracking* Driver() const { return m_pDriver; }
  // The line ends this frame: 0, 1 or 2 of them (the car's racing-line point, then its
  // lap tracker's point), and their colours.
  int Ends(Vec4 (&ends)[2], unsigned (&colours)[2]) const;

 private:
  ai_Tracking* m_pDriver;
};

// Markers that keep one pointer and draw nothing.
class dbg_PointerMarker : public scn_Renderable {
 public:
  explicit dbg_PointerMarker(void* held) : scn_Renderable(24), m_pHeld(held) {}
  void Draw() override {}
  void* Held() const { return m_pHeld; }

 private:
  void* m_pHeld;
};
class dbg_MarkerA : public dbg_PointerMarker {
 public:
  using dbg_PointerMarker::dbg_PointerMarker;
};
class dbg_MarkerB : public dbg_PointerMarker {
 public:
  using dbg_PointerMarker::dbg_PointerMarker;
};
class dbg_MarkerC : public dbg_PointerMarker {
 public:
  using dbg_PointerMarker::dbg_PointerMarker;
};
class dbg_MarkerD : public dbg_PointerMarker {
 public:
  using dbg_PointerMarker::dbg_PointerMarker;
};
class dbg_MarkerE : public dbg_PointerMarker {
 public:
  using dbg_PointerMarker::dbg_PointerMarker;
};

// Keeps a pointer and up to four shapes of the solid-shape cache (released with it).
class dbg_ShapeMarker : public scn_Renderable {
 public:
  explicit dbg_ShapeMarker(void* held);
  ~dbg_ShapeMarker() override;
  void Draw() override {}
  col_SolidShape*& Shape(int i) { return m_pShapes[i]; }
  void* Held() const { return m_pHeld; }

 private:
  void* m_pHeld;
  col_SolidShape* m_pShapes[4] = {};
};

class dbg_PathLoop : public scn_Renderable {
 public:
  dbg_PathLoop();
  ~dbg_PathLoop() override;
  void Draw() override;
  std::vector<Vec4>& Points() { return m_Points; }
  void SetDrawing(int on) { m_Drawing = on; }
  // Keeps a curve set of the curve cache (released with the loop).
  void SetCurves(crv_CurveSet* curves);
  // The line vertices of this frame: two a point, point i and point (i + 1) mod n.
  std::vector<Vec4> LineVertices() const;

 private:
  std::vector<Vec4> m_Points;
  int m_Drawing = 0;
  crv_CurveSet* m_pCurves = nullptr;
};

// Draws each 16-byte point transformed by the matrix as a point of size 0.1.
void dbg_DrawPoints(const std::vector<Vec4>& points, const Matrix44& matrix);
