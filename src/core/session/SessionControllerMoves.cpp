// Moves between the sections with their timed transitions, and reordering within a section.
#include "core/session/SessionController.h"

// Completed tasks are ignored. For an inbox task, the first press starts a wait whose callback
// moves the task to the bottom of working. A second press on the same task during that wait
// cancels it and moves the task to the top at once. A working task goes back to the top of the
// inbox immediately, and any pending wait is cancelled.
void SessionController::toggleTodayForSelectedItem() {
    const auto id = selection().taskID();
    if (editingBlocked() || !id)
        return;
    const auto section = canonicalSection(*id);
    if (!section || *section == TaskSection::completed || m_timedMoves.isPreviewing(*id))
        return;
    if (*section == TaskSection::inbox) {
        if (m_timedMoves.isWaitingForTodayToggle(*id)) {
            m_timedMoves.cancelTodayToggleWait();
            performTodayToggle(*id, TaskSection::inbox, Insertion::top);
        } else {
            m_timedMoves.waitForTodayToggle(
                *id, [this, id = *id] { performTodayToggle(id, TaskSection::inbox, Insertion::bottom); });
        }
        return;
    }
    m_timedMoves.cancelTodayToggleWait();
    performTodayToggle(*id, TaskSection::working, Insertion::top);
}

void SessionController::performTodayToggle(const QUuid& id, TaskSection source, Insertion insertion) {
    const ChangeNotices::Hold hold(m_notices);
    // A queued move is applied first, and the section is then checked again, since this can run
    // from a delayed callback after the list has changed.
    m_timedMoves.applyQueuedMove();
    if (canonicalSection(id) != source || m_timedMoves.isPreviewing(id))
        return;
    const SessionSelection next = adjacentSelectionInSection(id, source);
    // Only working leads to the inbox; an inbox or completed source leads to working.
    const TaskSection destination =
        source == TaskSection::working ? TaskSection::inbox : TaskSection::working;
    recordUndoSnapshot();
    m_listSession.setInlineEditState(std::nullopt);
    m_listSession.select(next);
    if (const SessionItem* item = itemsByID().find(id))
        m_timedMoves.beginMove(*item, source, destination, insertion);
}

// The queued move is applied before the source section is read, so the section reflects it. A
// completed task goes straight to the top of the inbox and commits here; any other task only
// starts a completion preview.
void SessionController::toggleCompletionForSelectedItem() {
    const auto id = selection().taskID();
    if (editingBlocked() || !id)
        return;
    const ChangeNotices::Hold hold(m_notices);
    m_timedMoves.applyQueuedMove();
    const auto source = canonicalSection(*id);
    if (!source || m_timedMoves.isPreviewing(*id))
        return;
    const SessionSelection next = adjacentSelectionInSection(*id, *source);
    recordUndoSnapshot();
    m_listSession.setInlineEditState(std::nullopt);
    m_listSession.select(next);
    if (*source == TaskSection::completed) {
        m_taskList.move(*id, TaskSection::inbox, 0);
        m_listSession.requestReveal();
        m_notices.commit();
        return;
    }
    m_timedMoves.previewCompletion(*id, *source);
}

void SessionController::moveSelectedItemToNext() {
    const auto id = selection().taskID();
    if (editingBlocked() || !id || !canMoveSelectedItemToNext())
        return;
    // A completed task goes to the bottom of working through performTodayToggle. Other tasks
    // follow the today toggle, so an inbox task waits and a working task returns to the inbox.
    if (canonicalSection(*id) == TaskSection::completed) {
        m_timedMoves.cancelTodayToggleWait();
        performTodayToggle(*id, TaskSection::completed, Insertion::bottom);
    } else {
        toggleTodayForSelectedItem();
    }
}

void SessionController::moveSelectedItemToPending() {
    const auto section = selectedTaskSection();
    if (editingBlocked() || !section || *section == TaskSection::inbox)
        return;
    // Completed tasks are un-completed to the top of the inbox, and working tasks go back to the
    // inbox; inbox tasks stay put.
    if (*section == TaskSection::completed)
        toggleCompletionForSelectedItem();
    else
        toggleTodayForSelectedItem();
}

void SessionController::moveSelectedItemToDone() {
    if (editingBlocked() || !canMoveSelectedItemToDone())
        return;
    toggleCompletionForSelectedItem();
}

void SessionController::moveItemToNext(const QUuid& id) {
    performForItemWhilePreservingSelection(id, [this] { moveSelectedItemToNext(); });
}

void SessionController::moveItemToPending(const QUuid& id) {
    performForItemWhilePreservingSelection(id, [this] { moveSelectedItemToPending(); });
}

void SessionController::moveItemToDone(const QUuid& id) {
    performForItemWhilePreservingSelection(id, [this] { moveSelectedItemToDone(); });
}

void SessionController::moveSelectedItemUp() {
    if (!editingBlocked())
        moveSelectedItem(-1);
}

void SessionController::moveSelectedItemDown() {
    if (!editingBlocked())
        moveSelectedItem(+1);
}

// The step is counted in the section's full id list, not the filtered rows, so it may pass a
// hidden row. At index 0 with offset -1 the target is -1 and nothing moves. A selected section is
// taken to mean a task is selected.
void SessionController::moveSelectedItem(int offset) {
    const auto section = selectedTaskSection();
    if (!section)
        return;
    const IdList& list = canonicalIDs(*section);
    const QUuid id = *selection().taskID();
    const qsizetype target = list.indexOf(id) + offset;
    if (target < 0 || target >= list.size())
        return;
    const ChangeNotices::Hold hold(m_notices);
    recordUndoSnapshot();
    m_taskList.move(id, *section, target);
    m_listSession.requestReveal();
    m_notices.commit();
}

void SessionController::reorderItem(const QUuid& id, TaskSection section, qsizetype index,
                                    bool preserveSelection) {
    if (!canReorderItem(id, section))
        return;
    const IdList& list = canonicalIDs(section);
    const qsizetype current = list.indexOf(id);
    if (current < 0)
        return;
    // The index is clamped into the list, e.g. 9 in a list of four becomes 3. Landing on the
    // current index records no undo step.
    const qsizetype target = std::clamp<qsizetype>(index, 0, list.size() - 1);
    if (target == current)
        return;
    const ChangeNotices::Hold hold(m_notices);
    recordUndoSnapshot();
    m_taskList.move(id, section, target);
    if (!preserveSelection)
        m_listSession.select(SessionSelection::task(id));
    m_listSession.requestReveal();
    m_notices.commit();
}
