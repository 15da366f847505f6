// Adding, editing and deleting tasks, the clipboard and links.
#include "core/TextRules.h"
#include "core/session/LinkOpener.h"
#include "core/session/ParsedTaskDraft.h"
#include "core/session/Pasteboard.h"
#include "core/session/SessionController.h"
#include "core/session/TaskLinks.h"

// Shared by addInboxItem and addItemFromInput. The undo snapshot is taken before the insert, so
// undo brings back the list session as it was beforehand. The new task goes to the top of the
// inbox (index 0). The session then leaves creation mode, clears the draft and the inline edit,
// selects the new task and asks for it to be revealed.
QUuid SessionController::insertInboxItem(const QString& title, const std::optional<QString>& note) {
    const ChangeNotices::Hold hold(m_notices);
    recordUndoSnapshot();
    const SessionItem item{QUuid::createUuid(), title, note};
    m_taskList.insert(item, TaskSection::inbox, 0);
    m_listSession.setCreatingNewItem(false);
    m_listSession.setInputDraft(QString());
    m_listSession.select(SessionSelection::task(item.id));
    m_listSession.setInlineEditState(std::nullopt);
    m_listSession.setSelectionBeforeCreatingNewItem(std::nullopt);
    m_listSession.requestReveal();
    m_notices.commit();
    return item.id;
}

// The title loses surrounding white space and line breaks, and an empty result adds nothing and
// records no undo step. The note loses only line breaks, and a note that ends up empty is stored
// as no note. The filter query is cleared inside the same hold as the insertion.
std::optional<QUuid> SessionController::addInboxItem(const QString& title,
                                                     const std::optional<QString>& note) {
    if (editingBlocked())
        return std::nullopt;
    const QString trimmedTitle = TextRules::trimmedWhiteSpaceAndLineBreaks(title);
    if (trimmedTitle.isEmpty())
        return std::nullopt;
    std::optional<QString> trimmedNote =
        note ? std::optional(TextRules::trimmedLineBreaks(*note)) : std::nullopt;
    if (trimmedNote && trimmedNote->isEmpty())
        trimmedNote.reset();
    const ChangeNotices::Hold hold(m_notices);
    setFilterQuery(QString());
    return insertInboxItem(trimmedTitle, trimmedNote);
}

// The selection is remembered only when creation mode is not already on. A second call therefore
// keeps the selection from before the first call, which cancelAddingNewItem later restores.
void SessionController::beginAddingNewItem(const QString& prefill) {
    if (!canBeginAddingNewItem())
        return;
    const ChangeNotices::Hold hold(m_notices);
    if (!isCreatingNewItem())
        m_listSession.setSelectionBeforeCreatingNewItem(selection());
    m_listSession.setCreatingNewItem(true);
    m_listSession.setInputDraft(prefill);
    m_listSession.select(SessionSelection::input());
    m_listSession.setInlineEditState(std::nullopt);
}

// A draft that parsedTaskDraft rejects adds nothing and leaves the input text as typed.
void SessionController::addItemFromInput() {
    if (editingBlocked())
        return;
    if (const auto draft = parsedTaskDraft(inputDraft()))
        insertInboxItem(draft->title, draft->note);
}

void SessionController::cancelAddingNewItem() {
    if (editingBlocked() || !isCreatingNewItem())
        return;
    const ChangeNotices::Hold hold(m_notices);
    m_listSession.setCreatingNewItem(false);
    m_listSession.setInputDraft(QString());
    // resolvedSelection falls back to the default selection when nothing was remembered or the
    // remembered row is no longer selectable.
    m_listSession.select(resolvedSelection(m_listSession.selectionBeforeCreatingNewItem()));
    m_listSession.setSelectionBeforeCreatingNewItem(std::nullopt);
}

// Tasks being previewed by a timed move cannot be edited. The draft and the original both start as
// the editor text, and commitInlineEdit compares against the original.
void SessionController::startEditingSelectedItem() {
    const SessionItem* item = selectedItem();
    if (editingBlocked() || !item || m_timedMoves.isPreviewing(item->id))
        return;
    const QString text = item->editorText();
    m_listSession.setInlineEditState(InlineEditState{item->id, text, text});
}

// The task stays selected even when startEditingSelectedItem then refuses to begin an edit.
void SessionController::startEditingItem(const QUuid& id) {
    if (editingBlocked())
        return;
    const ChangeNotices::Hold hold(m_notices);
    m_listSession.select(SessionSelection::task(id));
    startEditingSelectedItem();
}

void SessionController::updateInlineEditDraft(const QString& text) {
    if (editingBlocked() || !inlineEditState())
        return;
    InlineEditState edit = *inlineEditState();
    edit.draftText = text;
    m_listSession.setInlineEditState(edit);
}

