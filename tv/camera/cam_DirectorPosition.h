// What the race director camera may do at each trackside camera position: the shots of a
// position and whether it is covered, read from the track's camera script
// "tracks\cameras\cam<track>.txt", and the racing-line stretch each position covers.
//
// The script is plain text, one value a line: three floats (not used), the number N of
// positions it describes, then pairs of lines to the end: a position P (0 to N - 1) and a
// line of letters applied left to right to that position's last shot:
//   +     a new shot with the defaults (the letters after it edit it)
//   L W N C   a tracking shot of kind "Long", "Wide", "Norm", "Tight"
//   S     a fixed shot at the widest view;  s<d>  a fixed shot, view narrowed 1.4^(d-4)
//   R     a riding shot
//   T[U][D]<d>  rise (U) and/or sink (D; alone: sink) by up to d x 5.0
//   D<d>  far clip d x 200.0;  I  invert the rise;  V  widen when near
//   A<c><d>  wobble d x 0.01 (c is skipped; d is then met again as a plain character)
//   P     the position is covered (no rain, no sun flare)
// Every other character is ignored. A digit is any character: its code minus '0'.
#pragma once

#include <vector>

class io_LineReader;
class trk_EventList;

// atan(1/2): the widest field of view of the director camera.
inline constexpr float kDirectorWidestFov = 0.4636476f;

struct cam_DirectorShot {
  int type = 0;           // 0 tracking, 1 fixed, 2 riding
  int kind = 5;           // shot kind slot: 5 "Long", 6 "Wide", 7 "Norm", 8 "Tight"
  int flags = 0;          // bit 0: may rise, bit 1: may sink
  float farClip = 4500.0f;
  float height = 0.0f;    // vertical travel; 0.1 or less: none
  float fov = kDirectorWidestFov;  // of a fixed shot
  int invert = 0;
  int widen = 0;
  // The ground distances between which the height eases in: full travel at rampNear or
  // nearer, none at rampFar or farther. The script has no letter for them.
  float rampNear = 20.0f;
  float rampFar = 120.0f;
  float wobble = 0.0f;
  float rideDistance = 4.0f;
};

struct cam_DirectorPosition {
  int open = 1;    // 0: covered
  int start = -1;  // racing-line point where the position's stretch begins; -1 none
  int end = -1;    // the next position's start; 99999 when none lies beyond
  std::vector<cam_DirectorShot> shots;
};

// The longest letters line taken; the rest of a longer line is ignored.
inline constexpr int kDirectorLettersMax = 255;
// The most positions a script may describe; a larger count is cut to it.
inline constexpr int kDirectorScriptPositionsMax = 1000;

// Applies a line of letters to position (its last shot; '+' appends one first). A letter
// whose digit (or, for 'A', whose skipped character and digit) would lie past the end of
// the line is ignored: returns the number of such letters.
int cam_ApplyShotLetters(cam_DirectorPosition& position, const char* letters);

// Reads a camera script from reader into positions (replaced): N positions with one
// default shot each, the pairs applied, then positions up to pointCount (the track's
// camera points; at least one) filled with one default shot. A pair whose P lies outside
// 0 .. N - 1 and a letter missing its digit are ignored with a message naming label.
// Returns the number of ignored pairs and letters.
int cam_ReadCameraScript(io_LineReader& reader, std::vector<cam_DirectorPosition>& positions, int pointCount,
                         const char* label);

// Ties each position to the camera event "cam +<i>" of events (lowest point holding it,
// without regard to case; -1 when none or events is null), then sets each end to the
// smallest later start (99999 when none).
void cam_AnchorPositions(std::vector<cam_DirectorPosition>& positions, const trk_EventList* events);
