// The I/O processor's side of the remote calls: the services, their queues, and running
// one request at a time in the server thread.
#include "platform/sif/sifcmd.h"

#include <cstdio>
#include <cstring>

#include "platform/iop/iopkernel.h"
#include "platform/machine/Machine.h"
#include "platform/sif/SifLink_local.h"

namespace host::sif::detail {

// Defined in sifrpc.cpp: it runs as the main-processor event that sceSifExecRequest schedules to
// deliver an answer.
void Complete(Request* request);

// A request has reached the I/O processor (interrupt time there): it joins the queue of
// its service and wakes the queue's thread. A request for a service that is not
// registered is never answered, as on the console; the host says so once per service.
void Arrive(Request* request) {
  int thread = 0;
  {
    Guard guard(g_mutex);
    auto it = g_link.services.find(request->sid);
    const bool served = it != g_link.services.end() && it->second.sd->base;
    // A request from before a reset is dropped silently; only a current one for an unserved id
    // gets the diagnostic.
    if (request->generation != g_link.generation || !served) {
      if (request->generation == g_link.generation)
        std::fprintf(stderr, "host: a call to service 0x%x, which is not registered, is never answered\n",
                     request->sid);
      Delete(request);
      return;
    }
    ::iop::sceSifQueueData* qd = it->second.sd->base;
    g_link.queues[qd].push_back(request);
    // The thread id is read under the lock, but the wake-up happens after it is released, because
    // the lock is never held across a kernel call.
    thread = qd->threadId;
  }
  ::iop::iWakeupThread(thread);
}

}  // namespace host::sif::detail

namespace iop {

using namespace host::sif::detail;

int sceSifCheckInit() {
  Guard guard(g_mutex);
  return g_link.iopSif ? 1 : 0;
}

void sceSifInit() {
  Guard guard(g_mutex);
  g_link.iopSif = true;
}

void sceSifInitRpc(int mode) {
  (void)mode;
  Guard guard(g_mutex);
  g_link.iopRpc = true;
}

void sceSifSetRpcQueue(sceSifQueueData* qd, int threadId) {
  if (!qd) return;
  Guard guard(g_mutex);
  qd->threadId = threadId;
  qd->active = 0;
  qd->link = nullptr;
  qd->next = nullptr;
  auto q = g_link.queues.find(qd);
  // A new queue gets an empty entry so that sceSifGetNextRequest finds it. Setting a known queue
  // again frees any requests still waiting on it.
  if (q == g_link.queues.end()) {
    g_link.queues[qd];
  } else {
    for (Request* r : q->second) Delete(r);
    q->second.clear();
  }
}

void sceSifRegisterRpc(sceSifServeData* sd, unsigned int sid, sceSifRpcFunc func, void* buff,
                       sceSifRpcFunc cfunc, void* cbuff, sceSifQueueData* qd) {
  if (!sd || !qd) return;
  Guard guard(g_mutex);
  sd->command = sid;
  sd->func = func;
  sd->buff = buff;
  sd->cfunc = cfunc;
  sd->cbuff = cbuff;
  sd->base = qd;
  sd->link = nullptr;
  sd->rpcNumber = 0;
  sd->size = 0;
  sceSifServeData** tail = &qd->link;
  while (*tail && *tail != sd) tail = &(*tail)->link;
  *tail = sd;
  // Each registration takes a fresh handle, even for a sid registered before, so it replaces the
  // map entry that binds answer from.
  g_link.services[sid] = Service{sd, g_link.nextHandle++};
}

sceSifServeData* sceSifGetNextRequest(sceSifQueueData* qd) {
  Guard guard(g_mutex);
  auto q = g_link.queues.find(qd);
  if (q == g_link.queues.end()) return nullptr;
  while (!q->second.empty()) {
    Request* request = q->second.front();
    q->second.pop_front();
    auto it = g_link.services.find(request->sid);
    // The service was removed or re-registered on another queue after the request arrived, so the
    // request is freed unanswered.
    if (it == g_link.services.end() || it->second.sd->base != qd) {  // removed meanwhile
      Delete(request);
      continue;
    }
    sceSifServeData* sd = it->second.sd;
    sd->rpcNumber = request->rpcNumber;
    sd->size = request->ssize;
    // There is one taken slot per service. Taking twice without running frees the first request,
    // and its caller is never answered.
    Request*& slot = g_link.taken[sd];
    Delete(slot);  // one taken before and never run
    slot = request;
    return sd;
  }
  return nullptr;
}

void sceSifExecRequest(sceSifServeData* sd) {
  Request* request = nullptr;
  {
    Guard guard(g_mutex);
    auto it = g_link.taken.find(sd);
    // Nothing taken for sd makes this a no-op.
    if (it == g_link.taken.end()) return;
    request = it->second;
    g_link.taken.erase(it);
    if (sd->base) sd->base->active = 1;
  }
  // The caller's data crosses the link now, just before the function runs.
  if (request->ssize > 0 && sd->buff)
    std::memcpy(sd->buff, request->send, static_cast<std::size_t>(request->ssize));
  // The service function runs without the lock, in the server thread.
  void* result = sd->func ? sd->func(request->rpcNumber, sd->buff, request->ssize) : nullptr;
  // The answer is always rsize bytes, zero-filled, so a null result with rsize 16 still returns 16
  // zero bytes.
  request->answer.assign(static_cast<std::size_t>(request->rsize), 0);
  if (result && request->rsize > 0) std::memcpy(request->answer.data(), result, request->answer.size());
  std::uint64_t back = 0;
  {
    Guard guard(g_mutex);
    if (sd->base) sd->base->active = 0;
    if (request->generation == g_link.generation)
      back = BookLocked(&g_link.toEeFreeAt, static_cast<std::uint32_t>(request->rsize));
  }
  // back stays 0 when the link was reset while the function ran, and the request is freed without
  // an answer.
  if (back == 0) {
    Delete(request);
    return;
  }
  // From here the event owns the request; Complete frees it.
  host::ScheduleEvent(host::Cpu::Ee, back, [request] { Complete(request); });
}

sceSifServeData* sceSifRemoveRpc(sceSifServeData* sd, sceSifQueueData* qd) {
  if (!sd || !qd) return nullptr;
  Guard guard(g_mutex);
  sceSifServeData** p = &qd->link;
  while (*p && *p != sd) p = &(*p)->link;
  // An sd that is not on this queue's list leaves everything unchanged.
  if (!*p) return nullptr;
  *p = sd->link;
  sd->link = nullptr;
  auto it = g_link.services.find(sd->command);
  // The map entry is erased only if it still names sd, so a later registration of the same sid
  // survives.
  if (it != g_link.services.end() && it->second.sd == sd) g_link.services.erase(it);
  auto t = g_link.taken.find(sd);
  if (t != g_link.taken.end()) {
    Delete(t->second);
    g_link.taken.erase(t);
  }
  return sd;
}

sceSifQueueData* sceSifRemoveRpcQueue(sceSifQueueData* qd) {
  Guard guard(g_mutex);
  auto q = qd ? g_link.queues.find(qd) : g_link.queues.end();
  if (q == g_link.queues.end()) return nullptr;
  // The waiting requests are freed, but services whose base is qd are not unlinked here.
  for (Request* r : q->second) Delete(r);
  g_link.queues.erase(q);
  return qd;
}

}  // namespace iop
