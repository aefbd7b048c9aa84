// Readers of maths values in binary form for the binary data loaders: little-endian
// 32-bit integers and floats, read value by value with the stream's Read.
//
// Each reader returns true when the stream held every byte it needed; on a short stream
// it reads what is there, leaves the values it could not read as zero and returns
// false, so a loader can tell a truncated file.
#pragma once

#include <vector>

#include "core/maths/Matrix33.h"
#include "core/maths/Sphere.h"
#include "core/maths/Vector.h"

class io_Stream;

bool io_ReadInt4(io_Stream* stream, int values[4]);
bool io_ReadVec4(io_Stream* stream, float values[4]);
// Nine floats, row by row.
bool io_ReadMatrix33(io_Stream* stream, Matrix33& m);
// Centre x, y, z and radius; the squared radius is computed.
bool io_ReadSphere(io_Stream* stream, Sphere& sphere);
// A 32-bit count n, then n vectors of three floats. The array becomes n long; a count
// larger than the stream can hold reads nothing more, empties the array and fails.
bool io_ReadVec3List(io_Stream* stream, std::vector<Vec3>& list);
