/*
 * Keeps the state shared by the link between the two processors in g_link, guarded by g_mutex: the
 * queued and taken requests, the times each direction is busy until, the DMA state, the log and
 * the injected bind errors. Functions named Locked expect the caller to hold g_mutex; the public
 * ones take it themselves. A separate registry maps live objects to their destroy functions, so a
 * reset at boot can destroy what belonged to the previous machine. ResetLink replaces g_link with
 * a fresh Link of the next generation, carrying timing, DMA and log state over unless the reset is
 * a boot.
 */
#include "platform/sif/SifLink.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/machine/Machine.h"
#include "platform/sif/SifLink_local.h"

namespace host::sif {

namespace detail {

std::mutex g_mutex;
Link g_link;

namespace {

// A second mutex, separate from g_mutex; ResetLink takes it while holding g_mutex, so the order is
// g_mutex first, then this one.
std::mutex g_liveMutex;
using LiveMap = HostMap<void*, void (*)(void*)>;
// Never destroyed: the link's own destruction at program exit still unlists requests.
LiveMap& Live() {
  static LiveMap* live = new (std::malloc(sizeof(LiveMap))) LiveMap();
  return *live;
}

// Deletes each queued and each taken request, then empties both containers so a later FreeHeld or
// the destructor deletes nothing twice.
void FreeHeld(Link& link) {
  for (auto& [queue, requests] : link.queues)
    for (Request* r : requests) Delete(r);
  for (auto& [sd, r] : link.taken) Delete(r);
  link.queues.clear();
  link.taken.clear();
}

}  // namespace

Link::~Link() { FreeHeld(*this); }

void AddLive(void* p, void (*destroy)(void*)) {
  std::lock_guard<std::mutex> guard(g_liveMutex);
  Live()[p] = destroy;
}

void RemoveLive(void* p) {
  std::lock_guard<std::mutex> guard(g_liveMutex);
  Live().erase(p);
}

// A transfer starts at the later of now and the moment the direction becomes free, and occupies it
// for a packet cost plus a cost per byte. Example: freeAt 100, Now() 50, so the start is 100 and
// the new freeAt, which is also returned, is 100 + kPacketNs + kByteNs * bytes.
std::uint64_t BookLocked(std::uint64_t* freeAt, std::uint32_t bytes) {
  const std::uint64_t start = std::max(Now(), *freeAt);
  *freeAt = start + kPacketNs + kByteNs * bytes;
  return *freeAt;
}

namespace {

void AppendV(const char* format, va_list ap) {
  char line[512];
  // Lines longer than the 512-byte buffer are cut short.
  std::vsnprintf(line, sizeof line, format, ap);
  g_link.log += line;
  g_link.log += '\n';
}

}  // namespace

void LogLocked(const char* format, ...) {
  if (!g_link.logOn) return;
  va_list ap;
  va_start(ap, format);
  AppendV(format, ap);
  va_end(ap);
}

}  // namespace detail

using namespace detail;

void ResetLink(bool boot) {
  Guard guard(g_mutex);
  FreeHeld(g_link);
  if (boot) {
    // The previous machine is gone, and with it the events that carried these.
    LiveMap stale;
    {
      std::lock_guard<std::mutex> live(g_liveMutex);
      // The stale entries are swapped out under the registry's lock and destroyed after it is
      // released, so a destroy function can call RemoveLive without deadlocking on the
      // non-recursive mutex.
      stale.swap(Live());
    }
    for (auto& [p, destroy] : stale) destroy(p);
  }
  Link fresh;
  // The generation grows on every reset, boot or not.
  fresh.generation = g_link.generation + 1;
  // Only a reset that is not a boot carries over the link timing, DMA state, bind errors and log;
  // a boot starts from a default Link.
  if (!boot) {
    fresh.toIopFreeAt = g_link.toIopFreeAt;
    fresh.toEeFreeAt = g_link.toEeFreeAt;
    fresh.nextDma = g_link.nextDma;
    fresh.dmaPending = std::move(g_link.dmaPending);
    fresh.bindErrors = g_link.bindErrors;
    fresh.logOn = g_link.logOn;
    fresh.log = std::move(g_link.log);
  }
  g_link = std::move(fresh);
}

bool RpcInitialised() {
  Guard guard(g_mutex);
  return g_link.eeRpc;
}

std::uint64_t BookToIop(std::uint32_t bytes) {
  Guard guard(g_mutex);
  return BookLocked(&g_link.toIopFreeAt, bytes);
}

std::uint64_t BookToEe(std::uint32_t bytes) {
  Guard guard(g_mutex);
  return BookLocked(&g_link.toEeFreeAt, bytes);
}

void StartLog() {
  Guard guard(g_mutex);
  g_link.logOn = true;
  g_link.log.clear();
}

std::string TakeLog() {
  Guard guard(g_mutex);
  // The log is copied out and then cleared, so each call returns only the lines added since the
  // previous one.
  std::string text(g_link.log.data(), g_link.log.size());
  g_link.log.clear();
  return text;
}

void Log(const char* format, ...) {
  Guard guard(g_mutex);
  if (!g_link.logOn) return;
  va_list ap;
  va_start(ap, format);
  AppendV(format, ap);
  va_end(ap);
}

void InjectBindErrors(int count) {
  Guard guard(g_mutex);
  // Replaces any count still left rather than adding to it.
  g_link.bindErrors = count;
}

}  // namespace host::sif
