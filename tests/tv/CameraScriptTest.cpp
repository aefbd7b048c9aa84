// The race director's camera scripts: the letters, the position count against the
// track's camera points, damaged lines, and the anchoring on the camera events.
#include "tv/camera/cam_DirectorPosition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/files/io_LineReader.h"
#include "core/files/io_MemoryStream.h"
#include "server/race/trk_EventList.h"
#include "tools/camera/CameraScriptWriter.h"

namespace {

int Read(const std::string& text, int points, std::vector<cam_DirectorPosition>& positions) {
  io_LineReader reader(new io_MemoryStream(const_cast<char*>(text.data()), static_cast<int>(text.size()), false));
  return cam_ReadCameraScript(reader, positions, points, "test");
}

bool IsDefault(const cam_DirectorShot& s) {
  const cam_DirectorShot d;
  return s.type == d.type && s.kind == d.kind && s.flags == d.flags && s.farClip == d.farClip &&
         s.height == d.height && s.fov == d.fov && s.invert == d.invert && s.widen == d.widen &&
         s.wobble == d.wobble && s.rideDistance == d.rideDistance;
}

}  // namespace

// Each line of letters on a fresh position: the shots it leaves and what they hold.
TEST(CameraScript, LettersEditTheLastShot) {
  struct Case {
    const char* letters;
    int shots;     // shots of the position afterwards
    int type, kind, flags;
    float height, fov, farClip, wobble;
    int invert, widen, open;
  };
  const float w = kDirectorWidestFov;
  const Case cases[] = {
      // '+' appends: the first shot stays the default, the last is edited.
      {"+LTU3+CS", 3, 1, 8, 0, 0.0f, w, 4500.0f, 0.0f, 0, 0, 1},
      {"T5", 1, 0, 5, 2, 25.0f, w, 4500.0f, 0.0f, 0, 0, 1},        // sink only
      {"TU5", 1, 0, 5, 1, 25.0f, w, 4500.0f, 0.0f, 0, 0, 1},       // rise only
      {"TUD5", 1, 0, 5, 3, 25.0f, w, 4500.0f, 0.0f, 0, 0, 1},      // both
      {"TDU5", 1, 0, 5, 2, 185.0f, w, 4500.0f, 0.0f, 0, 0, 1},     // 'U' is the digit (37)
      {"s6", 1, 1, 5, 0, 0.0f, w / 1.96f, 4500.0f, 0.0f, 0, 0, 1},
      {"s2", 1, 1, 5, 0, 0.0f, w * 1.96f, 4500.0f, 0.0f, 0, 0, 1},
      {"D3", 1, 0, 5, 0, 0.0f, w, 600.0f, 0.0f, 0, 0, 1},
      {"N A_5 I V", 1, 0, 7, 0, 0.0f, w, 4500.0f, 0.05f, 1, 1, 1},
      {"s9 W", 1, 0, 6, 0, 0.0f, w / std::pow(1.4f, 5.0f), 4500.0f, 0.0f, 0, 0, 1},  // kind back to tracking
      {"R P", 1, 2, 5, 0, 0.0f, w, 4500.0f, 0.0f, 0, 0, 0},       // 'P' covers the position
      {"x y 7 ;", 1, 0, 5, 0, 0.0f, w, 4500.0f, 0.0f, 0, 0, 1},   // nothing of the table
  };
  for (const Case& c : cases) {
    cam_DirectorPosition p;
    p.shots.emplace_back();
    EXPECT_EQ(cam_ApplyShotLetters(p, c.letters), 0) << c.letters;
    ASSERT_EQ(static_cast<int>(p.shots.size()), c.shots) << c.letters;
    if (p.shots.size() > 1) {
      EXPECT_TRUE(IsDefault(p.shots[0])) << c.letters;
    }
    const cam_DirectorShot& s = p.shots.back();
    EXPECT_EQ(s.type, c.type) << c.letters;
    EXPECT_EQ(s.kind, c.kind) << c.letters;
    EXPECT_EQ(s.flags, c.flags) << c.letters;
    EXPECT_FLOAT_EQ(s.height, c.height) << c.letters;
    EXPECT_NEAR(s.fov, c.fov, 1e-5f) << c.letters;
    EXPECT_FLOAT_EQ(s.farClip, c.farClip) << c.letters;
    EXPECT_FLOAT_EQ(s.wobble, c.wobble) << c.letters;
    EXPECT_EQ(s.invert, c.invert) << c.letters;
    EXPECT_EQ(s.widen, c.widen) << c.letters;
    EXPECT_EQ(p.open, c.open) << c.letters;
  }
  // The middle shot of "+LTU3+CS": a "Long" tracking shot that may rise by 15.
  cam_DirectorPosition p;
  p.shots.emplace_back();
  cam_ApplyShotLetters(p, "+LTU3+CS");
  EXPECT_EQ(p.shots[1].type, 0);
  EXPECT_EQ(p.shots[1].kind, 5);
  EXPECT_EQ(p.shots[1].flags, 1);
  EXPECT_FLOAT_EQ(p.shots[1].height, 15.0f);
  EXPECT_FLOAT_EQ(p.shots[2].fov, kDirectorWidestFov);
  EXPECT_NEAR(std::atan(0.5f), kDirectorWidestFov, 1e-6f);
}

