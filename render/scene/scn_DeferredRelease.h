// The deferred release list: the one way to free memory that a DMA chain may still
// read.
//
// A chain built during frame c runs during frame c + 1, so a packet it CALLs must
// outlive it. Scene_FreeAfterFrame queues a block in the current one of three lists;
// every asynchronous scene update (one per frame end, after that end's wait for the
// previous chain) advances to the next list and frees what it holds. A block handed
// over is therefore freed at the third frame end after the hand-over.
#pragma once

#include <vector>

#include "platform/ee/eetypes.h"
#include "render/scene/scn_SceneObject.h"

class scn_DeferredRelease : public scn_SceneObject {
 public:
  scn_DeferredRelease();
  // Frees the lists' storage, not the holders in them (flush them first).
  ~scn_DeferredRelease() override;

  // The release step: next list, free everything in it, keep its storage.
  void Update() override;

  void Add(void* block);

  // The list object, null until the first hand-over (tests look at it).
  static scn_DeferredRelease* Instance();
  // host: forgets the list of the previous machine (its memory went with it).
  static void ForgetMachine();

 private:
  // A queued block; deleting the holder frees the block.
  class Holder {
   public:
    Holder() = default;
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    virtual ~Holder() = default;
  };
  class BlockHolder : public Holder {
   public:
    explicit BlockHolder(void* block) : m_pBlock(block) {}
    ~BlockHolder() override;

   private:
    void* m_pBlock;
  };

  s32 m_CurrentIndex = 0;
  std::vector<Holder*> m_Lists[3];
};

// Queues block to be freed at the third frame end from now. Returns 0 for a null
// block (nothing is queued), 1 otherwise.
int Scene_FreeAfterFrame(void* block);
// Frees everything queued at once and deletes the list object; the next hand-over
// makes a new one.
void Scene_FlushFreeList();
