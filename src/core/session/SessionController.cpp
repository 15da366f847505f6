/*
 * Carries out the controller's document exchange, queries and command predicates over three parts
 * that share one set of change notices. Operations that touch several parts take a hold for their
 * whole run, so the parts' notices wait until it ends. The predicates combine the editing-blocked
 * flag, any open in-place edit and the timed moves' state. The recovery document adds the drafts
 * still being typed on top of the current lists.
 */
#include "core/session/SessionController.h"

#include "core/session/LinkOpener.h"
#include "core/session/ParsedTaskDraft.h"
#include "core/session/Pasteboard.h"
#include "core/session/TaskLinks.h"

SessionController::SessionController(Scheduler& scheduler, Pasteboard& pasteboard, LinkOpener& linkOpener,
                                     QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_pasteboard(pasteboard), m_linkOpener(linkOpener),
      m_timedMoves(scheduler, m_notices, m_taskList, m_listSession) {
    m_notices.onCommittedChange = [this] {
        if (onCommittedChange)
            onCommittedChange();
    };
}

SessionController::~SessionController() = default;

void SessionController::setInputDraft(const QString& draft) {
    m_listSession.setInputDraft(draft);
}

void SessionController::setEditingBlocked(bool blocked) {
    m_listSession.setEditingBlocked(blocked);
}

void SessionController::setFilterQuery(const QString& query) {
    // An unchanged text takes no hold and does not resolve the selection again.
    if (query == filterQuery())
        return;
    const ChangeNotices::Hold hold(m_notices);
    m_listSession.setFilterQuery(query);
    handleFilterQueryChanged();
}

const IdList& SessionController::canonicalIDs(TaskSection section) const {
    return m_taskList.ids(section);
}

// MARK: - Document exchange

void SessionController::load(const VeskDocument& document) {
    const ChangeNotices::Hold hold(m_notices);
    // The lists are loaded first, so the defaultSelection() below is picked from the new tasks.
    m_taskList.load(document);
    m_listSession.setInputDraft(QString());
    m_listSession.setCreatingNewItem(false);
    m_listSession.select(defaultSelection());
    m_listSession.setInlineEditState(std::nullopt);
    m_listSession.setSelectionBeforeCreatingNewItem(std::nullopt);
    m_timedMoves.endAll();
    if (m_filteredRows.keepSearchTextsOfLongList())
        prepareSearchWhileIdle();
}

SessionLists SessionController::lists() const {
    return m_taskList.lists();
}

SessionController::VeskDocument SessionController::currentDocument() const {
    return lists().document();
}

// Returns the current document with unsaved input folded in: an open in-place edit replaces its
// task's entry, and an open input row adds its task at the front of the inbox. A draft whose first
// line is blank adds nothing.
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
    if (const auto& edit = inlineEditState()) {
        const auto draft = parsedTaskDraft(edit->draftText);
        const auto section = canonicalSection(edit->itemID);
        if (draft && section) {
            // The document lists only tasks that exist, so count the edited task's place among those.
            qsizetype index = 0;
            for (const QUuid& id : canonicalIDs(*section)) {
                if (id == edit->itemID)
                    break;
                index += itemsByID().contains(id) ? 1 : 0;
            }
            auto& tasks = listOf(*section);
            // If the index falls outside the list, the document is left as it was.
            if (index < tasks.size())
                tasks[index] = {draft->title, draft->note};
        }
    }
    if (isCreatingNewItem()) {
        if (const auto draft = parsedTaskDraft(inputDraft()))
            document.inboxItems.prepend({draft->title, draft->note});
    }
    return document;
}

void SessionController::prepareForPanelDismissal() {
    const ChangeNotices::Hold hold(m_notices);
    m_listSession.setCreatingNewItem(false);
    m_listSession.setInlineEditState(std::nullopt);
    // The moves end before the default selection is chosen, so it is picked from the lists as they
    // stand once endAll returns.
    m_timedMoves.endAll();
    m_listSession.select(defaultSelection());
    m_listSession.setInputDraft(QString());
    m_listSession.setSelectionBeforeCreatingNewItem(std::nullopt);
}

// MARK: - Queries

bool SessionController::isTextEditingActive() const {
    return isCreatingNewItem() || inlineEditState();
}

bool SessionController::hasActiveTaskTransition() const {
    return m_timedMoves.isActive();
}

