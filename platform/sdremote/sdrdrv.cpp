#include "platform/sdremote/sdrdrv.h"

#include "platform/iop/iopkernel.h"
#include "platform/libsd/libsd.h"
#include "platform/sdremote/sdremote.h"
#include "platform/sif/sifcmd.h"

namespace host {

namespace {

iop::sceSifServeData g_serve;
iop::sceSifQueueData g_queue;
std::uint32_t g_buffer[16];
int g_result;

// Runs one command with its argument words.
void* Dispatch(int command, void* data, int size) {
  const auto* words = static_cast<const std::uint32_t*>(data);
  switch (command) {
    case rSdInit:
      g_result = size >= 4 ? sceSdInit(static_cast<int>(words[0])) : -1;
      break;
    default:
      g_result = -1;
      break;
  }
  return &g_result;
}

void ServerThread(void*) {
  iop::sceSifInitRpc(0);
  iop::sceSifSetRpcQueue(&g_queue, iop::GetThreadId());
  iop::sceSifRegisterRpc(&g_serve, kSdrServiceId, Dispatch, g_buffer, nullptr, nullptr, &g_queue);
  for (;;) {
    iop::SleepThread();
    while (iop::sceSifServeData* sd = iop::sceSifGetNextRequest(&g_queue)) iop::sceSifExecRequest(sd);
  }
}

}  // namespace

int SdrDrv_Start(int argc, char** argv) {
  (void)argc;
  (void)argv;
  if (!iop::sceSifCheckInit()) iop::sceSifInit();
  iop::sceSifInitRpc(0);
  iop::ThreadParam p{};
  p.attr = iop::TH_C;
  p.thread = ServerThread;
  p.stacksize = 0x800;
  p.priority = kSdrServerPriority;
  const int thread = iop::CreateThread(&p);
  if (thread <= 0) return 1;
  iop::StartThread(thread, nullptr);
  return 0;
}

}  // namespace host
