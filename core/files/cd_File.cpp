#include "core/files/cd_File.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/system/FatalErrorScreen.h"
#include "core/memory/mem_Heap.h"
#include "platform/cd/libcdvd.h"
#include "platform/ee/eekernel.h"
#include "platform/machine/SpinWait.h"

int cd_BytesRead = 0;

namespace {

constexpr int kSectorsPerBuffer = cd_kBufferSize / cd_kSectorSize;  // 8
constexpr int kSearchRetries = 1000;
// Drive status codes.
constexpr int kStatusPaused = 10;
constexpr int kStatusReading = 6;
constexpr int kStatusSeeking = 18;
// Bounds on waiting for a drive that does not recover (see cd_ReadSectors).
constexpr int kMaxReadRounds = 100;     // failed attempts before giving up
constexpr int kMaxRefusals = 200;       // refusals of one attempt, each after a wait
constexpr int kMaxSettlePolls = 20000;  // 2 ticks each: about 2.5 seconds

// One open file.
struct cd_File {
  sceCdlFILE entry;            // the disc's directory entry
  int current;                 // the current buffer, 0 or 1
  int offset[2];               // file offset of each buffer's first byte
  int position[2];             // bytes delivered from each buffer; -1 while its read
                               // is not waited for, cd_kBufferSize when used up
  int nextSector;              // the next sector to request, from the file's start
  int pendingSeek;             // -1 when none
  int synced;                  // 1 when no read of this record is outstanding
  alignas(64) u8 buffers[2][cd_kBufferSize];  // adjacent: one read fills both
};

cd_File* s_Files[cd_kMaxFiles];
sceCdRMode s_Mode;
bool s_Initialised = false;
bool s_Settle = false;
char s_SearchName[cd_kMaxName + 4];  // "\" + name + ";1"

cd_File* Record(int handle) {
  if (handle < 0 || handle >= cd_kMaxFiles) return nullptr;
  return s_Files[handle];
}

void WakeCaller(s32 alarmId, u16 time, void* arg) { iWakeupThread(static_cast<int>(reinterpret_cast<intptr_t>(arg))); }

// Sleeps for two ticks of a kernel alarm.
void Sleep2Ticks() {
  const int alarm = SetAlarm(2, WakeCaller, reinterpret_cast<void*>(static_cast<intptr_t>(GetThreadId())));
  if (alarm < 0) return;
  SleepThread();
  ReleaseAlarm(alarm);
}

// Looks the file up on the disc; false when it is not there after the retries.
bool Search(const char* name, sceCdlFILE* entry) {
  // mend: the search name was built in a static buffer without a bound, so a long name
  // overran it. A name too long for the buffer is now reported and not found.
  const int length = static_cast<int>(std::strlen(name));
  if (length > cd_kMaxName) {
    std::printf("File name too long: '%s'\n", name);
    return false;
  }
  char* out = s_SearchName;
  *out++ = '\\';
  for (const char* p = name; *p; ++p) {
    char c = *p;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
    *out++ = c;
  }
  std::memcpy(out, ";1", 3);
  if (sceCdSearchFile(entry, s_SearchName)) return true;
  for (int retry = 0; retry < kSearchRetries; ++retry) {
    sceCdDiskReady(0);
    sceCdSync(0);
    if (sceCdSearchFile(entry, s_SearchName)) return true;
  }
  return false;
}

// Waits for the drive to settle, as asked by cd_RequestSettle.
void Settle() {
  int status;
  do {
    Sleep2Ticks();
    status = sceCdStatus();
  } while (status == kStatusReading);
  if (status == kStatusSeeking) std::printf("I would have predicted a lock-up now (status is %x)!\n", status);
  // mend: this waited without limit for the drive to pause, so a drive that never
  // reports paused kept the program here for ever; it now gives up after a few seconds.
  for (int polls = 0; status != kStatusPaused && polls < kMaxSettlePolls; ++polls) {
    status = sceCdStatus();
    std::printf("%x,", status);
    Sleep2Ticks();
  }
  std::printf("Let it roll!\n");
  s_Settle = false;
}

// Starts reading count sectors from sector into buffer; returns once the drive has
// accepted the read, which completes in the background.
void cd_ReadSectors(u32 sector, u32 count, void* buffer) {
  if (s_Settle) Settle();
  if (sceCdRead(sector, count, buffer, &s_Mode)) return;
  // mend: a refused read was retried without limit, so a disc that stays unreadable
  // kept the program in this loop for ever. After a bounded number of failed attempts
  // the fatal error screen now says which sector could not be read. A drive that is
  // merely busy with another file's read is waited for as before.
  int failures = 0;
  for (;;) {
    int error = sceCdGetError();
    std::printf("Retrying read %x, %x. [error was %x] [status %x]\n", sector, count, error, sceCdStatus());
    int n;
    do {
      if (++failures > kMaxReadRounds) {
        FatalErrorScreen("Disc read failed at sector %x [error %x] [status %x]", sector, error, sceCdStatus());
      }
      n = 0;
      error = 0;
      while (!sceCdRead(sector, count, buffer, &s_Mode)) {
        if (++n > kMaxRefusals) {
          FatalErrorScreen("Disc read failed at sector %x [refused] [status %x]", sector, sceCdStatus());
        }
        error = sceCdGetError();
        if (error != 0) {
          std::printf("Fail %x\n", error);
          break;
        }
        // host: the drive is busy with another read; let the machine run until it ends.
        host_SpinWait();
      }
      std::printf("Read! (%d) [error %x] [status %x]\n", n, error, sceCdStatus());
    } while (error != 0);
    sceCdSync(0);
    std::printf("Synced! (%d) [error %x] [status %x]\n", n, sceCdGetError(), sceCdStatus());
    if (sceCdRead(sector, count, buffer, &s_Mode)) return;
  }
}

void Sync(cd_File* f) {
  if (!f->synced) {
    sceCdSync(0);
    f->synced = 1;
  }
}

void MakeReady(cd_File* f) {
  Sync(f);
  f->position[f->current] = 0;
  if (f->position[f->current ^ 1] == -1) f->position[f->current ^ 1] = 0;
}

void IssueBoth(cd_File* f) {
  Sync(f);
  f->offset[0] = f->nextSector * cd_kSectorSize;
  f->offset[1] = f->offset[0] + cd_kBufferSize;
  f->current = 0;
  f->position[0] = f->position[1] = -1;
  f->synced = 0;
  cd_ReadSectors(f->entry.lsn + static_cast<u32>(f->nextSector), 2 * kSectorsPerBuffer, f->buffers[0]);
  f->nextSector += 2 * kSectorsPerBuffer;
}

void IssueOne(cd_File* f, int b) {
  Sync(f);
  f->offset[b] = f->nextSector * cd_kSectorSize;
  f->position[b] = -1;
  f->synced = 0;
  cd_ReadSectors(f->entry.lsn + static_cast<u32>(f->nextSector), kSectorsPerBuffer, f->buffers[b]);
  f->nextSector += kSectorsPerBuffer;
}

bool Inside(const cd_File* f, int b, int target) {
  return f->offset[b] <= target && target < f->offset[b] + cd_kBufferSize;
}

void ResolveSeek(cd_File* f) {
  const int target = f->pendingSeek;
  f->pendingSeek = -1;
  if (f->position[f->current] == -1) MakeReady(f);
  if (Inside(f, f->current, target)) {
    f->position[f->current] = target - f->offset[f->current];
    return;
  }
  f->position[f->current] = cd_kBufferSize;
  f->current ^= 1;
  if (f->position[f->current] == -1) MakeReady(f);
  if (Inside(f, f->current, target)) {
    f->position[f->current] = target - f->offset[f->current];
    return;
  }
  f->nextSector = target / cd_kSectorSize;
  IssueBoth(f);
  Sync(f);
  f->position[f->current] = target % cd_kSectorSize;
}

// One pass of the read preparation: the current buffer ready to deliver, and the other
// one refilling when it is used up.
void Prepare(cd_File* f) {
  if (f->position[f->current] == -1) {
    MakeReady(f);
  } else if (f->position[f->current] == cd_kBufferSize) {
    IssueBoth(f);
    MakeReady(f);
  }
  if (f->position[f->current ^ 1] == cd_kBufferSize) IssueOne(f, f->current ^ 1);
}

}  // namespace

