#pragma once

#include "core/Scheduler.h"

#include <vector>

// A scheduler with virtual time for tests. Nothing runs until the test advances it; posted work runs
// at the current time, after everything already due, in the order it was posted. Work whose context
// is gone leaves the queue unrun.
class ManualScheduler final : public Scheduler {
public:
    Duration now() const override { return m_now; }

    // Runs everything due now, including work that the runs themselves post.
    void runPending();
    // Moves the clock forward, running each call when its time comes.
    void advanceBy(std::chrono::milliseconds duration);
    // Runs only the next queued call, moving the clock to its time; false when nothing is queued.
    bool runNext();
    bool hasPendingWork() const;

private:
    struct Entry {
        Duration due;
        unsigned long long order;
        bool owned;
        QPointer<const QObject> context;
        std::function<void()> work;
    };
    void schedulePost(const QObject* context, std::function<void()> work) override;
    Handle scheduleAfter(std::chrono::milliseconds delay, const QObject* context,
                         std::function<void()> work) override;
    void enqueue(Duration due, const QObject* context, std::function<void()> work);
    static bool isOrphaned(const Entry& entry);
    void dropOrphanedWork();
    bool runNextDueBy(Duration limit);

    Duration m_now{0};
    unsigned long long m_nextOrder = 0;
    std::vector<Entry> m_queue;
};
