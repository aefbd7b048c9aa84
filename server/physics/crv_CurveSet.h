// The named path curves of one track, in file order; the set owns its curves.
//
// File (".crv"), little-endian: a header word (not used), the curve count C, then C
// curves (crv_Curve).
#pragma once

#include <vector>

#include "server/physics/crv_Curve.h"

class crv_CurveSet {
 public:
  crv_CurveSet() = default;
  crv_CurveSet(const crv_CurveSet&) = delete;
  crv_CurveSet& operator=(const crv_CurveSet&) = delete;
  // Deletes every curve.
  ~crv_CurveSet();

  // Reads the header, C and the curves from an open stream (the caller keeps it). At a
  // curve that cannot be read (see crv_Curve::Read) reading stops with a message naming
  // label, and the curves before it stay: false.
  bool Read(io_Stream* stream, const char* label);

  // The first curve whose name equals name exactly (case counts), or null.
  crv_Curve* Find(const char* name) const;
  // Deletes the curves of that name and takes them out of the set.
  void Remove(const char* name);
  // Appends a curve; the set owns it from now on.
  void Add(crv_Curve* curve) { m_Curves.push_back(curve); }

  int Count() const { return static_cast<int>(m_Curves.size()); }
  crv_Curve* GetCurve(int i) const { return m_Curves[static_cast<std::size_t>(i)]; }

 private:
  std::vector<crv_Curve*> m_Curves;
};
