// The game client: the net_Client of every race session, which builds the client-side
// world from the server's messages. The application makes it when a session starts and
// deletes it when the session ends; it owns the transport and the server list it was
// given.
#pragma once

#include "server/net/net_Client.h"

class cl_GameClient : public net_Client {
 public:
  cl_GameClient(net_ClientTransport* transport, net_ServerList* serverList);
  // Deletes the transport and the server list, then the base deletes every object
  // left in the slots.
  ~cl_GameClient() override;

  // The session-over word: set when the application's session ends.
  int SessionOver() const { return m_SessionOver; }
  void SetSessionOver(int value) { m_SessionOver = value; }

 private:
  int m_SessionOver = 0;
};
