#include "core/console/tok_Reader.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"

namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNumberChar(int c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }

}  // namespace

tok_Reader* tok_Reader::Open(const char* name) {
  return OpenStream(fs_FileSystem::Get().Open(name));
}

tok_Reader* tok_Reader::OpenStream(io_Stream* stream) {
  if (stream == nullptr) return nullptr;
  tok_Reader* reader = new tok_Reader;
  reader->m_pText = stream;
  return reader;
}

tok_Reader::~tok_Reader() { delete m_pText; }

void tok_Reader::Close(tok_Reader* reader) { delete reader; }

void tok_Reader::Rewind(tok_Reader* reader) { reader->m_pText->Seek(0, 0); }

bool tok_Reader::AtEnd() const { return m_pText->Available() <= 0; }

int tok_Reader::Next() { return m_pText->ReadByte(); }

void tok_Reader::SkipLine(tok_Reader* reader) {
  while (!reader->AtEnd()) {
    if (reader->Next() == '\n') return;
  }
}

int tok_Reader::SkipBlanks(tok_Reader* reader) {
  while (!reader->AtEnd()) {
    const int c = reader->Next();
    if (IsBlank(c)) continue;
    if (c == '/') {
      SkipLine(reader);
      continue;
    }
    return c;
  }
  return -1;
}

void tok_Reader::ReadWord(tok_Reader* reader, char* buffer, int size) {
  if (size <= 0) return;
  buffer[0] = '\0';
  const int first = SkipBlanks(reader);
  if (first < 0) return;
  int n = 0;
  int c = first;
  for (;;) {
    if (n == size - 1) break;  // cut: c (already read) is lost
    buffer[n++] = static_cast<char>(c);
    // A word running to the end of the file is kept whole.
    if (reader->AtEnd()) break;
    c = reader->Next();
    if (IsBlank(c)) break;
  }
  buffer[n] = '\0';
}

void tok_Reader::SkipWord(tok_Reader* reader) {
  if (SkipBlanks(reader) < 0) return;
  for (int i = 0; i < 32 && !reader->AtEnd(); ++i) {
    if (IsBlank(reader->Next())) return;
  }
}

int tok_Reader::ReadKeyword(tok_Reader* reader, const tok_Keyword* table) {
  int c = SkipBlanks(reader);
  if (c < 0 || c == 0xFF) return kEnd;
  if (c == '[' || c == '<') c = reader->AtEnd() ? -1 : reader->Next();
  char keyword[kMaxKeyword];
  int n = 0;
  bool tooLong = false;
  for (;;) {
    if (c < 0) {
      // A keyword cut off by the end of the file counts as too long.
      tooLong = true;
      break;
    }
    if (c == ']' || c == '>' || c == ' ' || c == '\t' || c == '\r') break;
    if (n < kMaxKeyword - 1) {
      keyword[n++] = static_cast<char>(c);
    } else {
      tooLong = true;  // the rest of the keyword is still consumed
    }
    c = reader->AtEnd() ? -1 : reader->Next();
  }
  keyword[n] = '\0';
  if (char* underscore = std::strchr(keyword, '_')) *underscore = '\0';
  if (table[0].id == kEnd) return kEnd;
  if (tooLong) return table[0].id;
  for (const tok_Keyword* k = table; k->id != kEnd; ++k) {
    if (strcasecmp(k->name, keyword) == 0) return k->id;
  }
  return table[0].id;
}

void tok_Reader::ReadNumberText(tok_Reader* reader, char* buffer, int size) {
  // mend: the number text was written into the caller's buffer without a size; the
  // buffer's size now bounds it, and a longer run is cut (and consumed whole).
  if (size <= 0) return;
  for (;;) {
    buffer[0] = '\0';
    if (reader->AtEnd()) return;
    int c = -1;
    int last = -1;
    while (!reader->AtEnd()) {
      c = reader->Next();
      if (IsNumberChar(c)) break;
      if (c == '/') {
        SkipLine(reader);
        c = -1;
        continue;
      }
      last = c;
      c = -1;
    }
    if (c < 0) {
      // The end came while skipping: the last byte read becomes the text, which does
      // not parse. (A comment running to the end leaves nothing.)
      if (last >= 0 && size > 1) {
        buffer[0] = static_cast<char>(last);
        buffer[1] = '\0';
      }
      return;
    }
    int n = 0;
    for (;;) {
      if (n < size - 1) buffer[n++] = static_cast<char>(c);
      if (reader->AtEnd()) break;  // a number running to the end is kept whole
      c = reader->Next();
      if (!IsNumberChar(c)) break;
    }
    buffer[n] = '\0';
    // A lone "-" or "." is thrown away; the next number is read instead.
    if (std::strcmp(buffer, "-") != 0 && std::strcmp(buffer, ".") != 0) return;
  }
}

int tok_Reader::ReadFloat(tok_Reader* reader, float* out) {
  char text[kNumberSize];
  ReadNumberText(reader, text, sizeof text);
  float value;
  if (std::sscanf(text, "%f", &value) != 1) return kParseFailed;
  *out = value;
  return 1;
}

int tok_Reader::ReadInt(tok_Reader* reader, int* out) {
  char text[kNumberSize];
  ReadNumberText(reader, text, sizeof text);
  int value;
  if (std::sscanf(text, "%d", &value) != 1) return kParseFailed;
  *out = value;
  return 1;
}
