/*
 * Checks PumpUntil and AwaitAnswer, which pump an event loop one round at a time until a flag
 * turns true, a stop flag is set or a time bound passes. FakePump stands in for the loop, counting
 * rounds and the longest wait it was offered. TrackedAnswer shows who frees an answer: the awaited
 * result once the answer is filled, or AnswerToFill when the engine's late callback finds it
 * abandoned.
 */
#include "host/engine_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace praxora {
namespace {

using namespace std::chrono_literals;

// A pump that runs a step each round and otherwise sleeps as a real one would.
struct FakePump {
    // step gets the round number, starting at 1; with no step the round sleeps up to 2 ms, as a
    // real pump would.
    std::function<void(int round)> step;
    int rounds = 0;
    std::chrono::milliseconds longestWait{0};

    PumpOnce Pump() {
        return [this](std::chrono::milliseconds maxWait) {
            ++rounds;
            // The largest wait any round was allowed, so a test can check that none went past the
            // bound.
            longestWait = std::max(longestWait, maxWait);
            if (step) {
                step(rounds);
            } else {
                std::this_thread::sleep_for(std::min(maxWait, 2ms));
            }
        };
    }
};

TEST(PumpUntilTest, FinishesWhenTheConditionComesTrue) {
    bool finished = false;
    FakePump pump;
    pump.step = [&](int round) { finished = round == 3; };
    EXPECT_EQ(PumpUntil(pump.Pump(), finished, 10s), WaitOutcome::Finished);
    // finished turns true in round 3, and the wait ends with no fourth round.
    EXPECT_EQ(pump.rounds, 3);
}

TEST(PumpUntilTest, AlreadyFinishedPumpsNothing) {
    const bool finished = true;
    FakePump pump;
    EXPECT_EQ(PumpUntil(pump.Pump(), finished, 0ms), WaitOutcome::Finished);
    // The flag is checked before any round, so even a zero bound returns Finished.
    EXPECT_EQ(pump.rounds, 0);
}

TEST(PumpUntilTest, TimesOutWithoutSleepingPastTheBound) {
    const bool finished = false;
    FakePump pump;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PumpUntil(pump.Pump(), finished, 30ms), WaitOutcome::TimedOut);
    const auto waited = std::chrono::steady_clock::now() - start;
    // At least the bound passed, yet no single round was allowed to wait past it.
    EXPECT_GE(waited, 30ms);
    EXPECT_LT(waited, 2s);
    EXPECT_GT(pump.rounds, 0);
    EXPECT_LE(pump.longestWait, 30ms);
}

TEST(PumpUntilTest, StopEndsTheWaitAndIsToldFromATimeout) {
    bool finished = false;
    bool stop = false;
    FakePump pump;
    pump.step = [&](int round) { stop = round == 2; };
    // Stopped is told apart from TimedOut and comes right after the round that set the flag.
    EXPECT_EQ(PumpUntil(pump.Pump(), finished, 10s, &stop), WaitOutcome::Stopped);
    EXPECT_EQ(pump.rounds, 2);
}

TEST(PumpUntilTest, StopSetBeforehandPumpsNothing) {
    const bool finished = false;
    const bool stop = true;
    FakePump pump;
    EXPECT_EQ(PumpUntil(pump.Pump(), finished, 10s, &stop), WaitOutcome::Stopped);
    EXPECT_EQ(pump.rounds, 0);
}

TEST(PumpUntilTest, AnAnswerThatCameWithTheStopWins) {
    bool finished = false;
    bool stop = false;
    FakePump pump;
    pump.step = [&](int) { finished = stop = true; };
    // Both flags set in one round give Finished, so an answer that came is not thrown away.
    EXPECT_EQ(PumpUntil(pump.Pump(), finished, 10s, &stop), WaitOutcome::Finished);
}

// Tells the test whether the engine's call was cancelled and the answer freed.
struct TrackedAnswer : PendingAnswer {
    bool* cancelled;
    bool* freed;
    int value = 0;
    TrackedAnswer(bool* cancelledFlag, bool* freedFlag)
        : cancelled(cancelledFlag), freed(freedFlag) {}
    TrackedAnswer(const TrackedAnswer&) = delete;
    TrackedAnswer& operator=(const TrackedAnswer&) = delete;
    // Destruction and Cancel only set the caller's flags, so the test sees which happened and
    // when.
    ~TrackedAnswer() override { *freed = true; }
    void Cancel() override { *cancelled = true; }
};

TEST(AwaitAnswerTest, GivesTheAnswerFilledWithinTheBound) {
    bool cancelled = false;
    bool freed = false;
    auto* pending = new TrackedAnswer(&cancelled, &freed);
    FakePump pump;
    pump.step = [&](int) {
        // The wait has not given up, so AnswerToFill hands the answer to the step to fill.
        if (auto* answer = AnswerToFill(pending)) {
            answer->value = 7;
        }
    };
    auto awaited = AwaitAnswer(pending, pump.Pump(), 10s);
    EXPECT_EQ(awaited.outcome, WaitOutcome::Finished);
    ASSERT_TRUE(awaited.answer);
    EXPECT_EQ(awaited.answer->value, 7);
    EXPECT_FALSE(cancelled);
    // The awaited result owns the answer: resetting it destroys the answer.
    awaited.answer.reset();
    EXPECT_TRUE(freed);
}

struct AbandonCase {
    const char* name;
    bool stopped;  // else timed out
};

class AbandonedAnswerTest : public ::testing::TestWithParam<AbandonCase> {};

// The wait returns before the engine answers; the late answer is then freed by the
// callback, and nothing reads it.
TEST_P(AbandonedAnswerTest, IsCancelledAndFreedByTheLateCallback) {
    bool cancelled = false;
    bool freed = false;
    auto* pending = new TrackedAnswer(&cancelled, &freed);
    bool stop = false;
    FakePump pump;
    pump.step = [&](int) {
        if (GetParam().stopped) {
            stop = true;
        } else {
            std::this_thread::sleep_for(5ms);
        }
    };
    auto awaited = AwaitAnswer(pending, pump.Pump(), 20ms, &stop);
    EXPECT_EQ(awaited.outcome, GetParam().stopped ? WaitOutcome::Stopped : WaitOutcome::TimedOut);
    EXPECT_FALSE(awaited.answer);
    // The answer is cancelled yet still alive, because the engine may still call back into it.
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(freed);

    // The late callback gets null from AnswerToFill, which frees the answer, so nothing writes to
    // it.
    EXPECT_EQ(AnswerToFill(pending), nullptr);
    EXPECT_TRUE(freed);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AbandonedAnswerTest,
                         ::testing::Values(AbandonCase{"TimedOut", false},
                                           AbandonCase{"Stopped", true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace praxora
