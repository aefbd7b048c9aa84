// The records of the sound interface's frame batch or event queue, for tests that check
// what a part of the game sent to the sound module.
#pragma once

#include <cstdint>
#include <vector>

#include "soundclient/snd_Interface.h"

namespace testsupport {

struct SoundRecord {
  int command;
  std::vector<std::int32_t> payload;
};

inline std::vector<SoundRecord> SoundRecords(const std::int32_t* words, int count) {
  std::vector<SoundRecord> records;
  for (int at = 0; at + 2 <= count; at += 2 + words[at + 1] / 4)
    records.push_back({words[at], std::vector<std::int32_t>(words + at + 2, words + at + 2 + words[at + 1] / 4)});
  return records;
}

inline std::vector<SoundRecord> SoundBatch() {
  const snd_Interface* s = snd_Interface::Get();
  return SoundRecords(s->BatchWords(), s->BatchWordCount());
}

inline std::vector<SoundRecord> SoundQueue() {
  const snd_Interface* s = snd_Interface::Get();
  return SoundRecords(s->QueueWords(), s->QueueWordCount());
}

}  // namespace testsupport
