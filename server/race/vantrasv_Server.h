// The race server: the net_Server of every race session, which owns the simulation and
// the race's state. The application makes it when a session starts and deletes it when
// the session ends.
#pragma once

#include "server/net/net_Server.h"

class vantrasv_Server : public net_Server {
 public:
  // The session's server on its transport (owned from here on), under the address and
  // name given, for at most maxPlayers players.
  vantrasv_Server(net_ServerTransport* transport, const char* address, const char* name, int maxPlayers,
                  int flag);
  ~vantrasv_Server() override;
};
