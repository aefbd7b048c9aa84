#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#include "platform/image/Png.h"

namespace testsupport {

void ExpectGolden(const host::gs::Picture& picture, const std::string& path) {
  const host::image::Image image{picture.width, picture.height, picture.rgba};
  std::string error;
  if (std::getenv("VANTRA_UPDATE_GOLDEN")) {
    ASSERT_TRUE(host::image::WritePng(path, image, &error)) << error;
    return;
  }
  host::image::Image golden;
  ASSERT_TRUE(host::image::ReadPng(path, &golden, &error)) << error;
  ASSERT_EQ(picture.width, golden.width) << path;
  ASSERT_EQ(picture.height, golden.height) << path;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < golden.rgba.size(); ++i) differing += picture.rgba[i] != golden.rgba[i];
  EXPECT_EQ(differing, 0u) << "pixels differ from " << path;
}

}  // namespace testsupport
