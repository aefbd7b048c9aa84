#include "server/net/net_AreaQueue.h"

#include <cstring>

#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"

net_AreaQueue::net_AreaQueue() : m_Sentinel{&m_Sentinel, &m_Sentinel, nullptr, 0} {}

net_AreaQueue::~net_AreaQueue() { Clear(); }

void net_AreaQueue::Append(const net_Message& message) {
  const int size = message.Used();
  std::uint8_t* copy = size > 0 ? new std::uint8_t[static_cast<std::size_t>(size)] : nullptr;
  if (size > 0) std::memcpy(copy, message.Area(), static_cast<std::size_t>(size));
  Element* element = new Element{&m_Sentinel, m_Sentinel.pPrev, copy, size};
  m_Sentinel.pPrev->pNext = element;
  m_Sentinel.pPrev = element;
}

void net_AreaQueue::Unlink(Element* element) {
  element->pPrev->pNext = element->pNext;
  element->pNext->pPrev = element->pPrev;
}

bool net_AreaQueue::TakeAll(net_MessageReader& reader) {
  if (IsEmpty()) return false;
  Element* head = m_Sentinel.pNext;
  if (head->pNext == &m_Sentinel) {
    // One area: the reader takes the copy itself.
    Unlink(head);
    reader.Take(head->pData, head->size);
    delete head;
    return true;
  }
  // mend: a receive delivered the oldest area and freed every area queued behind it,
  // so a frame's records sent after the connection handshake's immediate
  // acknowledgement were lost with it. Every queued area is now delivered, in order,
  // read back to back.
  int total = 0;
  for (Element* e = head; e != &m_Sentinel; e = e->pNext) total += e->size;
  std::uint8_t* joined = total > 0 ? new std::uint8_t[static_cast<std::size_t>(total)] : nullptr;
  int at = 0;
  while (!IsEmpty()) {
    Element* e = m_Sentinel.pNext;
    Unlink(e);
    if (e->size > 0) std::memcpy(joined + at, e->pData, static_cast<std::size_t>(e->size));
    at += e->size;
    delete[] e->pData;
    delete e;
  }
  reader.Take(joined, total);
  return true;
}

void net_AreaQueue::Clear() {
  while (!IsEmpty()) {
    Element* e = m_Sentinel.pNext;
    Unlink(e);
    delete[] e->pData;
    delete e;
  }
}

int net_AreaQueue::Count() const {
  int count = 0;
  for (const Element* e = m_Sentinel.pNext; e != &m_Sentinel; e = e->pNext) ++count;
  return count;
}
