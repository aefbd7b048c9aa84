/*
 * Holds the module's entry, its single server thread and the service function the remote-call
 * layer calls for each request. SndModule_Start resets state and starts the thread. The thread
 * registers the service with g_Receive as its receive buffer, then sleeps and drains the request
 * queue each time it wakes. Each request ends in SndRpc_Dispatch, which runs one command through
 * SndCmdTable, walks a batch with RunBatch, or only answers. g_Quit, set by SndRpc_SetQuit, ends
 * the loop after the current drain.
 */
#include "sonra/SndModule.h"

#include "platform/iop/iopkernel.h"
#include "platform/sif/sifcmd.h"
#include "sonra/SndCmd.h"
#include "sonra/SndCmdTable.h"
#include "sonra/snd_Protocol.h"

const std::int32_t SndStatusWord = 0;

namespace {

// Sized in words from the service's byte size and aligned to 64 bytes; this is the receive buffer
// registered for the service, and its contents are what the dispatch gets as its data.
alignas(64) std::int32_t g_Receive[snd::kReceiveBufferSize / 4];
iop::sceSifServeData g_Serve;
iop::sceSifQueueData g_Queue;
volatile int g_Quit = 0;

// The batch cursor: the word index of the record being run, valid during one batch.
int g_Cursor = 0;

// Walks records made of a command word, a payload-size word in bytes, then the payload. The next
// record begins bytes / 4 words after the payload start, so a size that is not a multiple of 4
// loses its remainder. Example with 24 bytes: a record (command, 8) at word 0 runs with words 2-3
// and moves the cursor to word 4; a record (command, 0) there moves it to word 6, which is byte
// 24, and the walk ends.
void RunBatch(const std::int32_t* base, int size) {
  g_Cursor = 0;
  if (size <= 0) return;
  while (g_Cursor * 4 < size) {
    // A record's two header words must lie inside the data.
    if (g_Cursor * 4 + 8 > size) {
      iop::printf("sonra: batch record at byte %d runs past the data (%d bytes)\n", g_Cursor * 4, size);
      return;
    }
    const int command = base[g_Cursor];
    const int bytes = base[g_Cursor + 1];
    if (bytes < 0) {
      iop::printf("sonra: batch record at byte %d has a negative size %d\n", g_Cursor * 4, bytes);
      return;
    }
    const std::int32_t* payload = base + g_Cursor + 2;
    const int next = g_Cursor + 2 + bytes / 4;
    // A record naming a batch function is refused, so batches never nest; like an unknown number,
    // it is skipped and the walk goes on.
    if (command < 0 || command >= snd::kCommandCount || command == snd::kFunctionFrameBatch ||
        command == snd::kFunctionBatch) {
      iop::printf("sonra: batch record names command %d\n", command);
    } else if (const int need = SndCmd_BlockBytes(command);
               need > 0 && (bytes < need || g_Cursor * 4 + 8 + need > size)) {
      iop::printf("sonra: command %d has %d bytes of its %d-byte record\n", command, bytes, need);
    } else {
      // need > 0 marks a command with a fixed-size block; a command whose need is 0 or less runs
      // with whatever payload length the record gives.
      SndCmdTable[command](payload);
    }
    // The size word is at most the receive buffer's, so the cursor only grows.
    if (bytes > static_cast<int>(snd::kReceiveBufferSize)) return;
    g_Cursor = next;
  }
}

}  // namespace

void SndRpc_SetQuit() { g_Quit = 1; }

int SndRpc_QuitRequested() { return g_Quit; }

void* SndRpc_Dispatch(int function, void* data, int size) {
  const auto* words = static_cast<const std::int32_t*>(data);
  // The frame update runs after the records, with a null payload, so it sees every change the
  // batch made.
  if (function == snd::kFunctionFrameBatch || function == snd::kFunctionBatch) {
    RunBatch(words, size);
    if (function == snd::kFunctionFrameBatch) SndCmdTable[snd::kFrameUpdate](nullptr);
  } else if (function == snd::kFunctionStatusA || function == snd::kFunctionStatusB) {
    // Status calls only answer.
  } else if (function < 0 || function >= snd::kCommandCount) {
    iop::printf("sonra: function %d is not served\n", function);
  } else if (const int need = SndCmd_BlockBytes(function); need > 0 && size < need) {
    iop::printf("sonra: command %d has %d bytes of its %d-byte record\n", function, size, need);
  } else {
    SndCmdTable[function](words);
  }
  // The same read-only word answers every call, whatever ran or was refused; the cast only fits
  // the service function's return type.
  return const_cast<std::int32_t*>(&SndStatusWord);
}

void SndRpc_ServerThread(void*) {
  // Interrupts and the two sound-DMA interrupt lines are enabled on this thread before the service
  // is registered.
  iop::CpuEnableIntr();
  iop::EnableIntr(iop::IOP_IRQ_DMA_SPU);
  iop::EnableIntr(iop::IOP_IRQ_DMA_SPU2);
  iop::sceSifInitRpc(0);
  iop::sceSifSetRpcQueue(&g_Queue, iop::GetThreadId());
  iop::sceSifRegisterRpc(&g_Serve, snd::kServiceId, SndRpc_Dispatch, g_Receive, nullptr, nullptr, &g_Queue);
  // Quit is tested only after a whole drain: the shutdown command runs inside sceSifExecRequest,
  // so requests still queued behind it run before the loop ends.
  while (!g_Quit) {
    iop::SleepThread();
    while (iop::sceSifServeData* sd = iop::sceSifGetNextRequest(&g_Queue)) iop::sceSifExecRequest(sd);
  }
  // The service and its queue are removed before the thread deletes itself.
  iop::sceSifRemoveRpc(&g_Serve, &g_Queue);
  iop::sceSifRemoveRpcQueue(&g_Queue);
  iop::ExitDeleteThread();
}

void SndModule_ResetData() {
  g_Quit = 0;
  g_Cursor = 0;
  g_Serve = {};
  g_Queue = {};
  SndCmd_ResetData();
}

int SndModule_Start(int, char**) {
  SndModule_ResetData();
  iop::CpuEnableIntr();
  // The interface is initialised only when it is not yet set up; the remote-call layer is
  // initialised here and again in the thread.
  if (!iop::sceSifCheckInit()) iop::sceSifInit();
  iop::sceSifInitRpc(0);
  iop::ThreadParam param{};
  param.attr = iop::TH_C;
  param.thread = SndRpc_ServerThread;
  param.stacksize = kSndServerStack;
  param.priority = kSndServerPriority;
  const int thread = iop::CreateThread(&param);
  if (thread <= 0) return 1;
  iop::StartThread(thread, nullptr);
  return 0;
}
