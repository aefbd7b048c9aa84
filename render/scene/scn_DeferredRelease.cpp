/*
 * Implements the three-list release ring. Scene_FreeAfterFrame creates the list object on first
 * use and queues a holder in the current list. Each Update advances the index and deletes the
 * holders in that list, and their destructors free the blocks.
 */
#include "render/scene/scn_DeferredRelease.h"

#include <new>

namespace {
// Render layer 29, "Debug": updated by every asynchronous scene update.
constexpr s32 kDeferredReleaseLayer = 29;

scn_DeferredRelease* s_List = nullptr;
}  // namespace

scn_DeferredRelease::BlockHolder::~BlockHolder() { ::operator delete(m_pBlock); }

scn_DeferredRelease::scn_DeferredRelease() : scn_SceneObject(kDeferredReleaseLayer) {}

scn_DeferredRelease::~scn_DeferredRelease() = default;

void scn_DeferredRelease::Update() {
  // The index advances before the freeing, so a block added at index 1 is freed on the third
  // update, when the index goes 2, 0, then 1.
  m_CurrentIndex = (m_CurrentIndex + 1) % 3;
  std::vector<Holder*>& list = m_Lists[m_CurrentIndex];
  for (Holder* holder : list) delete holder;
  list.clear();
}

void scn_DeferredRelease::Add(void* block) { m_Lists[m_CurrentIndex].push_back(new BlockHolder(block)); }

scn_DeferredRelease* scn_DeferredRelease::Instance() { return s_List; }

void scn_DeferredRelease::ForgetMachine() { s_List = nullptr; }

int Scene_FreeAfterFrame(void* block) {
  if (!block) return 0;
  if (!s_List) s_List = new scn_DeferredRelease;
  s_List->Add(block);
  return 1;
}

void Scene_FlushFreeList() {
  if (!s_List) return;
  // Three steps visit every list once, so every holder is freed before the object, whose
  // destructor frees only the lists' storage.
  for (int i = 0; i < 3; ++i) s_List->Update();
  delete s_List;
  s_List = nullptr;
}
