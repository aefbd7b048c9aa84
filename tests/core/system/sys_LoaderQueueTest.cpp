#include "core/system/sys_LoaderQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int AppendJob(void* argument) {
  static_cast<std::string*>(argument)->push_back('x');
  return static_cast<int>(static_cast<std::string*>(argument)->size());
}

int TagJob(void* argument) {
  static_cast<std::string*>(argument)->push_back('y');
  return 7;
}

// No loader thread is attached: jobs run at once on the caller's thread, in push
// order, and every wait returns at once.
TEST(LoaderQueue, RunsEachJobBeforePushReturns) {
  sys_LoaderQueue& queue = sys_LoaderQueue::Get();
  EXPECT_EQ(&queue, &sys_LoaderQueue::Get());
  queue.WaitIdle();
  EXPECT_EQ(queue.RequestIdle(), 1);
  std::string trace;
  EXPECT_EQ(queue.Push(&AppendJob, &trace), 1);
  EXPECT_EQ(trace, "x");
  EXPECT_EQ(queue.Push(&TagJob, &trace), 7);
  EXPECT_EQ(queue.Push(&AppendJob, &trace), 3);
  EXPECT_EQ(trace, "xyx");
  queue.WaitIdle();
  queue.Resume();
}

}  // namespace
