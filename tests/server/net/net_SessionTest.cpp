// The session's two ends over the loopback: the connection handshake, the per-frame
// hand-over of areas, the client and server bases' handlers and the server clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "server/net/net_AreaQueue.h"
#include "server/net/net_Client.h"
#include "server/net/net_LoopbackClientTransport.h"
#include "server/net/net_LoopbackServerTransport.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/net/net_Object.h"
#include "server/net/net_Server.h"
#include "server/net/net_ServerList.h"
#include "tests/server/net/NetTestUtil.h"

namespace {

using nettest::Bytes;

// A server that notes the acknowledgements and control records it receives.
class NotingServer : public net_Server {
 public:
  explicit NotingServer(net_ServerTransport* transport) : net_Server(transport, nullptr, "Vantra Game", 8, 1) {
    SetHandler(msg_ClientAck, static_cast<Handler>(&NotingServer::OnNotedAck));
    SetHandler(msg_ObjectControl, static_cast<Handler>(&NotingServer::OnControl));
  }
  std::vector<std::string> log;

 private:
  void OnNotedAck(net_MessageReader& r) { log.push_back("ack " + std::to_string(r.ReadInt())); }
  void OnControl(net_MessageReader& r) { log.push_back("control " + std::to_string(r.ReadInt())); }
};

// One session's objects, made as the application makes them.
class NetSessionTest : public nettest::ConsoleTest {
 protected:
  void SetUp() override {
    nettest::ConsoleTest::SetUp();
    transport = new net_LoopbackServerTransport;
    server = new NotingServer(transport);
    list = new net_ServerList(new net_LoopbackClientTransport(transport->Inbound(), transport->Outbound()), nullptr);
    clientTransport = new net_LoopbackClientTransport(transport->Inbound(), transport->Outbound());
    client = new net_Client(clientTransport, list);
  }
  void TearDown() override {
    delete server;
    delete client;
    delete list;
    delete clientTransport;
    nettest::ConsoleTest::TearDown();
  }

  // The session set-up's exchange without a frame: the client sends, the server
  // receives, answers and sends, the client receives.
  void Exchange() {
    client->Update(0.0f);
    server->Receive();
    server->Frame();
    client->Receive();
  }
  // What is queued in one direction, as records (the queue is emptied).
  std::vector<std::string> Queued(net_AreaQueue* queue) {
    net_MessageReader reader;
    queue->TakeAll(reader);
    return nettest::Records(reader.Data(), reader.Total());
  }
  void WriteControl(net_Message* area, int id) {
    area->Begin();
    area->WriteType(msg_ObjectControl);
    area->WriteInt(id);
    area->End();
  }

