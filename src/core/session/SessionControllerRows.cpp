// The row list of a document window and the rules that choose, step and hand on the selection.
#include "core/session/SessionController.h"

#include <algorithm>

QList<RenderedRow> SessionController::renderedRows() const {
    return m_filteredRows.rows();
}

std::optional<SessionSelection> SessionController::selectionForRow(const RenderedRow& row) {
    if (const auto* task = row.as<RenderedRow::Task>())
        return SessionSelection::task(task->id);
    if (row.as<RenderedRow::Input>())
        return SessionSelection::input();
    return std::nullopt;
}

namespace {

QList<SessionSelection>
selectableRows(const QList<RenderedRow>& rows,
               const std::function<std::optional<SessionSelection>(const RenderedRow&)>& pick) {
    QList<SessionSelection> selections;
    for (const RenderedRow& row : rows) {
        if (const auto selection = pick(row))
            selections.append(*selection);
    }
    return selections;
}

// The selection that takes position `k` once the row there is gone: the one after it, or the last.
SessionSelection handOn(QList<SessionSelection> selections, qsizetype k) {
    selections.removeAt(k);
    return selections.at(std::min(k, selections.size() - 1));
}

} // namespace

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
    const QList<RenderedRow>& rows = m_filteredRows.rows();
    const bool isSelectable = std::any_of(
        rows.begin(), rows.end(), [&](const RenderedRow& row) { return selectionForRow(row) == selection; });
    return isSelectable ? *selection : defaultSelection();
}

void SessionController::handleFilterQueryChanged() {
    m_listSession.select(resolvedSelection(selection()));
    m_listSession.requestReveal();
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

SessionSelection SessionController::adjacentSelection(const QUuid& removedID,
                                                      const QList<RenderedRow>& rows) const {
    const SessionSelection removed = SessionSelection::task(removedID);
    const QList<SessionSelection> selectable = selectableRows(rows, selectionForRow);
    const qsizetype k = selectable.indexOf(removed);
    if (k < 0)
        return defaultSelection();
    // The rows are those from before the removal, so the default selection would still find the task
    // itself; with it gone nothing else is selectable.
    if (selectable.size() == 1)
        return SessionSelection::none();
    return handOn(selectable, k);
}

SessionSelection SessionController::adjacentSelectionInSection(const QUuid& removedID, TaskSection section,
                                                               const QList<RenderedRow>& rows) const {
    const QList<SessionSelection> inSection = selectableRows(rows, [section](const RenderedRow& row) {
        return row.visualSection() == section ? selectionForRow(row) : std::nullopt;
    });
    const qsizetype k = inSection.indexOf(SessionSelection::task(removedID));
    if (k < 0)
        return defaultSelection();
    if (inSection.size() == 1)
        return defaultSelection(section);
    return handOn(inSection, k);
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
