// Test support: a small disc image written to a scratch folder, and a machine booted
// on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/cd/CdDrive.h"
#include "platform/host/Host.h"
#include "tests/tools/iso/StandardIsoTools.h"
#include "tools/iso/IsoWriter.h"

namespace cdtest {

inline std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> data(n);
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 2048 * 3);
  return data;
}

// Files laid out one after the other, folder by folder (VANTRA_2001.WAD, then
// DATA\FIRST.BIN and DATA\SECOND.BIN, SOUND\FEND\SOUNDA0.VAG, STREAM\MUSIC.PCM);
// then 150 zero sectors.
class TestDisc {
 public:
  TestDisc() {
    tree_.AddFile("data/first.bin", Pattern(3 * 2048 + 100, 1));
    tree_.AddFile("data/second.bin", Pattern(2 * 2048, 2));
    tree_.AddFile("sound/Fend/sounda0.vag", Pattern(5000, 3));
    tree_.AddFile("stream/music.pcm", Pattern(200 * 2048, 4));
    tree_.AddFile("VANTRA_2001.WAD", Pattern(2048, 5));
    path_ = dir_ / "test.iso";
    iso::WriteImageFile(tree_, {}, path_);
  }
  const std::string& path() const { return path_; }
  const std::vector<std::uint8_t>& Data(const char* file) const { return tree_.Find(file)->data; }
  // Boots a machine on the disc and runs body as its main thread.
  host::RunResult Run(std::function<int()> body, host::MachineOptions options = {}) const {
    options.disc = path_;
    return host::RunMachine(options, [&options, &body] {
      // A fresh drive on this disc, whether or not the harness mounted it already.
      std::string error;
      if (!host::cd::ResetAtBoot(options, &error)) return 100;
      return body();
    });
  }

 private:
  isotest::TempDir dir_;
  iso::Tree tree_;
  std::string path_;
};

}  // namespace cdtest