  net_LoopbackServerTransport* transport = nullptr;
  NotingServer* server = nullptr;
  net_ServerList* list = nullptr;
  net_LoopbackClientTransport* clientTransport = nullptr;
  net_Client* client = nullptr;
};

TEST_F(NetSessionTest, ConnectingGivesIndex0AndExactlyOneAcknowledge) {
  EXPECT_EQ(client->ClientIndex(), 255);
  client->QuickConnect(0, nullptr);
  EXPECT_TRUE(client->IsConnected());
  ASSERT_EQ(transport->Inbound()->Count(), 1);

  // Connect queues one area holding one msg_Connect of length 8.
  {
    net_MessageReader reader;
    transport->Inbound()->TakeAll(reader);
    EXPECT_EQ(std::vector<std::uint8_t>(reader.Data(), reader.Data() + reader.Total()),
              Bytes().Word(8).Word(msg_Connect).Float(0.0f).Get());
    reader.Release();
    client->QuickConnect(0, nullptr);  // queue it again for the exchange
  }
  Exchange();
  EXPECT_EQ(client->ClientIndex(), 0);
  EXPECT_EQ(server->ClientCount(), 1);
  EXPECT_STREQ(server->ClientSlot(0)->pName, "Client 0");
  EXPECT_EQ(Queued(transport->Inbound()), (std::vector<std::string>{"3:0"}));
  EXPECT_TRUE(transport->Outbound()->IsEmpty());

  // A second connect finds no free slot: nobody is added and nothing is written.
  client->QuickConnect(0, nullptr);
  server->Receive();
  EXPECT_EQ(server->ClientCount(), 1);
  EXPECT_TRUE(server->ClientArea(0)->IsEmpty());
}

TEST_F(NetSessionTest, TheAcknowledgeAndTheFirstControlAreaBothArriveInOrder) {
  client->QuickConnect(0, nullptr);
  Exchange();
  // The first frame: the client's control area queues behind the acknowledgement.
  WriteControl(client->Output(), 7);
  client->Update(1.0f / 60);
  EXPECT_TRUE(client->Output()->IsEmpty());
  EXPECT_EQ(transport->Inbound()->Count(), 2);
  server->Receive();
  EXPECT_EQ(server->log, (std::vector<std::string>{"ack 0", "control 7"}));
  EXPECT_TRUE(transport->Inbound()->IsEmpty());
  server->Receive();  // nothing pending: nothing dispatched
  EXPECT_EQ(server->log.size(), 2u);

  // Two of the server's areas queued before one receive: both are delivered, in order.
  WriteControl(server->ClientArea(0), 1);
  server->Frame();
  server->Frame();  // an empty area sends nothing
  WriteControl(server->ClientArea(0), 2);
  server->Frame();
  EXPECT_EQ(transport->Outbound()->Count(), 2);
  net_MessageReader reader;
  clientTransport->Receive(reader);
  EXPECT_EQ(nettest::Records(reader.Data(), reader.Total()), (std::vector<std::string>{"15:1", "15:2"}));
  EXPECT_TRUE(transport->Outbound()->IsEmpty());
  clientTransport->Receive(reader);
  EXPECT_EQ(reader.Total(), 0);
}

TEST_F(NetSessionTest, AClientThatNeverConnectedSendsAndReadsNothing) {
  WriteControl(client->Output(), 3);
  client->Update(0.0f);
  EXPECT_TRUE(transport->Inbound()->IsEmpty());
  EXPECT_FALSE(client->Output()->IsEmpty());
  server->SendTo(0, 0, *client->Output());  // no such client: nothing sent
  EXPECT_TRUE(transport->Outbound()->IsEmpty());
}

TEST_F(NetSessionTest, DisconnectAndSayAreCheckedAgainstTheClientTable) {
  client->QuickConnect(0, nullptr);
  Exchange();
  transport->Inbound()->Clear();

  // Records naming no client change nothing; a said text is cut to one 255-character
  // line.
  net_Message* m = new net_Message;
  for (int index : {-1, 1, 255, 1 << 30}) {
    m->Begin(); m->WriteType(msg_Disconnect); m->WriteInt(index); m->End();
    m->Begin(); m->WriteType(msg_Say); m->WriteInt(index); m->WriteString("lost"); m->End();
  }
  const std::string said(300, 's');
  m->Begin(); m->WriteType(msg_Say); m->WriteInt(0); m->WriteString(said.c_str()); m->End();
  clientTransport->Send(0, *m);
  server->Receive();
  EXPECT_EQ(server->ClientCount(), 1);
  server->Frame();
  const std::vector<std::string> texts = Queued(transport->Outbound());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "11:Client 0: " + std::string(255 - 10, 's'));

  // The only client leaves: nobody is left to tell.
  m->Clear();
  m->Begin(); m->WriteType(msg_Disconnect); m->WriteInt(0); m->End();
  clientTransport->Send(0, *m);
  server->Receive();
  EXPECT_EQ(server->ClientCount(), 0);
  EXPECT_EQ(server->ClientSlot(0)->pName, nullptr);
  server->Frame();
  EXPECT_TRUE(transport->Outbound()->IsEmpty());
  delete m;
}

TEST_F(NetSessionTest, ConnectTakesAnAddressOfAtMost15Characters) {
  char command[] = "connect";
  char tooLong[] = "0123456789abcdef";
  char longest[] = "0123456789abcde";
  char* none[] = {command};
  client->Connect(1, none);
  EXPECT_FALSE(client->IsConnected());
  char* bad[] = {command, tooLong};
  client->Connect(2, bad);
  EXPECT_FALSE(client->IsConnected());
  EXPECT_TRUE(transport->Inbound()->IsEmpty());
  char* good[] = {command, longest};
  client->Connect(2, good);
  EXPECT_TRUE(client->IsConnected());
  EXPECT_EQ(transport->Inbound()->Count(), 1);
}

