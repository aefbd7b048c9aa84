/*
 * Tests the byte layout that net_Message writes and how net_MessageReader walks it back. Each
 * record is a length word that counts the bytes after it, then a type word, then 4-byte fields,
 * and a 0xFFFFFFFF end marker follows the committed entries. The encoding table and the overflow
 * test compare areas byte for byte. The walk test feeds hand-built bytes through net_Walk::Run to
 * a Recorder, and the last test round-trips a wide text.
 */
#include "server/net/net_Message.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "server/net/net_MessageReader.h"
#include "tests/server/net/NetTestUtil.h"

namespace {

using nettest::Bytes;

// In the expected bytes, a text takes its characters plus a zero, padded to 4: "abc" fits 4 bytes,
// but "abcd" needs 8. A wide text "ab" writes 6 bytes (two characters and a terminator) and pads
// to 8. In the last case the two entries are 4+8 and 4+12 bytes, so together they take 28.
TEST(NetMessage, RecordEncodings) {
  struct Case {
    const char* name;
    std::function<void(net_Message&)> write;
    Bytes area;  // the committed entries, the end marker after them
  };
  const Case cases[] = {
      {"nothing written commits nothing", [](net_Message& m) { m.Begin(); }, Bytes().Word(0xFFFFFFFF)},
      {"type only", [](net_Message& m) { m.Begin(); m.WriteType(45); },
       Bytes().Word(4).Word(45).Word(0xFFFFFFFF)},
      {"type keeps its first byte", [](net_Message& m) { m.Begin(); m.WriteType(0x1FF); },
       Bytes().Word(4).Word(0xFF).Word(0xFFFFFFFF)},
      {"integer", [](net_Message& m) { m.Begin(); m.WriteType(3); m.WriteInt(-2); },
       Bytes().Word(8).Word(3).Word(0xFFFFFFFE).Word(0xFFFFFFFF)},
      {"real", [](net_Message& m) { m.Begin(); m.WriteType(2); m.WriteFloat(1.5f); },
       Bytes().Word(8).Word(2).Float(1.5f).Word(0xFFFFFFFF)},
      {"empty text", [](net_Message& m) { m.Begin(); m.WriteType(11); m.WriteString(""); },
       Bytes().Word(8).Word(11).Text("", 4).Word(0xFFFFFFFF)},
      {"3 characters", [](net_Message& m) { m.Begin(); m.WriteType(11); m.WriteString("abc"); },
       Bytes().Word(8).Word(11).Text("abc", 4).Word(0xFFFFFFFF)},
      {"4 characters", [](net_Message& m) { m.Begin(); m.WriteType(11); m.WriteString("abcd"); },
       Bytes().Word(12).Word(11).Text("abcd", 8).Word(0xFFFFFFFF)},
      {"5 characters", [](net_Message& m) { m.Begin(); m.WriteType(11); m.WriteString("abcde"); },
       Bytes().Word(12).Word(11).Text("abcde", 8).Word(0xFFFFFFFF)},
      {"wide text", [](net_Message& m) { m.Begin(); m.WriteType(58); EXPECT_EQ(m.WriteWideString(u"ab"), 6); },
       Bytes().Word(12).Word(58).Word(0x00620061).Word(0).Word(0xFFFFFFFF)},
      {"records of 8 and 12 bytes take 28",
       [](net_Message& m) {
         m.Begin(); m.WriteType(8); m.WriteInt(0); m.End();
         m.Begin(); m.WriteType(44); m.WriteInt(1); m.WriteFloat(2.0f);
       },
       Bytes().Word(8).Word(8).Word(0).Word(12).Word(44).Word(1).Float(2.0f).Word(0xFFFFFFFF)},
  };
  // WriteInt before any Begin must leave no trace. After End, StagingLength of -1 shows no record
  // is open. Used leaves out the 4-byte marker, which is why the expected size subtracts 4.
  for (const Case& c : cases) {
    net_Message* m = new net_Message;
    m->WriteInt(7);  // no record open: ignored
    c.write(*m);
    m->End();
    EXPECT_EQ(m->StagingLength(), -1) << c.name;
    EXPECT_EQ(m->Used(), c.area.Size() - 4) << c.name;
    EXPECT_EQ(nettest::AreaWithMarker(*m), c.area.Get()) << c.name;
    EXPECT_EQ(m->IsEmpty(), m->Used() == 0) << c.name;
    // Clear must put the marker back at the start, so an empty area is exactly one 0xFFFFFFFF
    // word.
    m->Clear();
    EXPECT_TRUE(m->IsEmpty());
    EXPECT_EQ(nettest::AreaWithMarker(*m), Bytes().Word(0xFFFFFFFF).Get());
    delete m;
  }
}

// A record of exactly n bytes (n a multiple of 4, at least 4).
void WriteRecord(net_Message& m, int n) {
  m.Begin();
  m.WriteType(15);
  for (int i = 4; i < n; i += 4) m.WriteInt(i);
  m.End();
}

// A 1024-byte record is 256 words (the type plus 255 integers) and makes a 1028-byte entry. The
// 1028-byte record and the 1100-character text both fail, and Used must stay at 1028, so no part
// of a refused record remains.
TEST(NetMessage, RecordsAndAreasThatWouldOverflowAreRefusedWhole) {
  net_Message* m = new net_Message;
  WriteRecord(*m, 1024);  // the largest record
  EXPECT_EQ(m->Used(), 1028);
  WriteRecord(*m, 1028);
  m->Begin();
  m->WriteType(11);
  m->WriteString(std::string(1100, 'x').c_str());
  EXPECT_EQ(m->End(), 0);
  EXPECT_EQ(m->Used(), 1028);
  EXPECT_EQ(m->RefusedCount(), 2);

  // Fourteen more 1024-byte records leave 960 bytes: a 960-byte entry with the end
  // marker fills the area exactly; anything more is refused.
  for (int i = 0; i < 14; ++i) WriteRecord(*m, 1024);
  EXPECT_EQ(m->Used(), 15 * 1028);
  // After 15 entries Used is 15420, leaving room for 960 entry bytes before the marker. A 960-byte
  // record needs a 964-byte entry and is refused, while 956 gives 960 and ends at kAreaSize - 4.
  WriteRecord(*m, 960);
  EXPECT_EQ(m->Used(), 15 * 1028);
  EXPECT_EQ(m->RefusedCount(), 3);
  WriteRecord(*m, 956);
  EXPECT_EQ(m->Used(), net_Message::kAreaSize - 4);
  const std::vector<std::uint8_t> area = nettest::AreaWithMarker(*m);
  EXPECT_EQ(std::vector<std::uint8_t>(area.end() - 4, area.end()), Bytes().Word(0xFFFFFFFF).Get());
  WriteRecord(*m, 4);
  EXPECT_EQ(m->RefusedCount(), 4);
  // Fifteen 1024-byte records plus the 956-byte one make 16 records.
  EXPECT_EQ(nettest::Records(m->Area(), m->Used()).size(), 16u);
  delete m;
}

// A receiver whose handlers note what they read.
struct Recorder {
  using Handler = void (Recorder::*)(net_MessageReader& reader);
  // Handlers are indexed by record type. Every slot starts as OnNothing, so an unlisted type such
  // as 40 still logs "empty", while type 200 lies past the table and reaches none.
  Handler table[kNetHandlerCount];
  std::vector<std::string> log;

