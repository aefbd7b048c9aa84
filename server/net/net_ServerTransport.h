// The server end of a session's transport: how a server reaches its clients. The
// loopback (net_LoopbackServerTransport) is the only implementation.
#pragma once

#include <cstdint>

class net_Message;
class net_MessageReader;

class net_ServerTransport {
 public:
  net_ServerTransport() = default;
  net_ServerTransport(const net_ServerTransport&) = delete;
  net_ServerTransport& operator=(const net_ServerTransport&) = delete;
  virtual ~net_ServerTransport() = default;

  virtual const char* Name() = 0;
  virtual const char* Name2() = 0;
  // Starts serving under the address and name for at most maxPlayers players; non-zero
  // when the transport is ready.
  virtual int Open(const char* address, const char* name, int maxPlayers) = 0;
  // Hands a copy of the message's committed entries to one client; non-zero when sent.
  virtual int Send(int client, std::uint64_t address, int flag, const net_Message& message) = 0;
  // Gives the reader what the clients have sent since the last receive; non-zero when
  // there was something.
  virtual int Receive(net_MessageReader& reader) = 0;
  virtual void Reset() {}
};
