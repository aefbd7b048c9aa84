/*
 * Sends bytes to a file opened for writing through the CD layer. Write, PutByte, Tell and Seek
 * each check the open flag first, so a writer whose open failed writes nothing and reports 0.
 */
#include "core/files/io_FileWriter.h"

#include <cstdio>

#include "core/files/cd_File.h"

io_FileWriter::io_FileWriter(const char* name) {
  // The name is cut to fit the 201 bytes of m_Name.
  std::snprintf(m_Name, sizeof m_Name, "%s", name);
  // The disc refuses writing; the writer is open only when a handle comes back.
  m_Handle = cd_Open(m_Name, cd_kOpenWrite);
  m_Open = m_Handle >= 0;
}

io_FileWriter::~io_FileWriter() {
  if (m_Open) cd_Close(m_Handle);
}

void io_FileWriter::Write(const void* src, int n) {
  if (m_Open) cd_Write(m_Handle, src, n);
}

void io_FileWriter::PutByte(int b) {
  const u8 byte = static_cast<u8>(b);
  if (m_Open) cd_Write(m_Handle, &byte, 1);
}

int io_FileWriter::Tell() { return m_Open ? cd_Seek(m_Handle, 0, 1) : 0; }

int io_FileWriter::Seek(int offset, int whence) { return m_Open ? cd_Seek(m_Handle, offset, whence) : 0; }
