// The commentary's event table on any bytes: the first two bytes give the phrase count
// of the index it is checked against, the rest is eventtab.bin. A file that passes the
// checks has each event's tree evaluated with several subjects, details and noise
// words; every read must stay inside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sonra/commentary/SndEventTable.h"
#include "sonra/engine/SndEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int phraseCount = data[0] | data[1] << 8;
  // The image in a buffer of its own size, so that a read past it is caught.
  std::vector<std::uint8_t> image(data + 2, data + size);
  SndEventTable t{};
  t.image = image.data();
  t.imageSize = static_cast<int>(image.size());
  if (SndEventTable_Check(image.data(), t.imageSize, phraseCount, t.roots) != snd::kSndSpeechEventCount) return 0;
  std::vector<SndPhrase> phrases(static_cast<std::size_t>(phraseCount), SndPhrase{0, 0, 2048});
  t.phrases = phrases.data();
  t.phraseCount = phraseCount;
  t.rootCount = snd::kSndSpeechEventCount;
  std::vector<std::int32_t> vars(snd::kSndSpeechVariableCount, 0);
  for (int round = 0; round < 3; ++round) {
    const std::int32_t values[3] = {-1, 22, 5};
    for (int v = 0; v < 5; ++v) vars[static_cast<std::size_t>(v)] = values[round] + v;
    SndNoise_Set(static_cast<std::uint32_t>(round * 7));
    for (int e = 0; e < snd::kSndSpeechEventCount; ++e) {
      SndPhraseList list{};
      SndPhraseTree_Evaluate(&t, e, vars.data(), &list);
      if (list.count > kSndPhraseListSize) __builtin_trap();
      for (int i = 0; i < list.count; ++i)
        if (list.phrase[i] < 0 || list.phrase[i] >= phraseCount) __builtin_trap();
    }
  }
  return 0;
}
