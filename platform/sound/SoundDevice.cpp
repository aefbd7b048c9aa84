/*
 * Runs the SPU2 model from the machine clock and models the I/O processor's two sound DMA channels
 * around it. One global Device, guarded by g_lock, holds the chip, the voice and block transfer
 * state of each channel, the WAV file and a scratch frame buffer. Every register access, every
 * transfer start or stop and every scheduled event first calls CatchUpLocked. That call runs the
 * chip up to the samples due now and passes each chunk to the WAV file and, when enabled, to the
 * audio ring. The chip pulls block-transfer data through FetchBlock, and ScheduleHalfEnd keeps an
 * event at the end of each half so the channel's interrupt is raised on time.
 */
#include "platform/sound/SoundDevice.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/sound/SoundOutput.h"
#include "platform/spu2/Spu2Registers.h"

namespace host::sound {

namespace {

// Size of one AutoDMA block. FetchBlock copies exactly this many bytes, and each half of a block
// buffer must be a whole number of these blocks.
constexpr std::uint32_t kBlockBytes = spu2::kAdmaBlockBytes;
constexpr std::uint64_t kRingPeriodSamples = 480;  // 10 ms: how often a window's ring is fed
// Largest chunk per chip run, which sizes the frames buffer. A longer catch-up loops: 2500 due
// samples run as 1024, 1024 and 452.
constexpr std::uint32_t kCatchUpFrames = 1024;

// One-shot voice transfer. The addresses and length are stored at start but take effect only when
// the event at endNs fires, and busy refuses a second start on the channel.
struct VoiceTransfer {
  bool busy = false;
  bool toSpu = true;
  std::uint32_t iop = 0, spu = 0, bytes = 0;
  std::uint64_t endNs = 0;
};

// Looping AutoDMA buffer. half is bytes / 2, and position wraps to 0 after the last block, so it
// stays within [0, bytes).
struct BlockTransfer {
  bool running = false;
  std::uint32_t start = 0, bytes = 0, half = 0;
  std::uint32_t position = 0;  // bytes sent from start
  int ended = 0;               // halves ended, not yet acknowledged
  EventId event = 0;           // the pending half-end event
  std::uint64_t eventSample = 0;
};

struct Device {
  std::unique_ptr<spu2::Spu2> chip;
  VoiceTransfer voice[kChannels];
  BlockTransfer block[kChannels];
  WavFile wav;
  bool ring = false;
  // Interleaved stereo scratch for one catch-up chunk, two int16 values per frame.
  std::int16_t frames[2 * kCatchUpFrames];
};

// Guards g_device. Every public entry point takes it, and the Locked helpers expect it held.
// FetchBlock runs inside chip.Run and relies on the caller's lock rather than taking its own.
std::mutex g_lock;
Device g_device;

spu2::Spu2& Chip() {
  // The chip is created on first use, so it exists before ResetAtBoot installs the AdmaSource.
  if (!g_device.chip) g_device.chip = std::make_unique<spu2::Spu2>();
  return *g_device.chip;
}

// Runs the chip until every sample due by machine time `now` is made (lock held).
void CatchUpLocked(std::uint64_t now) {
  spu2::Spu2& chip = Chip();
  // Sample 0 is due at time 0, so SamplesDue(0) is 1. At 20834 ns two samples are due, which
  // matches SampleTime(1) = (62500 + 2) / 3 = 20834.
  const std::uint64_t due = SamplesDue(now);
  while (chip.SampleCount() < due) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(due - chip.SampleCount(), kCatchUpFrames));
    chip.Run(n, g_device.frames);
    g_device.wav.Write(g_device.frames, n);
    // Write does nothing when no file is open, and ring is set only when no file was asked for, so
    // the same frames go to at most one output.
    if (g_device.ring) Ring().Push(g_device.frames, n);
  }
}

void CatchUpLocked() { CatchUpLocked(host::Now()); }

