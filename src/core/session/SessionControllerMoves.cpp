// Moves between the sections with their timed transitions, and reordering within a section.
#include "core/session/SessionController.h"

#include <QPointer>
#include <utility>

// The caller publishes the change once the task stands where it belongs.
void SessionController::removeItemFromCanonicalSections(const QUuid& id) {
    for (TaskSection section : allTaskSections) {
        if (canonicalIDs(section).contains(id))
            sectionList(section).removeAll(id);
    }
}

void SessionController::cancelPendingTodayToggleCommand() {
    if (m_pendingTodayToggleCommand)
        m_pendingTodayToggleCommand->task.cancel();
    m_pendingTodayToggleCommand.reset();
}

void SessionController::toggleTodayForSelectedItem() {
    const auto id = m_selection.taskID();
    if (m_editingBlocked || !id)
        return;
    const auto section = canonicalSection(*id);
    if (!section || *section == TaskSection::completed || m_taskAnimations.contains(*id))
        return;
    if (*section == TaskSection::inbox) {
        if (m_pendingTodayToggleCommand && m_pendingTodayToggleCommand->itemID == *id) {
            cancelPendingTodayToggleCommand();
            performTodayToggle(*id, TaskSection::inbox, TodayMoveInsertion::top);
        } else {
            scheduleTodayToggle(*id, TaskSection::inbox);
        }
        return;
    }
    cancelPendingTodayToggleCommand();
    performTodayToggle(*id, TaskSection::working, TodayMoveInsertion::top);
}

void SessionController::scheduleTodayToggle(const QUuid& id, TaskSection source) {
    cancelPendingTodayToggleCommand();
    QPointer<SessionController> self(this);
    Scheduler::Handle task = m_scheduler.after(todayToggleWait, [self, id, source] {
        if (!self || !self->m_pendingTodayToggleCommand || self->m_pendingTodayToggleCommand->itemID != id)
            return;
        self->m_pendingTodayToggleCommand.reset();
        self->performTodayToggle(id, source, TodayMoveInsertion::bottom);
    });
    m_pendingTodayToggleCommand = PendingTodayToggleCommand{id, task};
}

void SessionController::beginShell(const SessionItem& item, TaskSection source, bool isCompleted) {
    publish(m_completionShell, CompletionShellState{item.id, source, item.title, item.note, isCompleted});
    publish(m_completionTransitionItemID, item.id);
}

// The list change of an animated move waits for the next turn of the main queue, so that it is never
// seen in the same turn as its undo step. Only one waits at a time: a move that starts before that turn
// applies the waiting one first, so that no move is lost and each hands on the selection from the lists
// as they will be.
void SessionController::queueAnimatedMove(const QUuid& id, TaskSection destination,
                                          TodayMoveInsertion insertion) {
    const quint64 serial = ++m_animatedMoveCount;
    m_queuedAnimatedMove = QueuedAnimatedMove{serial, id, destination, insertion};
    QPointer<SessionController> self(this);
    m_scheduler.post([self, serial] {
        // Applied early by a later move, or dropped with every transition.
        if (self && self->m_queuedAnimatedMove && self->m_queuedAnimatedMove->serial == serial)
            self->applyQueuedAnimatedMove();
    });
}

void SessionController::applyQueuedAnimatedMove() {
    const auto move = std::exchange(m_queuedAnimatedMove, std::nullopt);
    // A task deleted since the move began must not come back as an id without a task.
    if (!move || !m_itemsByID.contains(move->itemID))
        return;
    const ChangeNoticeHold hold(*this);
    m_isApplyingAnimatedListChange = true;
    m_completionShell.reset();
    removeItemFromCanonicalSections(move->itemID);
    if (move->insertion == TodayMoveInsertion::bottom)
        sectionList(move->destination).append(move->itemID);
    else
        sectionList(move->destination).prepend(move->itemID);
    announceChange();
    requestSelectionReveal();
    notifyCommittedChange();
}

void SessionController::clearShellLater(const QUuid& id) {
    QPointer<SessionController> self(this);
    m_scheduler.after(shellClearingDelay, [self, id] {
        if (!self || self->m_completionTransitionItemID != id)
            return;
        self->publish(self->m_completionShell, std::nullopt);
        self->publish(self->m_completionTransitionItemID, std::nullopt);
    });
}

// Loading, hiding the windows and restoring a snapshot replace what the transitions were moving.
void SessionController::endAllTransitions() {
    cancelPendingTodayToggleCommand();
    m_queuedAnimatedMove.reset();
    publish(m_taskAnimations, QHash<QUuid, TaskAnimationState>());
    publish(m_completionShell, std::nullopt);
    publish(m_completionTransitionItemID, std::nullopt);
}

