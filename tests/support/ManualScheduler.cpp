/*
 * Keeps every scheduled call in one unsorted vector, stamped with its due time and a posting
 * number. Each run step first drops calls whose context object was destroyed, then takes the
 * earliest due call (ties go to the earlier posting), moves the clock up to it and runs it.
 * runPending, advanceBy and runNext share that step and differ only in the time limit they pass.
 */
#include "support/ManualScheduler.h"

#include <algorithm>

void ManualScheduler::schedulePost(const QObject* context, std::function<void()> work) {
    enqueue(m_now, context, std::move(work));
}

Scheduler::Handle ManualScheduler::scheduleAfter(std::chrono::milliseconds delay, const QObject* context,
                                                 std::function<void()> work) {
    auto cancelled = std::make_shared<bool>(false);
    // The delayed call is stored wrapped with the shared flag, and the returned Handle keeps the
    // same flag.
    enqueue(m_now + delay, context, guarded(cancelled, std::move(work)));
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
    // The clock lands on the end even when nothing was due, so a later call due at end - 1 ms
    // stays queued.
    m_now = end;
}

bool ManualScheduler::runNext() {
    return runNextDueBy(Duration::max());
}

bool ManualScheduler::hasPendingWork() const {
    return std::any_of(m_queue.begin(), m_queue.end(), [](const Entry& entry) { return !isOrphaned(entry); });
}

void ManualScheduler::enqueue(Duration due, const QObject* context, std::function<void()> work) {
    // owned records that a context was given, so a context destroyed later can be told apart from
    // a call that never had one.
    m_queue.push_back({due, m_nextOrder++, context != nullptr, context, std::move(work)});
}

bool ManualScheduler::isOrphaned(const Entry& entry) {
    return entry.owned && !entry.context;
}

void ManualScheduler::dropOrphanedWork() {
    std::erase_if(m_queue, isOrphaned);
}

bool ManualScheduler::runNextDueBy(Duration limit) {
    dropOrphanedWork();
    auto next = std::min_element(m_queue.begin(), m_queue.end(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (next == m_queue.end() || next->due > limit)
        return false;
    // The entry is moved out and erased before it runs, because the work may enqueue and
    // reallocate the vector.
    Entry entry = std::move(*next);
    m_queue.erase(next);
    m_now = std::max(m_now, entry.due);
    entry.work();
    return true;
}
