/*
 * Produces the engine sound on one stream channel. Start loads a set's two looped sample files
 * into one static store. SetRpm turns each player's engine speed and pitch into per-layer
 * parameters, and the stream's fill callback mixes a block from the two layers into half of the
 * channel's input buffer. With one player the layers are a low and a high loop, crossfaded by
 * speed; in split mode each layer is one player's engine, scaled by that player's volume. A record
 * chosen during play waits in pending until the callback takes it after its next block. The mixer
 * also stirs the low half of the noise word that the commentary's random nodes read.
 */
#include "sonra/engine/SndEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cd/ioman.h"
#include "platform/iop/iopkernel.h"
#include "sonra/SndCdStream.h"
#include "sonra/SndFile.h"
#include "sonra/SndStream.h"
#include "sonra/snd_SoundFiles.h"

namespace {

// The store's bytes as 16-bit samples. Loop positions count 1/4096 of a sample, so kMinStep 100
// advances about 0.024 source samples per output sample.
constexpr int kStoreSamples = static_cast<int>(snd::kSndEngineStoreBytes / 2);
constexpr int kMinStep = 100;

// The sample store: both loops of the current set.
std::int16_t g_Store[kStoreSamples];

struct Loop {
  const std::int16_t* data;
  int samples;
};

struct Player {
  int active;
  int rpm;
  int pitch;
  int left;
  int right;
};

struct State {
  int started = 0;
  int split = 0;
  int set = -1;
  int sampleSet = -1;
  int car = -1;
  const SndEngineRecord* record = nullptr;
  // SelectSet writes it and the fill callback reads it, hence volatile. The callback swaps it into
  // record only between blocks.
  const SndEngineRecord* volatile pending = nullptr;
  int locked = 0;
  volatile int running = 0;
  Player players[2] = {};
  SndEngineLayer layers[2] = {};
  Loop loops[2] = {};
};
State g;
std::uint32_t g_Noise = 0;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void TakeRecord(const SndEngineRecord* r) {
  g.layers[0].limiter = g.layers[1].limiter = r->limiter;
  g.layers[0].reference = r->lowRpm;
  g.layers[1].reference = r->highRpm;
  g.record = r;
}

int Curve(int curve, int x) { return SndEngine_CurveValue(*g.record, curve, x); }

// A file's size in bytes, or -1 when it cannot be opened.
int FileSize(const char* path) {
  const int fd = SndFile_Open(path, iop::SCE_RDONLY);
  if (fd < 0) return -1;
  const int size = iop::lseek(fd, 0, iop::SCE_SEEK_END);
  iop::close(fd);
  return size;
}

// The set's two loop files, their sizes (-1 when missing) and where the high loop goes.
struct SetFiles {
  char low[64];
  char high[64];
  bool one;
  int lowBytes;
  int highBytes;
  int highAt;
  bool fits;
};

SetFiles FilesOf(int set) {
  SetFiles f{};
  const snd::SndEngineSet& names = snd::kSndEngineSets[static_cast<std::size_t>(set)];
  std::snprintf(f.low, sizeof f.low, "%s%s", snd::kSndEngineFolder, names.low);
  std::snprintf(f.high, sizeof f.high, "%s%s", snd::kSndEngineFolder, names.high);
  f.one = std::strcmp(names.low, names.high) == 0;
  f.lowBytes = FileSize(f.low);
  f.highBytes = f.one ? 0 : FileSize(f.high);
  // When the low file is missing, its old loop stays in place. The high loop's offset is then
  // taken from that loop's size, so the high read cannot overwrite it.
  const int lowSlot = f.lowBytes > 0 ? f.lowBytes : g.loops[0].samples * 2;
  // highAt is the next multiple of 16 above lowSlot: 1000 bytes give 1008, and an exact 1008 still
  // gives 1024.
  f.highAt = (lowSlot / 16 + 1) * 16;
  // mend: the loops were read into the 512,000-byte store without a bound; a set whose
  // loops do not fit together is refused and the old set's samples stay.
  f.fits = lowSlot <= static_cast<int>(snd::kSndEngineStoreBytes) &&
           f.highAt + (f.highBytes > 0 ? f.highBytes : 0) <= static_cast<int>(snd::kSndEngineStoreBytes);
  if (!f.fits) iop::printf("sonra: engine set %d does not fit the %u-byte sample store\n", set, snd::kSndEngineStoreBytes);
  return f;
}

// Reads the set's two loops into the store. A missing file leaves its slot as it was.
void LoadSamples(int set) {
  const SetFiles f = FilesOf(set);
  if (!f.fits) return;
  const char* low = f.low;
  const char* high = f.high;
  const bool one = f.one;
  const int lowBytes = f.lowBytes;
  const int highBytes = f.highBytes;
  const int highAt = f.highAt;
  int size = 0;
  if (lowBytes > 0 && SndFile_ReadInto(low, &size, g_Store, static_cast<int>(snd::kSndEngineStoreBytes)) != nullptr)
    g.loops[0] = Loop{g_Store, size / 2};
  // A set that names the same file twice shares one copy of the samples for both layers.
  if (one) {
    g.loops[1] = g.loops[0];
    return;
  }
  auto* at = reinterpret_cast<std::uint8_t*>(g_Store) + highAt;
  if (highBytes > 0 && SndFile_ReadInto(high, &size, at, static_cast<int>(snd::kSndEngineStoreBytes) - highAt) != nullptr)
    g.loops[1] = Loop{reinterpret_cast<const std::int16_t*>(at), size / 2};
}

// Steps 1-4 of one layer's parameters for an engine speed; -> the smoothed speed.
int Smooth(SndEngineLayer& layer, int rpm, bool split) {
  // d follows the requested speed by at most 400 per call: a smoothed 3000 with rpm 5000 gives
  // 3400, then 3800 on the next call.
  const int b = Clamp(rpm, 1, 20000);
  const int previous = layer.smoothed;
  int d = Clamp(b, previous - 400, previous + 400);
  if (d < 1) d = 1;
  int c = 0x8000 - 64 * Curve(kSndCurveClip, d);
  // Moves c four times as far below 0x8000: a clip-curve value of 10 gives 32128, then 32128 -
  // 1920 = 30208.
  c = c - 300 * (0x8000 - c) / 100;
  // In split mode only a drop larger than the split-drop curve counts as slowing, so small dips do
  // not lower the clip level.
  const bool slowing = split ? d < previous - Curve(kSndCurveSplitDrop, d) : d < previous;
  if (slowing) c = static_cast<int>(static_cast<std::int64_t>(c) * (4096 - Curve(kSndCurveSlowClip, d)) / 4096);
  layer.clip = Clamp(c, 256, split ? 0x8000 : 0x7FFF);
  layer.gain = Curve(kSndCurveGain, d);
  layer.limiter = g.record->limiter;
  return d;
}

int Step(int d, int reference, int pitch) {
  if (reference <= 0) return kMinStep;
  const std::int64_t e = static_cast<std::int64_t>(Curve(kSndCurvePitch, d)) * 4096;
  // The step counts 1/4096 of a sample per output sample. Example: curve 6000 at reference 3000
  // with pitch 1024 gives 24576000 / 3000 * 1024 / 1024 = 8192, two source samples per output
  // sample. The result is never below kMinStep.
  const std::int64_t step = e / reference * pitch / 1024;
  return step < kMinStep ? kMinStep : static_cast<int>(step > 0x7FFFFFFF ? 0x7FFFFFFF : step);
}

// One layer over the block: layer 0 writes, layer 1 adds.
void MixLayer(int index, std::int16_t* out) {
  SndEngineLayer& layer = g.layers[index];
  const Loop loop = g.loops[index];
  const int v = layer.loudness;
  // A layer without samples, without a step or without loudness is silent (an empty
  // loop would otherwise never advance).
  if (v == 0 || loop.data == nullptr || loop.samples <= 0 || layer.step <= 0) {
    // Layer 0 clears the block so that layer 1, which only adds, still finds defined samples.
    if (index == 0) std::memset(out, 0, kSndEngineBlockSamples * sizeof *out);
    return;
  }
  const std::int64_t length = static_cast<std::int64_t>(loop.samples) * 4096;
  const std::int64_t step = layer.step;
  std::int64_t p = layer.position % length;
  if (p < 0) p += length;
  int last = 0;
  int i = 0;
  // Each run covers the output samples that stay on one source sample. n counts the steps until
  // the whole-sample index changes, capped at 65536, and the run is interpolated linearly from
  // that sample to the next one reached.
  while (i < kSndEngineBlockSamples) {
    const std::int64_t whole = p >> 12;
    std::int64_t q = p;
    int n = 0;
    do {
      q += step;
      if (q >= length) q -= length;
      ++n;
    } while ((q >> 12) == whole && n < 65536);
    const int s0 = loop.data[whole];
    const int s1 = loop.data[q >> 12];
    const int delta = (s1 - s0) / n;
    const int m = n < kSndEngineBlockSamples - i ? n : kSndEngineBlockSamples - i;
    for (int k = 0; k < m; ++k) {
      const int s = s0 + k * delta;
      int f = Clamp(layer.gain * s / 100, -0x7FFF, 0x7FFF);
      // Samples beyond the clip level are pulled halfway toward the limiter, on both signs.
      // Loudness 4096 then passes the result unscaled.
      if (f > layer.clip) f = (layer.limiter + f) / 2;
      if (f < -layer.clip) f = (f - layer.limiter) / 2;
      const int o = f * v / 4096;
      if (index == 0)
        out[i + k] = static_cast<std::int16_t>(o);
      else
        out[i + k] = static_cast<std::int16_t>(Clamp(out[i + k] + o, -0x7FFF, 0x7FFF));
      last = s;
    }
    i += m;
    if (m < n) {
      // The block is full inside the run: the steps not used are given back.
      q -= (n - m) * step;
      while (q < 0) q += length;
    }
    p = q;
  }
  layer.position = p;
  // Only the low 16 bits change, by the magnitude of the last raw sample; the high half of the
  // noise word is kept.
  g_Noise = (g_Noise & 0xFFFF0000u) | ((g_Noise + static_cast<std::uint32_t>(std::abs(last))) & 0xFFFFu);
}

}  // namespace