// AutoDMA: the core takes the next block of its channel's buffer (lock held: it runs
// inside the chip's run).
bool FetchBlock(int channel, std::uint8_t* out) {
  BlockTransfer& b = g_device.block[channel];
  if (!b.running) return false;
  const std::uint8_t* ram = host::IopRam();
  // The range needs no check here: StartBlockTransfer checked it lies within IOP RAM, and position
  // always stays below bytes.
  std::memcpy(out, ram + b.start + b.position, kBlockBytes);
  b.position += kBlockBytes;
  // position and half are both multiples of the block size, so this fires exactly at each half
  // boundary. With bytes 4096, positions 2048 and 4096 each end a half, and 4096 then wraps to 0.
  if (b.position % b.half == 0) {
    ++b.ended;
    host::iop::RaiseIntr(kIntrLine[channel]);
    if (b.position == b.bytes) b.position = 0;
  }
  return true;
}

// Declared ahead because HalfEndEvent and ScheduleHalfEnd call each other.
void ScheduleHalfEnd(int channel);

// The event at the end of a half: the chip is brought up to it, which takes the half's
// last block and raises the line.
void HalfEndEvent(int channel) {
  std::lock_guard<std::mutex> guard(g_lock);
  // The fired event is forgotten first. Otherwise ScheduleHalfEnd would find the same target
  // sample and keep it as pending instead of scheduling the next half.
  g_device.block[channel].event = 0;
  CatchUpLocked();
  ScheduleHalfEnd(channel);
}

// Keeps one event pending at the sample that ends the running transfer's current half
// (lock held).
void ScheduleHalfEnd(int channel) {
  BlockTransfer& b = g_device.block[channel];
  if (!b.running) {
    if (b.event) host::CancelEvent(b.event);
    b.event = 0;
    return;
  }
  // left is always at least 1. With half 2048, position 1024 gives 1, and position 2048 (a half
  // just ended) gives 2.
  const std::uint32_t left = (b.half - b.position % b.half) / kBlockBytes;  // blocks before the half ends
  // The first remaining block is taken at the next AutoDMA refill sample and each later one
  // kAdmaBlockSamples apart, so the event lands on the sample that takes the half's last block.
  const std::uint64_t sample =
      spu2::Spu2::NextAdmaSample(Chip().SampleCount()) + std::uint64_t{left - 1} * spu2::kAdmaBlockSamples;
  // This runs after every start, stop and half end. An unchanged target keeps the pending event
  // rather than cancelling and re-adding it.
  if (b.event && b.eventSample == sample) return;
  if (b.event) host::CancelEvent(b.event);
  b.eventSample = sample;
  b.event = host::ScheduleEvent(Cpu::Iop, SampleTime(sample), [channel] { HalfEndEvent(channel); });
}

// While a window plays the sound, the ring is fed every 10 ms of machine time.
void RingEvent(std::uint64_t sample) {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // The catch-up pushes the newly due frames to the ring. The lock is released before the next
    // event is scheduled.
    CatchUpLocked();
  }
  // The next time comes from the previous sample number rather than from Now, so events fall at
  // samples 480, 960, 1440 and so on without drift.
  const std::uint64_t next = sample + kRingPeriodSamples;
  host::ScheduleEvent(Cpu::Iop, SampleTime(next), [next] { RingEvent(next); });
}

bool InIopRam(std::uint32_t address, std::uint32_t bytes) {
  // bytes is compared with the room left instead of being added to address, so a range near
  // 0xFFFFFFFF cannot wrap and pass. An empty range that ends exactly at the limit is accepted.
  return address <= host::kIopRamSize && bytes <= host::kIopRamSize - address;
}

std::uint32_t AdmasOffset(int channel) {
  // Each core's registers lie kCoreStride apart, so channel 1 addresses core 1's ADMAS.
  return static_cast<std::uint32_t>(channel) * spu2::kCoreStride + spu2::ADMAS;
}

}  // namespace