void cd_Init() {
  if (s_Initialised) return;
  for (cd_File*& f : s_Files) f = nullptr;
  s_Mode.trycount = 32;
  s_Mode.spindlctrl = 0;
  s_Mode.datapattern = 0;
  s_Initialised = true;
}

bool cd_MakePath(char* dst, int dstSize, const char* name) {
  if (dstSize <= 0) return false;
  dst[0] = '\0';
  const std::size_t length = std::strlen(name);
  const char* prefix = "";
  // A device of six letters ("cdrom0:") is kept; one of five ("host0:") is dropped.
  if (length <= 6 || name[6] != ':') {
    prefix = "cdrom0:\\";
    if (length > 5 && name[5] == ':') name += 6;
  }
  if (std::strlen(prefix) + std::strlen(name) + 1 > static_cast<std::size_t>(dstSize)) return false;
  char* out = dst;
  for (const char* p = prefix; *p; ++p) *out++ = *p;
  for (const char* p = name; *p; ++p) {
    char c = *p;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
    *out++ = c;
  }
  *out = '\0';
  return true;
}

int cd_Exists(const char* name) {
  cd_Init();
  sceCdlFILE entry;
  return Search(name, &entry) ? 1 : 0;
}

int cd_Open(const char* name, int flags) {
  cd_Init();
  if (flags & cd_kOpenWrite) return -1;
  sceCdlFILE entry;
  if (!Search(name, &entry)) return -1;
  int handle = 0;
  while (handle < cd_kMaxFiles && s_Files[handle] != nullptr) ++handle;
  if (handle == cd_kMaxFiles) return -1;
  // The buffers are read into by the drive: they live in console memory.
  void* memory = Mem_AllocAligned(static_cast<int>(sizeof(cd_File)), 64);
  cd_File* f = new (memory) cd_File;
  f->entry = entry;
  f->current = 0;
  f->nextSector = 0;
  f->pendingSeek = -1;
  f->synced = 0;
  s_Files[handle] = f;
  IssueBoth(f);
  return handle;
}

