/*
 * Lets worker threads run calls on the user-interface thread through one shared queue, guarded by
 * one mutex and one condition variable. A worker's Synchronize queues a request that lives on its
 * own stack, wakes the user-interface thread, and sleeps until that thread has run the request in
 * CheckSynchronize or ServeUntilFinished and marked it done. Run executes the body and then the
 * end event through the same queue, and only then sets FFinished under the queue's lock.
 * THelperThread is separate: it keeps one task slot behind its own mutex.
 */
#include "platform/Threads.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <utility>

#include "platform/SysUtils.h"

namespace {

// Call points at the worker's function; Done and Error are written by the user-interface thread
// under QueueMutex.
struct TSyncRequest {
  const std::function<void()>* Call;
  bool Done = false;
  std::exception_ptr Error;
};

std::mutex QueueMutex;
std::condition_variable QueueChanged;  // a call was queued, one was done, or a worker ended
std::deque<TSyncRequest*> Queue;
std::function<void()> WakeMainThread;
// Set during static initialisation to the thread running it; InitializeThreads overrides it.
std::thread::id MainThreadId = std::this_thread::get_id();

// The wake callback is copied under the lock but called outside it, so it runs without holding
// QueueMutex.
void NotifyMainThread() {
  QueueChanged.notify_all();
  std::function<void()> wake;
  {
    std::lock_guard lock(QueueMutex);
    wake = WakeMainThread;
  }
  if (wake) wake();
}

}  // namespace

void InitializeThreads() { MainThreadId = std::this_thread::get_id(); }

bool IsMainThread() { return std::this_thread::get_id() == MainThreadId; }

void SetWakeMainThread(std::function<void()> wake) {
  std::lock_guard lock(QueueMutex);
  WakeMainThread = std::move(wake);
}

bool CheckSynchronize(int timeoutMs) {
  // Any other thread returns false at once and runs nothing.
  if (!IsMainThread()) return false;
  std::unique_lock lock(QueueMutex);
  if (Queue.empty() && timeoutMs > 0)
    QueueChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return !Queue.empty(); });
  bool ran = false;
  while (!Queue.empty()) {
    TSyncRequest* request = Queue.front();
    // The request leaves the queue before it runs, so no second server can run it again.
    Queue.pop_front();
    lock.unlock();
    try {
      (*request->Call)();
    } catch (...) {
      request->Error = std::current_exception();
    }
    lock.lock();
    // Once Done is set, the request is not touched again: the worker may already have left
    // Synchronize, taking its stack frame with it.
    request->Done = true;
    ran = true;
    QueueChanged.notify_all();
  }
  return ran;
}

TThread::TThread(bool createSuspended) {
  if (!createSuspended) Start();
}

TThread::~TThread() { StopAndWait(); }

void TThread::StopAndWait() {
  if (FFinished) {
    if (FThread.joinable()) FThread.join();
    return;
  }
  // A thread that never ran is started with the stop request set, so it skips its body but still
  // raises its end event.
  Terminate();
  Start();
  WaitFor();
}

void TThread::Start() {
  if (FStarted) return;
  FStarted = true;
  FThread = std::thread([this] { Run(); });
}

// An exception from Execute goes to the debug channel; OnTerminate still runs, even when the
// thread was stopped before its body began.
void TThread::Run() {
  if (!FTerminated) {
    try {
      Execute();
    } catch (const std::exception& e) {
      OutputDebugString(e.what());
    }
  }
  try {
    Synchronize([this] {
      if (OnTerminate) OnTerminate(*this);
    });
  } catch (const std::exception& e) {
    OutputDebugString(e.what());
  }
  {
    std::lock_guard lock(QueueMutex);
    // FFinished is set under the queue's lock and then announced, so a server waiting on the
    // condition sees it.
    FFinished = true;
  }
  NotifyMainThread();
}

void TThread::WaitFor() {
  if (!FStarted) return;
  // Off the user-interface thread, this skips serving and only joins.
  if (IsMainThread()) ServeUntilFinished(-1);
  if (FThread.joinable()) FThread.join();
}

bool TThread::WaitFor(int timeoutMs) {
  if (!FStarted) return false;
  // Off the user-interface thread, this does not wait at all and just reports FFinished.
  if (IsMainThread()) ServeUntilFinished(timeoutMs);
  return FFinished;
}

// FFinished is set under the queue's lock, so the end of the thread cannot slip between the test
// and the wait.
void TThread::ServeUntilFinished(int timeoutMs) {
  // A negative timeout is clamped here only for the deadline's sake; the wait below then waits
  // without any limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
  const auto ready = [this] { return FFinished || !Queue.empty(); };
  std::unique_lock lock(QueueMutex);
  while (!FFinished) {
    if (!Queue.empty()) {
      lock.unlock();
      // The lock is dropped because CheckSynchronize takes it. With timeout 0 it runs what is
      // queued and returns.
      CheckSynchronize();
      lock.lock();
      continue;
    }
    if (timeoutMs < 0)
      QueueChanged.wait(lock, ready);
    else if (!QueueChanged.wait_until(lock, deadline, ready))
      return;
  }
}

void TThread::Synchronize(const std::function<void()>& fn) {
  if (IsMainThread()) {
    // On the user-interface thread the call runs directly, because queuing it would wait on the
    // very thread that must serve it.
    fn();
    return;
  }
  TSyncRequest request{&fn, false, nullptr};
  {
    std::lock_guard lock(QueueMutex);
    Queue.push_back(&request);
  }
  NotifyMainThread();
  std::unique_lock lock(QueueMutex);
  QueueChanged.wait(lock, [&] { return request.Done; });
  if (request.Error) std::rethrow_exception(request.Error);
}

// FThread is the last member, so the mutex, condition and flags already exist when Run starts.
THelperThread::THelperThread() : FThread([this] { Run(); }) {}

THelperThread::~THelperThread() {
  {
    std::lock_guard lock(FMutex);
    // Run still runs a pending task before it acknowledges the quit.
    FQuit = true;
  }
  FChanged.notify_all();
  FThread.join();
}

void THelperThread::Post(std::function<void()> task) {
  {
    std::lock_guard lock(FMutex);
    FTask = std::move(task);
    FError = nullptr;
    FPending = true;
  }
  FChanged.notify_all();
}

void THelperThread::Wait() {
  std::unique_lock lock(FMutex);
  FChanged.wait(lock, [this] { return !FPending; });
  // The error is cleared as it is rethrown, so each failure is raised once.
  if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
}

void THelperThread::Run() {
  std::unique_lock lock(FMutex);
  for (;;) {
    FChanged.wait(lock, [this] { return FPending || FQuit; });
    if (!FPending) return;
    lock.unlock();
    std::exception_ptr error;
    try {
      // The task runs unlocked, so the destructor and Wait can take the mutex meanwhile.
      FTask();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    FError = error;
    FPending = false;
    FChanged.notify_all();
  }
}

// The coarse monotonic clock is read without a system call and still ticks every few
// milliseconds, as fine as the counter it stands in for; the block loops read it once per word.
uint64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  // For example, 12 s and 345678901 ns gives 12345 ms.
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// The truncation wraps after 2^32 ms.
uint32_t GetTickCount() { return static_cast<uint32_t>(MonotonicMilliseconds()); }
