/*
 * Registers this list's two commands in console zone "cl" when it is built and removes them when
 * it is destroyed; the destructor also deletes the transport held at that moment.
 */
#include "server/net/net_ServerList.h"

#include "core/console/con_Console.h"
#include "core/console/con_Function.h"

net_ServerList::net_ServerList(net_ClientTransport* transport, const char* name)
    : m_pName(name), m_pTransport(transport) {
  con_Console* console = con_Console::Get();
  console->Add(new con_MemberFunction<net_ServerList>("cl", "slist", this, &net_ServerList::CmdServerList));
  console->Add(new con_MemberFunction<net_ServerList>("cl", "gserver", this, &net_ServerList::CmdServerInfo));
}

net_ServerList::~net_ServerList() {
  con_Console* console = con_Console::Get();
  console->Remove("cl", "slist");
  console->Remove("cl", "gserver");
  delete m_pTransport;
}

int net_ServerList::CmdServerList(int, char**) {
  // The address vector is handed to the transport by pointer and the call's result is ignored, so
  // the found flag is set even when nothing was found.
  m_pTransport->QueryServers(m_pName, &m_Addresses);
  m_Found = 1;
  return 0;
}

int net_ServerList::CmdServerInfo(int, char**) {
  m_pTransport->ServerInfo(m_pName, &m_Addresses);
  return 0;
}
