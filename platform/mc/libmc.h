// The main processor's memory-card library under its call names. Every call but
// sceMcInit and sceMcSync starts one card operation and returns at once: 0 when the
// operation is accepted, kMcBusy while an earlier operation has not been collected by
// sceMcSync, or another negative value for a bad argument. The operation takes machine
// time (McHost.h lists the costs); sceMcSync collects its result.
//
// Results the operations deliver through sceMcSync:
// - sceMcGetInfo: 0 the same card as at the port's last completed call, -1 a new
//   formatted card, -2 a new unformatted card, kMcErrNoCard (below -2) no card. It
//   stores the card type (2, this console's card; 0 none), the free clusters (1 KB
//   each) and the formatted flag.
// - sceMcGetEntSpace: the free entries of a directory (0: a new file there needs
//   another cluster), or negative.
// - sceMcOpen: a descriptor (0 or more); sceMcRead/sceMcWrite: the bytes moved;
//   sceMcFlush, sceMcClose, sceMcMkdir, sceMcDelete, sceMcRename, sceMcFormat: 0.
//   Failures are the negative kMcErr values.
// Names are "dir/file" or "file" (a leading "/" is allowed), each part 1 to 31
// characters, spaces included; "." and ".." and parts starting with "." are refused.
#pragma once

#include "platform/ee/eetypes.h"

// sceMcSync.
inline constexpr int kMcSyncWait = 0;    // mode: wait for the operation
inline constexpr int kMcSyncNoWait = 1;  // mode: look and return
inline constexpr int kMcSyncNone = -1;   // no operation to collect
inline constexpr int kMcSyncBusy = 0;    // the operation has not ended
inline constexpr int kMcSyncDone = 1;    // ended; *result holds its result

// Open modes.
inline constexpr int kMcRead = 0x1;
inline constexpr int kMcWrite = 0x2;
inline constexpr int kMcReadWrite = 0x3;
inline constexpr int kMcCreate = 0x200;

inline constexpr int kMcCardType = 2;  // this console's memory card

// Call refusals and operation failures.
inline constexpr int kMcBusy = -1;            // a call made before the last result was collected
inline constexpr int kMcErrUnformatted = -2;  // the card is not formatted
inline constexpr int kMcErrNoSpace = -3;      // the card (or the open-file table) is full
inline constexpr int kMcErrNotFound = -4;     // no such file or directory
inline constexpr int kMcErrBadName = -5;      // a name the card cannot hold
inline constexpr int kMcErrBadFile = -6;      // a descriptor that is not open (or was lost with its card)
inline constexpr int kMcErrExists = -7;       // the name is taken
inline constexpr int kMcErrBadArgument = -8;  // a port, slot, mode or size out of range
inline constexpr int kMcErrFault = -9;        // the card failed the operation
inline constexpr int kMcErrNoCard = -10;      // no card in the port (or it was pulled)

// The card operations, as sceMcSync's cmd reports them.
enum McCall : int {
  kMcCallNone = 0,
  kMcCallGetInfo,
  kMcCallGetEntSpace,
  kMcCallOpen,
  kMcCallRead,
  kMcCallWrite,
  kMcCallFlush,
  kMcCallClose,
  kMcCallMkdir,
  kMcCallDelete,
  kMcCallRename,
  kMcCallFormat,
  kMcCallCount
};

int sceMcInit();
int sceMcGetInfo(int port, int slot, int* type, int* free, int* format);
int sceMcGetEntSpace(int port, int slot, const char* path);
int sceMcOpen(int port, int slot, const char* name, int mode);
int sceMcRead(int fd, void* buffer, int size);
int sceMcWrite(int fd, const void* buffer, int size);
int sceMcFlush(int fd);
int sceMcClose(int fd);
int sceMcMkdir(int port, int slot, const char* name);
int sceMcDelete(int port, int slot, const char* name);
int sceMcRename(int port, int slot, const char* from, const char* to);
int sceMcFormat(int port, int slot);
// Collects the last operation: kMcSyncDone with *cmd and *result set, kMcSyncBusy
// (no-wait mode only) or kMcSyncNone. The no-wait form is a spin-wait point: a loop
// around it lets machine time run on.
int sceMcSync(int mode, int* cmd, int* result);
