// Fuzzes the dispatch walk of a received message area: any bytes, as the loopback
// would deliver them, walked through the server's handler table and then through the
// client's, with a connected session behind them, without reading or writing outside
// the received bytes, the message areas or the object tables, and without running for
// ever.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/console/con_Console.h"
#include "fuzz/support/FuzzSupport.h"
#include "server/net/net_AreaQueue.h"
#include "server/net/net_Client.h"
#include "server/net/net_LoopbackClientTransport.h"
#include "server/net/net_LoopbackServerTransport.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/net/net_Server.h"
#include "server/net/net_ServerList.h"
#include "server/race/vantrasv_Server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  con_Console::Get()->Init();
  net_LoopbackServerTransport* transport = new net_LoopbackServerTransport;
  net_Server* server = new vantrasv_Server(transport, nullptr, "Vantra Game", 8, 1);
  net_ServerList* list =
      new net_ServerList(new net_LoopbackClientTransport(transport->Inbound(), transport->Outbound()), nullptr);
  net_LoopbackClientTransport* clientTransport =
      new net_LoopbackClientTransport(transport->Inbound(), transport->Outbound());
  net_Client* client = new net_Client(clientTransport, list);
  client->QuickConnect(0, nullptr);
  server->Receive();
  server->Frame();
  client->Receive();
  transport->Inbound()->Clear();

  // The bytes to the server, then to the client.
  for (int side = 0; side < 2; ++side) {
    net_MessageReader reader;
    std::uint8_t* copy = new std::uint8_t[size + 1];
    if (size > 0) std::memcpy(copy, data, size);
    reader.Take(copy, static_cast<int>(size));
    if (side == 0) {
      server->Dispatch(reader);
    } else {
      client->Dispatch(reader);
    }
  }
  server->Frame();
  client->Update(0.0f);

  delete server;
  delete client;
  delete list;
  delete clientTransport;
  con_Console::Destroy();
  return 0;
}
