#include "platform/sdremote/sdremote.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/sdremote/sdrdrv.h"
#include "platform/sif/sifrpc.h"

namespace {

constexpr int kMaxArguments = 8;
// Binds made before giving up: the module registers its service when it starts, so
// one answered bind normally settles it.
constexpr int kBindAttempts = 100;

sceSifClientData g_client;
u32 g_arguments[kMaxArguments];
int g_result;

// The number of argument words of a command, or -1 for one the host does not model.
int ArgumentCount(int command) {
  switch (command) {
    case rSdInit: return 1;
    case rSdSetParam: return 2;
    case rSdVoiceTrans: return 5;
    case rSdVoiceTransStatus: return 2;
    case rSdBlockTrans: return 5;
    case rSdBlockTransStatus: return 2;
    default: return -1;
  }
}

}  // namespace

namespace host {

void ResetSdRemote() {
  std::memset(&g_client, 0, sizeof g_client);
  std::memset(g_arguments, 0, sizeof g_arguments);
  g_result = 0;
}

}  // namespace host

int sceSdRemoteInit() {
  host::HostCodeScope hostCode;
  for (int attempt = 0; attempt < kBindAttempts; ++attempt) {
    if (sceSifBindRpc(&g_client, host::kSdrServiceId, 0) < 0) return -1;
    if (g_client.server != 0) return 0;
  }
  // host: the console keeps binding; the host's module registers at once when it is
  // loaded, so a service that stays silent means the module is not there.
  return -1;
}

int sceSdRemote(int wait, int command, ...) {
  host::HostCodeScope hostCode;
  const int count = ArgumentCount(command);
  if (count < 0) {
    std::fprintf(stderr, "host: sceSdRemote: command 0x%x is not modelled\n", command);
    return -1;
  }
  if (g_client.server == 0) return -1;
  while (sceSifCheckStatRpc(&g_client)) host_SpinWait();  // an earlier command without waiting
  va_list ap;
  va_start(ap, command);
  for (int i = 0; i < count; ++i) g_arguments[i] = va_arg(ap, u32);
  va_end(ap);
  if (!wait) {
    return sceSifCallRpc(&g_client, command, SIF_RPC_M_NOWAIT, g_arguments, 4 * count, nullptr, 0, nullptr,
                         nullptr) < 0
               ? -1
               : 0;
  }
  if (sceSifCallRpc(&g_client, command, 0, g_arguments, 4 * count, &g_result, 4, nullptr, nullptr) < 0)
    return -1;
  return g_result;
}
