// The GIF's output to the GS model, recorded while a frame capture runs.
#include "platform/gif/Gif.h"
#include "platform/gif/GifCapture.h"
#include "platform/gs/Gs.h"
#include "platform/gs/GsRegisters.h"

namespace host::gif {

extern std::vector<CaptureWrite>* g_captureWrites;  // GifCapture.cpp

namespace {

class GsModelOutput final : public Output {
 public:
  void WriteRegister(std::uint8_t address, std::uint64_t value) override {
    // An address past the registers writes nothing (the GS reports it), so it is not kept.
    if (g_captureWrites && address < gs::kRegCount) g_captureWrites->push_back({address, value});
    gs::WriteRegister(address, value);
  }
  void WriteHwreg(std::uint64_t value) override {
    if (g_captureWrites) g_captureWrites->push_back({kCaptureImageData, value});
    gs::WriteHwreg(value);
  }
};

}  // namespace

Output& GsOutput() {
  static GsModelOutput output;
  return output;
}

}  // namespace host::gif