  Recorder() {
    for (Handler& h : table) h = &Recorder::OnNothing;
    table[1] = &Recorder::OnTwoInts;
    table[2] = &Recorder::OnText;
    table[3] = &Recorder::OnSkip;
  }
  void OnNothing(net_MessageReader& r) { log.push_back("empty"); }
  void OnTwoInts(net_MessageReader& r) {
    const int a = r.ReadInt();
    const int b = r.ReadInt();
    log.push_back(std::to_string(a) + "," + std::to_string(b));
  }
  void OnText(net_MessageReader& r) {
    // Eight chars hold seven characters and a terminator, so "abcdefghij" comes back as "abcdefg".
    char text[8];
    r.ReadString(text, sizeof text);
    log.push_back(std::string("text ") + text + (r.AtRecordEnd() ? " at end" : ""));
  }
  void OnSkip(net_MessageReader& r) {
    r.SkipRecord();
    log.push_back(r.AtRecordEnd() ? "skipped" : "not skipped");
  }
};

// An empty Bytes gives the reader no data at all, which the "nothing received" case checks.
std::vector<std::string> Walk(const Bytes& bytes) {
  Recorder recorder;
  net_MessageReader reader;
  if (bytes.Size() > 0) reader.Take(bytes.Copy(), bytes.Size());
  net_Walk::Run(reader, recorder, recorder.table);
  return recorder.log;
}

// In every case the next record is found by its length word, whether the handler skipped,
// under-read or over-read its fields. A length that is zero, negative, not a multiple of 4 or past
// the data stops the walk, and the records before it are still handled. A trailing partial word is
// ignored.
TEST(NetMessageReader, TheWalkKeepsToTheEntriesWhateverTheHandlersRead) {
  const Bytes last = Bytes().Word(12).Word(1).Word(5).Word(6);
  struct Case {
    const char* name;
    Bytes data;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"nothing received", Bytes(), {}},
      {"a handler declines its record", Bytes().Word(12).Word(3).Word(9).Word(9).Append(last), {"skipped", "5,6"}},
      {"the default handler leaves fields unread", Bytes().Word(12).Word(40).Word(9).Word(9).Append(last),
       {"empty", "5,6"}},
      {"a handler reads past its record: zeros", Bytes().Word(8).Word(1).Word(4).Append(last), {"4,0", "5,6"}},
      {"types past the table reach no handler", Bytes().Word(8).Word(200).Word(1).Append(last), {"5,6"}},
      {"a text is cut to the buffer", Bytes().Word(16).Word(2).Text("abcdefghij", 12).Append(last),
       {"text abcdefg at end", "5,6"}},
      {"a text without terminator ends at its record", Bytes().Word(8).Word(2).Text("abcd", 4).Append(last),
       {"text abcd at end", "5,6"}},
      {"a length past the data ends the walk", Bytes().Append(last).Word(16).Word(1).Word(1), {"5,6"}},
      {"a negative length ends the walk", Bytes().Append(last).Word(0xFFFFFFF0).Append(last), {"5,6"}},
      {"a zero length ends the walk", Bytes().Word(0).Append(last), {}},
      {"a length that is no multiple of 4 ends the walk", Bytes().Word(5).Word(1).Word(0).Append(last), {}},
      {"a partial length word is left", Bytes().Append(last).Text("ab", 2), {"5,6"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Walk(c.data), c.log) << c.name;
}

TEST(NetMessageReader, WideTextsRoundTripAndAreCutToTheBuffer) {
  net_Message* m = new net_Message;
  m->Begin();
  m->WriteType(58);
  m->WriteWideString(u"Monza");
  m->WriteInt(77);
  m->End();
  net_MessageReader reader;
  // The reader gets only the Used bytes, without the end marker.
  std::uint8_t* copy = new std::uint8_t[static_cast<std::size_t>(m->Used())];
  std::memcpy(copy, m->Area(), static_cast<std::size_t>(m->Used()));
  reader.Take(copy, m->Used());
  ASSERT_TRUE(reader.NextRecord());
  EXPECT_EQ(reader.ReadType(), 58);
  // Four chars hold "Mon" and a terminator. The next ReadInt still yields 77, so the rest of
  // "Monza" is passed over.
  wchar16 text[4];
  reader.ReadWideString(text, 4);
  EXPECT_EQ(std::u16string(text), u"Mon");
  EXPECT_EQ(reader.ReadInt(), 77);
  EXPECT_TRUE(reader.EndRecord());
  EXPECT_TRUE(reader.AtEnd());
  delete m;
}

}  // namespace
