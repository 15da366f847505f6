#include "platform/QtScheduler.h"

#include <QMetaObject>
#include <QTimer>

QtScheduler::QtScheduler() {
    m_clock.start();
}

void QtScheduler::post(std::function<void()> work) {
    QMetaObject::invokeMethod(&m_context, std::move(work), Qt::QueuedConnection);
}

Scheduler::Handle QtScheduler::after(std::chrono::milliseconds delay, std::function<void()> work) {
    auto cancelled = std::make_shared<bool>(false);
    QTimer::singleShot(delay, Qt::PreciseTimer, &m_context, guarded(cancelled, std::move(work)));
    return Handle(cancelled);
}

Scheduler::Duration QtScheduler::now() const {
    return Duration(m_clock.nsecsElapsed());
}
