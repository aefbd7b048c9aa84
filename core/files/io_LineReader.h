// Reads text files of numbers and words line by line over any stream.
//
// A line ends at a line feed, a carriage return or any byte of 128 or more; empty lines
// are skipped, so a CR LF pair ends one line.
#pragma once

class io_Stream;
struct Vec3;

class io_LineReader {
 public:
  // Takes ownership of the stream.
  explicit io_LineReader(io_Stream* stream);
  ~io_LineReader();
  io_LineReader(const io_LineReader&) = delete;
  io_LineReader& operator=(const io_LineReader&) = delete;

  // True while the stream has bytes left; at the end it releases the stream.
  bool HasMore();
  // The next non-empty line (empty at the end of the stream); valid until the next read.
  const char* ReadLine();
  // The next line copied into dst, cut to fit dstSize bytes with the terminator.
  void ReadString(char* dst, int dstSize);
  template <int N>
  void ReadString(char (&dst)[N]) { ReadString(dst, N); }
  // The next line read with "%d" / "%f"; 0 when it does not start with a number.
  int ReadInt();
  float ReadFloat();
  // The next line read with "%f %f %f" into v; components the line does not supply
  // keep their values.
  void ReadVec3(Vec3& v);

 private:
  void Append(char c);

  io_Stream* m_pStream;
  char* m_pLine = nullptr;
  int m_Length = 0;
  int m_Capacity = 0;
  int m_Consumed = 0;  // bytes taken from the stream
};
