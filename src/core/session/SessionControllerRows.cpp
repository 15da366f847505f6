// The row list of a document window and the rules that choose, step and hand on the selection.
#include "core/session/SessionController.h"

#include <algorithm>
#include <utility>

RenderedRows SessionController::renderedRows() const {
    return m_filteredRows.rows();
}

SessionSelection
SessionController::firstVisibleTaskSelection(std::initializer_list<TaskSection> sections) const {
    for (TaskSection section : sections) {
        if (const std::optional<QUuid> id = m_filteredRows.firstVisibleID(section))
            return SessionSelection::task(*id);
    }
    return SessionSelection::none();
}

SessionSelection SessionController::defaultSelection() const {
    if (isCreatingNewItem())
        return SessionSelection::input();
    return firstVisibleTaskSelection({TaskSection::working, TaskSection::inbox, TaskSection::completed});
}

SessionSelection SessionController::defaultSelection(TaskSection excludedSection) const {
    if (isCreatingNewItem())
        return SessionSelection::input();
    switch (excludedSection) {
    case TaskSection::working:
        return firstVisibleTaskSelection({TaskSection::inbox, TaskSection::completed});
    case TaskSection::inbox:
        return firstVisibleTaskSelection({TaskSection::working, TaskSection::completed});
    case TaskSection::completed:
        return firstVisibleTaskSelection({TaskSection::working, TaskSection::inbox});
    }
    Q_UNREACHABLE();
}

SessionSelection
SessionController::resolvedSelection(const std::optional<SessionSelection>& selection) const {
    if (!selection)
        return defaultSelection();
    const bool isSelectable = selectablePosition(rowCandidates(), *selection) >= 0;
    return isSelectable ? *selection : defaultSelection();
}

void SessionController::handleFilterQueryChanged() {
    m_listSession.select(resolvedSelection(selection()));
    m_listSession.requestReveal();
}

void SessionController::setSearchFieldFocused(bool focused) {
    m_filteredRows.setSearchFieldFocused(focused);
    if (focused)
        prepareSearchWhileIdle();
}

void SessionController::prepareSearchWhileIdle() {
    if (!std::exchange(m_searchPreparationPosted, true))
        postSearchSlice();
}

// One slice a turn of the main queue, so keys and drawing wait for a slice at most.
void SessionController::postSearchSlice() {
    m_scheduler.post(this, [this] {
        if (m_filteredRows.prepareSearchSlice())
            postSearchSlice();
        else
            m_searchPreparationPosted = false;
    });
}

void SessionController::select(const SessionSelection& selection) {
    m_listSession.select(selection);
}

// The rows a selection can rest on, in order, are the working tasks, the input row, then the inbox and
// completed tasks. A step walks them in place from the current one, so it costs the rows it passes over
// rather than the whole list.
SessionController::RowCandidates SessionController::rowCandidates() const {
    return {workingItemIDs().size(), isCreatingNewItem() ? 1 : 0, inboxItemIDs().size()};
}

std::optional<SessionSelection> SessionController::selectableCandidate(const RowCandidates& candidates,
                                                                       qsizetype position) const {
    if (position < candidates.working)
        return selectableTask(TaskSection::working, position);
    position -= candidates.working;
    if (position < candidates.input)
        return SessionSelection::input();
    position -= candidates.input;
    if (position < candidates.inbox)
        return selectableTask(TaskSection::inbox, position);
    return selectableTask(TaskSection::completed, position - candidates.inbox);
}

// The task at `index` of a section list, unless its row is hidden by the filter, is a completion shell
// or stands for no item.
std::optional<SessionSelection> SessionController::selectableTask(TaskSection section,
                                                                  qsizetype index) const {
    const QUuid id = canonicalIDs(section).at(index);
    const auto& shell = completionShell();
    if (shell && shell->itemID == id && shell->section == section)
        return std::nullopt;
    if (!m_filteredRows.passes(section, index) || !itemsByID().contains(id))
        return std::nullopt;
    return SessionSelection::task(id);
}

