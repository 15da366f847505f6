// Unlimited undo and redo through snapshots of the undoable state.
#include "core/session/SessionController.h"

SessionSnapshot SessionController::makeSnapshot() const {
    return {m_itemsByID,  m_workingItemIDs,    m_inboxItemIDs, m_completedItemIDs,
            m_inputDraft, m_isCreatingNewItem, m_selection,    m_inlineEditState};
}

void SessionController::recordUndoSnapshot() {
    m_undoStack.append(makeSnapshot());
    m_redoStack.clear();
}

void SessionController::restore(const SessionSnapshot& snapshot) {
    // Items and lists change together, so that no observer sees an id without its task.
    m_itemsByID = snapshot.itemsByID;
    m_workingItemIDs = snapshot.workingItemIDs;
    m_inboxItemIDs = snapshot.inboxItemIDs;
    m_completedItemIDs = snapshot.completedItemIDs;
    announceChange();
    endAllTransitions();
    publish(m_inputDraft, snapshot.inputDraft);
    publish(m_isCreatingNewItem, snapshot.isCreatingNewItem);
    publish(m_selection, snapshot.selection);
    publish(m_inlineEditState, snapshot.inlineEditState);
    m_selectionBeforeCreatingNewItem.reset();
}

void SessionController::stepThroughHistory(QList<SessionSnapshot>& from, QList<SessionSnapshot>& to) {
    if (m_editingBlocked)
        return;
    cancelPendingTodayToggleCommand();
    if (hasActiveTaskTransition() || from.isEmpty())
        return;
    const SessionSnapshot snapshot = from.takeLast();
    const ChangeNoticeHold hold(*this);
    to.append(makeSnapshot());
    restore(snapshot);
    notifyCommittedChange();
}

void SessionController::undo() {
    stepThroughHistory(m_undoStack, m_redoStack);
}

void SessionController::redo() {
    stepThroughHistory(m_redoStack, m_undoStack);
}
