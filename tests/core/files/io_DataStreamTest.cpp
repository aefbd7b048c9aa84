// The typed writers of data streams and the buffered writer.
#include "core/files/io_DataStream.h"

#include <gtest/gtest.h>

#include "core/maths/Matrix33.h"
#include "core/maths/Vector.h"
#include "core/files/io_BufferedWriter.h"
#include "tests/core/TestStreams.h"

namespace {

using Bytes = std::vector<u8>;

// Each case writes through a fresh ByteSink and compares every byte. Counts and sizes come first
// as 32-bit little-endian words, so "abc" gives 3,0,0,0 and then the letters, and an empty string
// or vector gives only four zero bytes. WriteColour keeps only the low byte of each channel, so
// 0x1FF comes out as 0xFF. Floats are IEEE single precision stored low byte first: 1.0f is
// 0x3F800000, giving 0,0,0x80,0x3F.
TEST(io_DataStream, TypedWritersWriteLittleEndianElementByElement) {
  struct Case {
    const char* what;
    void (*write)(io_DataStream&);
    Bytes expected;
  };
  // In the vec4 case, WriteVec4Vector writes the count and then x, y and z of each element.
  // Vec4{1,2,0,1} gives count 1 and the floats 1, 2 and 0, and w is left out. The no-op writers
  // must add no bytes at all.
  const Case cases[] = {
      {"string", [](io_DataStream& s) { s.WriteString("abc"); }, {3, 0, 0, 0, 'a', 'b', 'c'}},
      {"empty string", [](io_DataStream& s) { s.WriteString(""); }, {0, 0, 0, 0}},
      {"colour", [](io_DataStream& s) { s.WriteColour(0x1FF, 2, 3, 4); }, {0xFF, 2, 3, 4}},
      {"int32", [](io_DataStream& s) { s.WriteInt32(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"int16", [](io_DataStream& s) { s.WriteInt16(-2); }, {0xFE, 0xFF}},
      {"uint16", [](io_DataStream& s) { s.WriteUInt16(0x1234); }, {0x34, 0x12}},
      {"int64", [](io_DataStream& s) { s.WriteInt64(0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"uint32 pair", [](io_DataStream& s) { s.WriteUInt32Pair(1, 0x80000000u); }, {1, 0, 0, 0, 0, 0, 0, 0x80}},
      {"float", [](io_DataStream& s) { s.WriteFloat(1.0f); }, {0, 0, 0x80, 0x3F}},
      {"uint32 vector", [](io_DataStream& s) { s.WriteUInt32Vector({7, 8}); }, {2, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0}},
      {"float array", [](io_DataStream& s) { float f[] = {-2.0f}; s.WriteFloatArray(f, 1); }, {1, 0, 0, 0, 0, 0, 0, 0xC0}},
      {"empty vec4 vector", [](io_DataStream& s) { s.WriteVec4Vector({}); }, {0, 0, 0, 0}},
      {"empty vec3 vector", [](io_DataStream& s) { s.WriteVec3Vector({}); }, {0, 0, 0, 0}},
      {"vec4 as vec3 drops w", [](io_DataStream& s) { s.WriteVec4Vector({Vec4{1, 2, 0, 1}}); },
       {1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0}},
      {"vec3 and float", [](io_DataStream& s) { s.WriteVec3Float(Vec3{0, 0, 2}, 1); },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0x80, 0x3F}},
      {"no-op writers", [](io_DataStream& s) { s.WriteNothing(); s.WriteNothing2(); s.WriteNothing3(); }, {}},
  };
  for (const Case& c : cases) {
    ByteSink sink;
    c.write(sink);
    EXPECT_EQ(sink.bytes, c.expected) << c.what;
  }
}

// The nine floats come out in the order of m's indices with no header, so element i sits at byte
// 4*i. Storing i in m[i] lets each float be checked against its own position.
TEST(io_DataStream, MatricesGoRowByRow) {
  Matrix33 m;
  for (int i = 0; i < 9; ++i) m.m[i] = static_cast<float>(i);
  ByteSink sink;
  sink.WriteMatrix33(m);
  ASSERT_EQ(sink.bytes.size(), 36u);
  for (int i = 0; i < 9; ++i) {
    float f;
    std::memcpy(&f, sink.bytes.data() + 4 * i, 4);
    EXPECT_EQ(f, static_cast<float>(i));
  }
}

// The target is made with new because the writer deletes it when the writer itself is destroyed.
// With a 4-byte buffer, ten bytes pass on at once as two full pieces of 4. The last 2 wait in the
// buffer until Flush, while Tell already counts all 10 bytes accepted.
TEST(io_BufferedWriter, PassesBytesOnInBufferSizedPiecesInOrder) {
  ByteSink* target = new ByteSink;
  {
    io_BufferedWriter writer(target, 4);
    const char* ten = "0123456789";
    writer.Write(ten, 10);
    EXPECT_EQ(target->writes, (std::vector<int>{4, 4}));
    EXPECT_EQ(writer.Tell(), 10);
    writer.Flush();
    EXPECT_EQ(target->writes, (std::vector<int>{4, 4, 2}));
    // Flush also flushes the target once after passing on the held bytes.
    EXPECT_EQ(target->flushes, 1);
    writer.PutByte('A');
    writer.WriteUInt32(0x44434241);  // "ABCD"
    // 'A' and the four bytes of the word (0x41, 0x42, 0x43, 0x44, low byte first) make 5 bytes.
    // The buffer fills at 4 and passes them on, and 'D' stays held.
    EXPECT_EQ(target->writes, (std::vector<int>{4, 4, 2, 4}));
    writer.Flush();
    writer.Flush();  // nothing buffered: nothing passed on
    EXPECT_EQ(target->writes, (std::vector<int>{4, 4, 2, 4, 1}));
    writer.PutByte('!');
    // '!' is still only in the writer's buffer, so the target ends at "D".
    EXPECT_EQ(std::string(target->bytes.begin(), target->bytes.end()), "0123456789AABCD");
  }  // the writer flushes on destruction and destroys its target
}

// The Recorder copies its bytes out in its destructor. The writer deletes its target, so received
// holds what the writer passed on before that delete: the 4-byte length 3 followed by "lap". The
// expected string is given an explicit length of 7 because it contains zero bytes.
TEST(io_BufferedWriter, FlushesWhatItHoldsWhenDestroyed) {
  struct Recorder : ByteSink {
    explicit Recorder(std::string* out) : out(out) {}
    ~Recorder() override { out->assign(bytes.begin(), bytes.end()); }
    std::string* out;
  };
  std::string received;
  {
    io_BufferedWriter writer(new Recorder(&received), 0x4000);
    writer.WriteString("lap");
  }
  EXPECT_EQ(received, std::string("\3\0\0\0lap", 7));
}

}  // namespace
