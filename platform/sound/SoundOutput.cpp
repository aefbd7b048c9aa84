/*
 * Provides the two host outputs. WavFile writes a 44-byte header with zero sizes at Open and
 * appends raw frames in Write, counting data bytes against the 32-bit RIFF limit. At Close it
 * seeks back and rewrites the header with the real sizes. AudioRing is a fixed circular buffer of
 * stereo frames shared under its own mutex between the machine's Push and the device callback's
 * Pull. m_read and m_count mark the filled region, and m_playing holds output back until enough is
 * buffered.
 */
#include "platform/sound/SoundOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host::sound {

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kHeaderBytes = 44;
// The RIFF size field counts everything after its own 8 bytes in 32 bits.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Byte rate is 48000 × 4 = 192000 and block align is 4, for two channels of two bytes each.
void Header(std::uint8_t* h, std::uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, dataBytes + kHeaderBytes - 8);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 2);
  Put32(h + 24, kRate);
  Put32(h + 28, kRate * 4);
  Put16(h + 32, 4);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
}

}  // namespace

WavFile::~WavFile() { Close(); }

bool WavFile::Open(const std::string& path, std::string* error) {
  // Reopening finishes any earlier file first.
  Close();
  m_file = std::fopen(path.c_str(), "wb");
  if (!m_file) {
    *error = "cannot write the sound file \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  m_path = path;
  m_bytes = 0;
  m_full = false;
  std::uint8_t h[kHeaderBytes];
  Header(h, 0);
  // A header with zero sizes holds the place until Close rewrites it.
  std::fwrite(h, 1, sizeof h, m_file);
  return true;
}

void WavFile::Write(const std::int16_t* frames, std::size_t count) {
  // Once the limit is reached, later frames are dropped without further messages.
  if (!m_file || m_full) return;
  std::uint64_t bytes = std::uint64_t{count} * 4;
  if (m_bytes + bytes > kMaxDataBytes) {
    // Truncated to whole frames: with 6 bytes of room left, only 4 are written.
    bytes = (kMaxDataBytes - m_bytes) / 4 * 4;
    m_full = true;
    std::fprintf(stderr, "host: the sound file \"%s\" reached the WAV format's 4 GB: the rest is left out\n",
                 m_path.c_str());
  }
  // Little-endian samples, as the host holds them.
  std::fwrite(frames, 1, static_cast<std::size_t>(bytes), m_file);
  m_bytes += bytes;
}

void WavFile::Close() {
  if (!m_file) return;
  std::uint8_t h[kHeaderBytes];
  // m_bytes never exceeds kMaxDataBytes, so it fits the 32-bit field.
  Header(h, static_cast<std::uint32_t>(m_bytes));
  std::fseek(m_file, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, m_file);
  // Buffered write errors show up only at fclose, so the result is checked here.
  if (std::fclose(m_file) != 0)
    std::fprintf(stderr, "host: the sound file \"%s\" was not written whole: %s\n", m_path.c_str(),
                 std::strerror(errno));
  m_file = nullptr;
}

void AudioRing::Reset(bool enabled) {
  std::lock_guard<std::mutex> guard(m_lock);
  // m_device is left alone, so a known device state survives a machine reset.
  m_read = m_count = 0;
  m_enabled = enabled;
  m_playing = false;
  m_underruns = m_overruns = 0;
}

bool AudioRing::Enabled() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_enabled;
}

void AudioRing::SetDevice(bool present) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_device = present;
}

void AudioRing::Push(const std::int16_t* frames, std::size_t count) {
  std::lock_guard<std::mutex> guard(m_lock);
  // mend: with no audio device the ring was filled all the same, and every push past
  // its capacity was counted an overrun (tens of thousands reported at the end of a run
  // that played nothing). Without a device nothing is kept or counted.
  if (!m_enabled || !m_device) return;
  const std::size_t room = kCapacityFrames - m_count;
  // A push that overflows counts one overrun however many frames it drops.
  if (count > room) {
    ++m_overruns;
    count = room;
  }
  // The write index follows the buffered region. With read 16000 and count 300, writing starts at
  // 16300, and a 200-frame push copies 84 frames then wraps for 116 at index 0.
  std::size_t write = (m_read + m_count) % kCapacityFrames;
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(count - done, kCapacityFrames - write);
    std::memcpy(&m_data[2 * write], frames + 2 * done, n * 4);
    done += n;
    write = (write + n) % kCapacityFrames;
  }
  m_count += count;
}

void AudioRing::Pull(std::int16_t* frames, std::size_t count) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Playing starts only once 2400 frames are buffered, which gives the device a cushion.
  if (!m_playing && m_enabled && m_count >= kStartFrames) m_playing = true;
  std::size_t n = 0;
  if (m_playing) {
    n = std::min(count, m_count);
    for (std::size_t done = 0; done < n;) {
      const std::size_t part = std::min(n - done, kCapacityFrames - m_read);
      std::memcpy(frames + 2 * done, &m_data[2 * m_read], part * 4);
      done += part;
      m_read = (m_read + part) % kCapacityFrames;
    }
    m_count -= n;
    // A short pull stops playing, so output waits to refill to kStartFrames before resuming.
    if (n < count) {
      ++m_underruns;
      m_playing = false;
    }
  }
  // Silence fills whatever was not copied, including the whole request while not playing.
  std::memset(frames + 2 * n, 0, (count - n) * 4);
}

std::uint64_t AudioRing::Underruns() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_underruns;
}

std::uint64_t AudioRing::Overruns() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_overruns;
}

std::size_t AudioRing::Buffered() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_count;
}

AudioRing& Ring() {
  // One ring for the process, created on first use.
  static AudioRing ring;
  return ring;
}

}  // namespace host::sound