int SndEngine_Start(int players, int car) {
  if (g.started) return 1;
  // Once started, Start changes nothing until Stop.
  SndStream_Open(kSndEngineChannel, 0x3000, SndEngine_FillCallback, 84, 0x26);
  g.locked = 0;
  int set = 11;
  if (players == 1) {
    // Cars share a set two by two, so car 5 uses set 2. An invalid car uses set 0, and more than
    // one player means set 11 and split mode.
    set = car >= 0 && car < 22 ? car / 2 : 0;
    g.split = 0;
    SndStream_SetLevel(kSndEngineChannel, 900);
  } else {
    g.split = 1;
  }
  g.car = car;
  g.set = set;
  g.pending = nullptr;
  TakeRecord(&SndEngineParamTable.records[set]);
  g.sampleSet = g.record->sampleSet;
  for (SndEngineLayer& layer : g.layers) {
    layer.position = 0;
    layer.smoothed = 0;
    layer.step = 0;
    layer.loudness = 0;
  }
  LoadSamples(set);
  g.started = 1;
  return 1;
}

void SndEngine_Stop() {
  if (g.started) SndStream_Close(kSndEngineChannel);
  // With record cleared, SetRpm ignores every call until the next Start.
  g.record = nullptr;
  g.pending = nullptr;
  g.started = 0;
  g.running = 0;
  for (Player& p : g.players) p = Player{};
}

