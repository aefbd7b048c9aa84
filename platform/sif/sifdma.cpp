/*
 * Checks every piece of the list against console memory before anything is queued, so a bad list
 * faults without booking the link. The pieces are then packed into one Transfer that the
 * completion event owns, booked on the I/O-bound direction as one transfer of their total bytes,
 * and copied when the event fires, but only while the id is still pending. That pending set is
 * also what sceSifDmaStat reads.
 */
#include "platform/sif/sifdma.h"

#include <cstring>

#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/sif/SifLink_local.h"

using namespace host::sif::detail;

namespace {

struct Piece {
  const void* from;
  void* to;
  std::size_t size;
};

struct Transfer {
  std::uint32_t id = 0;
  HostVector<Piece> pieces;
};

}  // namespace

u32 sceSifSetDma(sceSifDmaData* sdd, int len) {
  host::HostCodeScope hostCode;
  // A null list or a length of zero or less is refused with 0, the same value as a memory fault.
  if (!sdd || len <= 0) return 0;
  for (int i = 0; i < len; ++i) {
    const sceSifDmaData& d = sdd[i];
    if (d.size > 0 && (!host::EePointer(d.data, d.size) || !host::IopPointer(d.addr, d.size))) {
      host::Fault(
          "sceSifSetDma: transfer %d of %u bytes from 0x%08x to I/O-processor address 0x%08x "
          "leaves console memory",
          i, d.size, d.data, d.addr);
      return 0;
    }
  }
  Transfer* transfer = New<Transfer>();
  std::uint32_t bytes = 0;
  for (int i = 0; i < len; ++i) {
    const sceSifDmaData& d = sdd[i];
    if (d.size > 0)
      transfer->pieces.push_back(
          Piece{host::EePointer(d.data, d.size), host::IopPointer(d.addr, d.size), d.size});
    // Zero-size pieces get no Piece but still count, so pieces of 0, 100 and 300 bytes book one
    // 400-byte transfer.
    bytes += d.size;
  }
  std::uint32_t id = 0;
  std::uint64_t done = 0;
  {
    Guard guard(g_mutex);
    id = transfer->id = g_link.nextDma++;
    // Ids skip 0 when the counter wraps, because 0 means refused.
    if (g_link.nextDma == 0) g_link.nextDma = 1;
    g_link.dmaPending.insert(id);
    done = BookLocked(&g_link.toIopFreeAt, bytes);
  }
  host::ScheduleEvent(host::Cpu::Ee, done, [transfer] {
    {
      Guard guard(g_mutex);
      // If the id is no longer pending, nothing is copied, and the Transfer is freed either way.
      if (g_link.dmaPending.erase(transfer->id))
        for (const Piece& p : transfer->pieces) std::memcpy(p.to, p.from, p.size);
    }
    Delete(transfer);
  });
  return id;
}

int sceSifDmaStat(u32 id) {
  host::HostCodeScope hostCode;
  Guard guard(g_mutex);
  return g_link.dmaPending.count(id) ? 1 : -1;
}