void SessionController::performTodayToggle(const QUuid& id, TaskSection source,
                                           TodayMoveInsertion insertion) {
    const ChangeNoticeHold hold(*this);
    applyQueuedAnimatedMove();
    if (canonicalSection(id) != source || m_taskAnimations.contains(id))
        return;
    const SessionSelection next = adjacentSelectionInSection(id, source, renderedRows());
    const TaskSection destination =
        source == TaskSection::working ? TaskSection::inbox : TaskSection::working;
    recordUndoSnapshot();
    publish(m_inlineEditState, std::nullopt);
    publish(m_selection, next);
    const SessionItem* item = m_itemsByID.find(id);
    if (!item)
        return;
    beginShell(*item, source, false);
    queueAnimatedMove(id, destination, insertion);
    clearShellLater(id);
}

void SessionController::toggleCompletionForSelectedItem() {
    const auto id = m_selection.taskID();
    if (m_editingBlocked || !id)
        return;
    const ChangeNoticeHold hold(*this);
    applyQueuedAnimatedMove();
    const auto source = canonicalSection(*id);
    if (!source || m_taskAnimations.contains(*id))
        return;
    const SessionSelection next = adjacentSelectionInSection(*id, *source, renderedRows());
    recordUndoSnapshot();
    publish(m_inlineEditState, std::nullopt);
    publish(m_selection, next);
    if (*source == TaskSection::completed) {
        removeItemFromCanonicalSections(*id);
        m_inboxItemIDs.prepend(*id);
        announceChange();
        requestSelectionReveal();
        notifyCommittedChange();
        return;
    }
    m_taskAnimations.insert(*id, TaskAnimationState::completionPreview);
    announceChange();
    QPointer<SessionController> self(this);
    m_scheduler.after(completionPreviewDuration, [self, id = *id, source = *source] {
        if (self)
            self->beginCompletionMove(id, source);
    });
}

// The end of a completion preview. Previews that end in the same turn each start their move in turn.
void SessionController::beginCompletionMove(const QUuid& id, TaskSection source) {
    if (!m_taskAnimations.contains(id) || !m_itemsByID.contains(id))
        return;
    applyQueuedAnimatedMove();
    m_taskAnimations.remove(id);
    announceChange();
    beginShell(*m_itemsByID.find(id), source, true);
    queueAnimatedMove(id, TaskSection::completed, TodayMoveInsertion::top);
    clearShellLater(id);
}

void SessionController::moveSelectedItemToNext() {
    const auto id = m_selection.taskID();
    if (m_editingBlocked || !id || !canMoveSelectedItemToNext())
        return;
    if (canonicalSection(*id) == TaskSection::completed) {
        cancelPendingTodayToggleCommand();
        performTodayToggle(*id, TaskSection::completed, TodayMoveInsertion::bottom);
    } else {
        toggleTodayForSelectedItem();
    }
}

void SessionController::moveSelectedItemToPending() {
    const auto section = selectedTaskSection();
    if (m_editingBlocked || !section || *section == TaskSection::inbox)
        return;
    if (*section == TaskSection::completed)
        toggleCompletionForSelectedItem();
    else
        toggleTodayForSelectedItem();
}

void SessionController::moveSelectedItemToDone() {
    if (m_editingBlocked || !canMoveSelectedItemToDone())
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
    if (!m_editingBlocked)
        moveSelectedItem(-1);
}

void SessionController::moveSelectedItemDown() {
    if (!m_editingBlocked)
        moveSelectedItem(+1);
}

void SessionController::moveSelectedItem(int offset) {
    const auto section = selectedTaskSection();
    if (!section)
        return;
    IdList& list = sectionList(*section);
    const QUuid id = *m_selection.taskID();
    const qsizetype index = list.indexOf(id);
    const qsizetype target = index + offset;
    if (target < 0 || target >= list.size())
        return;
    const ChangeNoticeHold hold(*this);
    recordUndoSnapshot();
    list.replace(index, list.at(target));
    list.replace(target, id);
    announceChange();
    requestSelectionReveal();
    notifyCommittedChange();
}

void SessionController::reorderItem(const QUuid& id, TaskSection section, qsizetype index,
                                    bool preserveSelection) {
    if (!canReorderItem(id, section))
        return;
    IdList& list = sectionList(section);
    const qsizetype current = list.indexOf(id);
    if (current < 0)
        return;
    const qsizetype target = std::clamp<qsizetype>(index, 0, list.size() - 1);
    if (target == current)
        return;
    const ChangeNoticeHold hold(*this);
    recordUndoSnapshot();
    list.removeAll(id);
    list.insert(target, id);
    announceChange();
    if (!preserveSelection)
        publish(m_selection, SessionSelection::task(id));
    requestSelectionReveal();
    notifyCommittedChange();
}
