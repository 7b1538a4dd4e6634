// Worker threads in the manner the windows expect: created suspended, started once, stopped by a
// request the worker polls, and talking to the user-interface thread only through synchronous calls
// that run there while the worker waits. The user-interface thread is whichever thread called
// InitializeThreads; it serves those calls from its event loop (the windowed program wakes it through
// SetWakeMainThread) or from CheckSynchronize / WaitFor (the command-line tool and the tests).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Makes the calling thread the user-interface thread.
void InitializeThreads();
bool IsMainThread();
// Called from a worker whenever a call is queued for the user-interface thread, so that an event
// loop can wake up and call CheckSynchronize.
void SetWakeMainThread(std::function<void()> wake);
// Runs the queued calls on the user-interface thread; waits up to timeoutMs for the first one.
// Returns true when it ran at least one.
bool CheckSynchronize(int timeoutMs = 0);

class TThread {
public:
  explicit TThread(bool createSuspended);
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts a suspended thread; later calls do nothing.
  void Start();
  // Sets the stop request that the worker polls.
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  bool Finished() const { return FFinished; }
  bool Suspended() const { return !FStarted; }
  // Waits on the user-interface thread for the end, serving the worker's synchronous calls meanwhile.
  void WaitFor();
  // The same for at most timeoutMs; true when the thread has finished. The wait ends as soon as
  // it does.
  bool WaitFor(int timeoutMs);

  // The end-of-thread event, raised on the user-interface thread after the body.
  std::function<void(TThread& sender)> OnTerminate;

protected:
  virtual void Execute() = 0;
  // Runs fn on the user-interface thread while this worker waits.
  void Synchronize(const std::function<void()>& fn);
  // For destructors of derived classes: stop and wait before their members go away.
  void StopAndWait();

private:
  void Run();
  // Serves synchronous calls until the end, or for at most timeoutMs unless it is negative.
  void ServeUntilFinished(int timeoutMs);

  std::thread FThread;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  bool FStarted = false;
};

// A lock taken with Enter and released with Leave; also usable with std::lock_guard. The thread
// that holds it may take it again (a window repainting under its own lock does).
class TCriticalSection {
public:
  TCriticalSection() = default;
  virtual ~TCriticalSection() = default;
  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;

  void Enter() { FMutex.lock(); }
  void Leave() { FMutex.unlock(); }
  bool TryEnter() { return FMutex.try_lock(); }
  void lock() { Enter(); }
  void unlock() { Leave(); }

private:
  std::recursive_mutex FMutex;
};

// A second thread for work split in two: Post hands it one task, which runs while the caller
// does its own half, and Wait returns when it is done, raising what the task raised. It never
// calls the user-interface thread.
class THelperThread {
public:
  THelperThread();
  ~THelperThread();
  THelperThread(const THelperThread&) = delete;
  THelperThread& operator=(const THelperThread&) = delete;

  // Only when no task is pending: every Post is followed by a Wait.
  void Post(std::function<void()> task);
  void Wait();

private:
  void Run();

  std::mutex FMutex;
  std::condition_variable FChanged;
  std::function<void()> FTask;
  bool FPending = false;
  bool FQuit = false;
  std::exception_ptr FError;
  std::thread FThread;
};

// Milliseconds of the monotonic clock that paces every worker; windows that show elapsed time
// read the same clock, so a report due after a second is never seen as earlier.
uint64_t MonotonicMilliseconds();
// The same clock wrapping at 32 bits, like the operating system's tick counter.
uint32_t GetTickCount();
