#include "core/input/inp_WheelWorker.h"

#include "core/input/inp_WheelManager.h"
#include "platform/ee/eekernel.h"
#include "platform/lgdev/lgdev.h"

namespace {

int MakeSema(int initial) {
  SemaParam p{};
  p.init_count = initial;
  p.max_count = 1;
  return CreateSema(&p);
}

}  // namespace

inp_WheelWorker* inp_WheelWorker::Create() { return new inp_WheelWorker; }

inp_WheelWorker::inp_WheelWorker() : sys_Thread(1), m_PauseSema(MakeSema(1)), m_WakeSema(MakeSema(0)) {}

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
  delete this;
}