// The position of the selection among the candidates when its row is selectable, or -1.
qsizetype SessionController::selectablePosition(const RowCandidates& candidates,
                                                const SessionSelection& selection) const {
    if (selection.kind() == SessionSelection::Kind::input)
        return candidates.input ? candidates.working : -1;
    const auto id = selection.taskID();
    if (!id)
        return -1;
    qsizetype start = 0;
    for (TaskSection section : {TaskSection::working, TaskSection::inbox, TaskSection::completed}) {
        const qsizetype index = canonicalIDs(section).indexOf(*id);
        if (index >= 0 && selectableTask(section, index))
            return start + index;
        start += canonicalIDs(section).size() + (section == TaskSection::working ? candidates.input : 0);
    }
    return -1;
}

// The next selectable candidate from `position` in direction `step`, or -1.
qsizetype SessionController::nextSelectablePosition(const RowCandidates& candidates, qsizetype position,
                                                    int step) const {
    const qsizetype count = candidates.working + candidates.input + candidates.inbox +
                            canonicalIDs(TaskSection::completed).size();
    for (position += step; position >= 0 && position < count; position += step) {
        if (selectableCandidate(candidates, position))
            return position;
    }
    return -1;
}

void SessionController::moveSelection(int offset) {
    const RowCandidates candidates = rowCandidates();
    qsizetype position = selectablePosition(candidates, selection());
    if (position < 0) {
        // A selection without a selectable row steps as if from the first one.
        position = nextSelectablePosition(candidates, -1, +1);
        if (position < 0) {
            m_listSession.select(defaultSelection());
            return;
        }
    }
    const int step = offset < 0 ? -1 : +1;
    for (int remaining = std::abs(offset); remaining > 0; --remaining) {
        const qsizetype next = nextSelectablePosition(candidates, position, step);
        if (next < 0)
            break;
        position = next;
    }
    const SessionSelection target = *selectableCandidate(candidates, position);
    if (target == selection())
        return;
    m_listSession.select(target);
    m_listSession.requestReveal();
}

// The selection that takes the place of a task about to go: the selectable row after it, or the one before.
SessionSelection SessionController::adjacentSelection(const QUuid& removedID) const {
    const RowCandidates candidates = rowCandidates();
    const qsizetype position = selectablePosition(candidates, SessionSelection::task(removedID));
    if (position < 0)
        return defaultSelection();
    for (const int step : {+1, -1}) {
        if (const qsizetype next = nextSelectablePosition(candidates, position, step); next >= 0)
            return *selectableCandidate(candidates, next);
    }
    return SessionSelection::none();
}

// The same among the task's own section, or the first task of another when it was the section's only one.
SessionSelection SessionController::adjacentSelectionInSection(const QUuid& removedID,
                                                               TaskSection section) const {
    const IdList& ids = canonicalIDs(section);
    const qsizetype index = ids.indexOf(removedID);
    if (index < 0 || !selectableTask(section, index))
        return defaultSelection();
    for (const int step : {+1, -1}) {
        for (qsizetype next = index + step; next >= 0 && next < ids.size(); next += step) {
            if (const auto selection = selectableTask(section, next))
                return *selection;
        }
    }
    return defaultSelection(section);
}

void SessionController::restoreSelectionIfPossible(const SessionSelection& previous,
                                                   const QUuid& excludedID) {
    switch (previous.kind()) {
    case SessionSelection::Kind::none:
        m_listSession.select(SessionSelection::none());
        return;
    case SessionSelection::Kind::input:
        if (isCreatingNewItem())
            m_listSession.select(SessionSelection::input());
        return;
    case SessionSelection::Kind::task:
        if (*previous.taskID() != excludedID && itemsByID().contains(*previous.taskID()))
            m_listSession.select(previous);
        return;
    }
}

void SessionController::performForItemWhilePreservingSelection(const QUuid& id,
                                                               const std::function<void()>& action) {
    const ChangeNotices::Hold hold(m_notices);
    const SessionSelection previous = selection();
    m_listSession.select(SessionSelection::task(id));
    action();
    restoreSelectionIfPossible(previous, id);
}
