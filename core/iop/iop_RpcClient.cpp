#include "core/iop/iop_RpcClient.h"

#include <cstdio>
#include <cstring>

#include "core/system/FatalErrorScreen.h"
#include "core/iop/iop_Modules.h"

namespace {

// Empty loop steps between a bind and the look at its answer.
constexpr int kBindDelaySteps = 10000;

}  // namespace

iop_RpcClient::iop_RpcClient(const char* moduleFile, int serviceId)
    : m_ClientData{}, m_ServiceId(serviceId), m_Bound(0) {
  std::snprintf(m_ModuleFile, sizeof m_ModuleFile, "%s", moduleFile ? moduleFile : "");
  iop_Modules::Get().AddClient(this);
}

iop_RpcClient::~iop_RpcClient() {}

int iop_RpcClient::Bind(int serviceId) {
  for (;;) {
    if (sceSifBindRpc(&m_ClientData, static_cast<unsigned int>(serviceId), 0) < 0) {
      std::printf("error: sceSifBindRpc \n");
      // mend: a failed bind used to stop the program in an endless loop with nothing on
      // the screen; the fatal error screen shows why the program stopped and halts.
      FatalErrorScreen("error: sceSifBindRpc \n");
    }
    for (volatile int step = 0; step < kBindDelaySteps;) step = step + 1;
    if (m_ClientData.server != 0) return 1;
  }
}
