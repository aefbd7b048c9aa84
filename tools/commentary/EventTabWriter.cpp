/*
 * Builds the event table as a flat list of nodes, each added after all its children and any link
 * target, so every reference points to an existing node. Layout fixes the file order: each event's
 * root in event order, then every other node in creation order. Offsets walks that same order to
 * give each node its byte position, a fixed header plus one 32-bit word per child. Write emits the
 * nodes in that order, turning child and link indices into those offsets. PackPhrases and
 * IndexFile write the audio and its offset and size index separately.
 */
#include "tools/commentary/EventTabWriter.h"

#include <stdexcept>
#include <string>

namespace commentary {

namespace {

// Little-endian, lowest byte first: 0x01020304 is written as 04 03 02 01.
void Put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// Any other variable gives 0, which makes Choose refuse it.
int VariableValues(int variable) {
  switch (variable) {
    case snd::kSndVarSubject: return snd::kSndSubjectValues;
    case snd::kSndVarDetail:
    case snd::kSndVarDetail2: return snd::kSndDetailValues;
    case snd::kSndVarTeam: return snd::kSndTeamValues;
    case snd::kSndVarTrack: return snd::kSndTrackValues;
    default: return 0;
  }
}

// Children may only be kNone or nodes already added, so there is never a forward reference. The
// 255 limit matches the one-byte child count Write stores. The new node's handle is its index in
// nodes_.
TreeBuilder::Node TreeBuilder::Add(Item item) {
  for (Node c : item.children)
    if (c != kNone && (c < 0 || c >= static_cast<Node>(nodes_.size())))
      throw std::invalid_argument("tree node " + std::to_string(c) + " does not exist");
  if (item.children.size() > 255) throw std::invalid_argument("a tree node has more than 255 children");
  nodes_.push_back(std::move(item));
  return static_cast<Node>(nodes_.size() - 1);
}

TreeBuilder::Node TreeBuilder::Phrase(int phrase, std::uint32_t parameters) {
  // The index is stored as int16, so -1 through 0x7FFF are the values it can hold.
  if (phrase < -1 || phrase > 0x7FFF) throw std::invalid_argument("phrase index " + std::to_string(phrase));
  return Add({snd::kSndNodePhrase, static_cast<std::int16_t>(phrase), parameters, {}});
}

TreeBuilder::Node TreeBuilder::Choose(int variable, std::vector<Node> children) {
  const int values = VariableValues(variable);
  // Child k answers value k, so fewer children than values would leave a value with none. Extra
  // children are accepted.
  if (values == 0 || static_cast<int>(children.size()) < values)
    throw std::invalid_argument("a choice by variable " + std::to_string(variable) + " has " +
                                std::to_string(children.size()) + " children for its " + std::to_string(values) +
                                " values");
  return Add({snd::kSndNodeChoose, static_cast<std::int16_t>(variable), 0, std::move(children)});
}

TreeBuilder::Node TreeBuilder::Random(std::vector<Node> children) {
  if (children.empty()) throw std::invalid_argument("a random choice without children");
  return Add({snd::kSndNodeRandom, 0, 0, std::move(children)});
}

TreeBuilder::Node TreeBuilder::Sequence(std::vector<Node> children) {
  return Add({snd::kSndNodeSequence, 0, 0, std::move(children)});
}

TreeBuilder::Node TreeBuilder::Link(Node target) {
  if (target < 0 || target >= static_cast<Node>(nodes_.size()))
    throw std::invalid_argument("a link to no node");
  Item item{snd::kSndNodeLink, 0, 0, {}};
  // Write puts the target's offset in the word slot in place of word.
  item.linkTarget = target;
  return Add(std::move(item));
}

TreeBuilder::Node TreeBuilder::Silent() { return Add({0, 0, 0, {}}); }

TreeBuilder::Node TreeBuilder::Raw(std::uint8_t kind, std::int16_t index, std::uint32_t word,
                                   std::vector<Node> children) {
  // Bit 0 of the kind is cleared, so a kind of 0x07 is stored as 0x06.
  return Add({static_cast<std::uint8_t>(kind & 0xFE), index, word, std::move(children)});
}

void TreeBuilder::SetRoot(int event, Node node) {
  if (event < 0 || event >= snd::kSndSpeechEventCount) throw std::invalid_argument("event " + std::to_string(event));
  if (node < 0 || node >= static_cast<Node>(nodes_.size())) throw std::invalid_argument("a root that is no node");
  // The event's previous root stops being a root and is laid out among the ordinary nodes.
  if (roots_[event] != kNone) nodes_[roots_[event]].rootOf = -1;
  // A node can root only one event, so a second event gets a new link to it. After SetRoot(3, n)
  // and then SetRoot(5, n), event 5's root is a link to n.
  if (nodes_[node].rootOf != -1) node = Link(node);
  nodes_[node].rootOf = event;
  roots_[event] = node;
}

std::vector<TreeBuilder::Node> TreeBuilder::Layout() const {
  std::vector<Node> order;
  order.reserve(nodes_.size());
  // Event e's root takes slot e. An event without a root throws here, so Offsets and Write throw
  // too.
  for (int e = 0; e < snd::kSndSpeechEventCount; ++e) {
    if (roots_[e] == kNone) throw std::logic_error("speech event " + std::to_string(e) + " has no tree");
    order.push_back(roots_[e]);
  }
  for (Node n = 0; n < static_cast<Node>(nodes_.size()); ++n)
    if (nodes_[n].rootOf == -1) order.push_back(n);
  return order;
}

std::vector<std::uint32_t> TreeBuilder::Offsets() const {
  std::vector<std::uint32_t> offset(nodes_.size(), 0);
  std::uint32_t at = snd::kSndEventTabHeaderBytes;
  for (Node n : Layout()) {
    offset[n] = at;
    // A node with 3 children takes kSndNodeHeaderBytes + 12 bytes, and the next node starts right
    // after it.
    at += snd::kSndNodeHeaderBytes + 4 * static_cast<std::uint32_t>(nodes_[n].children.size());
  }
  return offset;
}

Bytes TreeBuilder::Write() const {
  const std::vector<std::uint32_t> offset = Offsets();
  Bytes out;
  // A zero word stands before the first node.
  Put32(out, 0);
  for (Node n : Layout()) {
    const Item& item = nodes_[n];
    // Nodes that root an event carry the root mark in their kind byte.
    out.push_back(static_cast<std::uint8_t>(item.kind | (item.rootOf >= 0 ? snd::kSndNodeRootMark : 0)));
    // This fits in one byte because Add refuses more than 255 children.
    out.push_back(static_cast<std::uint8_t>(item.children.size()));
    // The index is stored low byte first.
    out.push_back(static_cast<std::uint8_t>(item.index & 0xFF));
    out.push_back(static_cast<std::uint8_t>((item.index >> 8) & 0xFF));
    Put32(out, item.linkTarget != kNone ? offset[item.linkTarget] : item.word);
    for (Node c : item.children) Put32(out, c == kNone ? 0 : offset[c]);
  }
  return out;
}

// A count word, then one offset word and one size word per entry, in the order given.
Bytes IndexFile(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries) {
  Bytes out;
  Put32(out, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [offset, size] : entries) {
    Put32(out, offset);
    Put32(out, size);
  }
  return out;
}

PhraseFiles PackPhrases(const std::vector<std::vector<std::int16_t>>& phrases) {
  PhraseFiles files;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
  for (const std::vector<std::int16_t>& samples : phrases) {
    const auto offset = static_cast<std::uint32_t>(files.wad.size());
    const auto size = static_cast<std::uint32_t>(samples.size() * 2);
    for (std::int16_t s : samples) {
      files.wad.push_back(static_cast<std::uint8_t>(s & 0xFF));
      files.wad.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    // Zeros pad the wad to the next sector multiple, so the next phrase starts on a boundary. With
    // 2048-byte sectors, 1000 samples make 2000 bytes and are padded to 2048. The recorded size
    // stays 2000.
    files.wad.resize((files.wad.size() + snd::kSndSectorBytes - 1) / snd::kSndSectorBytes * snd::kSndSectorBytes, 0);
    entries.emplace_back(offset, size);
  }
  files.idx = IndexFile(entries);
  return files;
}

}  // namespace commentary