bool SessionController::isSelectedTaskAnimating() const {
    const auto id = selection().taskID();
    return id && m_timedMoves.isMoving(*id);
}

std::optional<TaskSection> SessionController::canonicalSection(const QUuid& id) const {
    return m_taskList.section(id);
}

std::optional<TaskSection> SessionController::selectedTaskSection() const {
    const auto id = selection().taskID();
    return id ? canonicalSection(*id) : std::nullopt;
}

const SessionItem* SessionController::selectedItem() const {
    const auto id = selection().taskID();
    return id ? itemsByID().find(*id) : nullptr;
}

// MARK: - Predicates

bool SessionController::canBeginAddingNewItem() const {
    // Any timed move blocks adding, not only a move of the selected task.
    return !editingBlocked() && !hasActiveTaskTransition();
}

bool SessionController::canUndo() const {
    return !editingBlocked() && m_taskList.hasUndoStep() && !hasActiveTaskTransition();
}

bool SessionController::canRedo() const {
    return !editingBlocked() && m_taskList.hasRedoStep() && !hasActiveTaskTransition();
}

// A section move of a task: it is in one of `sources`, editing is open to it and it is not moving already.
bool SessionController::canMoveItem(const QUuid& id, std::initializer_list<TaskSection> sources) const {
    const auto section = canonicalSection(id);
    // sources are the sections the task may leave. For example, canMoveItemToNext passes inbox and
    // completed, so a task already in working is refused. Only a move of this task blocks, not
    // moves of others.
    return section && std::find(sources.begin(), sources.end(), *section) != sources.end() &&
           !editingBlocked() && !inlineEditState() && !m_timedMoves.isMoving(id);
}

bool SessionController::canMoveSelectedItemToNext() const {
    const auto id = selection().taskID();
    return id && canMoveItemToNext(*id);
}

bool SessionController::canMoveSelectedItemToPending() const {
    const auto id = selection().taskID();
    return id && canMoveItemToPending(*id);
}

bool SessionController::canMoveSelectedItemToDone() const {
    const auto id = selection().taskID();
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
    // Copy, below, leaves out the editing-blocked check that delete has.
    return !editingBlocked() && selection().isTask() && !inlineEditState() && !isSelectedTaskAnimating();
}

bool SessionController::canCopySelectedItem() const {
    return selection().isTask() && !inlineEditState() && !isSelectedTaskAnimating();
}

bool SessionController::canPasteItemFromClipboard() const {
    // The clipboard check comes last, after the cheaper state checks.
    return !editingBlocked() && !isTextEditingActive() && !hasActiveTaskTransition() &&
           m_pasteboard.holdsText();
}

bool SessionController::canMoveSelectedItem(int offset) const {
    const auto section = selectedTaskSection();
    if (!section || inlineEditState() || isSelectedTaskAnimating())
        return false;
    const IdList& ids = canonicalIDs(*section);
    // The dereference is sound because a section was found only for a selected task. With ids
    // [a,b,c] and a selected, an offset of -1 gives -1, which is refused, and +1 gives 1, which is
    // allowed.
    const qsizetype target = ids.indexOf(*selection().taskID()) + offset;
    return target >= 0 && target < ids.size();
}

bool SessionController::canOpenFirstLinkForSelectedItem() const {
    const auto id = selection().taskID();
    return id && canOpenFirstLink(*id);
}

// The task exists, no in-place edit is open and the task is not moving.
bool SessionController::canActOnItem(const QUuid& id) const {
    return itemsByID().contains(id) && !inlineEditState() && !m_timedMoves.isMoving(id);
}

bool SessionController::canEditItem(const QUuid& id) const {
    return !editingBlocked() && canActOnItem(id);
}

bool SessionController::canCopyItem(const QUuid& id) const {
    return canActOnItem(id);
}

bool SessionController::canOpenFirstLink(const QUuid& id) const {
    // find cannot return null here, because canActOnItem has already checked contains and && stops
    // early.
    return canActOnItem(id) && TaskLinks::firstURL(itemsByID().find(id)->editorText()).has_value();
}

bool SessionController::canReorderItem(const QUuid& id, TaskSection section) const {
    // The task must be in the given section right now, and a move of any task blocks reordering.
    return !editingBlocked() && !inlineEditState() && !hasActiveTaskTransition() &&
           canonicalSection(id) == section;
}
