/*
 * Turns a Landscape into its byte files. Each root's leaves are grouped into a quadtree by the
 * middles of their boxes in x and z. The tree is then written into one blob as tree headers, node
 * tables, per-corner box tables, leaf packets and texture lists, with offsets patched into earlier
 * bytes once they are known. Files::header points at the tree headers, and the textures follow as
 * a third part, with the lights after them unless they go to a separate lit file. Words are
 * little-endian, and every table but the texture lists starts on a 16-byte boundary.
 */
#include "tools/landscape/LandscapeWriter.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace landscape {

namespace {

constexpr std::uint32_t kMagic = 0x45525453;  // "STRE"
constexpr int kTreeHeaderBytes = 48;
constexpr int kMaxDepth = 32;  // the reader refuses a deeper walk
constexpr std::uint32_t kTex1Entry = 64;

// Starts inverted, so the first point or box added sets both bounds; a box given nothing stays
// inverted, as node 0's does.
struct Box {
  float min[3] = {1e30f, 1e30f, 1e30f};
  float max[3] = {-1e30f, -1e30f, -1e30f};
  void Add(const Box& b) {
    for (int k = 0; k < 3; ++k) {
      min[k] = std::min(min[k], b.min[k]);
      max[k] = std::max(max[k], b.max[k]);
    }
  }
};

Box BoxOf(const Leaf& leaf) {
  Box b;
  for (const model::Triangle& t : leaf.triangles) {
    for (const model::Vertex& v : t.v) {
      const float p[3] = {v.x, v.y, v.z};
      for (int k = 0; k < 3; ++k) {
        b.min[k] = std::min(b.min[k], p[k]);
        b.max[k] = std::max(b.max[k], p[k]);
      }
    }
  }
  return b;
}

// A child of 0 means no child, because node 0 of every tree is the empty node; leaf indexes the
// root's leaf vector.
struct Node {
  int kind = 0;  // 0 empty, 1 inner, 2 leaf, 3 sorted leaf
  int children[4] = {0, 0, 0, 0};
  int leaf = -1;
  Box box;
};

// Builds the subtree of the leaves (indices), returning its node index.
int Build(std::vector<Node>& nodes, const std::vector<Leaf>& leaves, const std::vector<Box>& boxes,
          std::vector<int> members, int depth) {
  // Depth counts from 0, so at most 33 levels are accepted.
  if (depth > kMaxDepth) throw std::invalid_argument("landscape: a tree is deeper than the reader walks");
  const int index = static_cast<int>(nodes.size());
  nodes.emplace_back();
  if (members.size() == 1) {
    const int l = members[0];
    nodes[static_cast<std::size_t>(index)].kind = leaves[static_cast<std::size_t>(l)].sorted ? 3 : 2;
    nodes[static_cast<std::size_t>(index)].leaf = l;
    nodes[static_cast<std::size_t>(index)].box = boxes[static_cast<std::size_t>(l)];
    return index;
  }
  Box all;
  for (int m : members) all.Add(boxes[static_cast<std::size_t>(m)]);
  const float midX = 0.5f * (all.min[0] + all.max[0]), midZ = 0.5f * (all.min[2] + all.max[2]);
  std::array<std::vector<int>, 4> quarters;
  for (int m : members) {
    const Box& b = boxes[static_cast<std::size_t>(m)];
    // Bit 0 is set by x and bit 1 by z: a middle right of midX but before midZ goes to quarter 1.
    const int q = (0.5f * (b.min[0] + b.max[0]) >= midX ? 1 : 0) | (0.5f * (b.min[2] + b.max[2]) >= midZ ? 2 : 0);
    quarters[static_cast<std::size_t>(q)].push_back(m);
  }
  // Leaves whose middles coincide all fall in one quarter: split them by order instead.
  for (const auto& q : quarters) {
    if (q.size() == members.size()) {
      for (auto& r : quarters) r.clear();
      // With 5 members this gives quarters 0,0,1,2,3; with 2 members it gives 0 and 2. Any two or
      // more members reach at least two quarters, so each recursion shrinks its set.
      for (std::size_t i = 0; i < members.size(); ++i) quarters[i * 4 / members.size()].push_back(members[i]);
      break;
    }
  }
  nodes[static_cast<std::size_t>(index)].kind = 1;
  nodes[static_cast<std::size_t>(index)].box = all;
  for (int k = 0; k < 4; ++k) {
    if (quarters[static_cast<std::size_t>(k)].empty()) continue;
    const int child = Build(nodes, leaves, boxes, quarters[static_cast<std::size_t>(k)], depth + 1);
    nodes[static_cast<std::size_t>(index)].children[k] = child;
  }
  return index;
}

// Node 0 is always the empty node, and nodes follow in preorder, so a non-empty tree's root is
// node 1.
std::vector<Node> Tree(const std::vector<Leaf>& leaves) {
  std::vector<Node> nodes(1);  // node 0: empty
  if (leaves.empty()) return nodes;
  std::vector<Box> boxes;
  for (const Leaf& l : leaves) {
    // A leaf without triangles would keep an inverted box and give no quarter a middle.
    if (l.triangles.empty()) throw std::invalid_argument("landscape: a leaf without triangles");
    boxes.push_back(BoxOf(l));
  }
  std::vector<int> members(leaves.size());
  std::iota(members.begin(), members.end(), 0);
  Build(nodes, leaves, boxes, members, 0);
  return nodes;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutFloat(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  Put32(out, u);
}
void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Align(std::vector<std::uint8_t>& out, std::size_t to) {
  while (out.size() % to != 0) out.push_back(0);
}

// Corner j of a box, in the frustum's numbering.
void PutCorner(std::vector<std::uint8_t>& out, const Box& b, int j) {
  static constexpr bool kMaxX[8] = {true, false, false, true, true, false, false, true};
  static constexpr bool kMaxY[8] = {true, true, false, false, true, true, false, false};
  static constexpr bool kMaxZ[8] = {true, true, true, true, false, false, false, false};
  PutFloat(out, kMaxX[j] ? b.max[0] : b.min[0]);
  PutFloat(out, kMaxY[j] ? b.max[1] : b.min[1]);
  PutFloat(out, kMaxZ[j] ? b.max[2] : b.min[2]);
  // The w of 1 makes each corner 16 bytes, so the corner tables keep the 16-byte alignment.
  PutFloat(out, 1.0f);
}

// A leaf's packet: its textures selected in the landscape's order, each named by its
// index in the landscape's table; and its texture list (1-based, ended by 0).
std::vector<std::uint8_t> LeafPacket(const Leaf& leaf, int textureCount, std::vector<std::uint8_t>* list) {
  std::vector<int> used;
  for (const model::Triangle& t : leaf.triangles) {
    if (t.texture < -1 || t.texture >= textureCount)
      throw std::invalid_argument("landscape: a triangle's texture is outside the landscape's textures");
    if (t.texture >= 0 && std::find(used.begin(), used.end(), t.texture) == used.end()) used.push_back(t.texture);
  }
  // Sorting keeps the references in the landscape's order. For example, triangles using 7, 2, 7
  // give used {2, 7}, remap 7 to 1 and 2 to 0, and give the list 3, 8, 0.
  std::sort(used.begin(), used.end());
  model::Geometry g;
  for (int u : used) g.textures.push_back(std::to_string(u));
  g.triangles = leaf.triangles;
  for (model::Triangle& t : g.triangles) {
    // A texture of -1 stays untextured.
    if (t.texture >= 0)
      t.texture = static_cast<int>(std::find(used.begin(), used.end(), t.texture) - used.begin());
  }
  model::ListOptions options;
  options.stageMode = model::kStageAll;
  options.normals = false;
  options.managed = false;
  options.endWithRet = true;
  options.references = used;
  // K = -4 levels: the scenery's pictures keep their finest levels to a hundred metres or
  // so, where entry 0 would blur them to their coarsest a few metres off.
  options.tex1Entry = kTex1Entry;
  list->clear();
  // The list is 1-based so that 0 can end it; the check in Write keeps u+1 within a byte.
  for (int u : used) list->push_back(static_cast<std::uint8_t>(u + 1));
  list->push_back(0);
  return model::CompileList(g, options);
}

}  // namespace

// The count includes the empty node 0.
int NodeCount(const std::vector<Leaf>& leaves) { return static_cast<int>(Tree(leaves).size()); }

// Gives the parts back to back in the order header, blob, textures.
std::vector<std::uint8_t> Files::Single() const {
  std::vector<std::uint8_t> out = header;
  out.insert(out.end(), blob.begin(), blob.end());
  out.insert(out.end(), textures.begin(), textures.end());
  return out;
}

Files Write(const Landscape& landscape) {
  const int textureCount = static_cast<int>(landscape.textures.size());
  if (textureCount > 255) throw std::invalid_argument("landscape: more than 255 textures");
  Files files;
  std::vector<std::uint8_t>& blob = files.blob;
  std::array<std::vector<Node>, kRootCount> trees;
  for (int r = 0; r < kRootCount; ++r) trees[static_cast<std::size_t>(r)] = Tree(landscape.trees[static_cast<std::size_t>(r)]);

  // Each 48-byte tree header holds the magic at 0, the node table offset at 4, the last node index
  // at 8, and the eight corner table offsets from 16 to 47. All offsets are from the blob's start.
  blob.assign(static_cast<std::size_t>(kRootCount * kTreeHeaderBytes), 0);
  std::vector<std::pair<std::size_t, const Leaf*>> leafNodes;  // (node's byte offset, leaf)
  for (int r = 0; r < kRootCount; ++r) {
    const std::vector<Node>& nodes = trees[static_cast<std::size_t>(r)];
    const std::size_t header = static_cast<std::size_t>(r * kTreeHeaderBytes);
    const std::uint32_t last = static_cast<std::uint32_t>(nodes.size() - 1);
    Set32(blob, header, kMagic);
    Set32(blob, header + 8, last);
    Align(blob, 16);
    Set32(blob, header + 4, static_cast<std::uint32_t>(blob.size()));
    for (const Node& n : nodes) {
      const std::size_t at = blob.size();
      Put32(blob, static_cast<std::uint32_t>(n.kind));
      Put32(blob, 0);
      if (n.kind == 1) {
        // Packs two child indices into each word, 16 bits per index.
        Put32(blob, static_cast<std::uint32_t>(n.children[0]) | static_cast<std::uint32_t>(n.children[1]) << 16);
        Put32(blob, static_cast<std::uint32_t>(n.children[2]) | static_cast<std::uint32_t>(n.children[3]) << 16);
      } else {
        // Words 8 and 12 of a leaf node are patched later with its packet and list offsets.
        Put32(blob, 0);
        Put32(blob, 0);
        if (n.kind >= 2)
          leafNodes.push_back({at, &landscape.trees[static_cast<std::size_t>(r)][static_cast<std::size_t>(n.leaf)]});
      }
    }
    // A tree with only node 0 gets no corner tables, and its corner offsets stay 0.
    if (last > 0) {
      for (int j = 0; j < 8; ++j) {
        Set32(blob, header + 16 + 4 * static_cast<std::size_t>(j), static_cast<std::uint32_t>(blob.size()));
        // Table j holds corner j of every node in node order, so entry i belongs to node i.
        for (const Node& n : nodes) PutCorner(blob, n.box, j);
      }
    }
  }
  std::vector<std::vector<std::uint8_t>> lists;
  // Packets follow leafNodes: roots in order, and nodes in preorder within each root.
  for (const auto& [at, leaf] : leafNodes) {
    std::vector<std::uint8_t> list;
    const std::vector<std::uint8_t> packet = LeafPacket(*leaf, textureCount, &list);
    Align(blob, 16);
    Set32(blob, at + 8, static_cast<std::uint32_t>(blob.size()));
    blob.insert(blob.end(), packet.begin(), packet.end());
    lists.push_back(std::move(list));
  }
  // All lists go after all packets, unaligned, and the blob is padded only once at the end.
  for (std::size_t i = 0; i < leafNodes.size(); ++i) {
    Set32(blob, leafNodes[i].first + 12, static_cast<std::uint32_t>(blob.size()));
    blob.insert(blob.end(), lists[i].begin(), lists[i].end());
  }
  Align(blob, 16);

  // The header holds 1, the blob size, the texture count, and then each root's tree header offset.
  Put32(files.header, 1);
  Put32(files.header, static_cast<std::uint32_t>(blob.size()));
  Put32(files.header, static_cast<std::uint32_t>(textureCount));
  for (int r = 0; r < kRootCount; ++r) Put32(files.header, static_cast<std::uint32_t>(r * kTreeHeaderBytes));

  for (const Texture& t : landscape.textures) {
    const std::vector<std::uint8_t> bytes = texture::EmbeddedBytes(t.name, t.slot, true, t.picture);
    files.textures.insert(files.textures.end(), bytes.begin(), bytes.end());
  }
  const std::vector<std::uint8_t> lit = model::LitFileBytes(landscape.lights);
  // Inline lights are placed right after the embedded textures; otherwise they go into the
  // separate lit file.
  if (landscape.lightsInline)
    files.textures.insert(files.textures.end(), lit.begin(), lit.end());
  else
    files.lit = lit;
  return files;
}

}  // namespace landscape
