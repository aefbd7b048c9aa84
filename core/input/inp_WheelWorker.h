// The force-feedback worker: a thread of priority class 1 (below the main thread) that
// serves the wheel manager's command ring one entry at a time with the kit's
// asynchronous calls, waiting for each call to finish before it serves the next. It
// sleeps until the manager wakes it, so it only runs while the main thread waits.
#pragma once

#include "core/system/sys_Thread.h"

class inp_WheelWorker : public sys_Thread {
 public:
  enum Command { kRun = 0, kPause = 1, kStop = 2 };

  // The worker, not started.
  static inp_WheelWorker* Create();

  void Run() override;
  void Wake();
  void Pause() { m_Command = kPause; }
  void Resume();
  // Stops the thread, waits for it to end and deletes the worker.
  void Stop();

 private:
  inp_WheelWorker();
  ~inp_WheelWorker() override;

  int m_Command = kRun;
  int m_PauseSema;
  int m_WakeSema;
};
