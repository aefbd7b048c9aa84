// The client end of the loopback: made on the two queues of a
// net_LoopbackServerTransport, it writes into the inbound queue and reads the outbound
// one. It owns neither queue; the server transport frees them.
#pragma once

#include "server/net/net_ClientTransport.h"

class net_AreaQueue;

class net_LoopbackClientTransport : public net_ClientTransport {
 public:
  net_LoopbackClientTransport(net_AreaQueue* inbound, net_AreaQueue* outbound);

  const char* Name() override { return "Loopback"; }
  void QueryServers(const char* name, std::vector<net_Address>* addresses) override {}
  // Sends msg_Connect {0.0} at once through its own Send (flag 0); returns 1.
  int Open(const net_Address* address) override;
  // Open with no address; the name is not used.
  int Connect(const char* name) override { return Open(nullptr); }
  void Disconnect() override {}
  // Appends a copy of the message to the inbound queue; returns 1.
  int Send(int flag, const net_Message& message) override;
  // Frees what the reader held, then gives it everything queued outbound (total 0 when
  // nothing is). Returns non-zero when there was something.
  int Receive(net_MessageReader& reader) override;
  void ServerInfo(const char* name, std::vector<net_Address>* addresses) override {}
  // Empties both queues.
  void Reset() override;

 private:
  net_AreaQueue* m_pInbound;
  net_AreaQueue* m_pOutbound;
};
