/*
 * Holds the pair set in a std::set ordered by body numbers, built in place in static storage.
 * Ordered normalises every pair before an insert, erase or lookup, so they all agree with the
 * stored order. Counters track pairs added and removed, and Transfer moves the whole tree through
 * an sv_StateBuffer.
 */
#include "server/physics/col_PairSet.h"

#include <new>
#include <set>
#include <vector>

#include "server/physics/sv_Entity.h"
#include "server/physics/sv_StateBuffer.h"

namespace {

struct PairOrder {
  bool operator()(const col_Pair& a, const col_Pair& b) const {
    // Pairs with the same two body numbers compare equal, so the set keeps only one of them.
    const std::uint32_t a1 = a.first->BodyNumber(), b1 = b.first->BodyNumber();
    if (a1 != b1) return a1 < b1;
    return a.second->BodyNumber() < b.second->BodyNumber();
  }
};

using PairTree = std::set<col_Pair, PairOrder>;

// The tree lives in static storage that is built on the first use and, per machine,
// built again over the old one without destroying it (the old nodes went with the old
// machine's memory). It is never destroyed: the program's exit leaves it as it is.
alignas(PairTree) unsigned char s_Storage[sizeof(PairTree)];
bool s_Built = false;
std::uint64_t s_Adds = 0;
std::uint64_t s_Removes = 0;

// Every access goes through here, so the tree is built before its first use.
PairTree& Tree() {
  if (!s_Built) {
    new (s_Storage) PairTree;
    s_Built = true;
  }
  // std::launder is needed because the tree is placement-constructed in raw storage, and
  // ForgetMachine may construct it there again.
  return *std::launder(reinterpret_cast<PairTree*>(s_Storage));
}

// The lower body number goes first; when the numbers are equal, b comes first.
col_Pair Ordered(sv_Entity* a, sv_Entity* b) {
  return a->BodyNumber() < b->BodyNumber() ? col_Pair{a, b} : col_Pair{b, a};
}

}  // namespace

void col_PairSet::Add(sv_Entity* a, sv_Entity* b) {
  // insert reports false for a pair already present, and such a pair is not counted.
  if (Tree().insert(Ordered(a, b)).second) ++s_Adds;
}

int col_PairSet::Remove(sv_Entity* a, sv_Entity* b) {
  const int erased = static_cast<int>(Tree().erase(Ordered(a, b)));
  s_Removes += static_cast<std::uint64_t>(erased);
  return erased;
}

int col_PairSet::RemoveBody(const sv_Entity* body) {
  PairTree& tree = Tree();
  int erased = 0;
  // The whole tree is walked, since the body may sit in either slot.
  for (auto it = tree.begin(); it != tree.end();) {
    if (it->first == body || it->second == body) {
      it = tree.erase(it);
      ++erased;
    } else {
      ++it;
    }
  }
  s_Removes += static_cast<std::uint64_t>(erased);
  return erased;
}

void col_PairSet::Clear() { Tree().clear(); }

int col_PairSet::Count() { return static_cast<int>(Tree().size()); }

bool col_PairSet::Contains(const sv_Entity* a, const sv_Entity* b) {
  sv_Entity* x = const_cast<sv_Entity*>(a);
  sv_Entity* y = const_cast<sv_Entity*>(b);
  return Tree().find(Ordered(x, y)) != Tree().end();
}

bool col_PairSet::First(col_Pair& pair) {
  PairTree& tree = Tree();
  if (tree.empty()) return false;
  pair = *tree.begin();
  return true;
}

bool col_PairSet::Next(col_Pair& pair) {
  PairTree& tree = Tree();
  // upper_bound finds the following pair by body numbers even when the given pair has since been
  // erased.
  const auto it = tree.upper_bound(pair);
  if (it == tree.end()) return false;
  pair = *it;
  return true;
}

std::uint64_t col_PairSet::AddCount() { return s_Adds; }

std::uint64_t col_PairSet::RemoveCount() { return s_Removes; }

void col_PairSet::ResetCounts() {
  s_Adds = 0;
  s_Removes = 0;
}

void col_PairSet::ForgetMachine() {
  // A fresh tree is built over the storage without destroying the old one, whose nodes are
  // abandoned.
  new (s_Storage) PairTree;
  s_Built = true;
  s_Adds = 0;
  s_Removes = 0;
}

void col_PairSet::Transfer(sv_StateBuffer& buffer) {
  std::vector<col_Pair> pairs;
  // When writing, the pairs are copied out in tree order; when reading, buffer.Vector fills the
  // vector.
  if (buffer.Writing()) pairs.assign(Tree().begin(), Tree().end());
  buffer.Vector(pairs);
  // Writing ends here, and a read for which Short reports true leaves the present tree as it is.
  if (buffer.Writing() || buffer.Short()) return;
  Tree().clear();
  // The pairs arrive in tree order, so the end hint places each one directly.
  for (const col_Pair& pair : pairs) Tree().insert(Tree().end(), pair);
}
