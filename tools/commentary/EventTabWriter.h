// The commentary's event table and phrase files, written: a tree builder whose nodes
// (phrases, choices by a speech variable, random choices, sequences, links) become
// eventtab.bin with one root per speech event in event order, and the packing of the
// phrases' audio into comm.wad (each on a 2048-byte boundary) with its comm.idx.
#pragma once

#include <cstdint>
#include <vector>

#include "sonra/commentary/snd_CommentaryFiles.h"

namespace commentary {

using Bytes = std::vector<std::uint8_t>;

class TreeBuilder {
 public:
  using Node = int;
  static constexpr Node kNone = -1;  // a child that says nothing (offset 0)

  Node Phrase(int phrase, std::uint32_t parameters = 0);
  // A choice by speech variable: child k for value k. Throws std::invalid_argument when
  // the children do not cover every value the variable takes (the subject 0-22, the
  // details 0-21, the team 0-11, the track 0-16).
  Node Choose(int variable, std::vector<Node> children);
  Node Random(std::vector<Node> children);
  Node Sequence(std::vector<Node> children);
  Node Link(Node target);
  // A node of a kind that produces nothing.
  Node Silent();
  // Raw node for tests: any kind byte (without the root mark), index word and children.
  Node Raw(std::uint8_t kind, std::int16_t index, std::uint32_t word, std::vector<Node> children);

  // Makes node the root of event (0-225). A node that already roots another event is
  // reached through a link node of its own, so each event keeps its own root.
  void SetRoot(int event, Node node);

  // The file: the skipped word, the 226 roots in event order, then every other node.
  // Throws std::logic_error when an event has no root.
  Bytes Write() const;
  // The offset of each node in the written file (after Write's layout).
  std::vector<std::uint32_t> Offsets() const;

 private:
  struct Item {
    std::uint8_t kind;
    std::int16_t index;
    std::uint32_t word;
    std::vector<Node> children;
    Node linkTarget = kNone;
    int rootOf = -1;
  };
  Node Add(Item item);
  std::vector<Node> Layout() const;
  std::vector<Item> nodes_;
  std::vector<Node> roots_ = std::vector<Node>(snd::kSndSpeechEventCount, kNone);
};

// The number of values a choose node's variable takes (0 for a variable no builder
// chooses by).
int VariableValues(int variable);

// comm.wad and comm.idx from the phrases' samples (48 kHz mono, 16 bits).
struct PhraseFiles {
  Bytes wad;
  Bytes idx;
};
PhraseFiles PackPhrases(const std::vector<std::vector<std::int16_t>>& phrases);
// A comm.idx from {offset, size} entries as given (tests).
Bytes IndexFile(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries);

}  // namespace commentary
