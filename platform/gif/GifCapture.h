// Frame capture: what the GIF sends the GS model during one frame, kept with the GS's
// state at the frame's start so that the frame can be drawn again outside the machine
// (bench_gs replays a recorded race frame; the host option --gs-capture writes one of
// the program's frames to a file).
//
// The file: the tag "VGSCAP01", the saved GS state (host::gs::SaveState) as a 64-bit
// byte count and its bytes, then a 64-bit count of writes and each write as nine bytes,
// the register address (kCaptureImageData for a word of an image transfer) and the
// 64-bit value, lowest byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::gif {

// The address recorded for a 64-bit word of image data (WriteHwreg).
inline constexpr std::uint8_t kCaptureImageData = 0xff;

struct CaptureWrite {
  std::uint8_t address;  // general register 0x00..0x63, or kCaptureImageData
  std::uint64_t value;
};

struct Capture {
  std::vector<std::uint8_t> state;  // host::gs::SaveState when the capture began
  std::vector<CaptureWrite> writes;
};

// Saves the GS's state and records every write the GIF sends the GS model from now
// (a capture already running starts afresh).
void BeginCapture();
bool Capturing();
// Stops recording and hands back what was recorded (empty when none was running).
Capture EndCapture();

std::vector<std::uint8_t> EncodeCapture(const Capture& capture);
// False with a message for bytes that are not a capture: wrong tag, a count larger
// than the bytes that follow, an address that is neither a register nor image data,
// bytes left over. The state is checked when it is loaded (ReplayCapture).
bool DecodeCapture(const std::uint8_t* data, std::size_t size, Capture* out, std::string* error);
bool WriteCaptureFile(const std::string& path, const Capture& capture, std::string* error);
bool ReadCaptureFile(const std::string& path, Capture* out, std::string* error);

// Loads the capture's state into the GS model (false with a message when it is refused,
// the model unchanged), then sends it every write, as the GIF did.
bool LoadCaptureState(const Capture& capture, std::string* error);
void ReplayCaptureWrites(const Capture& capture);

}  // namespace host::gif
