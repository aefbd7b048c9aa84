// The commentary's event table: the files' checks, the roots in event order (a link
// that is also a root), the phrase trees evaluated with a fixed noise word, and the
// loader reading a language's files from the disc.
#include "sonra/commentary/SndEventTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "sonra/engine/SndEngine.h"
#include "tests/sonra/SoundTestMachine.h"
#include "tools/commentary/EventTabWriter.h"

namespace {

using commentary::Bytes;
using commentary::TreeBuilder;
using Node = TreeBuilder::Node;

// Every event silent but those the test sets.
TreeBuilder Builder() {
  TreeBuilder b;
  const Node silent = b.Silent();
  b.SetRoot(0, silent);
  for (int e = 1; e < snd::kSndSpeechEventCount; ++e) b.SetRoot(e, b.Silent());
  return b;
}

Bytes Index(int phrases) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
  for (int i = 0; i < phrases; ++i) entries.emplace_back(i * 4096u, i == 3 ? 0u : 2000u);
  return commentary::IndexFile(entries);
}

// A table over the images in test memory (no module memory).
struct Table {
  Bytes image;
  Bytes idx;
  std::vector<SndPhrase> phrases;
  SndEventTable t{};
  bool ok = false;

  Table(Bytes tab, Bytes index, std::uint32_t wadSector = 100) : image(std::move(tab)), idx(std::move(index)) {
    const int n = SndPhraseIndex_Check(idx.data(), static_cast<int>(idx.size()));
    if (n < 0) return;
    for (int i = 0; i < n; ++i) phrases.push_back(SndPhraseIndex_Entry(idx.data(), i, wadSector));
    t.image = image.data();
    t.imageSize = static_cast<int>(image.size());
    t.phrases = phrases.data();
    t.phraseCount = n;
    t.rootCount = SndEventTable_Check(image.data(), t.imageSize, n, t.roots);
    ok = t.rootCount == snd::kSndSpeechEventCount;
  }
  std::vector<int> Speak(int event, std::vector<std::int32_t> vars = {}) {
    vars.resize(snd::kSndSpeechVariableCount, 0);
    SndPhraseList list{};
    SndPhraseTree_Evaluate(&t, event, vars.data(), &list);
    return {list.phrase, list.phrase + list.count};
  }
};

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// An event whose tree is another event's root is reached through a link node that is
// itself a root (byte 0 is 3): both roots are recorded in event order and the link
// leads to the shared tree. The phrase items carry comm.wad's sector plus the offset.
TEST(SndEventTable, ALinkThatIsAlsoARootIsRecordedAndFollowed) {
  TreeBuilder b = Builder();
  const Node phrase = b.Phrase(2, 0x00050007);
  b.SetRoot(40, phrase);
  b.SetRoot(41, phrase);
  Table table(b.Write(), Index(4));
  ASSERT_TRUE(table.ok);
  const std::uint8_t* root41 = table.image.data() + table.t.roots[41];
  EXPECT_EQ(root41[0], 3);
  EXPECT_EQ(table.t.roots[40], 4 + 40 * 8) << "roots in event order from byte 4";
  EXPECT_EQ(table.Speak(40), std::vector<int>{2});
  EXPECT_EQ(table.Speak(41), std::vector<int>{2});
  SndPhraseList list{};
  std::vector<std::int32_t> vars(snd::kSndSpeechVariableCount, 0);
  SndPhraseTree_Evaluate(&table.t, 41, vars.data(), &list);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.items[0].sector, 100u + 2 * 4096 / 2048);
  EXPECT_EQ(list.items[0].size, 2000u);
  EXPECT_EQ(list.parameters[0], 0x00050007u);
  EXPECT_EQ(list.list.count, 1);
  EXPECT_EQ(list.list.items[0], &list.items[0]);
}

