// The in-memory loopback between the server and the client of one session: the server
// end owns the two queues of sent areas, inbound (client to server) and outbound
// (server to client); the client ends (net_LoopbackClientTransport) work on them.
//
// A send appends a copy of the area's committed entries to the queue of its direction.
// A receive delivers every area queued since the last receive, oldest first, read back
// to back, and leaves the queue empty.
#pragma once

#include "server/net/net_AreaQueue.h"
#include "server/net/net_ServerTransport.h"

class net_LoopbackServerTransport : public net_ServerTransport {
 public:
  net_LoopbackServerTransport() = default;
  // Empties both queues.
  ~net_LoopbackServerTransport() override = default;

  const char* Name() override { return "Loopback"; }
  const char* Name2() override { return "Loopback"; }
  // Always ready: returns 1.
  int Open(const char* address, const char* name, int maxPlayers) override { return 1; }
  // Appends a copy of the message to the outbound queue; client, address and flag are
  // not used. Returns 1.
  int Send(int client, std::uint64_t address, int flag, const net_Message& message) override;
  // Everything queued inbound, into the reader; 0 (reader untouched) when nothing is.
  int Receive(net_MessageReader& reader) override;
  // Empties both queues.
  void Reset() override;

  net_AreaQueue* Inbound() { return &m_Inbound; }
  net_AreaQueue* Outbound() { return &m_Outbound; }

 private:
  net_AreaQueue m_Inbound;
  net_AreaQueue m_Outbound;
};
