// The drive model's inside, shared by the console-facing CD calls of both processors
// (libcdvd.cpp, cdvdman.cpp, ioman.cpp). Every function here may be called on a
// console thread; those that wait block the calling thread in its processor's kernel.
#pragma once

#include <cstdint>

#include "platform/cd/CdDrive.h"
#include "platform/cd/libcdvd.h"
#include "platform/machine/Machine.h"

namespace host::cd::detail {

bool Ready();                                // a disc is in and ready
void WaitReady(Cpu cpu, const char* call);   // blocks until it is (for ever with no disc)
bool HasDisc();
// The file search of the CD calls: misses while the disc is not ready.
bool Search(const char* name, sceCdlFILE* fp);
int Status();
int Error(Cpu cpu);  // the last error of that processor's reads and streams

// Main processor: starts a read into console memory; false when refused.
bool StartRead(std::uint32_t lsn, std::uint32_t count, void* dst);
bool ReadInFlight();
void WaitIdle(Cpu cpu, const char* call);
// I/O processor: reads count sectors into dst, waiting for the drive; -> the error code.
int ReadAndWait(std::uint32_t lsn, std::uint32_t count, std::uint8_t* dst);

// Streaming, one stream per processor.
bool StInit(Cpu cpu, std::uint8_t* ring, std::uint32_t bufmax, std::uint32_t bankmax);
bool StStart(Cpu cpu, std::uint32_t lsn);
int StRead(Cpu cpu, std::uint32_t sectors, std::uint8_t* dst, bool block, std::uint32_t* err);
bool StStop(Cpu cpu);
bool StSeek(Cpu cpu, std::uint32_t lsn);
int StStat(Cpu cpu);
using DriveCallback = void (*)(int reason);
DriveCallback SetIopCallback(DriveCallback callback);

void ReadClock(sceCdCLOCK* rtc);

// The I/O processor's open files.
struct OpenFile {
  std::uint32_t lsn = 0;
  std::uint32_t size = 0;
  std::int64_t pos = 0;
};
int OpenSlot(const OpenFile& file);  // -> descriptor, or -1 when every slot is taken
bool GetFile(int fd, OpenFile* file);
bool SetFilePos(int fd, std::int64_t pos);
bool CloseSlot(int fd);

}  // namespace host::cd::detail
