// The GS front thread (internal to the GS model).
//
// With drawing threads (GsBands.h) the model takes its input on a thread of its own, as
// the console's GS works beside its processors: the caller's register writes, image
// data and the GIF's PACKED items go in order into a queue, and the front thread takes
// them as the caller's thread took them before (the registers, each primitive's set-up, the transfers, the records
// for the drawing threads). The caller goes back to its own work at once.
//
// What the machine sees of a write stays on the caller's thread at the time of the
// write: SIGNAL, FINISH and LABEL set SIGLBLID and the CSR events (and run the event
// hook) there, and the privileged registers (the display's, CSR, IMR, BUSDIR,
// SIGLBLID) are kept by the caller alone; the front thread touches none of them. Every
// call that reads memory or the state, or writes them from outside (LocalMemory,
// ReadPixel, ReadPicture, SaveState, LoadState, Reset, the privileged registers' reads,
// a CSR reset, a change of the number of threads), waits first until the front thread
// has taken everything queued and the drawing threads have drawn it (FinishDrawing), and
// then runs on the caller's thread while the front thread waits for more.
//
// With one drawing thread there is no front thread: the caller takes each write itself.
#pragma once

#include "platform/gs/GsRegisters.h"

#include <cstddef>
#include <cstdint>

namespace host::gs::detail {

// Whether writes go to the front thread (set only while it has nothing queued).
extern bool g_fronted;
inline bool Fronted() { return g_fronted; }

// Starts the front thread, or lets it sleep (on: false), once it has taken everything.
void StartFront(bool on);
// Ends the thread (at exit); in a child process, forgets the parent's.
void StopFront();
void AbandonFront();

// The queue: a ring of 16-byte entries written by the caller and read in order by the
// front thread; image data follows its entry, two words an entry.
enum FrontEntryKind : std::uint8_t {
  kRegisterEntry,
  kHeldEntry,
  kHwregEntry,
  kImageEntry,
  kPackedEntry,
  kSyncEntry,
  kReadOutEntry,
  kSkipEntry,
  kVertexEntry
};
struct FrontEntry {
  std::uint64_t data;  // a register's value, a word of image data, PACKED descriptors
  std::uint8_t kind;
  std::uint8_t addr;  // a register's address, the first PACKED item's descriptor index
  std::uint16_t nreg;  // PACKED descriptors
  std::uint32_t count;  // image words, PACKED items (each an entry), or entries skipped
};
inline constexpr std::size_t kFrontRingEntries = std::size_t{1} << 18;  // 4 MB
// Entries are handed over this many at a time, and when the caller asks (FrontRelease).
inline constexpr std::uint64_t kFrontBatch = 32;
// The caller's write position, and how far it may write without looking at how far the
// front thread has read; and the vertex attributes RGBAQ and ST written since the last
// entry (bit 0: RGBAQ, bit 1: ST), which go over with the next vertex in one entry of
// two (kVertexEntry: the vertex's address and value, which attributes come with it, and
// then RGBAQ and ST), or on their own before any other entry. A race frame sends each
// vertex as ST, RGBAQ and XYZF2: two entries in place of three, taken at once.
struct FrontInput {
  FrontEntry* ring = nullptr;
  std::uint64_t write = 0, room = 0;
  std::uint32_t attributes = 0;
  std::uint64_t rgbaq = 0, st = 0;
};
extern FrontInput g_frontInput;
void FrontBatch();
void FrontRegisterWaiting(std::uint8_t addr, std::uint64_t data);
void FrontAttributes();

// XYZF2, XYZ2, XYZF3 and XYZ3 (0x04, 0x05, 0x0C, 0x0D): the writes that go over as a
// vertex's entry of two.
inline bool IsVertexWrite(std::uint8_t addr) { return (addr & 0xf6) == kRegXyzf2; }

// Queues, in order: a register write (not SIGNAL, FINISH or LABEL, whose effects the
// caller makes); a write that only draws the held sprites and hands the records over
// (SIGNAL, FINISH, LABEL and the privileged registers' writes); a word of image data;
// `count` words of image data at `bytes`.
// Writes a vertex's entry of two at e (the room is the caller's), with the attributes
// held since the last entry, which it takes.
inline void WriteVertexEntry(FrontEntry* e, std::uint8_t addr, std::uint64_t data) {
  FrontInput& in = g_frontInput;
  e[0].data = data;
  e[0].kind = kVertexEntry;
  e[0].addr = addr;
  e[0].nreg = static_cast<std::uint16_t>(in.attributes);
  e[1].data = in.rgbaq;
  static_assert(sizeof(FrontEntry) == 16);
  __builtin_memcpy(reinterpret_cast<unsigned char*>(&e[1]) + 8, &in.st, 8);
  in.attributes = 0;
}

inline void FrontRegister(std::uint8_t addr, std::uint64_t data) {
  FrontInput& in = g_frontInput;
  // RGBAQ (1) and ST (2): kept for the next entry.
  if (static_cast<unsigned>(addr) - kRegRgbaq <= kRegSt - kRegRgbaq) {
    if (addr == kRegRgbaq)
      in.rgbaq = data;
    else
      in.st = data;
    in.attributes |= addr;
    return;
  }
  const std::uint64_t at = in.write;
  // A vertex: an entry of two with the attributes.
  if (IsVertexWrite(addr)) {
    if (at + 2 > in.room || (at & (kFrontRingEntries - 1)) == kFrontRingEntries - 1) [[unlikely]]
      return FrontRegisterWaiting(addr, data);
    WriteVertexEntry(&in.ring[at & (kFrontRingEntries - 1)], addr, data);
    in.write = at + 2;
    if (((at ^ (at + 2)) & ~(kFrontBatch - 1)) != 0) FrontBatch();
    return;
  }
  if (in.attributes != 0 || at >= in.room) [[unlikely]]
    return FrontRegisterWaiting(addr, data);
  FrontEntry& e = in.ring[at & (kFrontRingEntries - 1)];
  e.data = data;
  e.kind = kRegisterEntry;
  e.addr = addr;
  in.write = at + 1;
  if ((at + 1) % kFrontBatch == 0) FrontBatch();
}
void FrontHeld();
void FrontHwreg(std::uint64_t data);
void FrontImage(const std::uint8_t* bytes, std::size_t count);
// PACKED items (host::gs::WritePackedItems); false where there are too many for the
// queue, taking nothing.
bool FrontPacked(std::uint64_t regs, std::uint32_t nreg, std::uint32_t reg, std::uint32_t q,
                 const std::uint8_t* items, std::size_t count);
// The display's read-out (ReadPictureLater): once everything before it is drawn, the
// front thread reads the picture `registers` show and hands it to the picture sink.
struct DisplayRegisters;
void FrontReadOut(const DisplayRegisters& registers);
// Hands what is queued to the front thread (it is handed over a batch at a time).
void FrontRelease();

// What the thread that takes the writes does with each kind (the caller's thread with
// no front thread; Gs.cpp, GsTransfer.cpp).
void TakeRegister(std::uint8_t addr, std::uint64_t data);
// A vertex entry: RGBAQ and ST as `attributes` says, then the vertex's register.
void TakeVertex(std::uint8_t addr, std::uint64_t data, unsigned attributes, std::uint64_t rgbaq, std::uint64_t st);
void TakeHeld();
void TakeHwreg(std::uint64_t data);
void TakeHwregWords(const std::uint8_t* bytes, std::size_t count);
void TakePacked(std::uint64_t regs, std::uint32_t nreg, std::uint32_t reg, std::uint32_t q, const std::uint8_t* items,
                std::size_t count);

// Waits until the front thread has taken everything queued and, with `finish`, drawn
// the held sprites and waited for the drawing threads; the caller may then use the
// model's state itself until it queues again. Returns at once without a front thread.
void SyncFront(bool finish);

// The caller's waits for the front thread (for room in the queue, and syncs) and the
// host time spent in them, and (while timed) the front thread's host time taking
// writes (from each burst's first to its last, the waits for the drawing threads
// among them), since TimeFront (bench_gs).
struct FrontStats {
  std::uint64_t syncs = 0, roomWaits = 0, waitNs = 0, busyNs = 0;
};
FrontStats FrontStatistics();
void TimeFront(bool on);

}  // namespace host::gs::detail
