// host: the platform module "sdrdrv.irx", the I/O-processor side of the sound library's
// remote control (platform/sdremote/sdremote.h). The host runs it natively: loading the
// module's file starts SdrDrv_Start on the I/O processor, which starts the server
// thread of the remote-control service.
#pragma once

#include <cstdint>

namespace host {

inline constexpr std::uint32_t kSdrServiceId = 0x80005d01;
inline constexpr int kSdrServerPriority = 24;

// The module's entry: starts the server thread. -> 0 (resident), 1 when the thread
// could not be created.
int SdrDrv_Start(int argc, char** argv);

// A fresh machine: the main processor's client forgets its binding.
void ResetSdRemote();

}  // namespace host
