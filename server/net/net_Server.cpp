#include "server/net/net_Server.h"

#include <cmath>
#include <cstdio>

#include "core/console/con_Console.h"
#include "core/console/con_Function.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/net/net_Object.h"
#include "server/net/net_ServerTransport.h"

namespace {

net_Server* s_pServer = nullptr;

constexpr int kClientNameSize = 16;
constexpr int kTextSize = 256;

}  // namespace

net_Server::net_Server(net_ServerTransport* transport, const char* address, const char* name,
                       int maxPlayers, int flag)
    : m_pTransport(transport), m_Flag(flag) {
  s_pServer = this;
  for (Handler& handler : m_Handlers) handler = &net_Server::OnEmpty;
  m_Handlers[1] = &net_Server::OnEmpty;
  m_Handlers[msg_Connect] = &net_Server::OnConnect;
  m_Handlers[msg_ClientAck] = &net_Server::OnAck;
  m_Handlers[4] = &net_Server::OnEmpty;
  m_Handlers[msg_Disconnect] = &net_Server::OnDisconnect;
  m_Handlers[msg_Say] = &net_Server::OnSay;
  m_pTransport->Open(address, name, maxPlayers);
  con_Console* console = con_Console::Get();
  console->Add(new con_MemberFunction<net_Server>("sv", "status", this, &net_Server::CmdStatus));
  console->Add(new con_MemberFunction<net_Server>("sv", "say", this, &net_Server::CmdSay));
}

net_Server::~net_Server() {
  delete m_pTransport;
  m_pTransport = nullptr;
  for (int i = 0; i < m_MaxClients; ++i) RemoveClient(i);
  con_Console::Get()->RemoveZone("sv");
  if (s_pServer == this) s_pServer = nullptr;
}

net_Server* net_Server::Get() { return s_pServer; }

void net_Server::ForgetMachine() { s_pServer = nullptr; }

void net_Server::SetHandler(int type, Handler handler) {
  if (type >= 0 && type < kNetHandlerCount) m_Handlers[type] = handler;
}

void net_Server::Frame() {
  for (int i = 0; i < m_MaxClients; ++i) {
    net_ClientSlot& slot = m_Clients[i];
    if (!slot.active || slot.pArea->IsEmpty()) continue;
    m_pTransport->Send(slot.index, slot.address, 1, *slot.pArea);
    slot.pArea->Clear();
  }
}

int net_Server::AddClient(std::uint64_t address) {
  for (int i = 0; i < m_MaxClients; ++i) {
    net_ClientSlot& slot = m_Clients[i];
    if (slot.active) continue;
    ++m_ClientCount;
    slot.index = i;
    slot.active = 1;
    slot.address = address;
    slot.pName = new char[kClientNameSize];
    std::snprintf(slot.pName, kClientNameSize, "Client %d", i);
    slot.pArea = new net_Message;
    return i;
  }
  return kNoClient;
}

void net_Server::RemoveClient(int index) {
  if (index < 0 || index >= m_MaxClients) return;
  net_ClientSlot& slot = m_Clients[index];
  if (!slot.active) return;
  --m_ClientCount;
  slot.active = 0;
  slot.index = 0;
  slot.address = 0;
  delete[] slot.pName;
  slot.pName = nullptr;
  delete slot.pArea;
  slot.pArea = nullptr;
}

const net_ClientSlot* net_Server::ClientSlot(int index) const {
  if (index < 0 || index >= m_MaxClients) return nullptr;
  return &m_Clients[index];
}

net_Message* net_Server::ClientArea(int index) const {
  const net_ClientSlot* slot = ClientSlot(index);
  return slot != nullptr && slot->active ? slot->pArea : nullptr;
}

int net_Server::RegisterObject(net_Object* object, int limit) {
  if (limit > kObjectSlots) limit = kObjectSlots;
  for (int i = 0; i < kObjectSlots; ++i) {
    if (m_Objects[i] == object) return i;
  }
  for (int i = 0; i < limit; ++i) {
    if (m_Objects[i] == nullptr) {
      m_Objects[i] = object;
      return i;
    }
  }
  return -1;
}

int net_Server::SetObject(int index, net_Object* object) {
  if (index < 0 || index >= kObjectSlots) return 0;
  m_Objects[index] = object;
  return 1;
}

void net_Server::ClearObject(int index) {
  if (index >= 0 && index < kObjectSlots) m_Objects[index] = nullptr;
}

