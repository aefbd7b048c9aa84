#include "core/console/tok_Reader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"
#include "tests/core/TestDisc.h"

namespace {

const tok_Keyword kNodes[] = {
    {0, "UNKNOWN"}, {1, "PARENT"}, {2, "MESH"}, {3, "SKIN"}, {4, "GEO"}, {5, "END"}, {9999, nullptr},
};

class TokReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
    host::ClearConsoleMemory();
    Mem_StartUp();
  }
  void TearDown() override { tok_Reader::Close(reader); }

  void Open(const std::string& text) {
    tok_Reader::Close(reader);
    copy = text;
    reader = tok_Reader::OpenStream(new io_MemoryStream(copy.data(), static_cast<int>(copy.size()), false));
  }
  std::string Word(int size = 64) {
    char buffer[64];
    tok_Reader::ReadWord(reader, buffer, size);
    return buffer;
  }

  std::string copy;
  tok_Reader* reader = nullptr;
};

TEST_F(TokReaderTest, KeywordsAreLookedUpWithoutRegardToCase) {
  Open("MESH mesh [MESH] <mesh> MESH_2 MESHES GEO_01\tEND\r"
       "/ PARENT is in a comment\n"
       "SKIN\nGEO " + std::string(40, 'K') + " ] ");
  const int expected[] = {2, 2, 2, 2, 2, 0, 4, 5,
                          0,  // SKIN runs on through the LF into GEO
                          0,  // 40 characters: too long
                          0,  // "]" alone: an empty keyword
                          9999, 9999};
  for (int id : expected) EXPECT_EQ(tok_Reader::ReadKeyword(reader, kNodes), id);

  const tok_Keyword empty[] = {{9999, nullptr}};
  Open("MESH");
  EXPECT_EQ(tok_Reader::ReadKeyword(reader, empty), 9999);
  Open("\xFF MESH");
  EXPECT_EQ(tok_Reader::ReadKeyword(reader, kNodes), 9999);
}

TEST_F(TokReaderTest, WordsAreCutToTheBuffer) {
  Open("abcdef ghi /comment here\n  x/y last");
  EXPECT_EQ(Word(4), "abc");  // d is consumed with the cut
  EXPECT_EQ(Word(4), "ef");
  EXPECT_EQ(Word(), "ghi");
  EXPECT_EQ(Word(), "x/y");  // inside a word a slash is a character
  EXPECT_EQ(Word(), "last");  // the last word is kept whole without a blank after it
  EXPECT_EQ(Word(), "");
  tok_Reader::Rewind(reader);
  tok_Reader::SkipWord(reader);
  EXPECT_EQ(Word(), "ghi");
  tok_Reader::SkipLine(reader);
  EXPECT_EQ(tok_Reader::SkipBlanks(reader), 'x');
}

TEST_F(TokReaderTest, NumbersStepOverWordsAndComments) {
  float f = 0;
  int i = 0;
  Open("x = -1.5e - 7 / 99 in a comment\n . 2.25 12");
  EXPECT_EQ(tok_Reader::ReadFloat(reader, &f), 1);
  EXPECT_EQ(f, -1.5f);
  EXPECT_EQ(tok_Reader::ReadInt(reader, &i), 1);  // the lone minus is thrown away
  EXPECT_EQ(i, 7);
  EXPECT_EQ(tok_Reader::ReadFloat(reader, &f), 1);  // the comment's 99 is skipped, so is "."
  EXPECT_EQ(f, 2.25f);
  EXPECT_EQ(tok_Reader::ReadInt(reader, &i), 1);  // kept whole at the end of the file
  EXPECT_EQ(i, 12);
  EXPECT_EQ(tok_Reader::ReadInt(reader, &i), 9999);
  EXPECT_EQ(i, 12);

  Open("words only");
  EXPECT_EQ(tok_Reader::ReadFloat(reader, &f), 9999);
  Open("--5 1.2.3");
  EXPECT_EQ(tok_Reader::ReadInt(reader, &i), 9999);
  EXPECT_EQ(tok_Reader::ReadFloat(reader, &f), 1);
  EXPECT_EQ(f, 1.2f);

  // A number text longer than the buffer is cut there and consumed whole.
  Open(std::string(300, '1') + " 4");
  char text[8];
  tok_Reader::ReadNumberText(reader, text, sizeof text);
  EXPECT_EQ(std::string(text), "1111111");
  EXPECT_EQ(tok_Reader::ReadInt(reader, &i), 1);
  EXPECT_EQ(i, 4);
}

TEST_F(TokReaderTest, ReadsASmallDefinitionFile) {
  // Definition files end their lines with CR LF: only the CR ends a keyword.
  Open("// a model\r\n"
       "[MESH] body 1.0 2\r\n"
       "[GEO_03] wheel\r\n"
       "  YAW 90.5 PARENT body\r\n"
       "END\r\n");
  char name[16];
  float yaw = 0;
  int count = 0;
  EXPECT_EQ(tok_Reader::ReadKeyword(reader, kNodes), 2);
  tok_Reader::ReadWord(reader, name, sizeof name);
  EXPECT_STREQ(name, "body");
  EXPECT_EQ(tok_Reader::ReadFloat(reader, &yaw), 1);
  EXPECT_EQ(tok_Reader::ReadInt(reader, &count), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(tok_Reader::ReadKeyword(reader, kNodes), 4);
  tok_Reader::ReadWord(reader, name, sizeof name);
  EXPECT_STREQ(name, "wheel");
  EXPECT_EQ(tok_Reader::ReadFloat(reader, &yaw), 1);  // YAW is passed over
  EXPECT_EQ(yaw, 90.5f);
  EXPECT_EQ(tok_Reader::ReadKeyword(reader, kNodes), 1);
  tok_Reader::SkipWord(reader);
  EXPECT_EQ(tok_Reader::ReadKeyword(reader, kNodes), 5);
  EXPECT_EQ(tok_Reader::ReadKeyword(reader, kNodes), 9999);
}

TEST(TokReaderFile, OpensDefinitionFilesThroughTheFileSystem) {
  iso::Tree tree;
  tree.AddFile("skins/car/model.mod", std::string_view("[MESH] body\r\n"));
  const host::RunResult run = RunWithDisc(tree, [] {
    EXPECT_EQ(tok_Reader::Open("skins\\car\\missing.mod"), nullptr);
    tok_Reader* reader = tok_Reader::Open("skins\\car\\model.mod");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(tok_Reader::ReadKeyword(reader, kNodes), 2);
    char name[8];
    tok_Reader::ReadWord(reader, name, sizeof name);
    EXPECT_STREQ(name, "body");
    tok_Reader::Close(reader);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

}  // namespace
