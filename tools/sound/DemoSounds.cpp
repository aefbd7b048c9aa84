#include "tools/sound/DemoSounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "sonra/snd_SoundFiles.h"
#include "tools/sound/AdpcmEncoder.h"
#include "tools/sound/VagWriter.h"

namespace sound {

namespace {

using Signal = std::vector<double>;

// sin(2 pi turns) by a polynomial, not the library's: the same bits on every host.
double Sine(double turns) {
  double t = turns - std::floor(turns);
  if (t > 0.75)
    t -= 1.0;
  else if (t > 0.25)
    t = 0.5 - t;
  const double x = t * 6.283185307179586, x2 = x * x;
  return x * (1.0 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880 + x2 * (-1.0 / 39916800))))));
}

// A repeatable noise source (xorshift).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}
  std::uint32_t Bits() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
  }
  double Next() { return static_cast<double>(Bits()) / 2147483648.0 - 1.0; }  // -1 to 1

 private:
  std::uint32_t m_state;
};

std::size_t Samples(int rate, double seconds) { return static_cast<std::size_t>(rate * seconds); }

// A loop's length: whole ADPCM blocks, so that its end meets its start.
std::size_t LoopSamples(int rate, double seconds) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(rate * seconds / kBlockSamples))) * kBlockSamples;
}

// The whole number of cycles nearest to freq over n samples: a tone that repeats
// exactly in a loop of n.
long Cycles(double freq, std::size_t n, int rate) {
  return std::max(1L, std::lround(freq * static_cast<double>(n) / rate));
}
double LoopTone(long cycles, std::size_t i, std::size_t n) {
  return Sine(static_cast<double>(static_cast<unsigned long>(cycles) * i % n) / static_cast<double>(n));
}

// One-pole filters (a: 0 to 1, the share of the new sample). Around a loop the filter
// first runs once to settle, so that the result's end meets its start.
void LowPass(Signal& s, double a, bool loop) {
  double y = 0;
  if (loop)
    for (double v : s) y += a * (v - y);
  for (double& v : s) v = y += a * (v - y);
}
void HighPass(Signal& s, double a, bool loop) {
  Signal low = s;
  LowPass(low, a, loop);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] -= low[i];
}

// Decay to about a third over tau seconds, per sample.
double Decay(double tau, int rate) { return 1.0 - 1.0 / (tau * rate); }

// Every sample multiplied by an envelope with a short linear attack (seconds) and an
// exponential decay, ending in a linear fade over the last 5 ms so that it ends at 0.
void Envelope(Signal& s, int rate, double attack, double tau) {
  const std::size_t rise = std::max<std::size_t>(1, Samples(rate, attack));
  const std::size_t fade = std::max<std::size_t>(1, std::min(s.size(), Samples(rate, 0.005)));
  const double k = Decay(tau, rate);
  double level = 1.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double e = i < rise ? static_cast<double>(i) / static_cast<double>(rise) : (level *= k);
    if (i + fade > s.size()) e *= static_cast<double>(s.size() - i) / static_cast<double>(fade);
    s[i] *= e;
  }
}

std::vector<std::int16_t> ToPcm(const Signal& s, double peak) {
  double max = 0;
  for (double v : s) max = std::max(max, std::fabs(v));
  const double scale = max > 0 ? peak * 32767.0 / max : 0.0;
  std::vector<std::int16_t> out(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<std::int16_t>(std::lround(s[i] * scale));
  return out;
}

// ---- One-shots -------------------------------------------------------------------------

// A noise burst (brightness: the low-pass share) with a thump whose pitch falls by half.
Signal Burst(int rate, double seconds, std::uint32_t seed, double brightness, double tau, double thumpHz) {
  Signal s(Samples(rate, seconds));
  Noise noise(seed);
  for (double& v : s) v = noise.Next();
  LowPass(s, brightness, false);
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double f = thumpHz * (1.0 - 0.5 * static_cast<double>(i) / static_cast<double>(s.size()));
    phase += f / rate;
    s[i] += 1.5 * Sine(phase);
  }
  Envelope(s, rate, 0.002, tau);
  return s;
}

