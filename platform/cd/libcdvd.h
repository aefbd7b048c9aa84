// The main processor's CD/DVD library: drive set-up, file search, sector reads,
// streaming and the real-time clock, under the console's call names.
//
// The drive reads one request at a time: sceCdRead returns 0 (refused) while a read is
// in flight, and callers ask again. Reads complete in the background; sceCdSync waits
// for them (blocking the calling thread in the kernel) or reports whether one is still
// running. The drive's behaviour and timing are platform/cd/CdDrive.h's.
#pragma once

#include "platform/ee/eetypes.h"

// sceCdInit modes.
inline constexpr int SCECdINIT = 0x00;  // initialise and wait for the drive
inline constexpr int SCECdINoD = 0x01;  // initialise without waiting
inline constexpr int SCECdEXIT = 0x05;  // shut the library down

// Media (sceCdMmode).
inline constexpr int SCECdCD = 1;
inline constexpr int SCECdDVD = 2;

// sceCdDiskReady results.
inline constexpr int SCECdComplete = 0x02;
inline constexpr int SCECdNotReady = 0x06;

// Drive status (sceCdStatus).
inline constexpr int SCECdStatStop = 0x00;
inline constexpr int SCECdStatShellOpen = 0x01;
inline constexpr int SCECdStatSpin = 0x02;
inline constexpr int SCECdStatRead = 0x06;
inline constexpr int SCECdStatPause = 0x0a;
inline constexpr int SCECdStatSeek = 0x12;
inline constexpr int SCECdStatEmg = 0x20;

// Error codes (sceCdGetError, the err of sceCdStRead).
inline constexpr int SCECdErNO = 0x00;      // no error
inline constexpr int SCECdErABRT = 0x01;    // the command was aborted
inline constexpr int SCECdErBUSY = 0x13;    // a command is still being processed
inline constexpr int SCECdErCUD = 0x14;     // not possible with the disc in the drive
inline constexpr int SCECdErREAD = 0x30;    // a read failed
inline constexpr int SCECdErTRMOPN = 0x31;  // the cover was opened
inline constexpr int SCECdErEOM = 0x32;     // read past the outermost track

// Read mode.
inline constexpr u8 SCECdSpinMax = 0;
inline constexpr u8 SCECdSpinNom = 1;
inline constexpr u8 SCECdSecS2048 = 0;  // the only data pattern modelled: 2048-byte sectors
inline constexpr u8 SCECdSecS2328 = 1;
inline constexpr u8 SCECdSecS2340 = 2;

struct sceCdRMode {
  u8 trycount;     // retries on a read error (0 = the drive's default)
  u8 spindlctrl;   // spindle speed (the model reads at one speed)
  u8 datapattern;  // sector size: SCECdSecS2048
  u8 pad;
};

// A file's directory entry as the search returns it.
struct sceCdlFILE {
  u32 lsn;       // first sector
  u32 size;      // bytes
  char name[16]; // identifier as recorded ("SIO2MAN.IRX;1"), cut to 15 characters
  u8 date[8];    // recording date: second, minute, hour, day, month, year (2 bytes,
                 // little-endian), offset from GMT in 15-minute steps
  u32 flag;      // the directory record's flags
};

// The real-time clock, every field in binary-coded decimal.
struct sceCdCLOCK {
  u8 stat;    // 0: the clock was read
  u8 second;
  u8 minute;
  u8 hour;
  u8 pad;
  u8 day;
  u8 month;
  u8 year;    // two digits
};

// Streaming read modes.
inline constexpr u32 STMBLK = 0;   // wait for all the sectors asked for
inline constexpr u32 STMNBLK = 1;  // take what the ring holds

int sceCdInit(int mode);    // -> 1
int sceCdMmode(int media);  // -> 1
// mode 0 blocks until the disc is ready and returns SCECdComplete; mode 1 returns
// SCECdComplete or SCECdNotReady at once.
int sceCdDiskReady(int mode);
// -> 1 and *fp filled when the file is on the disc, else 0. name: "\DIR\FILE.EXT;1".
int sceCdSearchFile(sceCdlFILE* fp, const char* name);
// Starts reading sectors into buf (console memory). -> 1 when the drive took the
// request, 0 when it refused (a read in flight, no disc).
int sceCdRead(u32 lsn, u32 sectors, void* buf, sceCdRMode* mode);
// mode 0 waits until no read is in flight and returns 0; mode 1 returns 1 while one is,
// else 0.
int sceCdSync(int mode);
int sceCdGetError();  // the error of the last completed read
int sceCdStatus();    // SCECdStat*

// Streaming through a ring of bufmax sectors in bankmax banks in I/O-processor memory
// at iopBufAddr. -> 1, or 0 when the ring does not fit there.
int sceCdStInit(u32 bufmax, u32 bankmax, u32 iopBufAddr);
int sceCdStStart(u32 lsn, sceCdRMode* mode);  // -> 1, 0 before sceCdStInit
// Copies up to sectors sectors from the ring into buf (console memory); -> the count
// copied. STMBLK waits for them all, unless an error (*err) or the end of the disc ends
// the read early.
int sceCdStRead(u32 sectors, void* buf, u32 mode, u32* err);
int sceCdStStop();          // -> 1
int sceCdStSeek(u32 lsn);   // -> 1, 0 when not streaming
int sceCdStStat();          // sectors the ring holds

int sceCdReadClock(sceCdCLOCK* rtc);  // -> 1
