/*
 * Steps a RoutineRunner by hand and checks when coroutines resume, who can stop them and what they
 * allocate. Start runs a routine up to its first wait; after that BeginFrame, Tick and
 * TickEndOfFrame, called in that order, carry it on. The owner number given to Start groups
 * routines for counting and stopping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "tests/support/AllocCounter.h"

using namespace eng;

namespace {
struct Runner : ::testing::Test {
    RoutineRunner runner;
    // One frame tick as the loop runs it.
    void Frame(float dt, float unscaled = -1) {
        // BeginFrame comes first because it opens a new frame; a Tick without it still belongs to
        // the old one and does not resume a NextFrame wait. A negative unscaled time stands for
        // the same step as dt.
        runner.BeginFrame();
        runner.Tick(dt, unscaled < 0 ? dt : unscaled);
        runner.TickEndOfFrame();
    }
};

// The coroutine keeps only the pointer, so the caller's log has to outlive the routine.
Routine Steps(std::vector<std::string>* log) {
    log->push_back("first");
    co_await NextFrame{};
    log->push_back("second");
    co_await NextFrame{};
    log->push_back("third");
}

Routine WaitThen(std::vector<std::string>* log, bool real, float seconds) {
    if (real) co_await WaitRealtime(seconds);
    else co_await WaitSeconds(seconds);
    log->push_back("done");
}
}  // namespace

TEST_F(Runner, FirstStepRunsInsideStartThenOncePerFrame) {
    std::vector<std::string> log;
    RoutineId id = runner.Start(Steps(&log), 7);
    ASSERT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_TRUE(runner.IsRunning(id));
    runner.Tick(0.1f, 0.1f);  // same frame: nothing more
    EXPECT_EQ(log.size(), 1u);
    Frame(0.1f);
    EXPECT_EQ(log.back(), "second");
    Frame(0.1f);
    EXPECT_EQ(log.back(), "third");
    EXPECT_FALSE(runner.IsRunning(id));
    EXPECT_EQ(runner.RunningCount(), 0);
}

TEST_F(Runner, ScaledWaitsStandStillAtTimeScaleZeroRealTimeWaitsDoNot) {
    std::vector<std::string> scaled, real;
    runner.Start(WaitThen(&scaled, false, 0.5f), 1);
    runner.Start(WaitThen(&real, true, 0.5f), 2);
    // Ten seconds of real time pass while scaled time gains nothing.
    for (int i = 0; i < 100; ++i) Frame(0.0f, 0.1f);  // frozen game, real time runs
    EXPECT_TRUE(scaled.empty());
    EXPECT_EQ(real.size(), 1u);
    for (int i = 0; i < 4; ++i) Frame(0.1f);
    EXPECT_TRUE(scaled.empty()) << "0.4 s of 0.5 s";
    // The fifth step of 0.1 s brings the scaled wait to its 0.5 s.
    Frame(0.1f);
    EXPECT_EQ(scaled.size(), 1u);
}

TEST_F(Runner, WaitUntilAndEndOfFrame) {
    bool flag = false;
    std::vector<std::string> log;
    // State goes in as parameters because a coroutine copies those into its frame, whereas a
    // lambda's captures stay in the lambda object.
    auto routine = [](bool* f, std::vector<std::string>* l) -> Routine {
        co_await WaitUntil([f] { return *f; });
        l->push_back("flag");
        co_await EndOfFrame{};
        l->push_back("end");
    };
    runner.Start(routine(&flag, &log), 1);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_TRUE(log.empty());
    flag = true;
    // The frame is spelled out here to look at the log between Tick and TickEndOfFrame.
    runner.BeginFrame();
    runner.Tick(0.1f, 0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"flag"});
    runner.TickEndOfFrame();
    EXPECT_EQ(log.back(), "end");
}

TEST_F(Runner, StoppingTheOwnerEndsItsRoutinesEvenFromInside) {
    std::vector<std::string> log;
    runner.Start(Steps(&log), 5);
    runner.Start(Steps(&log), 5);
    runner.Start(Steps(&log), 6);
    EXPECT_EQ(runner.RunningCount(5), 2);
    runner.StopOwner(5);
    EXPECT_EQ(runner.RunningCount(5), 0);
    EXPECT_EQ(runner.RunningCount(6), 1);

    auto selfStop = [](RoutineRunner* r, std::vector<std::string>* l) -> Routine {
        l->push_back("before");
        // The routine is stopped while still inside its first step. It runs on to the next
        // co_await and is never resumed from there.
        r->StopOwner(9);
        co_await NextFrame{};
        l->push_back("never");
    };
    std::vector<std::string> own;
    runner.Start(selfStop(&runner, &own), 9);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(own, std::vector<std::string>{"before"});
    EXPECT_EQ(runner.RunningCount(9), 0);
}

TEST_F(Runner, RunningRoutinesAllocateNothingPerFrame) {
    auto loop = []() -> Routine {
        for (;;) {
            co_await NextFrame{};
            co_await WaitSeconds(0.05f);
            co_await WaitUntil([] { return true; });
        }
    };
    for (int i = 0; i < 20; ++i) runner.Start(loop(), 1);
    // Warm-up frames, so that one-time growth happens before the counting starts.
    for (int i = 0; i < 10; ++i) Frame(1.0f / 60.0f);
    tw_test::AllocationScope scope;
    for (int i = 0; i < 200; ++i) Frame(1.0f / 60.0f);
    EXPECT_EQ(scope.Count(), 0u);
}

TEST_F(Runner, FramesOfFinishedRoutinesAreRecycled) {
    auto brief = []() -> Routine { co_await NextFrame{}; };
    for (int i = 0; i < 8; ++i) runner.Start(brief(), 1);
    // Ends the first eight routines, whose coroutine frames the 400 starts below must reuse.
    Frame(0.1f);
    tw_test::AllocationScope scope;
    uint64_t mallocs = RoutineFrameMallocs();
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 8; ++i) runner.Start(brief(), 1);
        Frame(0.1f);
    }
    EXPECT_EQ(RoutineFrameMallocs(), mallocs) << "coroutine frames must come from the recycling pool";
    // Covers other allocations too, such as the runner's own bookkeeping, beyond the coroutine
    // frames checked above.
    EXPECT_EQ(scope.Count(), 0u);
}
