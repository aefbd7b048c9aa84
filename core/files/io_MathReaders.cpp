#include "core/files/io_MathReaders.h"

#include <cstring>

#include "core/files/io_Stream.h"

namespace {

// Reads n 32-bit values; the ones the stream cannot supply are zero.
bool ReadWords(io_Stream* stream, void* dst, int n) {
  std::memset(dst, 0, static_cast<std::size_t>(n) * 4);
  int available = stream->Available();
  if (available < 0) available = 0;
  const int whole = available / 4 < n ? available / 4 : n;
  u8* out = static_cast<u8*>(dst);
  for (int i = 0; i < whole; ++i) stream->Read(out + 4 * i, 4);
  return whole == n;
}

}  // namespace

bool io_ReadInt4(io_Stream* stream, int values[4]) { return ReadWords(stream, values, 4); }

bool io_ReadVec4(io_Stream* stream, float values[4]) { return ReadWords(stream, values, 4); }

bool io_ReadMatrix33(io_Stream* stream, Matrix33& m) { return ReadWords(stream, m.m, 9); }

bool io_ReadSphere(io_Stream* stream, Sphere& sphere) {
  float v[4];
  const bool ok = ReadWords(stream, v, 4);
  sphere.centre = Vec3{v[0], v[1], v[2]};
  sphere.radius = v[3];
  sphere.radiusSquared = v[3] * v[3];
  return ok;
}

bool io_ReadVec3List(io_Stream* stream, std::vector<Vec3>& list) {
  u32 count = 0;
  if (!ReadWords(stream, &count, 1)) {
    list.clear();
    return false;
  }
  // mend: the array was resized to whatever count the file gave, so a damaged count
  // could ask for gigabytes and the read ran past the stream; a count the stream cannot
  // hold now empties the array and reads nothing more.
  const int available = stream->Available();
  if (count > static_cast<u32>(available > 0 ? available : 0) / 12) {
    list.clear();
    return false;
  }
  list.resize(count);
  if (count > 0) stream->Read(list.data(), static_cast<int>(count * 12));
  return true;
}
