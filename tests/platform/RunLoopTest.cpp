/*
 * Drives the main run loop through timers, posted tasks and calls from other threads. Time moves
 * by advance on a manual clock, except in the one test that needs a worker to wait for real.
 * Callbacks write to locals captured by reference, and the tests read these once advance, drain or
 * join has returned. The loop is one object shared by all the tests, so the fixture resets it on
 * both sides of each.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/RunLoop.h"

namespace {

using platform::NSTimer;
using platform::RunLoop;

// Every test gets the main loop on a fresh manual clock, bound to the test's thread.
class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop().bindToCurrentThread();
        loop().reset();
        loop().useClock(RunLoop::ClockKind::manual);
    }
    // The real clock is put back because the loop outlives the fixture and other tests in the same
    // program may use it.
    void TearDown() override {
        loop().reset();
        loop().useClock(RunLoop::ClockKind::real);
    }
    static RunLoop& loop() { return RunLoop::main(); }
};

// The steps add up to 0.999 and then 1.0, so the timer must fire when the clock reaches its due
// time, not only once it is past it.
TEST_F(RunLoopTest, OneSecondTimerFiresOnlyOnceTheClockPassesOneSecond) {
    int fired = 0;
    NSTimer::scheduledTimerWithTimeInterval(1.0, nullptr, [&] { ++fired; }, false);
    loop().advance(0.5);
    loop().advance(0.499);
    EXPECT_EQ(fired, 0);
    loop().advance(0.001);
    EXPECT_EQ(fired, 1);
    loop().advance(10);
    EXPECT_EQ(fired, 1) << "a one-shot timer fires once";
    // The count shows that a fired one-shot timer has left the loop, not merely that it stays
    // quiet.
    EXPECT_EQ(loop().timerCount(), 0u);
}

TEST_F(RunLoopTest, TimersFireInTimeOrderWithTheClockAtTheirDueTime) {
    std::vector<std::pair<std::string, double>> fired;
    // The name is copied into the returned callback, which runs long after record has returned.
    // The clock is read inside the callback, so it shows the due time and not the 0.6 that advance
    // is heading for.
    auto record = [&](std::string name) {
        return [&fired, name] { fired.emplace_back(name, RunLoop::main().now()); };
    };
    NSTimer::scheduledTimerWithTimeInterval(0.3, nullptr, record("c"), false);
    NSTimer::scheduledTimerWithTimeInterval(0.1, nullptr, record("a"), false);
    NSTimer::scheduledTimerWithTimeInterval(0.2, nullptr, record("b1"), false);
    NSTimer::scheduledTimerWithTimeInterval(0.2, nullptr, record("b2"), false);
    NSTimer::scheduledTimerWithTimeInterval(0.25, nullptr, record("r"), true);
    loop().advance(0.6);
    // "c" is scheduled first but comes fifth. "b1" and "b2" share 0.2 and keep the order they were
    // scheduled in. "r" repeats at 0.25 and 0.5, and its next turn at 0.75 lies beyond 0.6.
    const std::vector<std::pair<std::string, double>> expected = {
        {"a", 0.1}, {"b1", 0.2}, {"b2", 0.2}, {"r", 0.25}, {"c", 0.3}, {"r", 0.5}};
    ASSERT_EQ(fired.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fired[i].first, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(fired[i].second, expected[i].second) << i;
    }
    EXPECT_DOUBLE_EQ(loop().now(), 0.6);
}

TEST_F(RunLoopTest, TimerScheduledByATimerFiresInTheSameAdvanceWhenDue) {
    std::vector<std::string> fired;
    NSTimer::scheduledTimerWithTimeInterval(1.0, nullptr, [&] {
        fired.push_back("first");
        // This interval counts from the running timer's due time: 1.0 + 1.0 = 2.0, within the
        // advance to 2.5. Counted from the end of the advance it would be due at 3.5 and be
        // missed. The "late" one is due at 6.0.
        NSTimer::scheduledTimerWithTimeInterval(1.0, nullptr, [&] { fired.push_back("second"); },
                                                false);
        NSTimer::scheduledTimerWithTimeInterval(5.0, nullptr, [&] { fired.push_back("late"); },
                                                false);
    }, false);
    loop().advance(2.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "second"}));
}

TEST_F(RunLoopTest, TimerKeepsItsTargetAliveUntilItFiresOrIsInvalidated) {
    struct Screen {
        int calls = 0;
        void timeToMoveOn() { ++calls; }
    };
    // Fires: the target outlives its last outside owner until after the call.
    auto screen = std::make_shared<Screen>();
    std::weak_ptr<Screen> watch = screen;
    NSTimer::scheduledTimerWithTimeInterval(1.0, screen, &Screen::timeToMoveOn, false);
    Screen* raw = screen.get();
    screen.reset();
    ASSERT_FALSE(watch.expired()) << "the scheduled timer keeps the popped screen";
    loop().advance(1.0);
    EXPECT_TRUE(watch.expired()) << "released after the one-shot firing";
    (void)raw;

    // Invalidated: released at once, never called.
    int calls = 0;
    auto target = std::make_shared<int>(7);
    std::weak_ptr<int> watchTarget = target;
    // The callback never uses the target, which is passed for ownership alone. The test keeps the
    // timer itself, so the target expiring after invalidate shows that the timer lets go of it at
    // once, not when the timer is destroyed.
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, target, [&] { ++calls; }, true);
    target.reset();
    EXPECT_TRUE(timer->isValid());
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watchTarget.expired());
    loop().advance(5);
    EXPECT_EQ(calls, 0);
}

TEST_F(RunLoopTest, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
    int fired = 0;
    std::shared_ptr<NSTimer> timer;
    // The callback captures the variable by reference, since the timer it will hold does not exist
    // yet. By the third firing, at 1.5, it is set, and the timer is stopped from inside its own
    // callback.
    timer = NSTimer::scheduledTimerWithTimeInterval(0.5, nullptr, [&] {
        if (++fired == 3) timer->invalidate();
    }, true);
    loop().advance(1.2);
    EXPECT_EQ(fired, 2);
    loop().advance(100);
    EXPECT_EQ(fired, 3);
}

TEST_F(RunLoopTest, PostFromOtherThreadsRunsOnTheMainThreadInOrder) {
    const auto mainId = std::this_thread::get_id();
    std::vector<int> order;
    std::atomic<int> offMain{0};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            loop().post([&, i] {
                if (std::this_thread::get_id() != mainId) ++offMain;
                order.push_back(i);
            });
        }
    });
    // Joining first means that all 100 tasks are queued before the drain. The plain vector needs
    // no lock as long as the tasks run on this thread, which is what offMain checks.
    worker.join();
    EXPECT_TRUE(order.empty()) << "nothing runs before the main thread drains";
    EXPECT_EQ(loop().drain(), 100u);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(offMain.load(), 0);
}

TEST_F(RunLoopTest, PostAndWaitHandsBackTheResultOrTheFailure) {
    loop().useClock(RunLoop::ClockKind::real);
    std::atomic<bool> stop{false};
    int result = 0;
    std::string failure;
    std::thread worker([&] {
        // The worker blocks here until the test's thread runs the task in runOnce below. An
        // exception thrown by the task is raised again on the worker, where the catch picks it up.
        result = loop().postAndWait([] { return 6 * 7; });
        try {
            loop().postAndWait([]() -> int { throw std::runtime_error("no such view"); });
        } catch (const std::exception& error) {
            failure = error.what();
        }
        // The flag is set before the wake-up, so a loop that wakes finds it set; the other way
        // round it could read the old value and wait once more.
        stop = true;
        loop().wakeUp();
    });
    while (!stop) loop().runOnce(0.05);
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(failure, "no such view");
    // On the main thread it runs at once instead of waiting on itself.
    EXPECT_EQ(loop().postAndWait([] { return std::string("inline"); }), "inline");
}

TEST_F(RunLoopTest, FailingCallbackPrintsOneLineAndTheLoopCarriesOn) {
    std::vector<std::string> lines;
    platform::ScopedConsoleSink sink([&](std::string_view line) { lines.emplace_back(line); });
    bool after = false;
    loop().post([] { throw std::runtime_error("boom"); });
    loop().post([&] { after = true; });
    loop().drain();
    EXPECT_TRUE(after);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

TEST_F(RunLoopTest, BadIntervalsAreClampedSoAdvanceEnds) {
    int fired = 0;
    // NaN compares false with every number, so a clamp has to catch it apart from the small
    // values. A repeating timer with an interval of zero would stay due forever, and advance would
    // never return.
    for (double interval : {-1.0, 0.0, std::nan("")}) {
        NSTimer::scheduledTimerWithTimeInterval(interval, nullptr, [&] { ++fired; }, true);
    }
    // The end lies halfway between the firings at 1.0 ms and 1.1 ms, so rounding in the repeated
    // sums cannot add or lose one.
    loop().advance(0.00105);
    // Each fires at 0 and then every 0.1 ms: 11 times by 1.05 ms.
    EXPECT_EQ(fired, 3 * 11);
}

}  // namespace

TEST_F(RunLoopTest, CallbacksStartedCountsTasksAndTimersAndTheRunningOneSeesItself) {
    // The test counts from this reading, so it does not depend on reset setting the counter back.
    // Each callback sees itself included, so the count goes up before the callback runs.
    const std::uint64_t before = loop().callbacksStarted();
    std::vector<std::uint64_t> seen;
    loop().post([&] { seen.push_back(loop().callbacksStarted()); });
    loop().post([&] { seen.push_back(loop().callbacksStarted()); });
    NSTimer::scheduledTimerWithTimeInterval(1.0, nullptr, [&] { seen.push_back(loop().callbacksStarted()); }, false);
    loop().drain();
    loop().advance(1.0);
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{before + 1, before + 2, before + 3}));
    EXPECT_EQ(loop().callbacksStarted(), before + 3) << "reading the count runs nothing";
}