// A struck piece of metal or carbon: a noise hit and inharmonic partials ringing out.
Signal Strike(int rate, double seconds, std::uint32_t seed, double baseHz, double tau) {
  Signal s = Burst(rate, seconds, seed, 0.5, tau * 0.4, baseHz * 0.5);
  static constexpr double kPartials[] = {1.0, 2.32, 3.71, 5.13};
  Signal ring(s.size(), 0.0);
  for (std::size_t p = 0; p < std::size(kPartials); ++p) {
    double phase = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      phase += baseHz * kPartials[p] / rate;
      ring[i] += Sine(phase) / static_cast<double>(p + 1);
    }
  }
  Envelope(ring, rate, 0.001, tau);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] += 0.6 * ring[i];
  return s;
}

// A tone gliding from one pitch to another, with its second harmonic.
Signal Glide(int rate, double seconds, double fromHz, double toHz, double tau) {
  Signal s(Samples(rate, seconds));
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    phase += (fromHz + (toHz - fromHz) * static_cast<double>(i) / static_cast<double>(s.size())) / rate;
    s[i] = Sine(phase) + 0.3 * Sine(2 * phase);
  }
  Envelope(s, rate, 0.003, tau);
  return s;
}

// Tones one after another (a beep sequence); 0 Hz is a pause.
Signal Beeps(int rate, double each, std::initializer_list<double> hz) {
  Signal s;
  for (double f : hz) {
    Signal b = f > 0 ? Glide(rate, each, f, f, each) : Signal(Samples(rate, each), 0.0);
    s.insert(s.end(), b.begin(), b.end());
  }
  return s;
}

// Band-limited noise under an envelope that swells and falls (a crowd, a gust).
Signal Swell(int rate, double seconds, std::uint32_t seed, double low, double high) {
  Signal s(Samples(rate, seconds));
  Noise noise(seed);
  for (double& v : s) v = noise.Next();
  LowPass(s, high, false);
  HighPass(s, low, false);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] *= Sine(0.5 * static_cast<double>(i) / static_cast<double>(s.size()));
  return s;
}

// Thunder: a crack, then a low rumble that rolls for the rest.
Signal Thunder(int rate, double seconds, std::uint32_t seed) {
  Signal s(Samples(rate, seconds));
  Noise noise(seed);
  for (double& v : s) v = noise.Next();
  Signal crack = s;
  LowPass(s, 0.02, false);
  LowPass(crack, 0.5, false);
  Envelope(crack, rate, 0.001, 0.05);
  Noise roll(seed + 7);
  double level = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i % Samples(rate, 0.12) == 0) level = 0.5 + 0.5 * (roll.Next() + 1) / 2;
    s[i] = 8 * s[i] * level + 0.5 * crack[i];
  }
  Envelope(s, rate, 0.01, seconds / 3);
  return s;
}

// ---- Loops -------------------------------------------------------------------------------

// An engine over n samples holding `cycles` whole engine cycles (two revolutions of a
// four-stroke): the cycle's harmonics, strongest at the firing order (`firing` a
// cycle) and its multiples, with a little of every other order for the engine's
// roughness. The phases and the roughness come from the seed, so each engine sounds
// its own. Harmonics above topHz are left out.
Signal EngineCycles(std::size_t n, long cycles, int firing, std::uint32_t seed, int rate, double topHz) {
  Signal table(n);
  for (std::size_t i = 0; i < n; ++i) table[i] = Sine(static_cast<double>(i) / static_cast<double>(n));
  Signal s(n, 0.0);
  Noise noise(seed);
  const double cycleHz = static_cast<double>(cycles) * rate / static_cast<double>(n);
  for (long h = 1; h * cycleHz < topHz; ++h) {
    double a = 0.05 * (1.5 + noise.Next()) / static_cast<double>(h);
    if (h % firing == 0) a = 1.0 / static_cast<double>(h / firing);
    else if (2 * h % firing == 0) a = 0.3 / static_cast<double>(2 * h / firing);
    const std::size_t offset = noise.Bits() % n;
    const std::size_t step = static_cast<std::size_t>(h * cycles) % n;
    std::size_t at = offset;
    for (std::size_t i = 0; i < n; ++i) {
      s[i] += a * table[at];
      at += step;
      if (at >= n) at -= n;
    }
  }
  return s;
}

