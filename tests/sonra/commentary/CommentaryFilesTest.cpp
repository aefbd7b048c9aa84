// The commentary files the build speaks for the disc: every language's files pass the
// loader's checks with 226 roots, every event says something for every subject, detail,
// team and circuit, and the events whose requests name no car say the same whatever the
// subject.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "sonra/commentary/SndEventTable.h"
#include "tools/commentary/CommentaryFiles.h"

namespace {

// A missing file fails the expectation but still returns an empty vector, so the later checks fail
// too.
std::vector<std::uint8_t> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Evaluates the event's phrase tree with vars and returns the chosen phrase numbers in order. vars
// is taken by value, so the caller's vector is left unchanged.
std::vector<int> Speak(const SndEventTable& t, int event, std::vector<std::int32_t> vars) {
  SndPhraseList list{};
  SndPhraseTree_Evaluate(&t, event, vars.data(), &list);
  return {list.phrase, list.phrase + list.count};
}

}  // namespace

TEST(CommentaryFiles, EveryLanguageLoadsAndEveryEventSpeaks) {
  for (int language = 0; language < snd::kSndLanguageCount; ++language) {
    const std::string dir = std::string(VANTRA_COMMENTARY_DIR) + "/" + commentary::FolderName(language) + "/";
    SCOPED_TRACE(dir);
    std::vector<std::uint8_t> tab = Read(dir + "eventtab.bin");
    std::vector<std::uint8_t> idx = Read(dir + "comm.idx");
    const std::vector<std::uint8_t> wad = Read(dir + "comm.wad");
    // The returned count must be positive before any entry is read.
    const int n = SndPhraseIndex_Check(idx.data(), static_cast<int>(idx.size()));
    ASSERT_GT(n, 0);
    std::vector<SndPhrase> phrases;
    for (int i = 0; i < n; ++i) {
      phrases.push_back(SndPhraseIndex_Entry(idx.data(), i, 0));
      ASSERT_GT(phrases.back().size, 0u);
      // The multiply is done in 64 bits so that a large sector cannot wrap. Each phrase has to end
      // inside the wad.
      ASSERT_LE(phrases.back().sector * 2048ull + phrases.back().size, wad.size());
    }
    SndEventTable t{};
    t.image = tab.data();
    t.imageSize = static_cast<int>(tab.size());
    t.phrases = phrases.data();
    t.phraseCount = n;
    // The check fills t.roots and must report exactly one root per speech event.
    ASSERT_EQ(SndEventTable_Check(tab.data(), t.imageSize, n, t.roots), snd::kSndSpeechEventCount);
    std::vector<std::int32_t> vars(snd::kSndSpeechVariableCount, 0);
    for (int e = 0; e < snd::kSndSpeechEventCount; ++e) {
      // As v runs from 0 to 22, vars[0] takes 23 values, vars[1] and vars[2] cycle through 0–21,
      // vars[3] runs 0–11 and vars[4] cycles through 0–16.
      for (int v = 0; v < 23; ++v) {
        vars[0] = v;
        vars[1] = vars[2] = v % 22;
        vars[3] = v / 2;
        vars[4] = v % 17;
        ASSERT_FALSE(Speak(t, e, vars).empty()) << "event " << e << " value " << v;
      }
      if (commentary::EventWithoutSubject(e)) {
        // The first four variables are set to -1 here and to other values in the copy below, while
        // vars[4] stays 3 in both. Equal phrase lists show that the event ignores those four
        // variables.
        vars[0] = vars[1] = vars[2] = vars[3] = -1;
        vars[4] = 3;
        std::vector<std::int32_t> other = vars;
        other[0] = 5;
        other[1] = other[2] = 7;
        other[3] = 2;
        EXPECT_EQ(Speak(t, e, vars), Speak(t, e, other)) << "event " << e;
      }
    }
  }
}
