// The manual scheduler the other tests run on: virtual time, and work that belongs to an object.
#include "support/ManualScheduler.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

TEST(SchedulerTest, WorkWhoseContextIsDestroyedIsDroppedAndTheRestRunsInOrder) {
    ManualScheduler scheduler;
    QStringList ran;
    auto doomed = std::make_unique<QObject>();
    QObject survivor;
    scheduler.post(doomed.get(), [&] { ran.append("doomed posted"); });
    scheduler.after(10ms, doomed.get(), [&] { ran.append("doomed delayed"); });
    scheduler.post(&survivor, [&] { ran.append("owned posted"); });
    // This call has no context object, so only the two calls owned by doomed can be dropped.
    scheduler.after(20ms, [&] { ran.append("unowned delayed"); });
    scheduler.after(5ms, &survivor, [&] { ran.append("owned delayed"); });

    doomed.reset();
    // Advancing by 30ms passes every due time. Posted work runs first, then delayed work in time
    // order, 5ms before 20ms, as the expected list shows.
    scheduler.advanceBy(30ms);

    EXPECT_EQ(ran, QStringList({"owned posted", "owned delayed", "unowned delayed"}));
    EXPECT_FALSE(scheduler.hasPendingWork());
}

TEST(SchedulerTest, OnlyOrphanedWorkLeftCountsAsNothingPending) {
    ManualScheduler scheduler;
    auto context = std::make_unique<QObject>();
    bool ran = false;
    scheduler.after(10ms, context.get(), [&] { ran = true; });
    EXPECT_TRUE(scheduler.hasPendingWork());

    context.reset();

    // Once its context is gone the call no longer counts as pending, so runNext finds nothing and
    // virtual time stays at zero instead of moving to 10ms.
    EXPECT_FALSE(scheduler.hasPendingWork());
    EXPECT_FALSE(scheduler.runNext());
    EXPECT_EQ(scheduler.now(), Scheduler::Duration(0)); // the dropped call's time never came
    EXPECT_FALSE(ran);
}

TEST(SchedulerTest, WorkDestroyingItsOwnContextFinishesAndLaterWorkOfItIsDropped) {
    ManualScheduler scheduler;
    auto context = std::make_unique<QObject>();
    int runs = 0;
    scheduler.post(context.get(), [&] {
        ++runs;
        // Destroying the context from inside its own work must still let this call finish.
        context.reset();
    });
    // This is queued while the context still exists; the first call resets it, so this one is
    // dropped and runs stays 1.
    scheduler.post(context.get(), [&] { ++runs; });

    scheduler.runPending();

    EXPECT_EQ(runs, 1);
}

} // namespace
