#pragma once

#include "core/Scheduler.h"

#include <QElapsedTimer>
#include <QObject>

// The scheduler of the running program: the Qt event loop of the main thread and its monotonic clock.
// Calls still queued when it is destroyed are dropped.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();

    Duration now() const override;

private:
    void schedulePost(const QObject* context, std::function<void()> work) override;
    Handle scheduleAfter(std::chrono::milliseconds delay, const QObject* context,
                         std::function<void()> work) override;

    QObject m_context;
    QElapsedTimer m_clock;
};
