#include "game/client/cl_GameClient.h"

#include "server/net/net_ClientTransport.h"
#include "server/net/net_ServerList.h"

cl_GameClient::cl_GameClient(net_ClientTransport* transport, net_ServerList* serverList)
    : net_Client(transport, serverList) {}

cl_GameClient::~cl_GameClient() {
  delete Transport();
  delete ServerList();
}
