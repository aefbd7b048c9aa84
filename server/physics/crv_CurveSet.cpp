#include "server/physics/crv_CurveSet.h"

#include <cstdio>

#include "core/files/io_Stream.h"
#include "core/text/str_String.h"

crv_CurveSet::~crv_CurveSet() {
  for (crv_Curve* curve : m_Curves) delete curve;
}

bool crv_CurveSet::Read(io_Stream* stream, const char* label) {
  s32 header = 0;
  s32 count = 0;
  if (stream->Available() < 8) {
    std::fprintf(stderr, "Curve file %s.crv is too short for its header\n", label);
    return false;
  }
  stream->Read(&header, 4);
  stream->Read(&count, 4);
  for (s32 i = 0; i < count; ++i) {
    auto* curve = new crv_Curve;
    if (!curve->Read(stream, label)) {
      // mend: a curve that could not be read was kept, and the rest of the file read
      // from inside it. Reading stops here; the curves before it stay.
      std::fprintf(stderr, "Curve file %s.crv: curve %d of %d cannot be read; the rest is skipped\n", label, i + 1,
                   count);
      delete curve;
      return false;
    }
    m_Curves.push_back(curve);
  }
  return true;
}

crv_Curve* crv_CurveSet::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  for (crv_Curve* curve : m_Curves) {
    if (Str_Compare(curve->GetName(), name) == 0) return curve;
  }
  return nullptr;
}

void crv_CurveSet::Remove(const char* name) {
  std::size_t kept = 0;
  for (crv_Curve* curve : m_Curves) {
    if (name != nullptr && Str_Compare(curve->GetName(), name) == 0) {
      delete curve;
    } else {
      m_Curves[kept++] = curve;
    }
  }
  m_Curves.resize(kept);
}
