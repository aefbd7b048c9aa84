/*
 * Implements the client end of a session around a handler table of member pointers. Construction
 * sends every message type to the empty handler and then installs the base's own handlers, so a
 * derived client only overwrites the types it needs. Receive runs one dispatch walk over what the
 * transport delivers, and Update drives the controlled objects before sending the output area. The
 * connection opens either through the transport's Connect or through Open with an address taken
 * from the argument or from the server list.
 */
#include "server/net/net_Client.h"

#include <cstdio>
#include <cstring>

#include "core/console/con_Console.h"
#include "core/console/con_Function.h"
#include "core/system/sys_FrameTimer.h"
#include "server/net/net_ClientObject.h"
#include "server/net/net_ClientTransport.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/net/net_ServerList.h"

namespace {

// Holds the client last constructed.
net_Client* s_pClient = nullptr;

}  // namespace

net_Client::net_Client(net_ClientTransport* transport, net_ServerList* serverList)
    : m_pTransport(transport), m_pServerList(serverList), m_pOutput(new net_Message) {
  // Filling every slot first means that a type no one registers dispatches to a no-op instead of a
  // null member pointer. Type 9 and msg_ObjectState are set to OnEmpty explicitly.
  for (Handler& handler : m_Handlers) handler = &net_Client::OnEmpty;
  m_Handlers[msg_ClientIndex] = &net_Client::OnWelcome;
  m_Handlers[9] = &net_Client::OnEmpty;
  m_Handlers[msg_Disconnected] = &net_Client::OnDisconnected;
  m_Handlers[msg_Text] = &net_Client::OnText;
  m_Handlers[msg_ObjectState] = &net_Client::OnEmpty;
  s_pClient = this;
  con_Console* console = con_Console::Get();
  console->Add(new con_MemberFunction<net_Client>("cl", "quick_connect", this, &net_Client::QuickConnect));
  console->Add(new con_MemberFunction<net_Client>("cl", "connect", this, &net_Client::Connect));
  console->Add(new con_MemberFunction<net_Client>("cl", "say", this, &net_Client::Say));
}

net_Client::~net_Client() {
  // Each slot is also nulled, so no pointer to a destroyed object is left behind.
  for (net_ClientObject*& object : m_Objects) {
    delete object;
    object = nullptr;
  }
  delete m_pOutput;
  m_pOutput = nullptr;
  con_Console::Get()->RemoveZone("cl");
  // Only the published instance clears the pointer, so destroying an older client leaves a newer
  // one published.
  if (s_pClient == this) s_pClient = nullptr;
}

net_Client* net_Client::Get() { return s_pClient; }

void net_Client::ForgetMachine() { s_pClient = nullptr; }

void net_Client::SetHandler(int type, Handler handler) {
  // An out-of-range type is ignored.
  if (type >= 0 && type < kNetHandlerCount) m_Handlers[type] = handler;
}

int net_Client::SendToServer(int flag, const net_Message& message) {
  return m_pTransport->Send(flag, message);
}

void net_Client::Update(float dt) {
  if (!m_Connected) return;
  for (int id : m_ControlledIds) {
    if (net_ClientObject* object = GetObject(id)) object->Update(dt);
  }
  // Records the objects write during their updates leave in this same frame's send. The area is
  // cleared only after sending, and stays untouched while the client is not connected.
  if (!m_pOutput->IsEmpty()) {
    m_pTransport->Send(1, *m_pOutput);
    m_pOutput->Clear();
  }
}

void net_Client::Receive() {
  if (!m_Connected) return;
  net_MessageReader reader;
  m_pTransport->Receive(reader);
  Dispatch(reader);
}

void net_Client::Dispatch(net_MessageReader& reader) { net_Walk::Run(reader, *this, m_Handlers); }

int net_Client::QuickConnect(int, char**) {
  // Without a server list the name passed is null.
  if (m_pTransport->Connect(m_pServerList != nullptr ? m_pServerList->Name() : nullptr) != 0) m_Connected = 1;
  return 0;
}

int net_Client::Connect(int argc, char** argv) {
  int opened;
  if (m_pServerList == nullptr || m_pServerList->Addresses().empty()) {
    // No server found yet: connect to the address given, if any.
    if (argc < 2) return 0;
    // mend: the argument was copied into the 16-byte address without a bound, so a
    // longer one wrote past it. An address of more than 15 characters is refused.
    if (std::strlen(argv[1]) >= sizeof(net_Address::text)) {
      std::printf("cl connect: address '%s' is longer than %d characters\n", argv[1],
                  net_Address::kSize - 1);
      return 0;
    }
    net_Address address = {};
    std::strcpy(address.text, argv[1]);
    opened = m_pTransport->Open(&address);
  } else {
    // The transport that found the servers becomes the client's, once.
    if (m_pServerList->Found()) {
      m_pServerList->SetFound(0);
      net_ClientTransport* found = m_pServerList->Transport();
      m_pServerList->SetTransport(m_pTransport);
      m_pTransport = found;
    }
    opened = m_pTransport->Open(&m_pServerList->Addresses().front());
  }
  if (opened != 0) m_Connected = 1;
  return 0;
}

int net_Client::Say(int, char**) { return 0; }

float net_Client::GetTime() {
  const float reading = sys_FrameTimer::GetTime();
  // The clock grows only by readings taken while unpaused, but the last reading is updated either
  // way, so paused time is dropped. For example, readings of 10.0 and then 12.5 across a pause
  // leave the clock unchanged.
  if (!m_Paused) m_Clock += reading - m_LastReading;
  m_LastReading = reading;
  return m_Clock;
}

void net_Client::SetPaused(int value) {
  m_Paused = value;
  // Unpausing takes a fresh reading, so the time since the last GetTime is not counted.
  if (value == 0) m_LastReading = sys_FrameTimer::GetTime();
}

int net_Client::SetObject(int id, net_ClientObject* object) {
  if (id < 0 || id >= kObjectSlots) return 0;
  m_Objects[id] = object;
  return 1;
}

void net_Client::OnWelcome(net_MessageReader& reader) {
  m_ClientIndex = reader.ReadInt();
  // The acknowledgement is sent at once with flag 0, instead of waiting in the output area for the
  // next Update.
  net_Message* ack = new net_Message;
  ack->Begin();
  ack->WriteType(msg_ClientAck);
  ack->WriteInt(m_ClientIndex);
  ack->End();
  SendToServer(0, *ack);
  delete ack;
}

void net_Client::OnDisconnected(net_MessageReader&) { m_Connected = 0; }

void net_Client::OnText(net_MessageReader& reader) {
  char text[256];
  // Reading the string moves the reader past it, even though the text is then dropped.
  reader.ReadString(text, sizeof text);
}
