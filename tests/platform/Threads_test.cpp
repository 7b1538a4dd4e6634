#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <stdexcept>

#include "platform/SysUtils.h"

namespace {

// Runs a body given by the test; counts its end events.
class TProbeThread : public TThread {
public:
  explicit TProbeThread(std::function<void(TProbeThread&)> body) : TThread(true), FBody(std::move(body)) {
    OnTerminate = [this](TThread&) {
      ++EndEvents;
      EndedOnMainThread = IsMainThread();
    };
  }
  ~TProbeThread() override { StopAndWait(); }

  using TThread::Synchronize;
  std::atomic<int> BodyRuns{0};
  int EndEvents = 0;
  bool EndedOnMainThread = false;

protected:
  void Execute() override {
    ++BodyRuns;
    FBody(*this);
  }

private:
  std::function<void(TProbeThread&)> FBody;
};

}  // namespace

TEST(ThreadTest, SynchronousCallsRunOnTheMainThreadWhileWaiting) {
  std::vector<bool> onMain;
  TProbeThread thread([&](TProbeThread& self) {
    for (int i = 0; i < 5; ++i) self.Synchronize([&] { onMain.push_back(IsMainThread()); });
  });
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(onMain, std::vector<bool>(5, true));
  EXPECT_EQ(thread.EndEvents, 1);
  EXPECT_TRUE(thread.EndedOnMainThread);
  EXPECT_TRUE(thread.Finished());
}

TEST(ThreadTest, StopWhileTheWorkerIsBlockedInACallDoesNotDeadlock) {
  std::atomic<int> calls{0};
  TProbeThread thread([&](TProbeThread& self) {
    while (!self.Terminated()) self.Synchronize([&] { ++calls; });
  });
  thread.Start();
  while (calls < 3) CheckSynchronize(10);
  thread.Terminate();
  thread.WaitFor();  // the worker sits in a call that only this wait can serve
  EXPECT_EQ(thread.EndEvents, 1);
  EXPECT_GE(calls.load(), 3);
}

TEST(ThreadTest, EndEventFiresOnceWhateverTheOutcome) {
  // Failed: the body throws.
  {
    TProbeThread failed([](TProbeThread&) { throw std::runtime_error("boom"); });
    auto sink = SetDebugSink([](const std::string&) {});
    failed.Start();
    failed.WaitFor();
    SetDebugSink(sink);
    EXPECT_EQ(failed.EndEvents, 1);
  }
  // Never started: destruction skips the body but still ends the thread.
  int endEvents = 0;
  std::atomic<int>* runs = nullptr;
  {
    auto never = std::make_unique<TProbeThread>([](TProbeThread&) {});
    never->OnTerminate = [&](TThread&) { ++endEvents; };
    runs = &never->BodyRuns;
    EXPECT_TRUE(never->Suspended());
    EXPECT_EQ(runs->load(), 0);
    never.reset();
  }
  EXPECT_EQ(endEvents, 1);
  // Stopped: destroying a running thread stops it and waits.
  std::atomic<bool> started{false};
  int stoppedEnds = 0;
  {
    TProbeThread running([&](TProbeThread& self) {
      started = true;
      while (!self.Terminated()) std::this_thread::yield();
    });
    running.OnTerminate = [&](TThread&) { ++stoppedEnds; };
    running.Start();
    while (!started) std::this_thread::yield();
  }
  EXPECT_EQ(stoppedEnds, 1);
}

TEST(ThreadTest, StartedWithTheStopRequestSetSkipsItsBody) {
  TProbeThread thread([](TProbeThread&) {});
  thread.Terminate();
  thread.Start();
  thread.Start();  // a second start changes nothing
  thread.WaitFor();
  EXPECT_EQ(thread.BodyRuns.load(), 0);
  EXPECT_EQ(thread.EndEvents, 1);
}

TEST(ThreadTest, ExceptionsOfASynchronousCallReachTheWorker) {
  std::string seen;
  TProbeThread thread([&](TProbeThread& self) {
    try {
      self.Synchronize([] { throw std::runtime_error("from the handler"); });
    } catch (const std::runtime_error& e) {
      seen = e.what();
    }
  });
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(seen, "from the handler");
}

TEST(ThreadTest, WakeHookIsCalledForEveryQueuedCall) {
  std::atomic<int> wakes{0};
  SetWakeMainThread([&] { ++wakes; });
  TProbeThread thread([](TProbeThread& self) { self.Synchronize([] {}); });
  thread.Start();
  thread.WaitFor();
  SetWakeMainThread(nullptr);
  EXPECT_GE(wakes.load(), 2);  // the call and the end event
}

// The timed wait serves the worker's calls, reports a thread still running, and returns as soon
// as the thread ends: a wait of a minute that missed the end would hold the test for that minute.
TEST(ThreadTest, TimedWaitServesCallsAndEndsWithTheThread) {
  std::atomic<bool> release{false};
  int calls = 0;
  TProbeThread thread([&](TProbeThread& self) {
    self.Synchronize([&] { ++calls; });
    while (!release) std::this_thread::yield();
  });
  EXPECT_FALSE(thread.WaitFor(1));  // not started
  thread.Start();
  while (calls == 0) EXPECT_FALSE(thread.WaitFor(1));
  release = true;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(thread.WaitFor(60'000));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(thread.EndEvents, 1);
  EXPECT_EQ(calls, 1);
}

TEST(HelperThreadTest, RunsEachTaskBesideTheCallerAndHandsBackItsError) {
  THelperThread helper;
  std::atomic<bool> onOtherThread{false};
  const auto caller = std::this_thread::get_id();
  helper.Post([&] { onOtherThread = std::this_thread::get_id() != caller; });
  helper.Wait();
  EXPECT_TRUE(onOtherThread);
  helper.Post([] { throw std::runtime_error("half failed"); });
  EXPECT_THROW(helper.Wait(), std::runtime_error);
  int runs = 0;
  helper.Post([&] { ++runs; });  // usable again after an error
  helper.Wait();
  EXPECT_EQ(runs, 1);
}
