// The race's manager of track-mark strips (fx_MarkStrip): ribbons of quads, 0.37 wide,
// laid behind the wheels and fading in as they are laid. It owns the shared pool of
// strip segments (nodes), keeps the registered strips and takes every node back when a
// race restarts. A renderable of layer 16 (its own draw does nothing: each segment
// carries its own draw operation). Made with the race assets or by the first client car;
// deleted with the race assets.
//
// Nothing in the race allocates the node pool or lays segments yet, so the strips stay
// empty; the lists, the reclaiming and each strip's rebuild of its changed segments are
// here for when segments are laid.
#pragma once

#include <cstdint>
#include <vector>

#include "core/maths/Matrix44.h"
#include "render/scene/scn_Renderable.h"

struct fx_NodeList;

// One strip segment: its place and forward direction, links in its owner's list, the
// segment it continues, its draw operation and its packet's six positions and colours.
struct fx_Node {
  Vec4 position{};
  Vec4 direction{0.0f, 0.0f, 1.0f, 0.0f};
  int firstOfRun = 0;
  fx_Node* next = nullptr;
  fx_Node* previous = nullptr;
  fx_Node* preceding = nullptr;
  int drawsPacket = 0;  // the draw operation: 0 nothing, 1 call the node's packet
  Vec4 vertices[6] = {};
  std::uint32_t colours[6] = {};
  fx_Node* freeNext = nullptr;
  fx_Node* freePrevious = nullptr;
  int inFree = 0;
  fx_NodeList* owner = nullptr;
};

// A node list: the manager's free pool and each strip's segments.
struct fx_NodeList {
  fx_Node* head = nullptr;
  fx_Node* tail = nullptr;
  fx_Node* freeHead = nullptr;
  fx_Node* freeTail = nullptr;
  int changed = 0;
  int freeCount = 0;
  int count = 0;

  void Append(fx_Node* node);
  // Unlinks the head (the next node becomes the head and starts a run).
  fx_Node* UnlinkHead();
  // Appends to the free chain.
  void AppendFree(fx_Node* node);
  // Takes node out of the free chain (when it is in it) and out of its owner list.
  void TakeFromFree(fx_Node* node);
  // Takes node out of the free chain only.
  void UnlinkFree(fx_Node* node);
};

class fx_MarkStrip;

class fx_ListManager : public scn_Renderable {
 public:
  static constexpr int kLayer = 16;

  static fx_ListManager* Get();
  static fx_ListManager* Made();
  static void Destroy();
  static void ForgetMachine();

  void Register(fx_MarkStrip* strip);
  void Unregister(fx_MarkStrip* strip);
  // Every node of every registered strip goes back to the free pool.
  void ReclaimAll();
  // The nodes of one strip go back to the free pool.
  void Reclaim(fx_MarkStrip* strip);
  void Draw() override {}

  fx_NodeList& Pool() { return m_Pool; }
  const std::vector<fx_MarkStrip*>& Strips() const { return m_Strips; }

 private:
  fx_ListManager();
  ~fx_ListManager() override;

  fx_NodeList m_Pool;
  fx_Node* m_pNodes = nullptr;  // the node array, when one is made
  std::vector<fx_MarkStrip*> m_Strips;
};
