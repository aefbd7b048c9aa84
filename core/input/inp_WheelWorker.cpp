/*
 * Runs the wheel worker thread. Each wake-up drains the wheel manager's pending entries, calling
 * lgDevSync with LGDEV_SYNC_WAIT before serving each one, and then checks the command word. Pause
 * takes effect only after a drain, by waiting on the pause semaphore until Resume signals it. Stop
 * sets the command, wakes the thread, joins it and deletes the worker.
 */
#include "core/input/inp_WheelWorker.h"

#include "core/input/inp_WheelManager.h"
#include "platform/ee/MakeSema.h"
#include "platform/ee/eekernel.h"
#include "platform/lgdev/lgdev.h"

inp_WheelWorker* inp_WheelWorker::Create() { return new inp_WheelWorker; }

inp_WheelWorker::inp_WheelWorker() : sys_Thread(1), m_PauseSema(MakeSema(1, 1)), m_WakeSema(MakeSema(0, 1)) {}

inp_WheelWorker::~inp_WheelWorker() {
  DeleteSema(m_PauseSema);
  DeleteSema(m_WakeSema);
}

void inp_WheelWorker::Run() {
  m_Command = kRun;
  inp_WheelManager* manager = inp_WheelManager::Get();
  for (;;) {
    WaitSema(m_WakeSema);
    while (manager->PendingCount() > 0) {
      lgDevSync(LGDEV_SYNC_WAIT);
      manager->ServeEntry();
    }
    if (m_Command == kPause) WaitSema(m_PauseSema);
    if (m_Command == kStop) return;
  }
}

void inp_WheelWorker::Wake() { SignalSema(m_WakeSema); }

void inp_WheelWorker::Resume() {
  m_Command = kRun;
  SignalSema(m_PauseSema);
}

void inp_WheelWorker::Stop() {
  m_Command = kStop;
  Wake();
  Join();
  // The worker deletes itself, so the pointer must not be used after Stop returns.
  delete this;
}
