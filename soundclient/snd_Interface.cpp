/*
 * A single snd_Interface, made by Get, carries every command to the sound module over one RPC
 * client. Append writes {command, size, payload} records into the current batch area (m_BatchA or
 * m_BatchB) or into the event queue. Flush sends the batch without waiting, merging the queue
 * behind it when both fit, then switches areas so the next frame never overwrites data still being
 * sent. The Call and Query functions wait until no call is in flight and then use m_Send.
 */
#include "soundclient/snd_Interface.h"

#include <cstring>

#include "platform/machine/SpinWait.h"
#include "platform/sif/sifrpc.h"

namespace {

snd_Interface* s_pInterface = nullptr;

constexpr char kModuleFile[] = "iop/sonra.irx";

}  // namespace

snd_Interface* snd_Interface::Get() {
  // The constructor hands the module file and service id to iop_RpcClient.
  if (s_pInterface == nullptr) s_pInterface = new snd_Interface;
  return s_pInterface;
}

void snd_Interface::Destroy() {
  delete s_pInterface;
  s_pInterface = nullptr;
}

// The pointer is dropped without delete, so a later Get makes a new interface.
void snd_Interface::ForgetMachine() { s_pInterface = nullptr; }

snd_Interface::snd_Interface() : iop_RpcClient(kModuleFile, static_cast<int>(snd::kServiceId)) {}

snd_Interface::~snd_Interface() {}

void snd_Interface::WaitWhileBusy() {
  while (sceSifCheckStatRpc(&m_ClientData) != 0) host_SpinWait();
}

bool snd_Interface::Append(std::int32_t* area, int* words, int areaBytes, int command, const void* data, int size,
                           const std::int32_t* values, int valueCount) {
  // The used length after the record must stay below the area's size.
  if (size < 0 || size >= areaBytes - 8 - 4 * *words) return false;
  std::int32_t* record = area + *words;
  record[0] = command;
  record[1] = size;
  // When values are given, valueCount words are copied in place of data.
  if (values != nullptr) {
    for (int i = 0; i < valueCount; ++i) record[2 + i] = values[i];
  } else if (data != nullptr && size > 0) {
    std::memcpy(record + 2, data, static_cast<std::size_t>(size));
  }
  *words += 2 + size / 4;
  return true;
}

void snd_Interface::AddCommand(int command, const void* data, int size) {
  Append(m_pBatch, &m_BatchWords, kBatchBytes, command, data, size, nullptr, 0);
}

void snd_Interface::AddCommandEmpty(int command) {
  Append(m_pBatch, &m_BatchWords, kBatchBytes, command, nullptr, 0, nullptr, 0);
}

void snd_Interface::AddCommandInt(int command, std::int32_t value) {
  Append(m_pBatch, &m_BatchWords, kBatchBytes, command, nullptr, 4, &value, 1);
}

void snd_Interface::AddCommandInt2(int command, std::int32_t a, std::int32_t b) {
  const std::int32_t values[2] = {a, b};
  Append(m_pBatch, &m_BatchWords, kBatchBytes, command, nullptr, 8, values, 2);
}

void snd_Interface::QueueCommand(int command, const void* data, int size) {
  Append(m_Queue, &m_QueueWords, kQueueBytes, command, data, size, nullptr, 0);
}

void snd_Interface::QueueCommandInt(int command, std::int32_t value) {
  Append(m_Queue, &m_QueueWords, kQueueBytes, command, nullptr, 4, &value, 1);
}

void snd_Interface::QueueCommandInt2(int command, std::int32_t a, std::int32_t b) {
  const std::int32_t values[2] = {a, b};
  Append(m_Queue, &m_QueueWords, kQueueBytes, command, nullptr, 8, values, 2);
}

void snd_Interface::CallInt(int command, std::int32_t value) {
  // Only no-wait calls can be in flight here, and they read the batch areas, so the
  // send area may be written before the wait.
  m_Send[0] = value;
  WaitWhileBusy();
  sceSifCallRpc(&m_ClientData, command, 0, m_Send, 4, nullptr, 0, nullptr, nullptr);
}

void snd_Interface::CallInt2(int command, std::int32_t a, std::int32_t b) {
  m_Send[0] = a;
  m_Send[1] = b;
  WaitWhileBusy();
  sceSifCallRpc(&m_ClientData, command, 0, m_Send, 8, nullptr, 0, nullptr, nullptr);
}

void snd_Interface::CallBlock(int command, const void* data, int size) {
  WaitWhileBusy();
  // A block larger than the send area cannot be sent; nothing the game sends is.
  if (size < 0 || size > kSendBytes) return;
  if (data != nullptr && size > 0) std::memcpy(m_Send, data, static_cast<std::size_t>(size));
  sceSifCallRpc(&m_ClientData, command, 0, m_Send, size, nullptr, 0, nullptr, nullptr);
}

void snd_Interface::CallIntWait(int command, std::int32_t value) {
  CallInt(command, value);
  WaitWhileBusy();
}

std::int32_t snd_Interface::Query(int command) {
  WaitWhileBusy();
  sceSifCallRpc(&m_ClientData, command, 0, nullptr, 0, m_Send, 4, nullptr, nullptr);
  // The module's 4-byte reply lands in the send area's first word.
  return m_Send[0];
}

