#include "support/ManualScheduler.h"

#include <algorithm>

void ManualScheduler::post(std::function<void()> work) {
    enqueue(m_now, std::move(work));
}

Scheduler::Handle ManualScheduler::after(std::chrono::milliseconds delay, std::function<void()> work) {
    auto cancelled = std::make_shared<bool>(false);
    enqueue(m_now + delay, guarded(cancelled, std::move(work)));
    return Handle(cancelled);
}

void ManualScheduler::runPending() {
    while (runNextDueBy(m_now)) {
    }
}

void ManualScheduler::advanceBy(std::chrono::milliseconds duration) {
    const Duration end = m_now + duration;
    while (runNextDueBy(end)) {
    }
    m_now = end;
}

bool ManualScheduler::runNext() {
    return runNextDueBy(Duration::max());
}

void ManualScheduler::enqueue(Duration due, std::function<void()> work) {
    m_queue.push_back({due, m_nextOrder++, std::move(work)});
}

bool ManualScheduler::runNextDueBy(Duration limit) {
    auto next = std::min_element(m_queue.begin(), m_queue.end(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (next == m_queue.end() || next->due > limit)
        return false;
    Entry entry = std::move(*next);
    m_queue.erase(next);
    m_now = std::max(m_now, entry.due);
    entry.work();
    return true;
}
