// Worker threads. A derived class supplies Run; Start runs it on a kernel thread whose
// stack comes from a fixed pool of 8 slots, at the kernel priority of one of seven
// priority classes. Threads are few and long-lived; the pool never grows.
//
// | class | kernel priority | used by                                      |
// |   0   |       63        | memory-card manager                          |
// |   1   |       48        | USB-wheel force-feedback worker              |
// |   2   |       33        |                                              |
// |   3   |       32        | the main thread                              |
// |   4   |       31        |                                              |
// |   5   |       30        |                                              |
// |   6   |       29        | VIF sync thread, loading-screen thread       |
//
// The running word is set by the new thread itself, so a Join made right after Start,
// before the new thread has had the processor, returns at once.
#pragma once

class sys_Thread {
 public:
  static constexpr int kSlotCount = 8;
  static constexpr int kStackSize = 32768;
  static constexpr int kClassCount = 7;
  static constexpr int kMainThreadClass = 3;
  static const int kPriorities[kClassCount];

  explicit sys_Thread(int priorityClass);
  virtual ~sys_Thread();
  virtual void Run() = 0;

  sys_Thread(const sys_Thread&) = delete;
  sys_Thread& operator=(const sys_Thread&) = delete;

  // Runs Run on a new kernel thread from the pool; returns the kernel's start result,
  // or -1 without running anything when all 8 slots are busy.
  int Start();
  // Returns at once when the thread is not running; otherwise waits until Run returns.
  void Join();
  int IsRunning() const { return m_Running; }
  // Stores the class and, once started, changes the kernel thread's priority to it.
  void SetPriority(int priorityClass);
  // Lets the other ready threads of this thread's priority run.
  void Yield();
  int GetPriorityClass() const { return m_PriorityClass; }
  // The pool slot this object holds from Start to its destruction, or -1.
  int GetSlot() const;

  // Prints the count of live thread objects, gives the calling thread priority 0 and
  // deletes the pool lock.
  static void Shutdown();
  // Module start-up on the main thread of a fresh machine, before the program's entry:
  // empties the pool, creates its lock, and sets the main thread's priority to 32.
  static void StartUp();
  static int LiveCount();

 private:
  static void Entry(void* slot);

  // Written by the pool thread, read by others without a lock: each main-processor
  // thread runs only while it holds the processor, and the hand-over orders memory.
  int m_Running;
  int m_PriorityClass;
};