// Choices by variable (subject 22 takes its own child; -1 and values past the children
// say nothing), random choices by the noise word (which steps once per random node),
// sequences, silent and negative phrases, and the six-phrase cap of a list.
TEST(SndEventTable, PhraseTreesWithAFixedNoiseWord) {
  TreeBuilder b = Builder();
  std::vector<Node> bySubject;
  for (int s = 0; s < snd::kSndSubjectValues; ++s) bySubject.push_back(b.Phrase(s));
  b.SetRoot(1, b.Choose(snd::kSndVarSubject, bySubject));
  b.SetRoot(2, b.Random({b.Phrase(30), b.Phrase(31), b.Phrase(32)}));
  b.SetRoot(3, b.Sequence({b.Phrase(40), b.Phrase(-1), b.Silent(), b.Random({b.Phrase(41), b.Phrase(42)}),
                           TreeBuilder::kNone, b.Phrase(43)}));
  std::vector<Node> many;
  for (int i = 0; i < 8; ++i) many.push_back(b.Phrase(50 + i));
  b.SetRoot(4, b.Sequence(many));
  b.SetRoot(5, b.Raw(snd::kSndNodeChoose, snd::kSndVarDetail, 0, {b.Phrase(60), b.Phrase(61)}));
  Table table(b.Write(), Index(64));
  ASSERT_TRUE(table.ok);

  struct Case {
    const char* name;
    int event;
    std::int32_t subject;
    std::uint32_t noise;
    std::vector<int> phrases;
    std::uint32_t noiseAfter;
  };
  const Case cases[] = {
      {"subject 5", 1, 5, 0, {5}, 0},
      {"subject 22 names no one", 1, 22, 0, {22}, 0},
      {"subject -1", 1, -1, 0, {}, 0},
      {"subject past the children", 1, 23, 0, {}, 0},
      {"noise 4 of 3", 2, 0, 4, {31}, 5},
      {"noise 0x10002 of 3", 2, 0, 0x10002, {30}, 0x10003},  // 65538 mod 3 = 0
      {"sequence with a random part", 3, 0, 1, {40, 42, 43}, 2},
      {"a list holds six", 4, 0, 0, {50, 51, 52, 53, 54, 55}, 0},
      {"a choice with fewer children than the value", 5, 0, 0, {60}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SndNoise_Set(c.noise);
    std::vector<std::int32_t> vars(snd::kSndSpeechVariableCount, 0);
    vars[0] = c.subject;
    EXPECT_EQ(table.Speak(c.event, vars), c.phrases);
    EXPECT_EQ(SndNoise_Get(), c.noiseAfter);
  }
  std::vector<std::int32_t> vars(snd::kSndSpeechVariableCount, 0);
  vars[1] = 2;
  EXPECT_EQ(table.Speak(5, vars), std::vector<int>{}) << "detail 2 of a two-child choice";
  SndNoise_Set(0);
}

// Files the loader refuses, each with one fault; the builder's own file passes.
TEST(SndEventTable, TheChecksRefuseEveryFaultOfTheFiles) {
  TreeBuilder b = Builder();
  const Node one = b.Phrase(1);
  const Node seq = b.Sequence({one, b.Link(b.Phrase(2))});
  b.SetRoot(7, seq);
  b.SetRoot(8, b.Choose(snd::kSndVarTeam, std::vector<Node>(12, b.Phrase(3))));
  const Bytes good = b.Write();
  const std::vector<std::uint32_t> at = b.Offsets();
  const std::size_t seqAt = at[static_cast<std::size_t>(seq)];
  const std::size_t oneAt = at[static_cast<std::size_t>(one)];
  Table parsed(good, Index(4));
  ASSERT_TRUE(parsed.ok);
  const std::size_t lastRoot = static_cast<std::size_t>(parsed.t.roots[225]);

  struct Case {
    const char* name;
    std::function<void(Bytes&, Bytes&)> spoil;
    bool ok;
  };
  const Case cases[] = {
      {"the builder's file", [](Bytes&, Bytes&) {}, true},
      {"225 roots", [&](Bytes& t, Bytes&) { t[lastRoot] &= 0xFE; }, false},
      {"227 roots", [&](Bytes& t, Bytes&) { t[oneAt] |= 1; }, false},
      {"a child inside a node", [&](Bytes& t, Bytes&) { Put32(t, seqAt + 8, static_cast<std::uint32_t>(seqAt + 4)); }, false},
      {"a child past the end", [&](Bytes& t, Bytes&) { Put32(t, seqAt + 8, static_cast<std::uint32_t>(t.size())); }, false},
      {"a child count past the end", [&](Bytes& t, Bytes&) { t[t.size() - 7] = 200; }, false},
      {"a cut last node", [&](Bytes& t, Bytes&) { t.resize(t.size() - 2); }, false},
      {"no header", [&](Bytes& t, Bytes&) { t.resize(2); }, false},
      {"a phrase index equal to the count", [&](Bytes&, Bytes& i) { i = Index(3); }, false},
      {"an empty index", [&](Bytes&, Bytes& i) { i = Index(0); }, false},
      {"an index count past its file", [&](Bytes&, Bytes& i) { Put32(i, 0, 1000); }, false},
      {"an index offset off a sector", [&](Bytes&, Bytes& i) { Put32(i, 4 + 8, 100); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes tab = good;
    Bytes idx = Index(4);
    c.spoil(tab, idx);
    Table table(tab, idx);
    EXPECT_EQ(table.ok, c.ok);
  }
  // A choice by variable 233 and a link to a node's middle, written raw.
  for (int fault = 0; fault < 2; ++fault) {
    TreeBuilder r = Builder();
    if (fault == 0)
      r.SetRoot(9, r.Raw(snd::kSndNodeChoose, 233, 0, {r.Phrase(0)}));
    else
      r.SetRoot(9, r.Raw(snd::kSndNodeLink, 0, 4 + 9 * 8 + 4, {}));
    Table table(r.Write(), Index(4));
    EXPECT_FALSE(table.ok) << fault;
  }
}

// Trees that lead back into themselves end at the depth bound; random and choose nodes
// without children say nothing (no division by zero).
TEST(SndEventTable, CyclesAndEmptyChoicesEnd) {
  TreeBuilder b = Builder();
  b.SetRoot(10, b.Raw(snd::kSndNodeRandom, 0, 0, {}));
  b.SetRoot(11, b.Raw(snd::kSndNodeChoose, 0, 0, {}));
  b.SetRoot(12, b.Sequence({b.Phrase(1)}));
  Bytes tab = b.Write();
  // Event 12's sequence gets itself as its child.
  const std::uint32_t root12 = static_cast<std::uint32_t>(4 + 12 * 8);
  Put32(tab, root12 + 8, root12);
  Table table(tab, Index(4));
  ASSERT_TRUE(table.ok);
  SndNoise_Set(7);
  EXPECT_TRUE(table.Speak(10).empty());
  EXPECT_EQ(SndNoise_Get(), 7u);
  EXPECT_TRUE(table.Speak(11).empty());
  EXPECT_TRUE(table.Speak(12).empty());
  SndNoise_Set(0);
}

// The loader on a disc: the phrases' sectors follow comm.wad's place on the disc; a
// language folder without comm.wad, or a number outside 0-6, loads nothing.
TEST(SndEventTable, TheLoaderReadsALanguagesFilesFromTheDisc) {
  TreeBuilder b = Builder();
  b.SetRoot(20, b.Phrase(1));
  const commentary::PhraseFiles files =
      commentary::PackPhrases({std::vector<std::int16_t>(1500, 7), std::vector<std::int16_t>(10, -7)});
  iso::Tree disc;
  disc.AddFile("stream\\comment\\German\\comm.wad", files.wad);
  disc.AddFile("stream\\comment\\German\\comm.idx", files.idx);
  disc.AddFile("stream\\comment\\German\\eventtab.bin", b.Write());
  disc.AddFile("stream\\comment\\French\\comm.idx", files.idx);
  disc.AddFile("stream\\comment\\French\\eventtab.bin", b.Write());
  RunSoundMachine(
      [](snd_Interface*) {
        RunOnIop([] {
          SndEventTable* t = SndCommentary_Load(1);
          ASSERT_NE(t, nullptr);
          EXPECT_EQ(t->language, 1);
          ASSERT_EQ(t->phraseCount, 2);
          EXPECT_EQ(t->phrases[1].sector, t->phrases[0].sector + 2) << "3000 bytes take two sectors";
          EXPECT_EQ(t->phrases[1].size, 20u);
          std::vector<std::int32_t> vars(snd::kSndSpeechVariableCount, 0);
          SndPhraseList list{};
          EXPECT_EQ(SndPhraseTree_Evaluate(t, 20, vars.data(), &list), 1);
          SndEventTable_Free(t);
          EXPECT_EQ(SndCommentary_Load(2), nullptr) << "no comm.wad";
          EXPECT_EQ(SndCommentary_Load(0), nullptr) << "no folder";
          EXPECT_EQ(SndCommentary_Load(7), nullptr);
          EXPECT_EQ(SndCommentary_Load(-1), nullptr);
        });
      },
      &disc);
}