int net_Server::SendTo(int client, int flag, const net_Message& message) {
  const net_ClientSlot* slot = ClientSlot(client);
  if (slot == nullptr || !slot->active) return 0;
  return m_pTransport->Send(client, slot->address, flag, message);
}

void net_Server::Broadcast(int flag, const net_Message& message) {
  if (message.IsEmpty()) return;
  for (int i = 0; i < m_MaxClients; ++i) {
    const net_ClientSlot& slot = m_Clients[i];
    if (slot.active) m_pTransport->Send(i, slot.address, flag, message);
  }
}

void net_Server::Receive() {
  net_MessageReader reader;
  m_pTransport->Receive(reader);
  Dispatch(reader);
}

void net_Server::Dispatch(net_MessageReader& reader) { net_Walk::Run(reader, *this, m_Handlers); }

void net_Server::ClearBuffers() {
  for (int i = 0; i < m_MaxClients; ++i) {
    net_ClientSlot& slot = m_Clients[i];
    if (slot.active && !slot.pArea->IsEmpty()) slot.pArea->Clear();
  }
}

// mend: the clock was a float that each step increased by 0.016666668 s; the rounding
// of each addition piled up, so the clock read 1802.45 s after 1800 s of steps and
// 7183.14 s after 7200 s, and every lap and sector time taken from it was off by up to
// 0.4 per cent. The clock is now a count of steps, read as seconds by one division, so
// it is exact at every whole second; pausing, setting and comparing work on the count.
float net_Server::StepsToSeconds(std::int64_t steps) {
  return static_cast<float>(static_cast<double>(steps) / kStepsPerSecond);
}

std::int64_t net_Server::SecondsToSteps(float seconds) {
  const double steps = std::floor(static_cast<double>(seconds) * kStepsPerSecond + 0.5);
  if (!(steps > -9.0e15 && steps < 9.0e15)) return 0;  // not a number, or far beyond any race
  return static_cast<std::int64_t>(steps);
}

void net_Server::SetPaused(int flag) {
  if (flag != 0) {
    m_PauseSteps = m_Steps;
  } else {
    m_Steps = m_PauseSteps;
    m_PauseSteps = 0;
  }
}

void net_Server::AdvanceClock() {
  if (!IsPaused()) ++m_Steps;
}

void net_Server::SendTextToAll(const char* text) {
  for (int i = 0; i < m_MaxClients; ++i) {
    net_ClientSlot& slot = m_Clients[i];
    if (!slot.active) continue;
    slot.pArea->Begin();
    slot.pArea->WriteType(msg_Text);
    slot.pArea->WriteString(text);
    slot.pArea->End();
  }
}

void net_Server::OnConnect(net_MessageReader& reader) {
  const std::uint32_t address = static_cast<std::uint32_t>(reader.ReadInt());
  if (m_ClientCount >= m_MaxClients) return;
  const int index = AddClient(address);
  net_Message* area = ClientArea(index);
  if (area == nullptr) return;
  area->Begin();
  area->WriteType(msg_ClientIndex);
  area->WriteInt(index);
  area->End();
}

void net_Server::OnAck(net_MessageReader& reader) { reader.ReadInt(); }

void net_Server::OnDisconnect(net_MessageReader& reader) {
  const int index = reader.ReadInt();
  // mend: the index was used unchecked, so a record naming a slot outside the table or
  // an empty one read a client name that does not exist. Such a record is ignored.
  const net_ClientSlot* slot = ClientSlot(index);
  if (slot == nullptr || !slot->active) return;
  char text[kTextSize];
  std::snprintf(text, sizeof text, "%s disconnected", slot->pName);
  RemoveClient(index);
  SendTextToAll(text);
}

void net_Server::OnSay(net_MessageReader& reader) {
  const int index = reader.ReadInt();
  // mend: the said text was read into 256 bytes without a bound and joined to the
  // client's name in another 256 without one, and the index was not checked. The text
  // is now cut to the buffer, the joined line to 255 characters, and a record naming
  // no active client is ignored.
  char said[kTextSize];
  reader.ReadString(said, sizeof said);
  const net_ClientSlot* slot = ClientSlot(index);
  if (slot == nullptr || !slot->active) return;
  char text[kTextSize];
  // A longer line is cut to the buffer (the check of the result keeps GCC from
  // reporting the cut as a mistake).
  if (std::snprintf(text, sizeof text, "%s: %s", slot->pName, said) < 0) return;
  SendTextToAll(text);
}
