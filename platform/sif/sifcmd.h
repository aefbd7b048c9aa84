// The I/O processor's side of the SIF link's remote calls (namespace iop, like the I/O
// processor's kernel): the link's initialisation, request queues, service registration,
// and taking and running requests one at a time.
//
// A server thread attaches a queue to itself, registers its services on the queue and
// sleeps. Each request that arrives for one of them is appended to the queue and wakes
// the thread (iWakeupThread); the thread takes the requests in order of arrival and runs
// each (sceSifExecRequest): the caller's data is copied into the service's receive
// buffer, the service function runs in the server thread, and its answer goes back to
// the caller. So a queue's requests run strictly one after another, in arrival order.
//
// The serve and queue records belong to the module (static data, as on the console);
// the link keeps pointers to them while they are registered.
#pragma once

#include <cstdint>

namespace iop {

// A service function: runs one call with the data the caller sent (copied into the
// receive buffer) and returns the address of its answer, of which the caller receives
// as many bytes as it asked for (the answer must hold them), or null for no answer.
using sceSifRpcFunc = void* (*)(int rpcNumber, void* data, int size);

struct sceSifQueueData;

struct sceSifServeData {
  std::uint32_t command;   // the service id
  sceSifRpcFunc func;      // runs each call
  void* buff;              // receive buffer: the calls' data lands here
  // host: calls are never cancelled, so the cancel function and its buffer are kept but
  // never used.
  sceSifRpcFunc cfunc;
  void* cbuff;
  sceSifQueueData* base;   // the queue that serves the service
  sceSifServeData* link;   // the queue's next service
  // The request taken by sceSifGetNextRequest, until it has been run:
  int rpcNumber;           // its function number
  int size;                // bytes of data it sent
};

struct sceSifQueueData {
  int threadId;            // the server thread, woken when a request arrives
  int active;              // 1 while that thread runs a request
  sceSifServeData* link;   // the first service registered on the queue
  sceSifQueueData* next;   // unused
};

// The SIF layer itself: 1 once initialised. The I/O processor's kernel initialises it
// at every boot and reboot; sceSifInit does it again (nothing changes).
int sceSifCheckInit();
void sceSifInit();

// Initialises this processor's remote calls. mode is not used.
void sceSifInitRpc(int mode);

// Attaches the queue to thread threadId (the server thread, normally the caller).
void sceSifSetRpcQueue(sceSifQueueData* qd, int threadId);

// Registers service sid on the queue: calls arrive with their data in buff (the caller
// sends at most as many bytes as the service's protocol allows; the link does not know
// the buffer's size) and run func. A later registration of the same sid takes over.
void sceSifRegisterRpc(sceSifServeData* sd, unsigned int sid, sceSifRpcFunc func, void* buff,
                       sceSifRpcFunc cfunc, void* cbuff, sceSifQueueData* qd);

// The service of the next request waiting on the queue (its rpcNumber and size set),
// or null when none waits. Run it with sceSifExecRequest before taking the next.
sceSifServeData* sceSifGetNextRequest(sceSifQueueData* qd);

// Runs the request taken for sd: copies the caller's data into sd->buff, calls
// sd->func in this thread and sends the answer back.
void sceSifExecRequest(sceSifServeData* sd);

// Removes a service (its waiting requests are dropped: they are never answered), and a
// queue. Each returns its argument, or null when it was not registered.
sceSifServeData* sceSifRemoveRpc(sceSifServeData* sd, sceSifQueueData* qd);
sceSifQueueData* sceSifRemoveRpcQueue(sceSifQueueData* qd);

}  // namespace iop
