// The row list of a document window and the rules that choose, step and hand on the selection.
#include "core/TextRules.h"
#include "core/session/SessionController.h"

namespace {
constexpr double emptySectionSpacerHeight = 12;
}

QString SessionController::normalizedFilterQuery() const {
    return TextRules::trimmedWhiteSpaceAndLineBreaks(m_filterQuery);
}

bool SessionController::matchesFilter(const QUuid& id, const QString& foldedQuery) const {
    const SessionItem* item = m_itemsByID.find(id);
    return item && TextRules::searchTextContains(item->editorText(), foldedQuery);
}

QList<QUuid> SessionController::visibleIDs(TaskSection section) const {
    const IdList& ids = canonicalIDs(section);
    const QString foldedQuery = TextRules::searchFolded(normalizedFilterQuery());
    QList<QUuid> visible;
    visible.reserve(ids.size());
    for (const QUuid& id : ids) {
        if (foldedQuery.isEmpty() || matchesFilter(id, foldedQuery))
            visible.append(id);
    }
    return visible;
}

void SessionController::appendTaskRows(QList<RenderedRow>& rows, const QList<QUuid>& ids, TaskSection section,
                                       const std::optional<CompletionShellState>& shell) const {
    for (const QUuid& id : ids) {
        if (shell && shell->itemID == id && shell->section == section) {
            rows.append(*shell);
        } else if (const SessionItem* item = m_itemsByID.find(id)) {
            // Every id stands in exactly one list, so the section being built is the task's own.
            const bool isCompleted = section == TaskSection::completed;
            rows.append(RenderedRow::Task{id, section, isCompleted, item->title, item->note});
        }
    }
}

QList<RenderedRow> SessionController::renderedRows() const {
    QList<RenderedRow> rows;
    rows.reserve(m_itemsByID.size() + 6);
    const auto appendSection = [&](TaskSection section) {
        const QList<QUuid> ids = visibleIDs(section);
        if (ids.isEmpty())
            rows.append(RenderedRow::Spacer{section, emptySectionSpacerHeight});
        else
            appendTaskRows(rows, ids, section, m_completionShell);
    };
    appendSection(TaskSection::working);
    rows.append(RenderedRow::Separator{TaskSection::working});
    if (m_isCreatingNewItem)
        rows.append(RenderedRow::Input{m_inputDraft});
    appendSection(TaskSection::inbox);
    rows.append(RenderedRow::Separator{TaskSection::inbox});
    appendSection(TaskSection::completed);
    return rows;
}

std::optional<SessionSelection> SessionController::selectionForRow(const RenderedRow& row) {
    if (const auto* task = row.as<RenderedRow::Task>())
        return SessionSelection::task(task->id);
    if (row.as<RenderedRow::Input>())
        return SessionSelection::input();
    return std::nullopt;
}

std::optional<TaskSection> SessionController::visualSection(const RenderedRow& row) {
    if (const auto* task = row.as<RenderedRow::Task>())
        return task->section;
    if (const auto* shell = row.as<RenderedRow::CompletionShell>())
        return shell->section;
    if (const auto* spacer = row.as<RenderedRow::Spacer>())
        return spacer->section;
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
        if (const QList<QUuid> ids = visibleIDs(section); !ids.isEmpty())
            return SessionSelection::task(ids.first());
    }
    return SessionSelection::none();
}

SessionSelection SessionController::defaultSelection() const {
    if (m_isCreatingNewItem)
        return SessionSelection::input();
    return firstVisibleTaskSelection({TaskSection::working, TaskSection::inbox, TaskSection::completed});
}

SessionSelection SessionController::defaultSelection(TaskSection excludedSection) const {
    if (m_isCreatingNewItem)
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
    const QList<SessionSelection> selectable = selectableRows(renderedRows(), selectionForRow);
    return selectable.contains(*selection) ? *selection : defaultSelection();
}

void SessionController::handleFilterQueryChanged() {
    publish(m_selection, resolvedSelection(m_selection));
    requestSelectionReveal();
}

void SessionController::select(const SessionSelection& selection) {
    publish(m_selection, selection);
}

void SessionController::moveSelection(int offset) {
    const QList<SessionSelection> selectable = selectableRows(renderedRows(), selectionForRow);
    if (selectable.isEmpty()) {
        publish(m_selection, defaultSelection());
        return;
    }
    const qsizetype current = std::max<qsizetype>(selectable.indexOf(m_selection), 0);
    const qsizetype target = std::clamp<qsizetype>(current + offset, 0, selectable.size() - 1);
    if (selectable.at(target) == m_selection)
        return;
    publish(m_selection, selectable.at(target));
    requestSelectionReveal();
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
        return visualSection(row) == section ? selectionForRow(row) : std::nullopt;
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
        publish(m_selection, SessionSelection::none());
        return;
    case SessionSelection::Kind::input:
        if (m_isCreatingNewItem)
            publish(m_selection, SessionSelection::input());
        return;
    case SessionSelection::Kind::task:
        if (*previous.taskID() != excludedID && m_itemsByID.contains(*previous.taskID()))
            publish(m_selection, previous);
        return;
    }
}

void SessionController::performForItemWhilePreservingSelection(const QUuid& id,
                                                               const std::function<void()>& action) {
    const SessionSelection previous = m_selection;
    publish(m_selection, SessionSelection::task(id));
    action();
    restoreSelectionIfPossible(previous, id);
}