// A transport that finds one server and notes the addresses it opens.
class FindingTransport : public net_LoopbackClientTransport {
 public:
  FindingTransport(net_AreaQueue* in, net_AreaQueue* out, std::vector<std::string>* opened)
      : net_LoopbackClientTransport(in, out), m_pOpened(opened) {}
  void QueryServers(const char*, std::vector<net_Address>* addresses) override {
    addresses->push_back(net_Address{"10.0.0.1"});
  }
  int Open(const net_Address* address) override {
    m_pOpened->push_back(std::string("finder ") + (address ? address->text : "-"));
    return 1;
  }

 private:
  std::vector<std::string>* m_pOpened;
};

TEST_F(NetSessionTest, AfterServerListTheNextConnectTakesTheFindingTransportOnce) {
  std::vector<std::string> opened;
  net_Client* other = nullptr;
  net_ServerList* finding = new net_ServerList(
      new FindingTransport(transport->Inbound(), transport->Outbound(), &opened), nullptr);
  net_ClientTransport* own = new net_LoopbackClientTransport(transport->Inbound(), transport->Outbound());
  delete client;
  client = nullptr;
  other = new net_Client(own, finding);
  char connect[] = "connect";
  finding->CmdServerList(0, nullptr);
  char* argv[] = {connect};
  other->Connect(1, argv);
  EXPECT_EQ(opened, (std::vector<std::string>{"finder 10.0.0.1"}));
  EXPECT_EQ(finding->Transport(), own);
  other->Connect(1, argv);  // no second exchange
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(finding->Transport(), own);
  net_ClientTransport* taken = other->Transport();
  delete other;
  delete taken;
  delete finding;
}

TEST_F(NetSessionTest, ObjectsOutsideTheTablesAreRefused) {
  struct Thing : net_Object {
    void WriteState(net_Message&) override {}
    void TakeMessage(net_MessageReader&) override {}
  };
  Thing a, b;
  EXPECT_EQ(server->RegisterObject(&a), 0);
  EXPECT_EQ(server->RegisterObject(&b), 1);
  EXPECT_EQ(server->RegisterObject(&a), 0);
  for (int id : {-1, 512, 1 << 20}) {
    EXPECT_EQ(server->GetObject(id), nullptr);
    EXPECT_EQ(client->GetObject(id), nullptr);
    EXPECT_EQ(client->SetObject(id, nullptr), 0);
    server->ClearObject(id);
  }
  std::vector<Thing> many(net_Server::kObjectSlots);
  int last = 0;
  for (Thing& t : many) last = server->RegisterObject(&t);
  EXPECT_EQ(last, -1);  // the table is full
  EXPECT_EQ(server->GetObject(511), &many[509]);
  server->ClearObject(0);
  server->ClearObject(1);
}

TEST_F(NetSessionTest, ServerClock) {
  server->SetPaused(1);
  EXPECT_FALSE(server->IsPaused());
  server->AdvanceClock();
  EXPECT_EQ(server->ClockSteps(), 1);

  // Pause at 12.5 s, set 20 s, resume: 12.5 s again, and paused steps did not count.
  server->SetClock(12.5f);
  server->SetPaused(1);
  EXPECT_TRUE(server->IsPaused());
  server->AdvanceClock();
  server->SetClock(20.0f);
  server->SetPaused(0);
  EXPECT_FALSE(server->IsPaused());
  EXPECT_EQ(server->Clock(), 12.5f);
  EXPECT_EQ(server->PauseTime(), 0.0f);

  // Two hours of steps read exactly two hours; a float summed per step drifts.
  server->SetClock(0.0f);
  float summed = 0.0f;
  for (int i = 0; i < 432000; ++i) {
    server->AdvanceClock();
    summed += 1.0f / 60.0f;
  }
  EXPECT_EQ(server->Clock(), 7200.0f);
  EXPECT_GT(std::abs(summed - 7200.0f), 10.0f);
  EXPECT_EQ(server->ClockSteps(), 432000);
  EXPECT_EQ(net_Server::SecondsToSteps(-69.0f), -4140);
}

}  // namespace