void SessionController::commitInlineEdit() {
    if (editingBlocked() || !inlineEditState())
        return;
    const SessionItem* item = itemsByID().find(inlineEditState()->itemID);
    if (!item)
        return;
    const auto draft = parsedTaskDraft(inlineEditState()->draftText);
    // An unparsable draft, or one whose editor text matches the original, ends the edit without an
    // undo step or any change to the list.
    if (!draft || draft->editorText == inlineEditState()->originalText) {
        m_listSession.setInlineEditState(std::nullopt);
        return;
    }
    // The id is copied out so that the later select does not read through a pointer into the table
    // after the task list changes.
    const QUuid id = item->id;
    const ChangeNotices::Hold hold(m_notices);
    recordUndoSnapshot();
    m_taskList.edit({id, draft->title, draft->note});
    m_listSession.setInlineEditState(std::nullopt);
    m_listSession.select(SessionSelection::task(id));
    m_notices.commit();
}

void SessionController::cancelInlineEdit() {
    if (editingBlocked())
        return;
    m_listSession.setInlineEditState(std::nullopt);
}

// Records no undo step itself; callers do that. An inline edit of the removed task is dropped so
// that the edit state never names a task that is gone.
void SessionController::removeItemCompletely(const QUuid& id) {
    m_taskList.remove(id);
    if (inlineEditState() && inlineEditState()->itemID == id)
        m_listSession.setInlineEditState(std::nullopt);
}

void SessionController::deleteSelectedItem() {
    const auto id = selection().taskID();
    if (editingBlocked() || !id || m_timedMoves.isPreviewing(*id))
        return;
    // The next selection must be found before removal, because it is located from the removed
    // task's own row position.
    const SessionSelection next = adjacentSelection(*id);
    const ChangeNotices::Hold hold(m_notices);
    recordUndoSnapshot();
    removeItemCompletely(*id);
    m_listSession.select(next);
    m_listSession.requestReveal();
    m_notices.commit();
}

void SessionController::copySelectedItemToPasteboard() {
    if (!canCopySelectedItem())
        return;
    if (const SessionItem* item = selectedItem())
        m_pasteboard.setString(item->editorText());
}

void SessionController::cutSelectedItemToPasteboard() {
    if (!canCutSelectedItem())
        return;
    const ChangeNotices::Hold hold(m_notices);
    copySelectedItemToPasteboard();
    deleteSelectedItem();
}

// When the pasteboard holds no string, or a string that makes no task, the pasteboard is told so
// before nullopt is returned.
std::optional<ParsedTaskDraft> SessionController::itemDraftFromPasteboard() const {
    const auto text = m_pasteboard.string();
    const auto draft = text ? parsedTaskDraft(*text) : std::nullopt;
    if (!draft)
        m_pasteboard.noteTextMakesNoTask();
    return draft;
}

void SessionController::checkClipboardText() {
    // The draft is discarded; the call is made only so that text which makes no task is noted.
    if (m_pasteboard.holdsText())
        itemDraftFromPasteboard();
}

void SessionController::insertPastedItem(const SessionItem& item) {
    const auto selectedID = selection().taskID();
    const auto section = selectedID ? canonicalSection(*selectedID) : std::nullopt;
    if (section) {
        const IdList& list = canonicalIDs(*section);
        // Inserted just after the selected task in its section, e.g. selected index 2 goes to 3.
        // An id not found gives -1 + 1 = 0, the section's top.
        m_taskList.insert(item, *section,
                          std::clamp<qsizetype>(list.indexOf(*selectedID) + 1, 0, list.size()));
    } else {
        // With no selected task, or one in no section, the pasted task goes to the top of the
        // inbox.
        m_taskList.insert(item, TaskSection::inbox, 0);
    }
}

void SessionController::pasteItemFromPasteboard() {
    if (editingBlocked() || !canPasteItemFromClipboard())
        return;
    // Read before the hold and the snapshot, so a failed paste records no undo step.
    const auto draft = itemDraftFromPasteboard();
    if (!draft)
        return;
    const ChangeNotices::Hold hold(m_notices);
    recordUndoSnapshot();
    const SessionItem item{QUuid::createUuid(), draft->title, draft->note};
    insertPastedItem(item);
    m_listSession.select(SessionSelection::task(item.id));
    m_listSession.requestReveal();
    m_notices.commit();
}

void SessionController::openFirstLinkForSelectedItem() {
    const SessionItem* item = selectedItem();
    if (!item || m_timedMoves.isPreviewing(item->id))
        return;
    // Opens only the first URL that TaskLinks finds in the editor text, and nothing when there is
    // none.
    if (const auto url = TaskLinks::firstURL(item->editorText()))
        m_linkOpener.open(*url);
}

void SessionController::openLink(const QString& address) {
    // Addresses that TaskLinks::webURL does not accept are ignored.
    if (const auto url = TaskLinks::webURL(address))
        m_linkOpener.open(*url);
}

void SessionController::deleteItem(const QUuid& id) {
    // Selects the task for the duration of the action, then restores the earlier selection unless
    // it was this task or that task no longer exists.
    performForItemWhilePreservingSelection(id, [this] { deleteSelectedItem(); });
}

void SessionController::copyItemToPasteboard(const QUuid& id) {
    performForItemWhilePreservingSelection(id, [this] { copySelectedItemToPasteboard(); });
}

void SessionController::cutItemToPasteboard(const QUuid& id) {
    performForItemWhilePreservingSelection(id, [this] { cutSelectedItemToPasteboard(); });
}

void SessionController::openFirstLink(const QUuid& id) {
    performForItemWhilePreservingSelection(id, [this] { openFirstLinkForSelectedItem(); });
}