int cd_Size(int handle) {
  cd_File* f = Record(handle);
  return f != nullptr ? static_cast<int>(f->entry.size) : 0;
}

int cd_Read(int handle, void* dst, int n) {
  cd_File* f = Record(handle);
  if (f == nullptr || n <= 0) return 0;
  if (f->pendingSeek != -1) ResolveSeek(f);
  u8* out = static_cast<u8*>(dst);
  int left = n;
  while (left > 0) {
    Prepare(f);
    const int b = f->current;
    int piece = cd_kBufferSize - f->position[b];
    if (piece > left) piece = left;
    std::memcpy(out, f->buffers[b] + f->position[b], static_cast<std::size_t>(piece));
    out += piece;
    left -= piece;
    f->position[b] += piece;
    cd_BytesRead += piece;
    if (f->position[b] == cd_kBufferSize) f->current ^= 1;
  }
  return n;
}

int cd_Map(int handle, const u8** next) {
  cd_File* f = Record(handle);
  if (f == nullptr) return 0;
  if (f->pendingSeek != -1) ResolveSeek(f);
  Prepare(f);
  const int b = f->current;
  *next = f->buffers[b] + f->position[b];
  return cd_kBufferSize - f->position[b];
}

void cd_Consume(int handle, const u8* end) {
  cd_File* f = Record(handle);
  if (f == nullptr) return;
  const int b = f->current;
  const long used = end - f->buffers[b];
  if (used < f->position[b] || used > cd_kBufferSize) return;  // not inside the mapped span
  f->position[b] = static_cast<int>(used);
  if (f->position[b] == cd_kBufferSize) {
    f->current ^= 1;
    if (f->position[f->current] == cd_kBufferSize) {
      std::printf("I don't think I expected this!\n");
      IssueOne(f, f->current);
    }
  }
}

int cd_Seek(int handle, int offset, int whence) {
  cd_File* f = Record(handle);
  if (f == nullptr) return 0;
  const int size = static_cast<int>(f->entry.size);
  long target;
  if (whence == 1) {
    // A relative seek counts from a seek still pending, else from the next byte.
    if (f->pendingSeek != -1) {
      target = static_cast<long>(f->pendingSeek) + offset;
    } else {
      if (f->position[f->current] == -1) MakeReady(f);
      target = static_cast<long>(f->offset[f->current]) + f->position[f->current] + offset;
    }
  } else if (whence == 2) {
    target = static_cast<long>(size) - offset;
  } else {
    target = offset;
  }
  // mend: a target before the start or past the end of the file sent the read-ahead to
  // sectors of other files (or before the disc's start); it now stops at the file's
  // bounds.
  if (target < 0) target = 0;
  if (target > size) target = size;
  f->pendingSeek = static_cast<int>(target);
  return f->pendingSeek;
}

const u8* cd_Date(int handle) {
  cd_File* f = Record(handle);
  return f != nullptr ? f->entry.date : nullptr;
}

int cd_Close(int handle) {
  cd_File* f = Record(handle);
  if (f == nullptr) return 1;
  Sync(f);
  f->~cd_File();
  Mem_Free(f);
  s_Files[handle] = nullptr;
  return 1;
}

void cd_RequestSettle() { s_Settle = true; }

void* cd_LoadFile(const char* name, int* size) {
  *size = 0;
  const int handle = cd_Open(name, cd_kOpenRead);
  if (handle < 0) return nullptr;
  const int length = cd_Size(handle);
  if (length == 0) {
    cd_Close(handle);
    return nullptr;
  }
  void* block = Mem_Alloc(length);
  cd_Read(handle, block, length);
  cd_Close(handle);
  *size = length;
  return block;
}

int cd_Write(int handle, const void* src, int n) { return 0; }

void cd_ListDirectory(const char* path) {}

void cd_StartUp() {
  // The records lived in the previous machine's console memory: dropped, not freed.
  for (cd_File*& f : s_Files) f = nullptr;
  s_Initialised = false;
  s_Settle = false;
  cd_BytesRead = 0;
}
