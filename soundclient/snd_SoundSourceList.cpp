/*
 * Holds the sound sources in a doubly linked ring whose sentinel is head and tail at once, so no
 * step has to test for null. Sources join the ring from their constructors and leave it from their
 * destructors. UpdateAll walks the ring once a frame, then sends the game time and a flush to the
 * sound interface.
 */
#include "soundclient/snd_SoundSourceList.h"

#include "soundclient/snd_Interface.h"
#include "soundclient/snd_SoundSource.h"

namespace {

snd_SoundSourceList* s_pList = nullptr;

// Null until SetRaceClock is called, and UpdateAll sends 0 while it is null.
float (*s_RaceClock)() = nullptr;

}  // namespace

snd_SoundSourceList* snd_SoundSourceList::Get() {
  if (s_pList == nullptr) s_pList = new snd_SoundSourceList;
  return s_pList;
}

void snd_SoundSourceList::Destroy() {
  delete s_pList;
  s_pList = nullptr;
}

void snd_SoundSourceList::StartUp() { s_pList = nullptr; }

snd_SoundSourceList::snd_SoundSourceList() : m_Sentinel{&m_Sentinel, &m_Sentinel, nullptr} {}

snd_SoundSourceList::~snd_SoundSourceList() {
  while (m_Sentinel.pNext != &m_Sentinel) {
    Node* node = m_Sentinel.pNext;
    m_Sentinel.pNext = node->pNext;
    delete node;
  }
}

void snd_SoundSourceList::Add(snd_SoundSource* source) {
  // The node goes between the old tail and the sentinel; on an empty ring both of these are the
  // sentinel.
  Node* node = new Node{&m_Sentinel, m_Sentinel.pPrev, source};
  m_Sentinel.pPrev->pNext = node;
  m_Sentinel.pPrev = node;
}

void snd_SoundSourceList::Remove(snd_SoundSource* source) {
  for (Node* node = m_Sentinel.pNext; node != &m_Sentinel; node = node->pNext) {
    if (node->pSource != source) continue;
    node->pPrev->pNext = node->pNext;
    node->pNext->pPrev = node->pPrev;
    delete node;
    return;
  }
}

void snd_SoundSourceList::UpdateAll() {
  // The next node is taken before each Update, so a source may remove itself.
  for (Node* node = m_Sentinel.pNext; node != &m_Sentinel;) {
    Node* next = node->pNext;
    node->pSource->Update();
    node = next;
  }
  snd_Interface* sound = snd_Interface::Get();
  // Truncates toward zero: a clock of 12.9 seconds sends 12.
  sound->SetGameTime(static_cast<int>(s_RaceClock != nullptr ? s_RaceClock() : 0.0f));
  sound->Flush();
}

void snd_SoundSourceList::SetRaceClock(float (*clock)()) { s_RaceClock = clock; }

int snd_SoundSourceList::Count() const {
  int count = 0;
  for (const Node* node = m_Sentinel.pNext; node != &m_Sentinel; node = node->pNext) ++count;
  return count;
}
