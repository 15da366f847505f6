#include "core/session/ChangeNotices.h"

#include <algorithm>
#include <utility>

void ChangeNotices::commit() {
    if (isHeld())
        m_hasCommittedChange = true;
    else if (onCommittedChange)
        onCommittedChange();
}

void ChangeNotices::post(Notice notice) {
    if (isHeld())
        m_waiting.push_back({nullptr, nullptr, nullptr, std::move(notice)});
    else
        notice();
}

void ChangeNotices::postChange(void* object, const void* key, Teller tell) {
    if (!isHeld()) {
        tell(object, key);
        return;
    }
    const bool waiting = std::any_of(m_waiting.begin(), m_waiting.end(),
                                     [key](const Waiting& other) { return other.key == key; });
    if (!waiting)
        m_waiting.push_back({key, object, tell, {}});
}

// The save first, then the notices in the order their changes were made. An observer may change the
// session again while it is told; what it changes is told at once, as outside any hold.
void ChangeNotices::release() {
    if (std::exchange(m_hasCommittedChange, false) && onCommittedChange)
        onCommittedChange();
    std::vector<Waiting> waiting;
    waiting.swap(m_waiting);
    for (const Waiting& notice : waiting)
        notice();
    // Kept for the next hold, so that queueing allocates nothing in the common case.
    waiting.clear();
    if (m_waiting.empty())
        m_waiting.swap(waiting);
}
