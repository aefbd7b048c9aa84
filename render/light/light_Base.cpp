/*
 * Holds what every light shares: its kind, flags, colour, given position and an owned copy of the
 * name, which the copy constructor duplicates and the destructor frees before leaving the global
 * list. ReadCommon and ReadFloats check the stream's remaining bytes before each read, so a short
 * body gives false rather than a partial read.
 */
#include "render/light/light_Base.h"

#include <cstring>

#include "core/files/io_MathReaders.h"
#include "core/files/io_Stream.h"
#include "render/light/light_List.h"

namespace {

char* CopyName(const char* name) {
  // A null name stays null, and GetName then falls back to the class's unnamed text.
  if (!name) return nullptr;
  const std::size_t n = std::strlen(name);
  char* copy = new char[n + 1];
  std::memcpy(copy, name, n + 1);
  return copy;
}

}  // namespace

light_Base::light_Base(s32 kind, const char* name) : m_Kind(kind), m_pName(CopyName(name)) {}

light_Base::light_Base(const light_Base& other)
    : m_Kind(other.m_Kind), m_Flags(other.m_Flags), m_pName(CopyName(other.m_pName)) {
  std::memcpy(m_Colour, other.m_Colour, sizeof m_Colour);
  std::memcpy(m_Position, other.m_Position, sizeof m_Position);
}

light_Base::~light_Base() {
  delete[] m_pName;
  light_List::Get()->Remove(this);
}

const char* light_Base::GetName() const { return m_pName ? m_pName : UnnamedText(); }

void light_Base::SetColour(float r, float g, float b, float a) {
  m_Colour[0] = r, m_Colour[1] = g, m_Colour[2] = b, m_Colour[3] = a;
}

void light_Base::SetPosition(float x, float y, float z) { m_Position[0] = x, m_Position[1] = y, m_Position[2] = z; }

bool light_Base::ReadCommon(io_Stream* stream) {
  s32 length = 0;
  if (stream->Available() < 4) return false;
  stream->Read(&length, 4);
  // mend: the name's length was taken as it stood, so a damaged file made the reader
  // allocate and read without end; a length the rest of the file cannot hold is refused.
  if (length < 0 || length > stream->Available()) return false;
  if (length > 0) {
    m_pName = new char[length + 1];
    stream->Read(m_pName, length);
    m_pName[length] = 0;
  }
  int colour[4];
  if (!io_ReadInt4(stream, colour)) return false;
  // The four values are copied bit for bit into the float colour.
  std::memcpy(m_Colour, colour, sizeof m_Colour);
  return true;
}

bool light_Base::ReadFloats(io_Stream* stream, float* out, int count) {
  if (stream->Available() < 4 * count) return false;
  stream->Read(out, 4 * count);
  return true;
}

void Light_Reflect(Vec3& out, const Vec3& n, const Vec3& v) {
  // For n = (0, 1, 0) and v = (1, 1, 0), d is 2 and out is (-1, 1, 0) before normalising.
  const float d = 2.0f * ((v.x * n.x + v.y * n.y) + v.z * n.z);
  out = Vec3{d * n.x - v.x, d * n.y - v.y, d * n.z - v.z};
  Vec3::Normalise(out);
}
