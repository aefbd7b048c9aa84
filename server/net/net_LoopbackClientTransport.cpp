/*
 * Client end of the loopback: Open posts a msg_Connect record through Send, Send copies a message
 * into the inbound queue, and Receive drains the outbound queue into a reader.
 */
#include "server/net/net_LoopbackClientTransport.h"

#include "server/net/net_AreaQueue.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/net/net_MessageTypes.h"

net_LoopbackClientTransport::net_LoopbackClientTransport(net_AreaQueue* inbound, net_AreaQueue* outbound)
    : m_pInbound(inbound), m_pOutbound(outbound) {}

int net_LoopbackClientTransport::Open(const net_Address*) {
  net_Message* message = new net_Message;
  message->Begin();
  message->WriteType(msg_Connect);
  message->WriteFloat(0.0f);
  message->End();
  Send(0, *message);
  delete message;
  return 1;
}

int net_LoopbackClientTransport::Send(int, const net_Message& message) {
  m_pInbound->Append(message);
  return 1;
}

int net_LoopbackClientTransport::Receive(net_MessageReader& reader) {
  // Frees the last delivery first, so an empty receive leaves the reader at total 0 instead of
  // handing the old data back again.
  reader.Release();
  return m_pOutbound->TakeAll(reader) ? 1 : 0;
}

void net_LoopbackClientTransport::Reset() {
  m_pInbound->Clear();
  m_pOutbound->Clear();
}
