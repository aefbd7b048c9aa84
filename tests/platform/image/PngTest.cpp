/*
 * Tests the PNG writer and reader: one image written and read back must come out identical in size
 * and in every RGBA word, and the failure paths are a missing file, a file that is not a PNG, a
 * PNG cut in half, and an image whose pixel list does not match its size. Each failure returns
 * false, and the first two must also say why in the error text. Scratch files go into the build
 * directory named by VANTRA_BUILD_DIR and are removed at the end of each test.
 */
#include "platform/image/Png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <string>

namespace {

// Falls back to /tmp when VANTRA_BUILD_DIR is unset.
std::string TempPath(const char* name) {
  const char* dir = std::getenv("VANTRA_BUILD_DIR");
  return std::string(dir ? dir : "/tmp") + "/" + name;
}

TEST(Png, RoundTripsRgbaExactly) {
  // Mixes zero, full and partial channel values, including a word that is entirely zero, so the
  // exact comparison catches any channel that is lost or altered.
  host::image::Image image{3, 2, {0xff0000ffu, 0x8000ff00u, 0x00ff0000u, 0x01020304u, 0xffffffffu, 0u}};
  std::string error;
  const std::string path = TempPath("png_round_trip.png");
  ASSERT_TRUE(host::image::WritePng(path, image, &error)) << error;
  host::image::Image back;
  ASSERT_TRUE(host::image::ReadPng(path, &back, &error)) << error;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, image.rgba);
  std::remove(path.c_str());
}

TEST(Png, ReportsMissingBadAndTruncatedFiles) {
  std::string error;
  host::image::Image image;
  EXPECT_FALSE(host::image::ReadPng(TempPath("no_such_picture.png"), &image, &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);

  const std::string bad = TempPath("not_a_png.png");
  std::FILE* f = std::fopen(bad.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("plain text, not a picture", f);
  std::fclose(f);
  EXPECT_FALSE(host::image::ReadPng(bad, &image, &error));
  EXPECT_NE(error.find("not a PNG"), std::string::npos);

  // A valid file cut short fails with libpng's message instead of crashing.
  host::image::Image big{64, 64, std::vector<std::uint32_t>(64 * 64, 0x12345678u)};
  const std::string cut = TempPath("cut.png");
  ASSERT_TRUE(host::image::WritePng(cut, big, &error)) << error;
  std::FILE* g = std::fopen(cut.c_str(), "r+b");
  ASSERT_NE(g, nullptr);
  std::fseek(g, 0, SEEK_END);
  const long size = std::ftell(g);
  std::fclose(g);
  // Cutting the file to half its byte length leaves data that begins as a PNG but ends early.
  ASSERT_EQ(truncate(cut.c_str(), size / 2), 0);
  EXPECT_FALSE(host::image::ReadPng(cut, &image, &error));
  // Two by two needs four words but the list holds three, so WritePng must refuse the image.
  EXPECT_FALSE(host::image::WritePng(cut, host::image::Image{2, 2, {1, 2, 3}}, &error));  // size mismatch
  std::remove(bad.c_str());
  std::remove(cut.c_str());
}

}  // namespace