bool ResetAtBoot(const MachineOptions& options, std::string* error) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Any earlier run's file is closed, and its header completed, before the chip restarts.
  g_device.wav.Close();
  spu2::Spu2& chip = Chip();
  chip.Reset();
  chip.SetAdmaSource(FetchBlock);
  for (VoiceTransfer& v : g_device.voice) v = VoiceTransfer();
  for (BlockTransfer& b : g_device.block) b = BlockTransfer();
  // The ring is used only with a window and no --sound path, so the file and the ring never both
  // receive output.
  g_device.ring = !options.headless && options.soundOut.empty();
  Ring().Reset(g_device.ring);
  if (!options.soundOut.empty() && !g_device.wav.Open(options.soundOut, error)) return false;
  // The first ring event falls at sample 480; RingEvent then keeps the chain going.
  if (g_device.ring) host::ScheduleEvent(Cpu::Iop, SampleTime(kRingPeriodSamples), [] { RingEvent(kRingPeriodSamples); });
  return true;
}

void FinishAtStop(std::uint64_t stopNs) {
  std::lock_guard<std::mutex> guard(g_lock);
  // The catch-up goes to the stop time rather than Now, so the file ends at the stopped machine
  // time.
  CatchUpLocked(stopNs);
  for (BlockTransfer& b : g_device.block) b.event = 0;  // the machine's events are gone
  g_device.wav.Close();
  if (g_device.ring && (Ring().Underruns() || Ring().Overruns()))
    std::fprintf(stderr, "host: sound: %llu underruns and %llu overruns of the audio ring\n",
                 static_cast<unsigned long long>(Ring().Underruns()), static_cast<unsigned long long>(Ring().Overruns()));
}

std::uint16_t ReadRegister(std::uint32_t offset) {
  std::lock_guard<std::mutex> guard(g_lock);
  CatchUpLocked();
  return Chip().Read(offset);
}

void WriteRegister(std::uint32_t offset, std::uint16_t value) {
  std::lock_guard<std::mutex> guard(g_lock);
  CatchUpLocked();
  Chip().Write(offset, value);
}

int StartVoiceTransfer(int channel, bool toSpu, std::uint32_t iopAddress, std::uint32_t spuAddress,
                       std::uint32_t bytes) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Any channel number folds onto 0 or 1.
  channel &= 1;
  VoiceTransfer& v = g_device.voice[channel];
  // A channel runs one kind of transfer at a time.
  if (v.busy || g_device.block[channel].running) return -1;
  if (!InIopRam(iopAddress, bytes))
    host::Fault("sound DMA channel %d: the voice transfer's I/O-processor range 0x%08x + %u bytes lies outside its 2 MB",
                channel, iopAddress, bytes);
  // Samples due before the start are made first, with the state as it stood.
  CatchUpLocked();
  v.busy = true;
  v.toSpu = toSpu;
  v.iop = iopAddress;
  v.spu = spuAddress;
  v.bytes = bytes;
  // For 1024 bytes: 10000 + 1024 × 50 = 61200 ns after now.
  v.endNs = host::Now() + kTransferSetupNs + std::uint64_t{bytes} * kTransferByteNs;
  host::ScheduleEvent(Cpu::Iop, v.endNs, [channel] {
    {
      std::lock_guard<std::mutex> inner(g_lock);
      CatchUpLocked();
      VoiceTransfer& t = g_device.voice[channel];
      spu2::Spu2& chip = Chip();
      // TSA holds a 16-bit word address split over two registers: bits 17–20 of the byte address
      // go high and bits 1–16 go low. For example, 0x20000 gives 1 and 0.
      const std::uint32_t tsa = static_cast<std::uint32_t>(channel) * spu2::kCoreStride + spu2::TSA;
      chip.Write(tsa, static_cast<std::uint16_t>((t.spu >> 17) & 0xF));
      chip.Write(tsa + 2, static_cast<std::uint16_t>(t.spu >> 1));
      std::uint8_t* ram = host::IopRam();
      // DmaWrite and DmaRead advance the core's TSA by one word per two bytes.
      if (t.toSpu)
        chip.DmaWrite(channel, ram + t.iop, t.bytes);
      else
        chip.DmaRead(channel, ram + t.iop, t.bytes);
      t.busy = false;
      t.endNs = 0;
    }
    // Raised outside the lock, after the data has moved and busy is cleared, so a handler sees the
    // transfer as finished.
    host::iop::RaiseIntr(kIntrLine[channel]);
  });
  return 0;
}