void SndEngine_PlayFor(int player) {
  if (!g.started || player < 0 || player > 1) return;
  g.players[player].active = 1;
  if (!g.running) {
    SndStream_Start(kSndEngineChannel);
    g.running = 1;
  }
}

void SndEngine_StopFor(int player) {
  // In split mode the stream stops only when the other player is inactive too. With one player,
  // either player index stops it.
  if (!g.running || player < 0 || player > 1) return;
  if (g.split) {
    g.players[player].active = 0;
    SndEngine_SetVolume(player, 0, 0);
    if (g.players[1 - player].active) return;
  }
  SndStream_RequestStop(kSndEngineChannel);
  g.running = 0;
}

void SndEngine_SetVolume(int player, int left, int right) {
  if (player < 0 || player > 1) return;
  if (!g.split) {
    SndStream_SetVolume(kSndEngineChannel, left, right);
    return;
  }
  g.players[player].left = left;
  g.players[player].right = right;
  const bool any = g.players[0].left || g.players[0].right || g.players[1].left || g.players[1].right;
  // In split mode the stream plays at full or zero volume. Each player's level reaches the sound
  // only through the layer loudness that MixTwo computes.
  SndStream_SetVolume(kSndEngineChannel, any ? 0x3FFF : 0, any ? 0x3FFF : 0);
}

void SndEngine_SetRpm(int player, int rpm, int pitch) {
  if (player < 0 || player > 1 || g.record == nullptr) return;
  g.players[player].rpm = rpm;
  g.players[player].pitch = pitch;
  // Split mode recomputes both layers only on player 0's call. Player 1's speed therefore takes
  // effect in the same frame only if it is set before player 0's.
  if (!g.split)
    SndEngine_MixOne();
  else if (player == 0)
    SndEngine_MixTwo();
}

