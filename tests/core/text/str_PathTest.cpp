/*
 * Checks the path helpers and the narrow and 16-bit string utilities: a path hash that ignores
 * case and slash direction, the directory, file name, base name and extension splitters with and
 * without a buffer size, and the end pointers the string functions return.
 */
#include "core/text/str_Path.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/str_String.h"
#include "core/text/str_WString.h"

namespace {

TEST(PathHash, IgnoresCaseAndSlashDirectionAndHashesLongNamesWhole) {
  EXPECT_EQ(Str_PathHash("abc"), 0x9783u);
  EXPECT_EQ(Str_PathHash("Tracks/Monza.TXT"), Str_PathHash("tracks\\monza.txt"));
  EXPECT_NE(Str_PathHash("tracks\\monza.txt"), Str_PathHash("tracks\\imola.txt"));
  // Longer than any name the game uses: hashed whole, without overrunning anything.
  const std::string longName(300, 'x');
  // The two names differ only in the appended 'y', so the hash must take in the whole name.
  EXPECT_NE(Str_PathHash(longName.c_str()), Str_PathHash((longName + "y").c_str()));
  // Characters above 127 count as negative bytes.
  EXPECT_EQ(Str_PathHash("\xe9"), 0x0FFFFF09u);
}

TEST(PathParts, SplitPathsAndStayInsideTheirBuffers) {
  enum Fn { Dir, File, Base, Strip };
  struct Case {
    Fn fn;
    const char* path;
    const char* result;
  };
  // BaseName drops the directory and cuts at the first dot after it ("b.c.d" gives "b"), while
  // StripExtension cuts only at the last dot ("a.b.c" gives "a.b").
  const Case cases[] = {
      {Dir, "tracks\\grids\\monza.pos", "tracks\\grids\\"},
      {Dir, "monza.pos", ""},
      {Dir, "\\monza.pos", ""},  // a backslash at the first character does not count
      {Dir, "", ""},
      {File, "tracks\\grids\\monza.pos", "monza.pos"},
      {File, "\\monza.pos", "\\monza.pos"},
      {File, "monza.pos", "monza.pos"},
      {Base, "cdrom0:\\tracks\\monza.sod", "monza"},
      {Base, "a\\b.c.d", "b"},
      {Base, "plain", "plain"},
      {Strip, "a.b.c", "a.b"},
      {Strip, "noext", "noext"},
      {Strip, "dir\\file.txt", "dir\\file"},
  };
  for (const Case& c : cases) {
    char out[64];
    int fitted = 0;
    switch (c.fn) {
      case Dir: fitted = Str_DirectoryPart(out, c.path); break;
      case File: fitted = Str_FileNamePart(out, c.path); break;
      case Base: fitted = Str_BaseName(out, c.path); break;
      case Strip: fitted = Str_StripExtension(out, c.path); break;
    }
    // Each splitter returns 1 when the whole result fit in the 64-byte buffer.
    EXPECT_EQ(fitted, 1) << c.path;
    EXPECT_STREQ(out, c.result) << c.path;
  }
  // A result longer than the buffer is cut and terminated; the bytes beyond stay.
  char small[8];
  small[7] = 'Z';
  char guard[4] = "ok";
  // With a size of 7, the directory is cut to six characters plus the terminator and 0 comes back;
  // small[7] lies outside that size and keeps its 'Z'.
  EXPECT_EQ(Str_DirectoryPart(small, 7, "tracks\\grids\\monza.pos"), 0);
  EXPECT_STREQ(small, "tracks");
  EXPECT_EQ(small[7], 'Z');
  // Without a size the call is cut to the 8-byte array: seven characters and the terminator, with
  // guard left untouched.
  EXPECT_EQ(Str_FileNamePart(small, "\\a_very_long_file_name.pos"), 0);
  EXPECT_STREQ(small, "\\a_very");
  EXPECT_STREQ(guard, "ok");
}

TEST(Strings, CaseFormattingAndWideStrings) {
  char s[] = "Monza 2001 [x]";
  // Str_ToUpper returns a pointer to the terminator, 14 characters in.
  EXPECT_EQ(Str_ToUpper(s), s + 14);
  EXPECT_STREQ(s, "MONZA 2001 [X]");
  Str_ToLower(s);
  EXPECT_STREQ(s, "monza 2001 [x]");
  char number[12];
  // The most negative int is written as -2147483647 - 1 because 2147483648 does not fit an int
  // literal; its sign, ten digits and terminator fill the 12 bytes.
  EXPECT_STREQ(Str_FromInt(-2147483647 - 1, number), "-2147483648");
  char f[16];
  EXPECT_STREQ(Str_FromFloat(1.5f, f), "1.500000");
  // The 16-byte buffer holds 15 characters and the terminator.
  EXPECT_STREQ(Str_FromFloat(3.0e38f, f), "300000000549775");  // cut to the buffer
  EXPECT_EQ(Str_CompareNoCase("Tracks", "tRACKS"), 0);
  // Searching for 0 gives nullptr rather than a pointer to the terminator.
  EXPECT_EQ(Str_FindCharOwn("abc", 0), nullptr);
  EXPECT_STREQ(Str_FindCharOwn("abc", 'b'), "bc");
  EXPECT_FLOAT_EQ(Str_ToFloat("2.25"), 2.25f);

  wchar16 w[32];
  // Returns the end just past the terminator: three characters and the terminator give w + 4, and
  // the byte 0xE9 widens to 0xE9.
  EXPECT_EQ(WStr_FromNarrow(w, "\xe9t\xe9"), w + 4);
  EXPECT_EQ(w[0], 0xE9);
  EXPECT_EQ(WStr_Length(w), 3);
  WStr_AppendNarrow(w, "!");
  WStr_Append(w, u"\u4e2d");
  EXPECT_EQ(WStr_Length(w), 5);
  EXPECT_EQ(WStr_FindChar(w, 0x4e2d), w + 4);
  EXPECT_EQ(WStr_FindChar(w, 0), nullptr);
  char narrow[32];
  // Five characters and the terminator give narrow + 6; the character 0x4E2D keeps only its low
  // byte.
  EXPECT_EQ(WStr_ToNarrow(narrow, w), narrow + 6);
  EXPECT_STREQ(narrow, "\xe9t\xe9!\x2d");  // low bytes only
  wchar16 copy[8];
  for (wchar16& c : copy) c = 0xFFFF;
  EXPECT_EQ(WStr_CopyN(copy, u"abcdef", 3), copy + 3);  // n runs out: no terminator
  EXPECT_EQ(copy[3], 0xFFFF);
  EXPECT_EQ(WStr_CopyN(copy, u"ab", 5), copy + 3);  // stops after the terminator
  // Like CopyN, WStr_Copy returns the end past the terminator: two characters and the terminator
  // give copy + 3.
  EXPECT_EQ(WStr_Copy(copy, u"xy"), copy + 3);
}

}  // namespace
