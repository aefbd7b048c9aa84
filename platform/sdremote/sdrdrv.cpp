/*
 * Serves the sound library's remote-control calls on the I/O processor. SdrDrv_Start sets up the
 * SIF and its RPC layer, then starts a thread that registers service kSdrServiceId with Dispatch
 * as its handler and g_buffer as the buffer the arguments arrive in. Dispatch reads the command's
 * argument words, checks the payload's byte size, runs the matching sound-library call and hands
 * back the address of g_result as the reply. Requests run one after another on that single thread,
 * so the one buffer and the one result are never used by two requests at once.
 */
#include "platform/sdremote/sdrdrv.h"

#include "platform/iop/iopkernel.h"
#include "platform/libsd/libsd.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/sdremote/sdremote.h"
#include "platform/sif/sifcmd.h"

namespace host {

namespace {

iop::sceSifServeData g_serve;
iop::sceSifQueueData g_queue;
// Receive buffer of 64 bytes; the largest command carries five words (20 bytes).
std::uint32_t g_buffer[16];
int g_result;

// Reply for a payload too short for its command: -1, and the library call is never made.
void* Refuse() {
  g_result = -1;
  return &g_result;
}

// An I/O-processor address, travelling as a 32-bit word, as the library's pointer
// into the I/O processor's memory (0: none).
std::uint8_t* IopPointer(std::uint32_t address) { return address == 0 ? nullptr : IopRam() + address; }

// Runs one command with its argument words.
void* Dispatch(int command, void* data, int size) {
  // size is in bytes and each argument is one 32-bit word, so a command of n words needs 4n bytes;
  // rSdVoiceTrans, with five words, needs 20.
  const auto* words = static_cast<const std::uint32_t*>(data);
  switch (command) {
    case rSdInit:
      // A short rSdInit payload replies -1 without calling sceSdInit.
      g_result = size >= 4 ? sceSdInit(static_cast<int>(words[0])) : -1;
      break;
    case rSdSetParam:
      if (size < 8) return Refuse();
      sceSdSetParam(static_cast<std::uint16_t>(words[0]), static_cast<std::uint16_t>(words[1]));
      // sceSdSetParam gives no result, so the reply is 0.
      g_result = 0;
      break;
    case rSdVoiceTrans:
      if (size < 20) return Refuse();
      g_result = sceSdVoiceTrans(static_cast<short>(words[0]), static_cast<std::uint16_t>(words[1]),
                                 IopPointer(words[2]), words[3], words[4]);
      break;
    case rSdVoiceTransStatus:
      if (size < 8) return Refuse();
      g_result = static_cast<int>(sceSdVoiceTransStatus(static_cast<short>(words[0]), static_cast<short>(words[1])));
      break;
    case rSdBlockTrans:
      if (size < 20) return Refuse();
      g_result = sceSdBlockTrans(static_cast<short>(words[0]), static_cast<std::uint16_t>(words[1]),
                                 IopPointer(words[2]), words[3], IopPointer(words[4]));
      break;
    case rSdBlockTransStatus:
      if (size < 8) return Refuse();
      g_result = static_cast<int>(sceSdBlockTransStatus(static_cast<short>(words[0]), static_cast<short>(words[1])));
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
    // Between wakeups the thread sleeps, then runs every queued request before it sleeps again.
    iop::SleepThread();
    while (iop::sceSifServeData* sd = iop::sceSifGetNextRequest(&g_queue)) iop::sceSifExecRequest(sd);
  }
}

}  // namespace

int SdrDrv_Start(int argc, char** argv) {
  (void)argc;
  (void)argv;
  // The SIF may already be set up; it is only initialised when it is not.
  if (!iop::sceSifCheckInit()) iop::sceSifInit();
  iop::sceSifInitRpc(0);
  iop::ThreadParam p{};
  p.attr = iop::TH_C;
  p.thread = ServerThread;
  p.stacksize = 0x800;
  p.priority = kSdrServerPriority;
  const int thread = iop::CreateThread(&p);
  // A thread ID of 0 or below means creation failed.
  if (thread <= 0) return 1;
  iop::StartThread(thread, nullptr);
  return 0;
}

}  // namespace host