void SndEngine_MixOne() {
  const Player& p = g.players[0];
  SndEngineLayer& l0 = g.layers[0];
  SndEngineLayer& l1 = g.layers[1];
  // Loudness follows the raw clamped speed, while clip, gain and pitch follow the smoothed one.
  // Both layers share layer 0's clip, gain and limiter.
  const int b = Clamp(p.rpm, 1, 20000);
  const int d = Smooth(l0, p.rpm, false);
  l1.clip = l0.clip;
  l1.gain = l0.gain;
  l1.limiter = l0.limiter;
  l0.loudness = Curve(kSndCurveLowLoudness, b);
  l1.loudness = Curve(kSndCurveHighLoudness, b);
  l0.step = Step(d, g.record->lowRpm, p.pitch);
  l1.step = Step(d, g.record->highRpm, p.pitch);
  l0.smoothed = l1.smoothed = d;
}

void SndEngine_MixTwo() {
  for (int i = 0; i < 2; ++i) {
    const Player& p = g.players[i];
    SndEngineLayer& layer = g.layers[i];
    const int d = Smooth(layer, p.rpm, true);
    // Volume 16383 on both sides gives loudness 4096; 8000 on both gives 8000 * 4096 / 16383 =
    // 2000.
    layer.loudness = (p.left + p.right) / 2 * 4096 / 16383;
    // Both split layers are pitched against the low reference speed.
    layer.step = Step(d, g.record->lowRpm, p.pitch);
    layer.smoothed = d;
  }
}

void SndEngine_MixBlock(std::int16_t* out) {
  // Layer 0 must go first because it writes the block and layer 1 adds to it.
  MixLayer(0, out);
  MixLayer(1, out);
}

int SndEngine_FillCallback(int half) {
  iop::WaitVblankStart();
  const SndStreamLayout layout = SndStream_Layout(kSndEngineChannel);
  SndEngine_MixBlock(reinterpret_cast<std::int16_t*>(layout.input + half * layout.inputBlock));
  // The pending record replaces the current one only after the block is written, so one block is
  // never mixed under two records.
  if (const SndEngineRecord* r = g.pending) {
    TakeRecord(r);
    g.pending = nullptr;
  }
  return 0;
}

int SndEngine_SelectSet(int set) {
  if (set < 0 || set >= snd::kSndEngineSetCount) return 0;
  if (g.split || set == g.set) return 1;
  const SndEngineRecord* r = &SndEngineParamTable.records[set];
  // While locked, any set change is refused with 0.
  if (r->sampleSet == g.sampleSet || g.locked) return g.locked ? 0 : 1;
  // A set whose loops cannot be held is refused before anything stops.
  if (!FilesOf(r->sampleSet).fits) return 0;
  g.set = set;
  // The stream is stopped while the store is overwritten, and the new record is left for the
  // callback. PlayFor(0) restarts the stream; PlayFor(1) then only marks player 1 active.
  SndEngine_StopFor(0);
  g.pending = r;
  SndCdStream_SetBusy(1);
  LoadSamples(r->sampleSet);
  SndCdStream_SetBusy(0);
  g.sampleSet = r->sampleSet;
  SndEngine_PlayFor(0);
  SndEngine_PlayFor(1);
  return 1;
}

int SndEngine_SelectSetForCar(int car) {
  if (car < 0 || car >= 22) return 0;
  const int result = SndEngine_SelectSet(car / 2);
  // The car is noted only when the set change was accepted.
  if (result == 1) g.car = car;
  return result;
}

void SndEngine_LockSet(int flag) { g.locked = flag; }
void SndEngine_SetEffectSend(int on) { SndStream_SetEffectSend(kSndEngineChannel, on); }
void SndEngine_Resume() { SndStream_Resume(kSndEngineChannel); }

int SndEngine_Started() { return g.started; }
int SndEngine_Running() { return g.running; }
int SndEngine_CurrentSet() { return g.set; }
int SndEngine_CurrentCar() { return g.car; }
const SndEngineLayer* SndEngine_Layer(int layer) { return &g.layers[layer & 1]; }

void SndEngine_SetLoop(int layer, const std::int16_t* samples, int count) {
  // A null loop gets 0 samples, which MixLayer plays as silence.
  g.loops[layer & 1] = Loop{samples, samples == nullptr ? 0 : count};
}

void SndEngine_UseRecord(int r) {
  TakeRecord(&SndEngineParamTable.records[r]);
  g.set = r;
  g.sampleSet = g.record->sampleSet;
}

void SndEngine_UseSplitRecord(const SndEngineRecord* record) {
  TakeRecord(record);
  g.split = 1;
  // Split mode uses the last set number.
  g.set = snd::kSndEngineSetCount - 1;
  g.sampleSet = record->sampleSet;
}

std::uint32_t SndNoise_Get() { return g_Noise; }
void SndNoise_Set(std::uint32_t value) { g_Noise = value; }

void SndEngine_ResetData() {
  g = State{};
  g_Noise = 0;
}
