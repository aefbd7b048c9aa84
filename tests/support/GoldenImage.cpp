/*
 * Checks a drawn picture pixel for pixel against a stored PNG, or, when VANTRA_UPDATE_GOLDEN is
 * set, writes the picture as that PNG and passes. On a mismatch it counts the differing pixels,
 * saves the drawn picture as <name>.actual.png in VANTRA_BUILD_DIR (or /tmp) and records one
 * failure naming the first pixel and both colours.
 */
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#include "platform/image/Png.h"

namespace testsupport {

void ExpectGolden(const host::gs::Picture& picture, const std::string& path) {
  const host::image::Image actual{picture.width, picture.height, picture.rgba};
  std::string error;
  if (std::getenv("VANTRA_UPDATE_GOLDEN")) {
    ASSERT_TRUE(host::image::WritePng(path, actual, &error)) << error;
    return;
  }
  host::image::Image golden;
  ASSERT_TRUE(host::image::ReadPng(path, &golden, &error)) << error;
  ASSERT_EQ(picture.width, golden.width) << path;
  ASSERT_EQ(picture.height, golden.height) << path;
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < golden.rgba.size(); ++i) {
    // The post-increment counts every difference but keeps the index of only the first.
    if (golden.rgba[i] != actual.rgba[i] && differing++ == 0) first = i;
  }
  if (differing == 0) return;
  // The drawn picture goes beside the build, to be looked at next to the golden one.
  const char* dir = std::getenv("VANTRA_BUILD_DIR");
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Example: "hud/speed.png" becomes "speed", giving "<dir>/speed.actual.png"; a bare ".png" is
  // kept whole.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
  const std::string out = std::string(dir ? dir : "/tmp") + "/" + name + ".actual.png";
  host::image::WritePng(out, actual, &error);
  // The pixel index splits into column and row: index 1030 in a 512-wide picture is (6,2).
  ADD_FAILURE() << path << ": " << differing << " pixels differ, first at (" << first % golden.width << ","
                << first / golden.width << "): golden 0x" << std::hex << golden.rgba[first] << ", drawn 0x"
                << actual.rgba[first] << std::dec << "; picture written to " << out;
}

}  // namespace testsupport
