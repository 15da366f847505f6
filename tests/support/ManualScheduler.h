#pragma once

#include "core/Scheduler.h"

#include <vector>

// A scheduler with virtual time for tests. Nothing runs until the test advances it; posted work runs
// at the current time, after everything already due, in the order it was posted.
class ManualScheduler final : public Scheduler {
public:
    void post(std::function<void()> work) override;
    Handle after(std::chrono::milliseconds delay, std::function<void()> work) override;
    Duration now() const override { return m_now; }

    // Runs everything due now, including work that the runs themselves post.
    void runPending();
    // Moves the clock forward, running each call when its time comes.
    void advanceBy(std::chrono::milliseconds duration);
    // Runs only the next queued call, moving the clock to its time; false when nothing is queued.
    bool runNext();
    bool hasPendingWork() const { return !m_queue.empty(); }

private:
    struct Entry {
        Duration due;
        unsigned long long order;
        std::function<void()> work;
    };
    void enqueue(Duration due, std::function<void()> work);
    bool runNextDueBy(Duration limit);

    Duration m_now{0};
    unsigned long long m_nextOrder = 0;
    std::vector<Entry> m_queue;
};
