/*
 * Routes the four hardware-register calls to device models by address. DeviceOf maps an address to
 * a device, and each access then calls that model inside a HostCodeScope; 32-bit writes also run
 * inside CatchDeviceFault. An address no model owns is reported through Unknown and reads as 0.
 * Only the GS takes 64-bit accesses whole: for the others, a 64-bit write passes just the low 32
 * bits and a 64-bit read returns the 32-bit value widened.
 */
#include "platform/hwreg/HwRegisters.h"

#include <cstdio>

#include "platform/devices/DeviceFault.h"
#include "platform/dma/Dmac.h"
#include "platform/ipu/Ipu.h"
#include "platform/ee/eekernel.h"
#include "platform/gif/Gif.h"
#include "platform/gs/Gs.h"
#include "platform/machine/EeGameCode.h"
#include "platform/vif/Vif.h"

namespace {

enum class Device { None, Dmac, Vif0, Vif1, Gif, Gs, Timer3, Ipu };

// Each range is half-open. Timer 3 matches only the exact T3_COUNT address, and since HwWrite32
// has no Timer3 case, a write there is reported as unknown.
Device DeviceOf(std::uint32_t address) {
  if (address >= 0x10008000 && address < 0x1000e060) return Device::Dmac;
  if (address >= 0x10002000 && address < 0x10002040) return Device::Ipu;
  if (address >= 0x10003800 && address < 0x10003980) return Device::Vif0;
  if (address >= 0x10003c00 && address < 0x10003d80) return Device::Vif1;
  if (address >= 0x10003000 && address < 0x100030b0) return Device::Gif;
  if (address >= 0x12000000 && address < 0x12002000) return Device::Gs;
  if (address == T3_COUNT) return Device::Timer3;
  return Device::None;
}

// A message longer than 120 bytes is cut off by snprintf.
void Unknown(const char* what, std::uint32_t address, std::uint64_t value) {
  char text[120];
  std::snprintf(text, sizeof text, "%s of hardware register 0x%08x (value 0x%llx)", what, address,
                static_cast<unsigned long long>(value));
  host::ReportUnhandledOnce(text);
}

}  // namespace

// Each access runs the device models in host code: what they allocate (event
// callbacks, transfer state) comes from the host, not from the game's heap.
void HwWrite32(std::uint32_t address, std::uint32_t value) {
  host::HostCodeScope hostCode;
  host::CatchDeviceFault([&] {
    switch (DeviceOf(address)) {
      case Device::Dmac: host::dma::WriteRegister32(address, value); break;
      case Device::Ipu: host::ipu::WriteRegister32(address, value); break;
      case Device::Vif0: host::vif::Vif0().WriteRegister32(address, value); break;
      case Device::Vif1: host::vif::Vif1().WriteRegister32(address, value); break;
      case Device::Gif: host::gif::WriteRegister32(address, value); break;
      case Device::Gs: host::gs::WritePrivileged(address, value); break;
      default: Unknown("write", address, value); break;
    }
  });
}

std::uint32_t HwRead32(std::uint32_t address) {
  host::HostCodeScope hostCode;
  switch (DeviceOf(address)) {
    case Device::Dmac: return host::dma::ReadRegister32(address);
    case Device::Ipu: return host::ipu::ReadRegister32(address);
    case Device::Vif0: return host::vif::Vif0().ReadRegister32(address);
    case Device::Vif1: return host::vif::Vif1().ReadRegister32(address);
    case Device::Gif: return host::gif::ReadRegister32(address);
    case Device::Gs: return static_cast<std::uint32_t>(host::gs::ReadPrivileged(address));
    case Device::Timer3: return ReadT3Count();
    default: Unknown("read", address, 0); return 0;
  }
}

void HwWrite64(std::uint32_t address, std::uint64_t value) {
  host::HostCodeScope hostCode;
  if (DeviceOf(address) == Device::Gs) {
    host::gs::WritePrivileged(address, value);
    return;
  }
  // The upper 32 bits of the value are dropped for every device except the GS.
  HwWrite32(address, static_cast<std::uint32_t>(value));
}

std::uint64_t HwRead64(std::uint32_t address) {
  host::HostCodeScope hostCode;
  if (DeviceOf(address) == Device::Gs) return host::gs::ReadPrivileged(address);
  // The 32-bit result is widened, so its upper 32 bits are zero.
  return HwRead32(address);
}
