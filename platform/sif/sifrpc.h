// The main processor's side of the remote calls to the I/O processor over the SIF link:
// initialise, bind a service into a client record, call a function of it, and check
// whether a call has completed.
//
// A call travels as a packet on the link to the I/O processor, where the thread that
// serves the service's queue runs it (platform/sif/sifcmd.h); the answer travels back
// and completes the call at interrupt time on this processor. Each transfer takes
// machine time (platform/sif/SifLink.h), so a caller that waits blocks in the kernel
// and the I/O processor's threads run meanwhile.
//
// A call's send area is read on the I/O processor just before the service function
// runs, and its receive area is written when the answer arrives: both belong to the
// link until the call has completed. A no-wait call therefore leaves its areas alone
// until sceSifCheckStatRpc reports it done.
#pragma once

#include "platform/ee/eetypes.h"

// Call and bind modes.
inline constexpr unsigned int SIF_RPC_M_NOWAIT = 0x01;  // return at once; completion is checked
inline constexpr unsigned int SIF_RPC_M_NOWBDC = 0x02;  // the caller wrote the data cache back itself

// Errors, returned negated.
inline constexpr int SIF_RPCE_GETP = 1;   // no request could be made: the link is not
                                          // initialised, the record is busy, or a bad argument
inline constexpr int SIF_RPCE_SENDP = 2;  // the request could not be sent (an unbound record)

// Runs at interrupt time on this processor once a call has completed (its answer is in
// the receive area).
using sceSifEndFunc = void (*)(void* param);

// The client record of one service (40 bytes, the size the game's clients embed). It is
// the caller's memory; the link writes it only from the calls below and when a bind is
// answered.
struct sceSifClientData {
  u32 command;      // the service id the record is bound to
  u32 rpcNumber;    // function number of the last call
  u32 mode;         // mode of the last call
  u32 sendSize;     // bytes sent by the last call
  u32 receiveSize;  // bytes of answer the last call asked for
  u32 calls;        // calls made through the record since it was bound
  u32 reserved[3];  // kept 0
  // The server's handle: 0 until the service's server answered a bind, nonzero after.
  // host: the console holds the server record's I/O-processor address; here a nonzero
  // number that names the service's registration.
  u32 server;
};
static_assert(sizeof(sceSifClientData) == 40);

// Initialises the link's remote calls on this processor (again after the I/O
// processor was rebooted). mode is not used.
void sceSifInitRpc(unsigned int mode);

// Binds the record to service sid: clears it, then asks the I/O processor for the
// service's server. Mode 0 waits for the answer, which sets cd->server when the service
// is registered and leaves it 0 when it is not (yet); SIF_RPC_M_NOWAIT returns at once
// and the answer arrives later (sceSifCheckStatRpc reports it pending until then).
// -> 0, or -SIF_RPCE_GETP (not initialised, the record busy, no record).
int sceSifBindRpc(sceSifClientData* cd, unsigned int sid, unsigned int mode);

// Calls function rpcNumber of the record's service with ssize bytes from send; the
// first rsize bytes of the service function's answer are copied to receive. Mode 0
// blocks until the call has completed; SIF_RPC_M_NOWAIT returns once the call is on its
// way. endFunction (or null) runs with endParam at interrupt time when the call
// completes, in either mode. One call per record is in flight at a time.
// -> 0, -SIF_RPCE_GETP (not initialised, busy, bad sizes or areas), or -SIF_RPCE_SENDP
// (the record is not bound).
int sceSifCallRpc(sceSifClientData* cd, int rpcNumber, unsigned int mode, void* send, int ssize,
                  void* receive, int rsize, sceSifEndFunc endFunction, void* endParam);

// 1 while a call or bind made through the record is in flight, else 0.
int sceSifCheckStatRpc(sceSifClientData* cd);
