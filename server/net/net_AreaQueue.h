// A queue of sent message areas: one direction of the loopback. Each element holds a
// heap copy of one area's committed entries (without the end marker) and their count;
// elements are appended at the tail and taken from the head of a doubly linked ring
// with a sentinel.
#pragma once

#include <cstdint>

class net_Message;
class net_MessageReader;

class net_AreaQueue {
 public:
  net_AreaQueue();
  ~net_AreaQueue();
  net_AreaQueue(const net_AreaQueue&) = delete;
  net_AreaQueue& operator=(const net_AreaQueue&) = delete;

  // Appends a copy of the message's first `used` bytes.
  void Append(const net_Message& message);
  // Hands the reader every queued area, oldest first, read back to back as one run of
  // entries, and empties the queue. False, leaving the reader untouched, when the
  // queue is empty.
  bool TakeAll(net_MessageReader& reader);
  // Discards every queued area with its copy.
  void Clear();

  bool IsEmpty() const { return m_Sentinel.pNext == &m_Sentinel; }
  int Count() const;

 private:
  struct Element {
    Element* pNext;
    Element* pPrev;
    std::uint8_t* pData;
    int size;
  };
  void Unlink(Element* element);

  Element m_Sentinel;
};
