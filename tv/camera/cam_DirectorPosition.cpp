#include "tv/camera/cam_DirectorPosition.h"
#include "core/maths/math_Float.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/files/io_LineReader.h"
#include "server/race/trk_EventList.h"

int cam_ApplyShotLetters(cam_DirectorPosition& position, const char* letters) {
  if (position.shots.empty()) position.shots.emplace_back();
  const int length = static_cast<int>(strnlen(letters, kDirectorLettersMax));
  int ignored = 0;
  // mend: a letter that takes a digit used to read the line's terminator as its digit
  // (and 'A' read past it); such a letter is now ignored and counted.
  auto has = [length](int i) { return i < length; };
  for (int i = 0; i < length; ++i) {
    cam_DirectorShot& shot = position.shots.back();
    switch (letters[i]) {
      case '+':
        position.shots.emplace_back();
        break;
      case 'L':
      case 'W':
      case 'N':
      case 'C':
        shot.type = 0;
        shot.kind = letters[i] == 'L' ? 5 : letters[i] == 'W' ? 6 : letters[i] == 'N' ? 7 : 8;
        break;
      case 'S':
        shot.type = 1;
        shot.fov = kDirectorWidestFov;
        break;
      case 's':
        if (!has(i + 1)) {
          ++ignored;
          break;
        }
        shot.type = 1;
        shot.fov = kDirectorWidestFov / Float_Pow(1.4f, static_cast<float>(letters[i + 1] - '0' - 4));
        ++i;
        break;
      case 'R':
        shot.type = 2;
        break;
      case 'T': {
        int j = i + 1;
        int flags = 0;
        if (has(j) && letters[j] == 'U') {
          flags |= 1;
          ++j;
          if (has(j) && letters[j] == 'D') {
            flags |= 2;
            ++j;
          }
        } else if (has(j) && letters[j] == 'D') {
          flags |= 2;
          ++j;
        } else {
          flags |= 2;
        }
        if (!has(j)) {
          ++ignored;
          i = j - 1;
          break;
        }
        shot.flags = (shot.flags & ~3) | flags;
        shot.height = static_cast<float>(letters[j] - '0') * 5.0f;
        i = j;
        break;
      }
      case 'D':
        if (!has(i + 1)) {
          ++ignored;
          break;
        }
        shot.farClip = static_cast<float>(letters[i + 1] - '0') * 200.0f;
        ++i;
        break;
      case 'I':
        shot.invert = 1;
        break;
      case 'V':
        shot.widen = 1;
        break;
      case 'A':
        if (!has(i + 2)) {
          ++ignored;
          i = length;
          break;
        }
        shot.wobble = static_cast<float>(letters[i + 2] - '0') * 0.01f;
        ++i;  // the skipped character; the digit is met again as a plain one
        break;
      case 'P':
        position.open = 0;
        break;
      default:
        break;
    }
  }
  return ignored;
}

namespace {

cam_DirectorPosition DefaultPosition() {
  cam_DirectorPosition p;
  p.shots.emplace_back();
  return p;
}

}  // namespace

int cam_ReadCameraScript(io_LineReader& reader, std::vector<cam_DirectorPosition>& positions, int pointCount,
                         const char* label) {
  positions.clear();
  reader.ReadFloat();
  reader.ReadFloat();
  reader.ReadFloat();
  int count = reader.ReadInt();
  int ignored = 0;
  // mend: the position count was taken as it stood, so a damaged script could ask for
  // any amount of memory; it is cut to the most a track can use.
  if (count > kDirectorScriptPositionsMax) {
    std::printf("%s: %d camera positions; only the first %d are read\n", label, count, kDirectorScriptPositionsMax);
    count = kDirectorScriptPositionsMax;
  }
  if (count >= 1) {
    positions.assign(static_cast<std::size_t>(count), DefaultPosition());
    while (reader.HasMore()) {
      const int p = reader.ReadInt();
      const char* letters = reader.ReadLine();
      // mend: the position of a pair was not checked, so a line naming one beyond the
      // script's count wrote outside the position list; such a pair is now ignored.
      if (p < 0 || p >= count) {
        std::printf("%s: camera position %d is not one of the script's 0 to %d; line ignored\n", label, p, count - 1);
        ++ignored;
        continue;
      }
      const int missing = cam_ApplyShotLetters(positions[static_cast<std::size_t>(p)], letters);
      if (missing > 0)
        std::printf("%s: camera position %d: %d letter(s) without their digit ignored\n", label, p, missing);
      ignored += missing;
    }
  }
  const int filled = count > 0 ? count : 0;
  if (count < pointCount || count <= 0) {
    positions.resize(static_cast<std::size_t>(pointCount > 1 ? pointCount : 1));
    for (std::size_t i = static_cast<std::size_t>(filled); i < positions.size(); ++i) positions[i] = DefaultPosition();
  }
  return ignored;
}

void cam_AnchorPositions(std::vector<cam_DirectorPosition>& positions, const trk_EventList* events) {
  for (std::size_t i = 0; i < positions.size(); ++i) {
    char text[24];
    std::snprintf(text, sizeof text, "cam +%d", static_cast<int>(i));
    positions[i].start = events != nullptr ? events->FindId(text) : -1;
  }
  for (cam_DirectorPosition& p : positions) {
    p.end = 99999;
    for (const cam_DirectorPosition& q : positions)
      if (q.start > p.start && q.start < p.end) p.end = q.start;
  }
}
