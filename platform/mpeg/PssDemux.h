// The program-stream demultiplexer under the movie library: MPEG-2 program stream
// packs (a pack header, an optional system header, PES packets), as the console's
// movie files hold them. It stands alone (no kernel, no device) so that tests and the
// fuzz target drive it directly.
//
// What it reads:
// - pack headers, MPEG-2 (14 bytes and 0-7 stuffing bytes) and MPEG-1 (12 bytes);
// - the system header, padding (0xBE), private stream 2 and audio streams: skipped;
// - PES packets of video streams 0xE0-0xEF and of private stream 1 (0xBD), with the
//   MPEG-2 PES header's PTS and DTS; a private-stream-1 payload starts with a 4-byte
//   prefix whose first byte names the sub-stream (0xA0 | n: PCM stream n), and the
//   prefix stays part of the payload handed on;
// - the program end code (0x000001B9).
// Data that is none of these (a damaged stretch) is skipped up to the next start code
// and reported.
//
// The data is a window of the caller's ring: a packet whose payload wraps round the
// ring's end is handed on as two pieces.
#pragma once

#include <cstdint>
#include <functional>

namespace host::mpeg {

inline constexpr std::int64_t kNoTimeStamp = -1;

// PES stream ids and private-stream-1 sub-stream bytes.
inline constexpr int kVideoStream0 = 0xE0;
inline constexpr int kPrivateStream1 = 0xBD;
inline constexpr int kPcmSubStream0 = 0xA0;

struct PesPacket {
  int streamId = 0;    // 0xE0-0xEF or 0xBD
  int subStream = -1;  // private stream 1: the prefix's first byte; else -1
  std::int64_t pts = kNoTimeStamp;  // 90 kHz, 33 bits
  std::int64_t dts = kNoTimeStamp;
  const std::uint8_t* piece[2] = {nullptr, nullptr};  // the payload, in one or two pieces
  std::uint32_t size[2] = {0, 0};
  std::uint32_t Size() const { return size[0] + size[1]; }
};

// A window of a ring: size bytes from offset start of ring[0, ringSize). A flat buffer
// is a ring of its own size with start 0.
struct RingWindow {
  const std::uint8_t* ring = nullptr;
  std::uint32_t ringSize = 0;
  std::uint32_t start = 0;
  std::uint32_t size = 0;
};

struct DemuxHandlers {
  // A video or private-stream-1 packet. false: it cannot be taken now; the
  // demultiplexer stops in front of it (it is offered again by the next call).
  std::function<bool(const PesPacket&)> packet;
  // A damaged stretch or packet, with a text; the demultiplexer goes on after it.
  std::function<void(const char*)> error;
};

// Demultiplexes the window and returns the bytes consumed: every whole pack element
// up to the first that the handler refuses or that runs past the window's end. With
// final set no more data follows, and an element that runs past the end is reported and
// consumed with the rest. The demultiplexer never reads outside the window.
std::uint32_t DemuxPss(const RingWindow& data, bool final, const DemuxHandlers& handlers);

}  // namespace host::mpeg
