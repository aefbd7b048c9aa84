// A cursor over one received message area, and the dispatch walk both sides of a
// session use.
//
// The transport hands the reader the received bytes (the entries of one or more areas
// back to back, without end markers) and their count; the reader owns them and frees
// them when it is destroyed. The walk takes one entry at a time: its length, its type,
// and the handler of that type in the receiving object's 96-entry table, which reads
// the record's fields.
//
// Every read stays inside the received bytes: an entry whose length passes the end of
// the data ends the walk (the rest of the data cannot be framed), a field read past the
// end of its record gives 0 and reads nothing, and a text is cut to the caller's buffer.
// The walk always resumes at the end of the record just handled, wherever its handler
// stopped reading.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/text/str_WString.h"
#include "server/net/net_MessageTypes.h"

class net_MessageReader {
 public:
  // Total 0, position 0, no record open, no data.
  net_MessageReader() = default;
  ~net_MessageReader();
  net_MessageReader(const net_MessageReader&) = delete;
  net_MessageReader& operator=(const net_MessageReader&) = delete;

  // The transport's hand-over: the reader takes ownership of data (allocated with
  // new[]), total bytes long, and starts reading at its beginning. Data held before is
  // freed.
  void Take(std::uint8_t* data, int total);
  // Frees the data: total 0, nothing held.
  void Release();

  // Opens the entry at the position: record start = position, its length word read,
  // record end = past the record. False, with nothing opened and the position moved to
  // the end, when the length word or the record would pass the data's end or the
  // length is not a positive multiple of 4.
  bool NextRecord();
  // The type: the first byte of the next slot.
  int ReadType() { return static_cast<int>(ReadWord() & 0xFFu); }
  std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadWord()); }
  float ReadFloat() { return std::bit_cast<float>(ReadWord()); }
  // Copies the text into buffer (size bytes), cut to size - 1 characters and always
  // terminated; the position moves past the whole text and its padding. A text without
  // a terminator inside its record runs to the record's end.
  void ReadString(char* buffer, int size);
  // The same with 16-bit characters; size counts characters.
  void ReadWideString(wchar16* buffer, int size);
  // Moves to the end of the open record (a handler that declines its record).
  void SkipRecord();
  // Back to the open record's start; no record is open then.
  void RewindRecord();
  bool AtEnd() const { return m_Position >= m_Total; }
  bool AtRecordEnd() const { return m_Position == m_RecordEnd; }
  // AtRecordEnd, and closes the record.
  bool EndRecord();

  int Total() const { return m_Total; }
  int Position() const { return m_Position; }
  int RecordEnd() const { return m_RecordEnd; }
  const std::uint8_t* Data() const { return m_pData; }

 private:
  friend struct net_Walk;
  // How far the current read may go: the open record's end, else the data's end.
  int Limit() const { return m_RecordEnd >= 0 ? m_RecordEnd : m_Total; }
  // The word at the position, moving past it; 0 when it would pass the limit. (Inline:
  // the client reads some 80 words of every car's state record at every frame.)
  std::uint32_t ReadWord() {
    if (m_Position < 0 || m_Position + 4 > Limit()) {
      m_Position = Limit();
      return 0;
    }
    std::uint32_t word;
    std::memcpy(&word, m_pData + m_Position, 4);
    m_Position += 4;
    return word;
  }
  // Continues the walk at pos (the end of the record just handled).
  void ResumeAt(int pos) { m_Position = pos; }

  std::int32_t m_Total = 0;
  std::int32_t m_Position = 0;
  std::int32_t m_RecordStart = 0;
  std::int32_t m_RecordEnd = -1;
  std::uint8_t* m_pData = nullptr;
};

struct net_Walk {
  // Dispatches every record of the reader through the receiver's handler table.
  // Handler is a pointer to a member of Receiver taking the reader.
  template <class Receiver, class Handler>
  static void Run(net_MessageReader& reader, Receiver& receiver, const Handler (&table)[kNetHandlerCount]) {
    while (!reader.AtEnd()) {
      if (!reader.NextRecord()) break;
      const int end = reader.RecordEnd();
      const int type = reader.ReadType();
      // mend: the type byte indexed the 96-entry table unchecked, so types 96 to 255
      // called through whatever followed the table. They now reach no handler.
      if (type < kNetHandlerCount) (receiver.*table[type])(reader);
      reader.EndRecord();
      // mend: the next entry's length was read wherever the handler left the position,
      // so a handler that read less than its record (the default handler on a record
      // with fields) or more lost the entry boundaries for the rest of the area. The
      // walk now resumes at the record's end.
      reader.ResumeAt(end);
    }
  }
};
