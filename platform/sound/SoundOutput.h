// Where the console's sound goes on the host: a WAV file (--sound) or the window's
// audio device, which plays from a ring that the machine clock fills.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace host::sound {

// A 48 kHz 16-bit stereo WAV file written as the samples come. The header's sizes are
// written at Close, so a file is complete once closed; data past the format's 4 GB
// limit is left out (reported once).
class WavFile {
 public:
  ~WavFile();
  // Creates (or truncates) path; false with a message when it cannot be written.
  bool Open(const std::string& path, std::string* error);
  bool IsOpen() const { return m_file != nullptr; }
  // frames: count stereo frames, left first.
  void Write(const std::int16_t* frames, std::size_t count);
  void Close();

 private:
  std::FILE* m_file = nullptr;
  std::string m_path;
  std::uint64_t m_bytes = 0;
  bool m_full = false;
};

// The ring between the machine, which pushes stereo frames as its clock produces them,
// and the audio device's callback, which pulls them. Each side counts its failures: an
// overrun is a push that found the ring full (the frames that do not fit are dropped),
// an underrun a pull that found too few (silence fills in). Playing starts once the
// ring holds kStartFrames, and starts again so after each underrun.
class AudioRing {
 public:
  static constexpr std::size_t kCapacityFrames = 16384;  // about 340 ms
  static constexpr std::size_t kStartFrames = 2400;      // 50 ms

  // A fresh machine: empty, counters zero; enabled when a device will pull.
  void Reset(bool enabled);
  // Whether an audio device plays the ring (the window's, once it has tried to open
  // one). Without one the frames pushed are dropped and nothing is counted: there is
  // nobody to fall behind. A machine's reset keeps it.
  void SetDevice(bool present);
  bool Enabled() const;
  void Push(const std::int16_t* frames, std::size_t count);
  void Pull(std::int16_t* frames, std::size_t count);
  std::uint64_t Underruns() const;
  std::uint64_t Overruns() const;
  std::size_t Buffered() const;

 private:
  mutable std::mutex m_lock;
  std::vector<std::int16_t> m_data = std::vector<std::int16_t>(2 * kCapacityFrames);
  std::size_t m_read = 0, m_count = 0;  // in frames
  bool m_enabled = false;
  bool m_device = true;
  bool m_playing = false;
  std::uint64_t m_underruns = 0, m_overruns = 0;
};

// The ring the window's audio device plays (platform/display).
AudioRing& Ring();

}  // namespace host::sound