bool VoiceTransferBusy(int channel) {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_device.voice[channel & 1].busy;
}

std::uint64_t VoiceTransferEnd(int channel) {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_device.voice[channel & 1].endNs;
}

int StartBlockTransfer(int channel, std::uint32_t iopAddress, std::uint32_t bytes, std::uint32_t startOffset) {
  std::lock_guard<std::mutex> guard(g_lock);
  channel &= 1;
  BlockTransfer& b = g_device.block[channel];
  if (b.running || g_device.voice[channel].busy) return -1;
  // Both halves must be whole blocks: 4096 passes, while 3072 (1536 per half) is refused.
  if (bytes == 0 || bytes % (2 * kBlockBytes) != 0) return -1;
  if (!InIopRam(iopAddress, bytes))
    host::Fault("sound DMA channel %d: the block transfer's I/O-processor range 0x%08x + %u bytes lies outside its 2 MB",
                channel, iopAddress, bytes);
  CatchUpLocked();
  // A fresh record, which also drops any unacknowledged half count left by an earlier transfer.
  b = BlockTransfer();
  b.running = true;
  b.start = iopAddress;
  b.bytes = bytes;
  b.half = bytes / 2;
  // A startOffset of 3000 rounds down to 2048, and any offset at or past bytes restarts at 0.
  b.position = startOffset < bytes ? startOffset / kBlockBytes * kBlockBytes : 0;
  // Comes after the fields above, because the chip may take the first block through FetchBlock
  // during this write.
  Chip().Write(AdmasOffset(channel), static_cast<std::uint16_t>(1u << channel));  // takes the first block now
  // The half end is computed from position as left after any block the write took.
  ScheduleHalfEnd(channel);
  return 0;
}

void StopBlockTransfer(int channel) {
  std::lock_guard<std::mutex> guard(g_lock);
  channel &= 1;
  BlockTransfer& b = g_device.block[channel];
  if (!b.running) return;
  CatchUpLocked();
  // With running cleared, FetchBlock stops supplying blocks and ScheduleHalfEnd cancels the
  // pending event.
  b.running = false;
  Chip().Write(AdmasOffset(channel), 0);
  ScheduleHalfEnd(channel);
}

bool BlockTransferRunning(int channel) {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_device.block[channel & 1].running;
}

std::uint32_t BlockTransferAddress(int channel) {
  std::lock_guard<std::mutex> guard(g_lock);
  // The catch-up first takes every block due by now, so position is current.
  CatchUpLocked();
  const BlockTransfer& b = g_device.block[channel & 1];
  return b.start + b.position;
}

int TakeEndedHalves(int channel) {
  std::lock_guard<std::mutex> guard(g_lock);
  BlockTransfer& b = g_device.block[channel & 1];
  // No catch-up here: the count covers only halves taken up to the last catch-up.
  const int n = b.ended;
  b.ended = 0;
  return n;
}

void WithChip(const std::function<void(spu2::Spu2& chip)>& fn) {
  std::lock_guard<std::mutex> guard(g_lock);
  // The chip handed to fn has made every sample due, and fn runs with g_lock held.
  CatchUpLocked();
  fn(Chip());
}

}  // namespace host::sound
