/*
 * Keeps one shared manager, made on first Get, and the linked node lists that the manager and its
 * strips use. A node sits in at most one owner list through next and previous, and separately in a
 * free chain through freeNext and freePrevious, with inFree marking membership. Reclaim moves a
 * strip's nodes onto the pool's owner list and takes them out of the free chain. Made returns the
 * manager without creating it, and ForgetMachine clears the pointer without deleting.
 */
#include "game/car/fx_ListManager.h"

#include <algorithm>

#include "game/car/fx_MarkStrip.h"

namespace {

// Set by Get, deleted and cleared by Destroy, and only cleared by ForgetMachine.
fx_ListManager* s_pManager = nullptr;

}  // namespace

// Appends at the tail and sets the owner; changed tells the owning strip to rebuild.
void fx_NodeList::Append(fx_Node* node) {
  node->next = nullptr;
  node->previous = tail;
  node->owner = this;
  if (tail != nullptr) {
    tail->next = node;
  } else {
    head = node;
  }
  tail = node;
  changed = 1;
  ++count;
}

// Returns null on an empty list and leaves the node's free-chain links alone; the node's draw
// operation is cleared.
fx_Node* fx_NodeList::UnlinkHead() {
  fx_Node* node = head;
  if (node == nullptr) return nullptr;
  head = node->next;
  if (head != nullptr) {
    head->previous = nullptr;
    head->firstOfRun = 1;
  } else {
    tail = nullptr;
  }
  node->next = node->previous = nullptr;
  node->drawsPacket = 0;
  node->owner = nullptr;
  changed = 1;
  --count;
  return node;
}

void fx_NodeList::AppendFree(fx_Node* node) {
  node->freeNext = nullptr;
  node->freePrevious = freeTail;
  if (freeTail != nullptr) {
    freeTail->freeNext = node;
  } else {
    freeHead = node;
  }
  freeTail = node;
  node->inFree = 1;
  ++freeCount;
}

// Does nothing when the node is outside the free chain, so freeCount drops only for real removals.
void fx_NodeList::UnlinkFree(fx_Node* node) {
  if (!node->inFree) return;
  if (node->freePrevious != nullptr) {
    node->freePrevious->freeNext = node->freeNext;
  } else {
    freeHead = node->freeNext;
  }
  if (node->freeNext != nullptr) {
    node->freeNext->freePrevious = node->freePrevious;
  } else {
    freeTail = node->freePrevious;
  }
  node->freeNext = node->freePrevious = nullptr;
  node->inFree = 0;
  --freeCount;
}

// A node with no owner is only taken out of the free chain.
void fx_NodeList::TakeFromFree(fx_Node* node) {
  UnlinkFree(node);
  // Out of its owner list; the node after it starts a run when this one did.
  if (fx_NodeList* list = node->owner) {
    if (node->previous != nullptr) {
      node->previous->next = node->next;
    } else {
      list->head = node->next;
    }
    if (node->next != nullptr) {
      node->next->previous = node->previous;
      if (node->firstOfRun) node->next->firstOfRun = 1;
    } else {
      list->tail = node->previous;
    }
    list->changed = 1;
    --list->count;
  }
  node->next = node->previous = nullptr;
  node->owner = nullptr;
}

fx_ListManager* fx_ListManager::Get() {
  if (s_pManager == nullptr) s_pManager = new fx_ListManager;
  return s_pManager;
}

fx_ListManager* fx_ListManager::Made() { return s_pManager; }

void fx_ListManager::Destroy() {
  delete s_pManager;
  s_pManager = nullptr;
}

void fx_ListManager::ForgetMachine() { s_pManager = nullptr; }

fx_ListManager::fx_ListManager() : scn_Renderable(kLayer) {}

fx_ListManager::~fx_ListManager() {
  // Strips' nodes go back to the pool before the pool is emptied, so no node keeps an owner inside
  // this object once the node array is deleted.
  for (fx_MarkStrip* strip : m_Strips) Reclaim(strip);
  while (fx_Node* node = m_Pool.UnlinkHead()) node->owner = nullptr;
  delete[] m_pNodes;
  std::vector<fx_MarkStrip*>().swap(m_Strips);
}

void fx_ListManager::Register(fx_MarkStrip* strip) { m_Strips.push_back(strip); }

void fx_ListManager::Unregister(fx_MarkStrip* strip) {
  m_Strips.erase(std::remove(m_Strips.begin(), m_Strips.end(), strip), m_Strips.end());
}

// Nodes move head first, so they keep their order at the pool's tail; each also leaves the free
// chain, and the pool is marked changed.
void fx_ListManager::Reclaim(fx_MarkStrip* strip) {
  fx_NodeList& nodes = strip->Nodes();
  while (fx_Node* node = nodes.UnlinkHead()) {
    m_Pool.UnlinkFree(node);
    m_Pool.Append(node);
  }
}

void fx_ListManager::ReclaimAll() {
  for (fx_MarkStrip* strip : m_Strips) Reclaim(strip);
}
