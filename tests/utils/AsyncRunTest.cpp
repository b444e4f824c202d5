/*
 * Checks how AsyncRun defers work to the main thread's frames and what it does with errors. Work
 * is posted through Delayed or StartFunction, and nothing runs until the TestWorld steps a frame,
 * so the tests check once before and once after a step. Failures are looked for in the log, which
 * each new TestWorld clears.
 */
#include "tests/support/TestWorld.h"

#include "utils/AsyncRun.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Orvix::Utils;

namespace {
constexpr float kDt = 1.0f / 140.0f;

TEST(AsyncRun, ZeroAndSubMillisecondDelaysRunOnTheNextQueuePassNotInsideTheCall) {
    for (float delay : {0.0f, 0.0004f}) {
        lxtest::TestWorld tw;
        int calls = 0;
        AsyncRun::Delayed([&] { ++calls; }, delay);
        EXPECT_EQ(calls, 0) << delay;
        tw.step(1, kDt);
        EXPECT_EQ(calls, 1) << delay;
        tw.step(3, kDt);
        EXPECT_EQ(calls, 1) << delay;
    }
}

TEST(AsyncRun, DelayRunsOnceOnRealTimeEvenWhileTheGameIsPaused) {
    lxtest::TestWorld tw;
    // Stops scaled game time, so only a delay measured in real time can still run out.
    tw.world().time().timeScale = 0;
    int calls = 0;
    AsyncRun::Delayed([&] { ++calls; }, 2);
    // 1.98 s rounds to 277 frames, about 1.979 s, just short of the delay. The next 0.04 s adds 6
    // frames and reaches about 2.021 s.
    tw.advance(1.98, kDt);
    EXPECT_EQ(calls, 0);
    tw.advance(0.04, kDt);
    EXPECT_EQ(calls, 1);
    tw.advance(2, kDt);
    EXPECT_EQ(calls, 1);
}

TEST(AsyncRun, ErrorsAreLoggedWithTheirTextErrorIdOnly) {
    struct Case {
        std::function<void()> action;
        std::string line;
    } cases[] = {
        {[] { throw std::runtime_error("boom"); }, "Task Exception: boom, ErrorId: "},
        {[] {
             throw TaskError("boom", {{"ErrorId", std::string("E42")}});
         },
         "Task Exception: boom, ErrorId: E42"},
        {[] {
             // The id is a number here, not text, so the line ends after the label just as it does
             // for an exception with no data.
             throw TaskError("boom", {{"ErrorId", 42LL}});
         },
         "Task Exception: boom, ErrorId: "},
    };
    for (auto& c : cases) {
        lxtest::TestWorld tw;
        AsyncRun::Delayed(c.action, 0.01f);
        tw.advance(0.05, kDt);
        ASSERT_EQ(lx::log::lines().size(), 1u) << c.line;
        EXPECT_EQ(lx::log::lines()[0].text, c.line);
        EXPECT_EQ(lx::log::lines()[0].level, lx::LogLevel::Info);
    }
}

TEST(AsyncRun, StartFunctionLogsFailingFunctionsAndOperationsAndKeepsThemFromTheCaller) {
    lxtest::TestWorld tw;
    Task pendingOp = Task::pending();
    // Four ways a start can go: the function throws, returns an operation still pending, returns
    // an empty Task, or is null.
    Task h1 = AsyncRun::StartFunction([]() -> Task { throw std::runtime_error("no start"); });
    Task h2 = AsyncRun::StartFunction([&] { return pendingOp; });
    Task h3 = AsyncRun::StartFunction([] { return Task(); });
    Task h4 = AsyncRun::StartFunction(nullptr);
    EXPECT_FALSE(h1.done());
    tw.step(1, kDt);
    // Each handle completes once its function returned; none reports an error.
    for (const Task& h : {h1, h2, h3, h4}) {
        EXPECT_TRUE(h.done());
        EXPECT_FALSE(h.error());
    }
    EXPECT_TRUE(lx::log::contains("Task Exception: no start, ErrorId: "));
    // One line each for the throw, the empty Task and the null function; h2's operation is still
    // pending and has nothing to report.
    EXPECT_EQ(lx::log::lines().size(), 3u);
    // h2 is already done by now, so this late failure can show up only in the log.
    pendingOp.fail(std::make_exception_ptr(TaskError("late", {{"ErrorId", std::string("E7")}})));
    EXPECT_FALSE(lx::log::contains("Task Exception: late, ErrorId: E7")); // the run resumes next frame
    tw.step(1, kDt);
    EXPECT_TRUE(lx::log::contains("Task Exception: late, ErrorId: E7"));
}

TEST(AsyncRun, WorkRunsInPostingOrder) {
    lxtest::TestWorld tw;
    std::string order;
    for (char c : std::string("abc"))
        AsyncRun::Delayed([&order, c] { order += c; }, 0);
    tw.step(1, kDt);
    EXPECT_EQ(order, "abc");
}

TEST(AsyncRun, AnOperationCompletedOnAnotherThreadResumesItsRunOnTheMainThreadAtTheNextFrame) {
    lxtest::TestWorld tw;
    Task op = Task::pending();
    std::thread::id ranOn;
    int calls = 0;
    AsyncRun::StartFunction([&] {
        Task awaited = Task::pending();
        // awaited is captured by value because the local is gone when the continuation runs.
        op.then([&, awaited](std::exception_ptr) {
            ranOn = std::this_thread::get_id();
            ++calls;
            awaited.complete();
        });
        return awaited;
    });
    tw.step(1, kDt); // the run starts and awaits `op`
    std::thread worker([&] { op.complete(); });
    // Joining first means the operation has surely completed, so calls still being 0 shows that
    // the continuation was put off, not run on the worker.
    worker.join();
    EXPECT_EQ(calls, 0);
    tw.step(1, kDt);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    tw.step(3, kDt);
    EXPECT_EQ(calls, 1);
}

TEST(AsyncRun, CallingOffTheMainThreadFailsAtOnceAndQueuesNothing) {
    lxtest::TestWorld tw;
    bool threw = false;
    std::thread t([&] {
        // The exception must be caught inside the thread: one that escapes a thread function ends
        // the whole process. The join makes threw readable afterwards.
        try {
            AsyncRun::Delayed([] {}, 0);
        } catch (const std::logic_error&) {
            threw = true;
        }
    });
    t.join();
    EXPECT_TRUE(threw);
    EXPECT_EQ(tw.world().system<MainThreadQueue>().pendingWork(), 0u);
}

} // namespace