void snd_Interface::Flush() {
  // With nothing to send, the contact count is left as it is.
  if (m_BatchWords == 0 && m_QueueWords == 0) return;
  // Because the count is not reset on a drop, the contact limit still counts these reports.
  if (sceSifCheckStatRpc(&m_ClientData) != 0) {
    // The last batch is still being sent: this frame's batch is dropped (the next frame
    // sends its states afresh), the one-off events wait for the next flush.
    m_BatchWords = 0;
    return;
  }
  // mend: the queue is merged only when the merged batch stays within 8192 bytes;
  // otherwise it waits for the next flush, behind that frame's batch.
  if (4 * (m_BatchWords + m_QueueWords) <= kBatchBytes) {
    std::memcpy(m_pBatch + m_BatchWords, m_Queue, 4 * static_cast<std::size_t>(m_QueueWords));
    m_BatchWords += m_QueueWords;
    m_QueueWords = 0;
  }
  // Contact reports are counted again from the flush that was sent.
  m_ContactReports = 0;
  sceSifCallRpc(&m_ClientData, snd::kFunctionFrameBatch, SIF_RPC_M_NOWAIT, m_pBatch, 4 * m_BatchWords, nullptr, 0,
                nullptr, nullptr);
  // The send has not finished, so the next frame writes into the other area.
  m_pBatch = m_pBatch == m_BatchA ? m_BatchB : m_BatchA;
  m_BatchWords = 0;
}

void snd_Interface::SendNow() {
  // SendNow waits for its own send, so the same area can be reused without switching. Neither
  // SendNow nor SendAsync takes the queue.
  if (m_BatchWords == 0) return;
  WaitWhileBusy();
  sceSifCallRpc(&m_ClientData, snd::kFunctionBatch, SIF_RPC_M_NOWAIT, m_pBatch, 4 * m_BatchWords, nullptr, 0,
                nullptr, nullptr);
  m_BatchWords = 0;
  WaitWhileBusy();
}

void snd_Interface::SendAsync() {
  if (m_BatchWords == 0) return;
  WaitWhileBusy();
  sceSifCallRpc(&m_ClientData, snd::kFunctionBatch, SIF_RPC_M_NOWAIT, m_pBatch, 4 * m_BatchWords, nullptr, 0,
                nullptr, nullptr);
  m_pBatch = m_pBatch == m_BatchA ? m_BatchB : m_BatchA;
  m_BatchWords = 0;
}

// The current area and the contact count are kept.
void snd_Interface::ResetQueues() {
  m_BatchWords = 0;
  m_QueueWords = 0;
}

void snd_Interface::SetCarInfo(int car, const snd_CarInfo& info) {
  std::int32_t block[6];
  // The car id followed by the info, 24 bytes in all.
  block[0] = car;
  std::memcpy(block + 1, &info, sizeof info);
  CallBlock(snd::kSetCarInfo, block, sizeof block);
}

void snd_Interface::ReportRulesEvent(int car, int kind, int parameter) {
  const snd_RulesEvent event{car, kind, parameter, 0};
  QueueCommand(snd::kReportRulesEvent, &event, sizeof event);
}

void snd_Interface::ReportCarContact(const snd_ContactReport& report) {
  // The limit counts every report queued since the last flush that was sent.
  if (m_ContactReports >= snd::kMaxContactReportsPerFlush) return;
  QueueCommand(snd::kReportCarContact, &report, sizeof report);
  ++m_ContactReports;
}

void snd_Interface::SetPaused(int value, int resumeFlag) {
  if (value != 0) {
    // Pausing sends 0, and the value is kept only on the client side.
    CallInt(snd::kPause, 0);
    m_PauseValue = value;
  } else {
    CallInt(snd::kResume, resumeFlag);
    m_PauseValue = 0;
  }
}

void snd_Interface::ClearModuleMemory(std::uint32_t address, std::uint32_t length) {
  CallInt2(snd::kClearModuleMemory, static_cast<std::int32_t>(address), static_cast<std::int32_t>(length));
  WaitWhileBusy();
}

void snd_Interface::StartSession(int command, const snd_Settings* settings, const snd_RaceSetup* setup, int track,
                                 int driver) {
  // The records join whatever the batch already holds and are sent with it.
  if (settings != nullptr) AddCommand(snd::kSetSettings, settings, sizeof *settings);
  if (setup != nullptr) AddCommand(snd::kSetRaceSetup, setup, sizeof *setup);
  AddCommandInt(snd::kSetTrack, track);
  AddCommandInt(command, driver);
  SendNow();
}

void snd_Interface::StartSession2(int command, const snd_Settings* settings, const snd_RaceSetup* setup, int track,
                                  int driver1, int driver2) {
  if (settings != nullptr) AddCommand(snd::kSetSettings, settings, sizeof *settings);
  if (setup != nullptr) AddCommand(snd::kSetRaceSetup, setup, sizeof *setup);
  AddCommandInt(snd::kSetTrack, track);
  AddCommandInt2(command, driver1, driver2);
  SendNow();
}
