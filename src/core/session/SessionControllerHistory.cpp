// Unlimited undo and redo: each step keeps the list session's state and undoes the task list's changes.
#include "core/session/SessionController.h"

void SessionController::recordUndoSnapshot() {
    m_taskList.recordUndoStep(m_listSession.state());
}

void SessionController::stepThroughHistory(
    std::optional<ListSessionState> (TaskList::*step)(const ListSessionState&)) {
    if (editingBlocked())
        return;
    m_timedMoves.cancelTodayToggleWait();
    if (hasActiveTaskTransition())
        return;
    const ChangeNotices::Hold hold(m_notices);
    const auto restored = (m_taskList.*step)(m_listSession.state());
    if (!restored)
        return;
    m_timedMoves.endAll();
    m_listSession.restore(*restored);
    m_notices.commit();
}

void SessionController::undo() {
    stepThroughHistory(&TaskList::undo);
}

void SessionController::redo() {
    stepThroughHistory(&TaskList::redo);
}