// A letter whose digit would lie past the line's end is ignored (counted); the letters
// before it stay applied.
TEST(CameraScript, ALetterWithoutItsDigitIsIgnored) {
  const struct {
    const char* letters;
    int ignored;
  } cases[] = {{"ND", 1}, {"NTU", 1}, {"NTUD", 1}, {"NT", 1}, {"Ns", 1}, {"NA", 1}, {"NA5", 1}};
  for (const auto& c : cases) {
    cam_DirectorPosition p;
    p.shots.emplace_back();
    EXPECT_EQ(cam_ApplyShotLetters(p, c.letters), c.ignored) << c.letters;
    ASSERT_EQ(p.shots.size(), 1u);
    const cam_DirectorShot& s = p.shots[0];
    EXPECT_EQ(s.kind, 7) << c.letters;
    EXPECT_EQ(s.type, 0) << c.letters;
    EXPECT_EQ(s.flags, 0) << c.letters;
    EXPECT_EQ(s.farClip, 4500.0f) << c.letters;
    EXPECT_EQ(s.wobble, 0.0f) << c.letters;
  }
}

// A script of two positions on a track of five camera points: five positions, the last
// three with the default shot; positions repeat and accumulate; pairs naming a position
// outside the script's count are ignored.
TEST(CameraScript, ReadsPairsAndFillsTheTracksPoints) {
  camera::CameraScript script;
  script.positions = 2;
  script.pairs = {{0, "N"}, {1, "+C"}, {0, "+R TU2"}};
  std::string text = camera::CameraScriptText(script);
  text += "2\nW\n-1\nW\n7\nP\n1\nTD\n";  // out of range twice, far out, a missing digit
  std::vector<cam_DirectorPosition> positions;
  EXPECT_EQ(Read(text, 5, positions), 4);
  ASSERT_EQ(positions.size(), 5u);
  ASSERT_EQ(positions[0].shots.size(), 2u);
  EXPECT_EQ(positions[0].shots[0].kind, 7);
  EXPECT_EQ(positions[0].shots[1].type, 2);
  EXPECT_FLOAT_EQ(positions[0].shots[1].height, 10.0f);
  ASSERT_EQ(positions[1].shots.size(), 2u);
  EXPECT_EQ(positions[1].shots[1].kind, 8);
  for (int i = 2; i < 5; ++i) {
    ASSERT_EQ(positions[static_cast<std::size_t>(i)].shots.size(), 1u) << i;
    EXPECT_TRUE(IsDefault(positions[static_cast<std::size_t>(i)].shots[0])) << i;
    EXPECT_EQ(positions[static_cast<std::size_t>(i)].open, 1) << i;
  }
  for (const cam_DirectorPosition& p : positions) EXPECT_EQ(p.open, 1);

  // More positions than points: the script's count stands.
  EXPECT_EQ(Read(text, 1, positions), 4);
  EXPECT_EQ(positions.size(), 2u);
  // No positions (or a count that is not a number): no pairs read, and at least one
  // position with the default shot.
  for (const char* empty : {"1\n2\n3\n0\n0\nW\n", "1\n2\n3\n-4\n", "", "a\nb\nc\nd\n"}) {
    EXPECT_EQ(Read(empty, 0, positions), 0) << empty;
    ASSERT_EQ(positions.size(), 1u) << empty;
    EXPECT_TRUE(IsDefault(positions[0].shots[0])) << empty;
    EXPECT_EQ(Read(empty, 3, positions), 0) << empty;
    EXPECT_EQ(positions.size(), 3u) << empty;
  }
  // A count past the most a track uses is cut to it.
  EXPECT_EQ(Read("1\n2\n3\n2000000000\n1500\nW\n", 4, positions), 1);
  EXPECT_EQ(static_cast<int>(positions.size()), kDirectorScriptPositionsMax);
}

// Each position starts where the event "cam +<i>" lies (any case), ends at the next
// start; a position without one has start -1.
TEST(CameraScript, AnchorsOnTheCameraEvents) {
  trk_EventList events("t", "camevents", nullptr, 0);
  events.AddString(30, "cam +3");
  events.AddString(10, "cam +0");
  events.AddString(10, "cam -3");
  events.AddString(50, "CAM +1");
  events.AddString(70, "cam +1");
  std::vector<cam_DirectorPosition> positions(4);
  cam_AnchorPositions(positions, &events);
  const int starts[] = {10, 50, -1, 30};
  const int ends[] = {30, 99999, 10, 50};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(positions[static_cast<std::size_t>(i)].start, starts[i]) << i;
    EXPECT_EQ(positions[static_cast<std::size_t>(i)].end, ends[i]) << i;
  }
  cam_AnchorPositions(positions, nullptr);
  for (const cam_DirectorPosition& p : positions) EXPECT_EQ(p.start, -1);
}