// Noise around a loop: band-limited, with an amplitude that rises and falls `beats`
// times a loop, and sparse clicks (density: the chance per sample) for grit or drops.
Signal NoiseLoop(std::size_t n, std::uint32_t seed, double low, double high, long beats, double depth, double density) {
  Signal s(n);
  Noise noise(seed);
  for (double& v : s) v = noise.Next();
  const std::size_t tail = 64;
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<double>(noise.Bits() % 100000) < density * 100000) {
      const double hit = 4 * noise.Next();
      for (std::size_t j = 0; j < tail; ++j) s[(i + j) % n] += hit * static_cast<double>(tail - j) / tail * ((j & 1) ? -1 : 1);
    }
  LowPass(s, high, true);
  HighPass(s, low, true);
  if (beats > 0)
    for (std::size_t i = 0; i < n; ++i) s[i] *= 1.0 - depth * 0.5 * (1.0 + LoopTone(beats, i, n));
  return s;
}

// A chord of tones that repeat exactly in the loop, with a tremolo of `beats` a loop.
Signal ChordLoop(std::size_t n, int rate, std::initializer_list<double> hz, long beats) {
  Signal s(n, 0.0);
  for (double f : hz) {
    const long c = Cycles(f, n, rate);
    for (std::size_t i = 0; i < n; ++i) s[i] += LoopTone(c, i, n) + 0.2 * LoopTone(2 * c, i, n);
  }
  for (std::size_t i = 0; i < n; ++i) s[i] *= 0.75 + 0.25 * LoopTone(beats, i, n);
  return s;
}

// A buzz: the odd harmonics of one tone (a square's), repeating in the loop.
Signal BuzzLoop(std::size_t n, int rate, double hz) {
  Signal s(n, 0.0);
  const long c = Cycles(hz, n, rate);
  for (long h = 1; h * hz < rate / 2.5; h += 2)
    for (std::size_t i = 0; i < n; ++i) s[i] += LoopTone(c * h, i, n) / static_cast<double>(h);
  return s;
}

// The engine of another car, a V10 at 3000 rpm: 25 engine cycles a second.
Signal OtherCarEngine(int rate) {
  const std::size_t n = LoopSamples(rate, 0.56);  // 13440 at 24 kHz: 14 whole cycles
  return EngineCycles(n, std::lround(25.0 * static_cast<double>(n) / rate), 10, 5, rate, rate / 2.5);
}

std::uint32_t Seed(int bank, int table) { return static_cast<std::uint32_t>(1000 * table + bank + 1); }

// The wave form of each bank and its peak level (the room left for a full race mix).
struct Made {
  Signal signal;
  double peak;
};

