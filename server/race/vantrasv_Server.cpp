#include "server/race/vantrasv_Server.h"

vantrasv_Server::vantrasv_Server(net_ServerTransport* transport, const char* address, const char* name,
                                 int maxPlayers, int flag)
    : net_Server(transport, address, name, maxPlayers, flag) {}

vantrasv_Server::~vantrasv_Server() = default;
