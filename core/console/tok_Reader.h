// The token reader of the definition files (model descriptions, animations, skinned
// nodes): keywords looked up in small keyword tables, words, integers and floats,
// separated by blanks, with comments. It knows nothing of the formats; their readers
// drive it.
//
// Blanks are space, tab, CR and LF. A "/" where a token could start begins a comment
// that runs through the end of its line; inside a word a slash is an ordinary
// character. Every byte is read with a one-byte stream read, so the reader relies on
// the stream's own buffering.
#pragma once

class io_Stream;

// A keyword table: records {id, name} ended by a record with id 9999. Every table
// starts with {0, "UNKNOWN"}, which is also the answer for an unknown word.
struct tok_Keyword {
  short id;
  const char* name;
};

class tok_Reader {
 public:
  static constexpr int kEnd = 9999;         // end of file, end of a keyword table
  static constexpr int kParseFailed = 9999; // a number that does not parse
  static constexpr int kMaxKeyword = 32;    // a keyword this long or longer is unknown
  static constexpr int kNumberSize = 256;   // the number texts of ReadFloat and ReadInt

  // A new text reader on the file, or null when the file system cannot open it.
  static tok_Reader* Open(const char* name);
  // A new text reader on an open stream, which it then owns; null for a null stream.
  static tok_Reader* OpenStream(io_Stream* stream);
  // Destroys the reader's stream and frees it; null does nothing.
  static void Close(tok_Reader* reader);
  // Seeks back to the start.
  static void Rewind(tok_Reader* reader);

  // The next character that is not a blank (consumed), comments skipped; -1 at the end.
  static int SkipBlanks(tok_Reader* reader);
  // Consumes bytes through the next LF, or to the end.
  static void SkipLine(tok_Reader* reader);
  // The next word into buffer: at most size - 1 characters, terminated; an empty text
  // at the end. A longer word is cut there, the byte after the cut is consumed and the
  // rest is left for the next read.
  static void ReadWord(tok_Reader* reader, char* buffer, int size);
  // Consumes the next word (at most 32 bytes after its first).
  static void SkipWord(tok_Reader* reader);
  // The id of the next keyword in table: an optional "[" or "<" in front, ended by
  // "]", ">", space, tab or CR (not LF), cut at its first underscore, compared without
  // regard to case. 9999 at the end of the file; the table's first id when unknown.
  static int ReadKeyword(tok_Reader* reader, const tok_Keyword* table);
  // The text of the next number (a run of digits, "." and "-"), words before it
  // passed over, into buffer of size bytes (a longer run is cut).
  static void ReadNumberText(tok_Reader* reader, char* buffer, int size);
  // 1 on success, 9999 when the next number text does not parse (out unchanged).
  static int ReadFloat(tok_Reader* reader, float* out);
  static int ReadInt(tok_Reader* reader, int* out);

 private:
  enum Mode { kText = 1 };

  tok_Reader() = default;
  ~tok_Reader();
  bool AtEnd() const;
  int Next();

  [[maybe_unused]] int m_Mode = kText;  // the one mode the reader has
  io_Stream* m_pText = nullptr;
};