Made MakeGameBank(int k) {
  const int rate = static_cast<int>(snd::kSndGameBanks[static_cast<std::size_t>(k)].rate);
  const std::uint32_t seed = Seed(k, 0);
  switch (k) {
    case 0: case 1: return {Burst(rate, 0.18, seed, 0.3 + 0.1 * k, 0.04, 90), 0.6};   // exhaust pops
    case 2: case 3: return {Burst(rate, 0.15, seed, 0.5, 0.03, 120), 0.6};
    case 4: return {Strike(rate, 0.35, seed, 180, 0.08), 0.55};                          // a clunk
    case 5: return {OtherCarEngine(rate), 0.5};
    case 6: {                                                                              // idle burble
      const std::size_t n = LoopSamples(rate, 0.5);
      Signal s = EngineCycles(n, Cycles(10, n, rate), 10, seed, rate, 2000);
      Signal grit = NoiseLoop(n, seed + 1, 0.01, 0.1, Cycles(10, n, rate), 0.8, 0);
      for (std::size_t i = 0; i < n; ++i) s[i] += 0.3 * grit[i];
      return {s, 0.45};
    }
    case 7: return {NoiseLoop(LoopSamples(rate, 0.4), seed, 0.002, 0.08, 0, 0, 0), 0.4};       // tyres on tarmac
    case 8: return {NoiseLoop(LoopSamples(rate, 0.5), seed, 0.15, 0.9, 0, 0, 0), 0.4};         // in the wet: hiss
    case 9: return {Glide(rate, 0.3, 1400, 900, 0.1), 0.4};                                     // a skid chirp
    case 10: return {NoiseLoop(LoopSamples(rate, 0.4), seed, 0.01, 0.3, 0, 0, 0.002), 0.45};  // gravel
    case 11: case 12: case 13: return {Burst(rate, 0.2, seed, 0.05, 0.05, 60 + 10 * (k - 11)), 0.55};  // bumps
    case 14: return {Burst(rate, 0.12, seed, 0.2, 0.03, 110), 0.5};                               // a kerb
    case 15: return {NoiseLoop(LoopSamples(rate, 0.5), seed, 0.005, 0.05, Cycles(6, LoopSamples(rate, 0.5), rate), 0.4, 0), 0.4};  // grass
    case 40: return {BuzzLoop(LoopSamples(rate, 0.25), rate, 180), 0.35};                        // limiter buzz
    case 41: return {Beeps(rate, 0.12, {1320, 0, 1320}), 0.4};                                  // pit entry
    case 42: case 43: return {Strike(rate, 0.2, seed, 240 + 60 * (k - 42), 0.04), 0.5};       // gear shifts
    case 44: return {Glide(rate, 0.6, 300, 2400, 0.3), 0.4};                                     // air gun
    case 45: {                                                                                    // the crowd nearby
      const std::size_t n = LoopSamples(rate, 1.0);
      return {NoiseLoop(n, seed, 0.02, 0.2, Cycles(3, n, rate), 0.3, 0), 0.4};
    }
    case 46: return {Swell(rate, 1.6, seed, 0.03, 0.35), 0.55};                                  // cheer
    case 47: {                                                                                    // crowd swell
      const std::size_t n = LoopSamples(rate, 1.5);
      return {NoiseLoop(n, seed, 0.03, 0.3, 1, 0.7, 0), 0.45};
    }
    case 48: return {Swell(rate, 1.0, seed, 0.03, 0.3), 0.45};
    case 49: return {NoiseLoop(LoopSamples(rate, 1.0), seed, 0.2, 0.7, 0, 0, 0.004), 0.4};      // rain
    case 50: return {Swell(rate, 0.8, seed, 0.2, 0.8), 0.4};                                      // a gust of rain
    case 51: case 52: case 53: return {Thunder(rate, k == 53 ? 1.2 : 2.0 - 0.2 * (k - 51), seed), k == 53 ? 0.4 : 0.6};
    case 54: return {Beeps(rate, 0.4, {880, 1760}), 0.5};                                        // the start
    case 55: {                                                                                    // timing screen
      const std::size_t n = LoopSamples(rate, 1.0);
      return {ChordLoop(n, rate, {220.0, 277.18, 329.63}, 2), 0.3};
    }
    default:  // 16-39: collisions, pairs of the same kind growing stronger
      return {Strike(rate, 0.2 + 0.02 * (k - 16), seed, 150.0 + 37.0 * ((k - 16) / 2), 0.05 + 0.01 * ((k - 16) / 2)), 0.6};
  }
}

Made MakeFrontEndBank(int k) {
  const int rate = static_cast<int>(snd::kSndFrontEndBanks[static_cast<std::size_t>(k)].rate);
  const std::uint32_t seed = Seed(k, 1);
  switch (k) {
    case 3: case 6: case 7: case 8:  // long effects: whooshes
      return {Swell(rate, 0.6 + 0.1 * (k % 3), seed, 0.05 + 0.05 * (k % 3), 0.6), 0.45};
    case 4: return {Beeps(rate, 0.1, {660, 880, 990, 1320}), 0.4};  // a jingle
    case 5: {
      const std::size_t n = LoopSamples(rate, 1.0);
      return {ChordLoop(n, rate, {261.63, 329.63, 392.0, 523.25}, 4), 0.3};
    }
    default:  // short menu tones
      return {Glide(rate, 0.06 + 0.01 * (k % 5), 600.0 + 80.0 * k, 700.0 + 90.0 * k, 0.04), 0.4};
  }
}

