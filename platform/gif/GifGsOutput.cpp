// The GIF's output to the GS model.
#include "platform/gif/Gif.h"
#include "platform/gs/Gs.h"

namespace host::gif {

namespace {

class GsModelOutput final : public Output {
 public:
  void WriteRegister(std::uint8_t address, std::uint64_t value) override { gs::WriteRegister(address, value); }
  void WriteHwreg(std::uint64_t value) override { gs::WriteHwreg(value); }
};

}  // namespace

Output& GsOutput() {
  static GsModelOutput output;
  return output;
}

}  // namespace host::gif
