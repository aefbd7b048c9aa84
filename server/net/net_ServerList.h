// The server addresses a client transport has found, with the console commands that
// search for servers ("cl slist", "cl gserver"). It owns its transport; the client's
// "cl connect" may exchange transports with it (net_Client::Connect).
#pragma once

#include <vector>

#include "server/net/net_ClientTransport.h"

class net_ServerList {
 public:
  // Registers "slist" and "gserver" in console zone "cl". name is passed to the
  // transport's queries and may be null.
  net_ServerList(net_ClientTransport* transport, const char* name);
  // Removes "cl slist" and "cl gserver" and destroys the transport.
  ~net_ServerList();
  net_ServerList(const net_ServerList&) = delete;
  net_ServerList& operator=(const net_ServerList&) = delete;

  // "cl slist": the transport's QueryServers, then the found flag is set. Returns 0.
  int CmdServerList(int argc, char** argv);
  // "cl gserver": the transport's ServerInfo. Returns 0.
  int CmdServerInfo(int argc, char** argv);

  const char* Name() const { return m_pName; }
  net_ClientTransport* Transport() const { return m_pTransport; }
  void SetTransport(net_ClientTransport* transport) { m_pTransport = transport; }
  int Found() const { return m_Found; }
  void SetFound(int found) { m_Found = found; }
  const std::vector<net_Address>& Addresses() const { return m_Addresses; }

 private:
  const char* m_pName;
  net_ClientTransport* m_pTransport;
  int m_Found = 0;
  std::vector<net_Address> m_Addresses;
};