std::vector<std::uint8_t> VagOf(const snd::SndBankEntry& entry, const Made& made, bool loops) {
  const std::vector<std::int16_t> pcm = ToPcm(made.signal, made.peak);
  const std::string path = entry.name;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return VagFileBytes(EncodeAdpcm(pcm, loops ? 0 : kNoLoop), entry.rate, name.substr(0, name.find('.')));
}

// ---- Music ---------------------------------------------------------------------------------

// Equal temperament from A 440: note 0 is A4.
double NoteHz(int note) {
  static constexpr double kSemitone[12] = {1.0, 1.0594630943592953, 1.122462048309373, 1.189207115002721,
                                           1.2599210498948732, 1.3348398541700344, 1.4142135623730951,
                                           1.4983070768766815, 1.5874010519681994, 1.681792830507429,
                                           1.7817974362806785, 1.8877486253633868};
  int octave = note >= 0 ? note / 12 : -((11 - note) / 12);
  double f = 440.0 * kSemitone[note - 12 * octave];
  for (; octave > 0; --octave) f *= 2;
  for (; octave < 0; ++octave) f /= 2;
  return f;
}

constexpr int kMusicRate = 48000;
constexpr std::size_t kStepFrames = 12288;  // 0.256 s: 24 steps make a whole number of sectors

// One note of `frames` at a place in the track, mixed into left and right: a plucked
// tone (with its octave) that dies away inside its own slot, so the loop is seamless.
void Note(Signal& left, Signal& right, std::size_t at, std::size_t frames, int note, double level, double pan) {
  Signal s(frames);
  const double f = NoteHz(note);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) * f / kMusicRate;
    s[i] = Sine(t) + 0.35 * Sine(2 * t) + 0.1 * Sine(3 * t);
  }
  Envelope(s, kMusicRate, 0.004, static_cast<double>(frames) / kMusicRate / 3);
  for (std::size_t i = 0; i < frames; ++i) {
    left[at + i] += level * (1 - pan) * s[i];
    right[at + i] += level * (1 + pan) * s[i];
  }
}

// A track of `steps` steps on a chord progression: a bass note each step and an
// arpeggio of the chord in eighths, alternating left and right. Chords are given by
// their root (semitones from A4) and are major or minor triads.
std::vector<std::uint8_t> Track(std::initializer_list<std::pair<int, bool>> chords, int stepsPerChord, int style) {
  const std::size_t steps = chords.size() * static_cast<std::size_t>(stepsPerChord);
  Signal left(steps * kStepFrames, 0.0), right(steps * kStepFrames, 0.0);
  std::size_t step = 0;
  for (const auto& [root, minor] : chords) {
    const int third = minor ? 3 : 4;
    const int arpeggio[4] = {root, root + third, root + 7, root + 12};
    for (int s = 0; s < stepsPerChord; ++s, ++step) {
      const std::size_t at = step * kStepFrames;
      Note(left, right, at, kStepFrames, root - 24, 0.8, 0.0);
      for (int e = 0; e < 2; ++e) {
        const int n = arpeggio[(2 * s + e + style) % 4];
        Note(left, right, at + static_cast<std::size_t>(e) * kStepFrames / 2, kStepFrames / 2, n, 0.45,
             e ? 0.5 : -0.5);
      }
    }
  }
  // Both channels at one scale, so the balance stays.
  Signal both(left);
  both.insert(both.end(), right.begin(), right.end());
  const std::vector<std::int16_t> pcm = ToPcm(both, 0.5);
  const std::size_t frames = left.size();
  // The block layout: each 256 frames as 256 left samples, then 256 right.
  std::vector<std::uint8_t> out(frames * 4);
  for (std::size_t f = 0; f < frames; ++f) {
    const std::size_t block = f / 256, i = f % 256;
    const std::int16_t l = pcm[f], r = pcm[frames + f];
    std::memcpy(&out[block * 1024 + 2 * i], &l, 2);
    std::memcpy(&out[block * 1024 + 512 + 2 * i], &r, 2);
  }
  return out;
}

// ---- Engines --------------------------------------------------------------------------------

