/*
 * Each strip registers itself with the manager when built, creating the manager if needed. When
 * destroyed, it returns its nodes to the manager and unregisters, but only if the manager still
 * exists. Update rebuilds segment packets only after the node list changed. A run's first node
 * draws nothing and only stores its far edge. Every other node builds its far edge from its
 * direction and world up, and takes its near edge from the preceding node.
 */
#include "game/car/fx_MarkStrip.h"

namespace {

// The segment template: the far edge's corners in the node's frame and its first colour.
constexpr Vec4 kLeft{-0.185f, -0.02f, 0.0f, 1.0f};
constexpr Vec4 kRight{0.185f, -0.02f, 0.0f, 1.0f};
// Grey 127 in the low three bytes, alpha 255 in the top byte.
constexpr std::uint32_t kFirstColour = 127u | 127u << 8 | 127u << 16 | 255u << 24;

}  // namespace

fx_MarkStrip::fx_MarkStrip() : scn_SceneObject(fx_ListManager::kLayer), m_pManager(fx_ListManager::Get()) {
  m_pManager->Register(this);
}

fx_MarkStrip::~fx_MarkStrip() {
  // Made, not Get, so destroying a strip after Destroy does not create a new manager.
  if (fx_ListManager* manager = fx_ListManager::Made()) {
    manager->Reclaim(this);
    manager->Unregister(this);
  }
  m_Nodes = fx_NodeList();
}

void fx_MarkStrip::Update() {
  if (!m_Nodes.changed) return;
  m_Nodes.changed = 0;
  for (fx_Node* node = m_Nodes.head; node != nullptr; node = node->next) {
    const Vec4& p = node->position;
    if (node->firstOfRun || node->preceding == nullptr) {
      node->drawsPacket = 0;
      // The far corners in the packets' negated form.
      node->vertices[4] = Vec4{kLeft.x - p.x, kLeft.y - p.y, kLeft.z - p.z, 1.0f};
      node->vertices[5] = Vec4{kRight.x - p.x, kRight.y - p.y, kRight.z - p.z, 1.0f};
      for (std::uint32_t& c : node->colours) c = kFirstColour;
      continue;
    }
    node->drawsPacket = 1;
    Matrix44 frame;
    Matrix44::FromForwardUp(frame, node->direction, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    Vec4 left, right;
    Matrix44::TransformDirection(frame, left, kLeft);
    Matrix44::TransformDirection(frame, right, kRight);
    node->vertices[4] = Vec4{left.x - p.x, left.y - p.y, left.z - p.z, 1.0f};
    node->vertices[5] = Vec4{right.x - p.x, right.y - p.y, right.z - p.z, 1.0f};
    // The near edge continues the preceding segment's far edge: a strip of six.
    const fx_Node* before = node->preceding;
    // Vertices 0 and 1 are the preceding far left and right, 2 is this far left, 3 repeats the
    // preceding far right, and 4 and 5 are this far edge.
    node->vertices[0] = before->vertices[4];
    node->vertices[1] = before->vertices[5];
    node->vertices[2] = node->vertices[4];
    node->vertices[3] = before->vertices[5];
    const std::uint32_t nearColour = before->colours[5];
    std::uint32_t far = node->colours[5];
    // The far alpha comes from this node's last build and rises by 8 per rebuild until it reaches
    // 120 or more: 104, 112, 120, then fixed.
    std::uint32_t alpha = far >> 24;
    if (alpha < 120) alpha += 8;
    far = (far & 0x00FFFFFFu) | (alpha << 24);
    // The near vertices take the preceding far colour, so adjacent segments meet in one colour.
    node->colours[0] = node->colours[1] = node->colours[3] = nearColour;
    node->colours[2] = node->colours[4] = node->colours[5] = far;
  }
}
