// The link's state, shared by the console-facing calls of both processors. Private to
// platform/sif.
//
// Its memory comes from the host's allocator (HostAllocator) whatever thread asks: its
// records cross from one processor's thread to the other's and outlive a machine, so
// they must never come from the game's heap. (The calls game code makes open a
// HostCodeScope as well, for what the C++ library allocates on their behalf.)
// Event callbacks capture no more than a pointer and a number, so that std::function
// keeps them without allocating.
//
// One mutex guards it. It is never held across a kernel call that may block or run
// interrupt code (only host::Now and host::ScheduleEvent are called under it), and event
// callbacks run without it, so it never nests with the machine's own lock the other way.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/sif/sifcmd.h"
#include "platform/sif/sifrpc.h"

namespace host::sif::detail {

template <class T>
struct HostAllocator {
  using value_type = T;
  HostAllocator() = default;
  template <class U>
  HostAllocator(const HostAllocator<U>&) {}
  T* allocate(std::size_t n) {
    void* p = std::malloc(n > 0 ? n * sizeof(T) : 1);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  template <class U>
  bool operator==(const HostAllocator<U>&) const {
    return true;
  }
};

template <class K, class V>
using HostMap = std::map<K, V, std::less<K>, HostAllocator<std::pair<const K, V>>>;
template <class T>
using HostVector = std::vector<T, HostAllocator<T>>;
using HostString = std::basic_string<char, std::char_traits<char>, HostAllocator<char>>;

// Objects of the host's allocator that the link hands from event to event: New<T>(),
// Delete(p). Every one is also listed as live until deleted, so that those a stopped
// machine's events still carried are freed at the next boot (ResetLink) rather than
// lost. They take a lock of their own, which nests inside g_mutex.
void AddLive(void* p, void (*destroy)(void*));
void RemoveLive(void* p);

template <class T>
T* New() {
  T* p = new (HostAllocator<T>().allocate(1)) T();
  AddLive(p, [](void* q) {
    static_cast<T*>(q)->~T();
    std::free(q);
  });
  return p;
}
template <class T>
void Delete(T* p) {
  if (!p) return;
  RemoveLive(p);
  p->~T();
  std::free(p);
}

// One call (or bind) in flight.
struct Request {
  std::uint64_t generation = 0;  // the link's generation when it was sent
  sceSifClientData* client = nullptr;
  std::uint32_t sid = 0;
  int rpcNumber = 0;
  const void* send = nullptr;
  int ssize = 0;
  void* receive = nullptr;
  int rsize = 0;
  sceSifEndFunc end = nullptr;
  void* endParam = nullptr;
  int sema = -1;  // the waiting caller's semaphore, or -1 (no-wait)
  HostVector<std::uint8_t> answer;  // the first rsize bytes of the service's answer
};

struct Service {
  ::iop::sceSifServeData* sd = nullptr;
  std::uint32_t handle = 0;  // what a bind answers as the server
};

struct Link {
  std::uint64_t generation = 1;  // raised by every reset: what was in flight is dropped
  bool eeRpc = false;
  bool eeHeap = false;
  bool iopSif = true;
  bool iopRpc = false;
  HostMap<const sceSifClientData*, bool> busy;  // client record -> a call or bind in flight
  HostMap<std::uint32_t, Service> services;     // by service id
  std::uint32_t nextHandle = 1;
  // Requests waiting on each queue, and the one taken for each service. The link owns
  // the requests it holds; a request in flight is owned by the event that carries it.
  HostMap<const ::iop::sceSifQueueData*, std::deque<Request*, HostAllocator<Request*>>> queues;
  HostMap<const ::iop::sceSifServeData*, Request*> taken;
  std::uint64_t toIopFreeAt = 0;  // machine time each direction is free again
  std::uint64_t toEeFreeAt = 0;
  std::uint32_t nextDma = 1;
  std::set<std::uint32_t, std::less<std::uint32_t>, HostAllocator<std::uint32_t>> dmaPending;
  int bindErrors = 0;
  bool logOn = false;
  HostString log;

  Link() = default;
  Link(Link&&) = default;
  Link& operator=(Link&&) = default;
  ~Link();  // frees the requests it holds
};

extern std::mutex g_mutex;
extern Link g_link;

using Guard = std::lock_guard<std::mutex>;

// Under g_mutex: books a transfer (see BookToIop / BookToEe).
std::uint64_t BookLocked(std::uint64_t* freeAt, std::uint32_t bytes);
void LogLocked(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace host::sif::detail
