// The I/O processor's CD/DVD driver calls: the disc-ready test, file search, the error
// code, streaming with the drive callback (namespace iop, like the I/O processor's
// kernel). The structures and codes are the main processor's (platform/cd/libcdvd.h).
#pragma once

#include "platform/cd/libcdvd.h"

namespace iop {

// The drive callback's reason: a read (a stream bank) has ended.
inline constexpr int SCECdFuncRead = 1;

int sceCdDiskReady(int mode);
int sceCdSearchFile(sceCdlFILE* fp, const char* name);
int sceCdGetError();
int sceCdStatus();
int sceCdSync(int mode);

// The ring lives at buffer (I/O-processor memory, bufmax sectors in bankmax banks).
int sceCdStInit(u32 bufmax, u32 bankmax, void* buffer);
int sceCdStStart(u32 lsn, sceCdRMode* mode);
int sceCdStRead(u32 sectors, void* buf, u32 mode, u32* err);
int sceCdStStop();
int sceCdStSeek(u32 lsn);
int sceCdStStat();

// Installs the function the drive calls at interrupt time each time a streaming bank
// has been read (null: none). -> the previous one.
using sceCdCBFunc = void (*)(int reason);
sceCdCBFunc sceCdCallback(sceCdCBFunc function);

}  // namespace iop
