#include "frontend/gadget/fe_FlagPackets.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/memory/mem_Heap.h"
#include "frontend/gadget/fe_Texture.h"
#include "render/queue/gfx_HwCodes.h"

namespace {

u32 Word(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

u64 Dword(const u8* p) {
  u64 v;
  std::memcpy(&v, p, 8);
  return v;
}

// The quadwords of GIF data from the tag at p (with the tag itself).
std::int64_t GifPacketQwords(u64 tag) {
  const std::int64_t nloop = static_cast<std::int64_t>(tag & 0x7fff);
  std::int64_t nreg = static_cast<std::int64_t>((tag >> 60) & 15);
  if (nreg == 0) nreg = 16;
  switch ((tag >> 58) & 3) {
    case 0: return 1 + nloop * nreg;             // PACKED
    case 1: return 1 + (nloop * nreg + 1) / 2;   // REGLIST
    default: return 1 + nloop;                   // IMAGE
  }
}

// One packet: a RET tag of qwords - 1 quadwords sent DIRECT, then GIF packets filling
// them exactly, the last one ending the transfer.
const char* CheckPacket(const u8* p, int qwords) {
  const u64 tag = Dword(p);
  const u32 qwc = static_cast<u32>(tag & 0xffff);
  if (((tag >> 28) & 7) != gfx::kDmaRet || qwc != static_cast<u32>(qwords - 1)) return "a packet's DMA tag is not a RET of its size";
  if (Word(p + 8) != gfx::kVifNop || Word(p + 12) != (gfx::kVifDirect | qwc)) return "a packet's VIF words are not a DIRECT of its size";
  std::int64_t at = 1;
  bool ended = false;
  while (at < qwords) {
    if (ended) return "a packet's GIF data goes on after its end";
    const u64 gif = Dword(p + 16 * at);
    at += GifPacketQwords(gif);
    ended = ((gif >> 15) & 1) != 0;
  }
  if (at != qwords || !ended) return "a packet's GIF data does not fill it exactly";
  return nullptr;
}

}  // namespace

const char* fe_CheckFlagPackets(const u8* data, int size) {
  if (size < kFlagHeaderBytes) return "the file is shorter than its header";
  const u32 count = Word(data);
  const u32 qwords = Word(data + 4);
  // mend: the header's count and size were trusted: a file without packets made the draw
  // take the cursor modulo 0, and a count times size past the file's end made the draw
  // call packets outside it; both are refused now.
  if (count == 0) return "the file has no packets";
  if (qwords < 2) return "its packets are too small";
  // Counted in quadwords: two 32-bit words multiply without overflow in 64 bits, where
  // the product in bytes could wrap to a small number.
  const std::uint64_t total = static_cast<std::uint64_t>(count) * qwords;
  if (total > static_cast<std::uint64_t>(size - kFlagHeaderBytes) / 16) return "its packets run past the end of the file";
  for (u32 i = 0; i < count; ++i) {
    if (const char* fault = CheckPacket(data + kFlagHeaderBytes + static_cast<std::size_t>(i) * qwords * 16,
                                        static_cast<int>(qwords)))
      return fault;
  }
  return nullptr;
}

fe_FlagFile* fe_MakeFlagFile(u8* buffer, int size, const char* name) {
  if (!buffer) return nullptr;
  // The packets are called by DMA: they must start on quadword boundaries.
  if (reinterpret_cast<std::uintptr_t>(buffer) % 16 != 0) {
    u8* aligned = static_cast<u8*>(Mem_AllocAligned(size > 0 ? size : 16, 16));
    std::memcpy(aligned, buffer, static_cast<std::size_t>(size));
    Mem_Free(buffer);
    buffer = aligned;
  }
  if (const char* fault = fe_CheckFlagPackets(buffer, size)) {
    std::printf("Front end: flag file %s refused: %s\n", name, fault);
    Mem_Free(buffer);
    return nullptr;
  }
  auto* file = static_cast<fe_FlagFile*>(Mem_Alloc(sizeof(fe_FlagFile)));
  file->buffer = buffer;
  file->size = size;
  file->count = static_cast<int>(Word(buffer));
  file->qwords = static_cast<int>(Word(buffer + 4));
  file->packets = static_cast<u8**>(Mem_Alloc(file->count * static_cast<int>(sizeof(u8*))));
  for (int i = 0; i < file->count; ++i) file->packets[i] = buffer + kFlagHeaderBytes + i * file->qwords * 16;
  return file;
}

fe_FlagFile* fe_LoadFlagPackets(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "FEData\\flag%d", number);
  int size = 0;
  u8* buffer = static_cast<u8*>(fe_OpenFile(name, &size));
  if (!buffer) {
    std::printf("Front end: flag file %s is missing\n", name);
    return nullptr;
  }
  return fe_MakeFlagFile(buffer, size, name);
}

void fe_FreeFlagPackets(fe_FlagFile* file) {
  if (!file) return;
  Mem_Free(file->packets);
  Mem_Free(file->buffer);
  Mem_Free(file);
}
