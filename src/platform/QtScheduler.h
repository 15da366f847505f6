#pragma once

#include "core/Scheduler.h"

#include <QElapsedTimer>
#include <QObject>

// The scheduler of the running program: the Qt event loop of the main thread and its monotonic clock.
// Calls still queued when it is destroyed are dropped.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();

    void post(std::function<void()> work) override;
    Handle after(std::chrono::milliseconds delay, std::function<void()> work) override;
    Duration now() const override;

private:
    QObject m_context;
    QElapsedTimer m_clock;
};
