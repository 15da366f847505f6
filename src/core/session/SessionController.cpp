#include "core/session/SessionController.h"

#include "core/session/LinkOpener.h"
#include "core/session/ParsedTaskDraft.h"
#include "core/session/Pasteboard.h"
#include "core/session/TaskLinks.h"

#include <utility>

SessionController::SessionController(Scheduler& scheduler, Pasteboard& pasteboard, LinkOpener& linkOpener,
                                     QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_pasteboard(pasteboard), m_linkOpener(linkOpener) {}

SessionController::~SessionController() {
    cancelPendingTodayToggleCommand();
}

void SessionController::setInputDraft(const QString& draft) {
    publish(m_inputDraft, draft);
}

// Set again after every save; only a change is news.
void SessionController::setEditingBlocked(bool blocked) {
    if (blocked != m_editingBlocked)
        publish(m_editingBlocked, blocked);
}

void SessionController::setFilterQuery(const QString& query) {
    if (query == m_filterQuery)
        return;
    publish(m_filterQuery, query);
    handleFilterQueryChanged();
}

IdList& SessionController::sectionList(TaskSection section) {
    switch (section) {
    case TaskSection::working:
        return m_workingItemIDs;
    case TaskSection::inbox:
        return m_inboxItemIDs;
    case TaskSection::completed:
        return m_completedItemIDs;
    }
    Q_UNREACHABLE();
}

const IdList& SessionController::canonicalIDs(TaskSection section) const {
    return const_cast<SessionController*>(this)->sectionList(section);
}

void SessionController::announceChange() {
    if (m_changeNoticeHoldDepth > 0)
        m_hasHeldChangeNotice = true;
    else
        emit changed();
}

void SessionController::notifyCommittedChange() {
    if (m_changeNoticeHoldDepth > 0)
        m_hasHeldCommittedChange = true;
    else if (onCommittedChange)
        onCommittedChange();
}

// The save first, then one notice for everything the operation changed. An animated list change stays
// marked until its notice is out.
void SessionController::releaseHeldChangeNotices() {
    if (std::exchange(m_hasHeldCommittedChange, false) && onCommittedChange)
        onCommittedChange();
    if (std::exchange(m_hasHeldChangeNotice, false))
        emit changed();
    m_isApplyingAnimatedListChange = false;
}

// MARK: - Document exchange

void SessionController::load(const VeskDocument& document) {
    ItemTable items;
    items.reserve(document.workingItems.size() + document.inboxItems.size() + document.completedItems.size());
    const auto makeItems = [&items](const QList<DocumentService::VeskTask>& tasks) {
        QList<QUuid> ids;
        ids.reserve(tasks.size());
        for (const DocumentService::VeskTask& task : tasks) {
            const SessionItem item{QUuid::createUuid(), task.title, task.note};
            items.insert(item);
            ids.append(item.id);
        }
        return IdList::fromList(ids);
    };
    IdList working = makeItems(document.workingItems);
    IdList inbox = makeItems(document.inboxItems);
    IdList completed = makeItems(document.completedItems);
    // Items and lists change together, so that no observer sees an id without its task.
    m_itemsByID = std::move(items);
    m_workingItemIDs = std::move(working);
    m_inboxItemIDs = std::move(inbox);
    m_completedItemIDs = std::move(completed);
    announceChange();
    publish(m_inputDraft, QString());
    publish(m_isCreatingNewItem, false);
    publish(m_selection, defaultSelection());
    publish(m_inlineEditState, std::nullopt);
    endAllTransitions();
    m_undoStack.clear();
    m_redoStack.clear();
    m_selectionBeforeCreatingNewItem.reset();
}

SessionLists SessionController::lists() const {
    return {m_itemsByID, m_workingItemIDs, m_inboxItemIDs, m_completedItemIDs};
}

SessionController::VeskDocument SessionController::currentDocument() const {
    return lists().document();
}

SessionController::VeskDocument SessionController::recoveryDocument() const {
    VeskDocument document = currentDocument();
    const auto listOf = [&document](TaskSection section) -> QList<DocumentService::VeskTask>& {
        switch (section) {
        case TaskSection::working:
            return document.workingItems;
        case TaskSection::inbox:
            return document.inboxItems;
        case TaskSection::completed:
            return document.completedItems;
        }
        Q_UNREACHABLE();
    };
    if (m_inlineEditState) {
        const auto draft = parsedTaskDraft(m_inlineEditState->draftText);
        const auto section = canonicalSection(m_inlineEditState->itemID);
        if (draft && section) {
            // The document lists only tasks that exist, so count the edited task's place among those.
            qsizetype index = 0;
            for (const QUuid& id : canonicalIDs(*section)) {
                if (id == m_inlineEditState->itemID)
                    break;
                index += m_itemsByID.contains(id) ? 1 : 0;
            }
            auto& tasks = listOf(*section);
            if (index < tasks.size())
                tasks[index] = {draft->title, draft->note};
        }
    }
    if (m_isCreatingNewItem) {
        if (const auto draft = parsedTaskDraft(m_inputDraft))
            document.inboxItems.prepend({draft->title, draft->note});
    }
    return document;
}

void SessionController::prepareForPanelDismissal() {
    publish(m_isCreatingNewItem, false);
    publish(m_inlineEditState, std::nullopt);
    endAllTransitions();
    publish(m_selection, defaultSelection());
    publish(m_inputDraft, QString());
    m_selectionBeforeCreatingNewItem.reset();
}

void SessionController::requestSelectionReveal() {
    publish(m_selectionRevealRevision, m_selectionRevealRevision + 1);
}

// MARK: - Queries

bool SessionController::isTextEditingActive() const {
    return m_isCreatingNewItem || m_inlineEditState;
}

bool SessionController::hasActiveTaskTransition() const {
    return !m_taskAnimations.isEmpty() || m_completionShell || m_completionTransitionItemID;
}

bool SessionController::isTaskAnimating(const QUuid& id) const {
    return m_taskAnimations.contains(id) || (m_completionShell && m_completionShell->itemID == id) ||
           m_completionTransitionItemID == id;
}

bool SessionController::isSelectedTaskAnimating() const {
    const auto id = m_selection.taskID();
    return id && isTaskAnimating(*id);
}

std::optional<TaskSection> SessionController::canonicalSection(const QUuid& id) const {
    for (TaskSection section : allTaskSections) {
        if (canonicalIDs(section).contains(id))
            return section;
    }
    return std::nullopt;
}

std::optional<TaskSection> SessionController::selectedTaskSection() const {
    const auto id = m_selection.taskID();
    return id ? canonicalSection(*id) : std::nullopt;
}

const SessionItem* SessionController::selectedItem() const {
    const auto id = m_selection.taskID();
    return id ? m_itemsByID.find(*id) : nullptr;
}

// MARK: - Predicates

bool SessionController::canBeginAddingNewItem() const {
    return !m_editingBlocked && !hasActiveTaskTransition();
}

bool SessionController::canUndo() const {
    return !m_editingBlocked && !m_undoStack.isEmpty() && !hasActiveTaskTransition();
}

bool SessionController::canRedo() const {
    return !m_editingBlocked && !m_redoStack.isEmpty() && !hasActiveTaskTransition();
}

// A section move of a task: it is in one of `sources`, editing is open to it and it is not moving already.
bool SessionController::canMoveItem(const QUuid& id, std::initializer_list<TaskSection> sources) const {
    const auto section = canonicalSection(id);
    return section && std::find(sources.begin(), sources.end(), *section) != sources.end() &&
           !m_editingBlocked && !m_inlineEditState && !isTaskAnimating(id);
}

bool SessionController::canMoveSelectedItemToNext() const {
    const auto id = m_selection.taskID();
    return id && canMoveItemToNext(*id);
}

bool SessionController::canMoveSelectedItemToPending() const {
    const auto id = m_selection.taskID();
    return id && canMoveItemToPending(*id);
}

bool SessionController::canMoveSelectedItemToDone() const {
    const auto id = m_selection.taskID();
    return id && canMoveItemToDone(*id);
}

bool SessionController::canMoveItemToNext(const QUuid& id) const {
    return canMoveItem(id, {TaskSection::inbox, TaskSection::completed});
}

bool SessionController::canMoveItemToPending(const QUuid& id) const {
    return canMoveItem(id, {TaskSection::working, TaskSection::completed});
}

bool SessionController::canMoveItemToDone(const QUuid& id) const {
    return canMoveItem(id, {TaskSection::working, TaskSection::inbox});
}

bool SessionController::canDeleteSelectedItem() const {
    return !m_editingBlocked && m_selection.isTask() && !m_inlineEditState && !isSelectedTaskAnimating();
}

bool SessionController::canCopySelectedItem() const {
    return m_selection.isTask() && !m_inlineEditState && !isSelectedTaskAnimating();
}

bool SessionController::canPasteItemFromClipboard() const {
    return !m_editingBlocked && !isTextEditingActive() && !hasActiveTaskTransition() &&
           m_pasteboard.holdsText();
}

bool SessionController::canMoveSelectedItem(int offset) const {
    const auto section = selectedTaskSection();
    if (!section || m_inlineEditState || isSelectedTaskAnimating())
        return false;
    const IdList& ids = canonicalIDs(*section);
    const qsizetype target = ids.indexOf(*m_selection.taskID()) + offset;
    return target >= 0 && target < ids.size();
}

bool SessionController::canOpenFirstLinkForSelectedItem() const {
    const auto id = m_selection.taskID();
    return id && canOpenFirstLink(*id);
}

// The task exists, no in-place edit is open and the task is not moving.
bool SessionController::canActOnItem(const QUuid& id) const {
    return m_itemsByID.contains(id) && !m_inlineEditState && !isTaskAnimating(id);
}

bool SessionController::canEditItem(const QUuid& id) const {
    return !m_editingBlocked && canActOnItem(id);
}

bool SessionController::canCopyItem(const QUuid& id) const {
    return canActOnItem(id);
}

bool SessionController::canOpenFirstLink(const QUuid& id) const {
    return canActOnItem(id) && TaskLinks::firstURL(m_itemsByID.find(id)->editorText()).has_value();
}

bool SessionController::canReorderItem(const QUuid& id, TaskSection section) const {
    return !m_editingBlocked && !m_inlineEditState && !hasActiveTaskTransition() &&
           canonicalSection(id) == section;
}
