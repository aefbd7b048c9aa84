// A wheel of a client car: a client object under the wheel's server piece id holding
// the wheel component the wheel renderer draws. While attached the car writes it every
// record; once detached the wheel's own records place it (a detached wheel does not
// turn), and the track's light under it gives its light level.
#pragma once

#include "game/car/whl_Wheel.h"
#include "server/net/net_ClientObject.h"

class cl_Car;

class cl_CarWheel : public net_ClientObject, public whl_Wheel {
 public:
  // The component of that tyre kind and wheel style, on the second distance table;
  // triangle hint -1.
  cl_CarWheel(int tyreKind, int wheelStyle);
  ~cl_CarWheel() override = default;

  void Update(float dt) override {}
  // A detached wheel's record: placement, the surface triangle (-1 unchanged), the
  // triangle under the wheel located from the hint, whose light gives the level; the
  // spin angle back to 0.
  void ReadState(net_MessageReader& reader) override;
  void Frame(float dt) override {}

  void SetName(const char* name) { m_pName = name; }
  // The car that made the piece; null once that car is gone (the piece then belongs to
  // the client's slot it sits in).
  cl_Car* Owner() const { return m_pOwner; }
  void SetOwner(cl_Car* car) { m_pOwner = car; }
  int TriangleHint() const { return m_TriangleHint; }
  void SetTriangleHint(int hint) { m_TriangleHint = hint; }

 private:
  cl_Car* m_pOwner = nullptr;
  int m_TriangleHint = -1;
};
