/*
 * Runs work on the main thread's event loop: posts are queued to an internal object, delays use
 * precise single-shot timers, and now() reads a monotonic clock started at construction.
 */
#include "platform/QtScheduler.h"

#include <QMetaObject>
#include <QTimer>

QtScheduler::QtScheduler() {
    m_clock.start();
}

void QtScheduler::schedulePost(const QObject* context, std::function<void()> work) {
    QMetaObject::invokeMethod(&m_context, owned(context, std::move(work)), Qt::QueuedConnection);
}

Scheduler::Handle QtScheduler::scheduleAfter(std::chrono::milliseconds delay, const QObject* context,
                                             std::function<void()> work) {
    // The timer's guarded call and the returned handle share this flag, which ties the handle to
    // the work after the timer is set.
    auto cancelled = std::make_shared<bool>(false);
    QTimer::singleShot(delay, Qt::PreciseTimer, &m_context,
                       guarded(cancelled, owned(context, std::move(work))));
    return Handle(cancelled);
}

Scheduler::Duration QtScheduler::now() const {
    return Duration(m_clock.nsecsElapsed());
}