// A V10's loop at its reference speed: about a quarter of a second of whole engine
// cycles, firing five times a revolution (ten times a cycle of two revolutions).
std::vector<std::uint8_t> EngineLoop(int rpm, std::uint32_t seed) {
  const double cycleHz = rpm / 120.0;
  const long cycles = std::max(1L, std::lround(cycleHz * 0.25));
  const std::size_t n = static_cast<std::size_t>(std::lround(static_cast<double>(cycles) * 48000.0 / cycleHz));
  const std::vector<std::int16_t> pcm = ToPcm(EngineCycles(n, cycles, 10, seed, 48000, 12000), 0.45);
  std::vector<std::uint8_t> out(pcm.size() * 2);
  std::memcpy(out.data(), pcm.data(), out.size());
  return out;
}

}  // namespace

bool GameBankLoops(int bank) {
  switch (bank) {
    case 5: case 6: case 7: case 8: case 10: case 15: case 40: case 45: case 47: case 49: case 55: return true;
    default: return false;
  }
}

bool FrontEndBankLoops(int bank) { return bank == 5; }

std::vector<std::int16_t> GameBankSamples(int bank) {
  const Made m = MakeGameBank(bank);
  return ToPcm(m.signal, m.peak);
}

std::vector<std::int16_t> FrontEndBankSamples(int bank) {
  const Made m = MakeFrontEndBank(bank);
  return ToPcm(m.signal, m.peak);
}

std::vector<std::uint8_t> MusicFile(int track) {
  // Chords: root in semitones from A4 (0 = A), minor or not.
  switch (track) {
    case 0: return Track({{3, false}, {-3, true}, {-7, false}, {-2, false}}, 2, 0);  // C Am F G
    case 1: return Track({{-5, false}, {2, false}}, 2, 1);                            // E D
    case 2: return Track({{0, true}, {-4, false}}, 2, 2);                             // Am F
    case 3: return Track({{-2, false}, {3, false}}, 2, 3);                            // G C
    case 4: return Track({{5, false}, {0, true}}, 2, 0);                              // D Am
    case 5: return Track({{-7, false}, {-2, false}}, 2, 1);                           // F G
    case 6: return Track({{2, true}, {-2, false}}, 2, 2);                             // Bm G
    case 7: return Track({{-5, true}, {3, false}}, 2, 3);                             // Em C
    default: return Track({{1, false}, {-4, false}}, 2, 1);                           // Bb F
  }
}

std::vector<std::uint8_t> JapanMusicFile() {
  return Track({{-3, true}, {-7, false}, {-2, false}, {-5, true}}, 2, 2);  // Am F G Em
}

std::vector<std::uint8_t> EngineFile(int set, int loop) {
  const snd::SndEngineSet& s = snd::kSndEngineSets[static_cast<std::size_t>(set)];
  return EngineLoop(loop == 0 ? s.lowRpm : s.highRpm, static_cast<std::uint32_t>(100 + 2 * set + loop));
}

void AddDemoSounds(iso::Tree& tree) {
  for (int k = 0; k < snd::kSndGameBankCount; ++k) {
    const snd::SndBankEntry& e = snd::kSndGameBanks[static_cast<std::size_t>(k)];
    tree.AddFile(e.name, VagOf(e, MakeGameBank(k), GameBankLoops(k)));
  }
  for (int k = 0; k < snd::kSndFrontEndBankCount; ++k) {
    const snd::SndBankEntry& e = snd::kSndFrontEndBanks[static_cast<std::size_t>(k)];
    tree.AddFile(e.name, VagOf(e, MakeFrontEndBank(k), FrontEndBankLoops(k)));
  }
  for (std::size_t t = 0; t < std::size(snd::kSndMusicAmerica); ++t)
    tree.AddFile(snd::kSndMusicAmerica[t], MusicFile(static_cast<int>(t)));
  tree.AddFile(snd::kSndMusicJapan[0], JapanMusicFile());
  for (int set = 0; set < snd::kSndEngineSetCount; ++set) {
    const snd::SndEngineSet& s = snd::kSndEngineSets[static_cast<std::size_t>(set)];
    tree.AddFile(std::string(snd::kSndEngineFolder) + s.low, EngineFile(set, 0));
    if (std::string_view(s.high) != s.low) tree.AddFile(std::string(snd::kSndEngineFolder) + s.high, EngineFile(set, 1));
  }
}

}  // namespace sound
