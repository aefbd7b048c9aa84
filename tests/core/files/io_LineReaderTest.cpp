// The line reader over memory streams: line ends, words and numbers.
#include "core/files/io_LineReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/maths/Vector.h"
#include "core/files/io_MemoryStream.h"

namespace {

// A reader over a copy of text (the stream does not own the copy; the test keeps it).
struct Reader {
  explicit Reader(std::string s) : text(std::move(s)), reader(new io_MemoryStream(text.data(), static_cast<int>(text.size()), false)) {}
  std::string text;
  io_LineReader reader;
};

TEST(io_LineReader, SkipsEmptyLinesAndEndsLinesAtAnyLineBreak) {
  Reader r("12\r\n\r\n\r\n3.5\nfirst words\rsecond\x80third\xFF\n\nlast");
  EXPECT_EQ(r.reader.ReadInt(), 12);
  EXPECT_FLOAT_EQ(r.reader.ReadFloat(), 3.5f);
  EXPECT_STREQ(r.reader.ReadLine(), "first words");
  EXPECT_STREQ(r.reader.ReadLine(), "second");
  EXPECT_STREQ(r.reader.ReadLine(), "third");
  EXPECT_TRUE(r.reader.HasMore());
  EXPECT_STREQ(r.reader.ReadLine(), "last");
  EXPECT_FALSE(r.reader.HasMore());
  EXPECT_STREQ(r.reader.ReadLine(), "") << "after the end, empty lines";
}

TEST(io_LineReader, OnlyLineEndsGiveOneEmptyLineAndNoMore) {
  Reader r("\r\n\n\r\r\n");
  EXPECT_TRUE(r.reader.HasMore());
  EXPECT_STREQ(r.reader.ReadLine(), "");
  EXPECT_FALSE(r.reader.HasMore());
}

TEST(io_LineReader, NumbersWordsAndVectors) {
  std::string longLine(5000, 'x');
  Reader r("-7 laps\nmonza\n" + longLine + "\n1.5 -2 3e2\n4 5\nnot a number\n99999999999\nshort\n");
  EXPECT_EQ(r.reader.ReadInt(), -7);
  char name[8];
  r.reader.ReadString(name);
  EXPECT_STREQ(name, "monza");
  // A line longer than the buffer is cut to fit, and the lines after it are intact.
  r.reader.ReadString(name);
  EXPECT_STREQ(name, "xxxxxxx");
  Vec3 v{9, 9, 9};
  r.reader.ReadVec3(v);
  EXPECT_FLOAT_EQ(v.x, 1.5f);
  EXPECT_FLOAT_EQ(v.y, -2.0f);
  EXPECT_FLOAT_EQ(v.z, 300.0f);
  // Components the line lacks keep their values.
  r.reader.ReadVec3(v);
  EXPECT_FLOAT_EQ(v.x, 4.0f);
  EXPECT_FLOAT_EQ(v.y, 5.0f);
  EXPECT_FLOAT_EQ(v.z, 300.0f);
  EXPECT_EQ(r.reader.ReadInt(), 0);
  EXPECT_EQ(r.reader.ReadInt(), 2147483647);
  EXPECT_FLOAT_EQ(r.reader.ReadFloat(), 0.0f);
}

}  // namespace
