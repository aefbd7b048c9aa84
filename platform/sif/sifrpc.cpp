// The main processor's remote calls: requests go to the I/O processor as timed events
// there (platform/sif/sifcmd.cpp queues them for the server thread); answers come back
// as timed events here, which complete the call.
#include "platform/sif/sifrpc.h"

#include <cstring>

#include "platform/ee/MakeSema.h"
#include "platform/ee/eekernel.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/sif/SifLink_local.h"

namespace host::sif::detail {

// sifcmd.cpp: a request has reached the I/O processor (interrupt time there).
void Arrive(Request* request);

}  // namespace host::sif::detail

namespace {

using namespace host::sif::detail;

void DropSema(int sema) {
  if (sema >= 0) DeleteSema(sema);
}

void WaitAndDelete(int sema) {
  WaitSema(sema);
  DeleteSema(sema);
}

// Answer of a bind, at interrupt time on the main processor.
void BindAnswered(Request* request, std::uint32_t server) {
  int sema = -1;
  {
    Guard guard(g_mutex);
    if (request->generation == g_link.generation) {  // else the link was reset meanwhile
      request->client->server = server;
      g_link.busy[request->client] = false;
      sema = request->sema;
    }
  }
  Delete(request);
  if (sema >= 0) iSignalSema(sema);
}

}  // namespace

namespace host::sif::detail {

// A call's answer has arrived (interrupt time on the main processor): the receive area
// gets its bytes, the end function runs, the call is complete.
void Complete(Request* request) {
  bool current = false;
  {
    Guard guard(g_mutex);
    current = request->generation == g_link.generation;
  }
  if (current && request->rsize > 0)
    std::memcpy(request->receive, request->answer.data(), request->answer.size());
  if (current && request->end) {
    host::EeGameCodeScope gameCode;  // the caller's end function is game code
    request->end(request->endParam);
  }
  int sema = -1;
  {
    Guard guard(g_mutex);
    if (current && request->generation == g_link.generation) {
      g_link.busy[request->client] = false;
      sema = request->sema;
    }
  }
  Delete(request);
  if (sema >= 0) iSignalSema(sema);
}

}  // namespace host::sif::detail

void sceSifInitRpc(unsigned int mode) {
  host::HostCodeScope hostCode;
  (void)mode;
  Guard guard(g_mutex);
  g_link.eeRpc = true;
  LogLocked("init rpc");
}

int sceSifBindRpc(sceSifClientData* cd, unsigned int sid, unsigned int mode) {
  host::HostCodeScope hostCode;
  if (!cd) return -SIF_RPCE_GETP;
  int sema = -1;
  if (!(mode & SIF_RPC_M_NOWAIT) && (sema = MakeSema(0, 1)) < 0) return -SIF_RPCE_GETP;
  std::uint64_t arrives = 0;
  int refused = 0;
  {
    Guard guard(g_mutex);
    refused = !g_link.eeRpc || g_link.busy[cd] ? -SIF_RPCE_GETP : g_link.bindErrors > 0 ? -SIF_RPCE_SENDP : 0;
    if (refused == -SIF_RPCE_SENDP) --g_link.bindErrors;
  }
  if (refused < 0) {
    DropSema(sema);
    return refused;
  }
  Request* request = New<Request>();
  request->sema = sema;
  {
    Guard guard(g_mutex);
    LogLocked("bind 0x%x", sid);
    std::memset(cd, 0, sizeof *cd);
    cd->command = sid;
    request->generation = g_link.generation;
    request->client = cd;
    request->sid = sid;
    g_link.busy[cd] = true;
    arrives = BookLocked(&g_link.toIopFreeAt, 0);
  }
  host::ScheduleEvent(host::Cpu::Iop, arrives, [request] {
    // The I/O processor's link answers a bind itself, from its table of services.
    std::uint32_t server = 0;
    std::uint64_t back = 0;
    {
      Guard guard(g_mutex);
      if (request->generation == g_link.generation) {
        auto it = g_link.services.find(request->sid);
        if (it != g_link.services.end()) server = it->second.handle;
        back = BookLocked(&g_link.toEeFreeAt, 4);
      }
    }
    if (back == 0) {
      Delete(request);
      return;
    }
    host::ScheduleEvent(host::Cpu::Ee, back, [request, server] { BindAnswered(request, server); });
  });
  if (sema >= 0) WaitAndDelete(sema);
  return 0;
}

int sceSifCallRpc(sceSifClientData* cd, int rpcNumber, unsigned int mode, void* send, int ssize,
                  void* receive, int rsize, sceSifEndFunc endFunction, void* endParam) {
  host::HostCodeScope hostCode;
  if (!cd || ssize < 0 || rsize < 0 || (ssize > 0 && !send) || (rsize > 0 && !receive)) return -SIF_RPCE_GETP;
  int sema = -1;
  if (!(mode & SIF_RPC_M_NOWAIT) && (sema = MakeSema(0, 1)) < 0) return -SIF_RPCE_GETP;
  std::uint64_t arrives = 0;
  int refused = 0;
  {
    Guard guard(g_mutex);
    refused = !g_link.eeRpc || g_link.busy[cd] ? -SIF_RPCE_GETP : cd->server == 0 ? -SIF_RPCE_SENDP : 0;
  }
  if (refused < 0) {
    DropSema(sema);
    return refused;
  }
  Request* request = New<Request>();
  request->sema = sema;
  {
    Guard guard(g_mutex);
    cd->rpcNumber = static_cast<u32>(rpcNumber);
    cd->mode = mode;
    cd->sendSize = static_cast<u32>(ssize);
    cd->receiveSize = static_cast<u32>(rsize);
    ++cd->calls;
    request->generation = g_link.generation;
    request->client = cd;
    request->sid = cd->command;
    request->rpcNumber = rpcNumber;
    request->send = send;
    request->ssize = ssize;
    request->receive = receive;
    request->rsize = rsize;
    request->end = endFunction;
    request->endParam = endParam;
    LogLocked("call 0x%x %d%s", cd->command, rpcNumber, (mode & SIF_RPC_M_NOWAIT) ? " nowait" : "");
    g_link.busy[cd] = true;
    arrives = BookLocked(&g_link.toIopFreeAt, static_cast<std::uint32_t>(ssize));
  }
  host::ScheduleEvent(host::Cpu::Iop, arrives, [request] { Arrive(request); });
  if (sema >= 0) WaitAndDelete(sema);
  return 0;
}

int sceSifCheckStatRpc(sceSifClientData* cd) {
  host::HostCodeScope hostCode;
  Guard guard(g_mutex);
  auto it = g_link.busy.find(cd);
  return it != g_link.busy.end() && it->second ? 1 : 0;
}
