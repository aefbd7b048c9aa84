/*
 * Server end of the loopback: Send queues a copy for the client, Receive drains what the client
 * queued, and Reset empties both.
 */
#include "server/net/net_LoopbackServerTransport.h"

int net_LoopbackServerTransport::Send(int, std::uint64_t, int, const net_Message& message) {
  m_Outbound.Append(message);
  return 1;
}

int net_LoopbackServerTransport::Receive(net_MessageReader& reader) {
  return m_Inbound.TakeAll(reader) ? 1 : 0;
}

void net_LoopbackServerTransport::Reset() {
  m_Inbound.Clear();
  m_Outbound.Clear();
}
