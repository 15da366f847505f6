// Adding, editing and deleting tasks, the clipboard and links.
#include "core/TextRules.h"
#include "core/session/LinkOpener.h"
#include "core/session/ParsedTaskDraft.h"
#include "core/session/Pasteboard.h"
#include "core/session/SessionController.h"
#include "core/session/TaskLinks.h"

QUuid SessionController::insertInboxItem(const QString& title, const std::optional<QString>& note) {
    const ChangeNoticeHold hold(*this);
    recordUndoSnapshot();
    const SessionItem item{QUuid::createUuid(), title, note};
    m_itemsByID.insert(item);
    m_inboxItemIDs.prepend(item.id);
    announceChange();
    publish(m_isCreatingNewItem, false);
    publish(m_inputDraft, QString());
    publish(m_selection, SessionSelection::task(item.id));
    publish(m_inlineEditState, std::nullopt);
    m_selectionBeforeCreatingNewItem.reset();
    requestSelectionReveal();
    notifyCommittedChange();
    return item.id;
}

std::optional<QUuid> SessionController::addInboxItem(const QString& title,
                                                     const std::optional<QString>& note) {
    if (m_editingBlocked)
        return std::nullopt;
    const QString trimmedTitle = TextRules::trimmedWhiteSpaceAndLineBreaks(title);
    if (trimmedTitle.isEmpty())
        return std::nullopt;
    std::optional<QString> trimmedNote =
        note ? std::optional(TextRules::trimmedLineBreaks(*note)) : std::nullopt;
    if (trimmedNote && trimmedNote->isEmpty())
        trimmedNote.reset();
    setFilterQuery(QString());
    return insertInboxItem(trimmedTitle, trimmedNote);
}

void SessionController::beginAddingNewItem(const QString& prefill) {
    if (!canBeginAddingNewItem())
        return;
    if (!m_isCreatingNewItem)
        m_selectionBeforeCreatingNewItem = m_selection;
    publish(m_isCreatingNewItem, true);
    publish(m_inputDraft, prefill);
    publish(m_selection, SessionSelection::input());
    publish(m_inlineEditState, std::nullopt);
}

void SessionController::addItemFromInput() {
    if (m_editingBlocked)
        return;
    if (const auto draft = parsedTaskDraft(m_inputDraft))
        insertInboxItem(draft->title, draft->note);
}

void SessionController::cancelAddingNewItem() {
    if (m_editingBlocked || !m_isCreatingNewItem)
        return;
    publish(m_isCreatingNewItem, false);
    publish(m_inputDraft, QString());
    publish(m_selection, resolvedSelection(m_selectionBeforeCreatingNewItem));
    m_selectionBeforeCreatingNewItem.reset();
}

void SessionController::startEditingSelectedItem() {
    const SessionItem* item = selectedItem();
    if (m_editingBlocked || !item || m_taskAnimations.contains(item->id))
        return;
    const QString text = item->editorText();
    publish(m_inlineEditState, InlineEditState{item->id, text, text});
}

void SessionController::startEditingItem(const QUuid& id) {
    if (m_editingBlocked)
        return;
    publish(m_selection, SessionSelection::task(id));
    startEditingSelectedItem();
}

void SessionController::updateInlineEditDraft(const QString& text) {
    if (m_editingBlocked || !m_inlineEditState)
        return;
    InlineEditState edit = *m_inlineEditState;
    edit.draftText = text;
    publish(m_inlineEditState, std::move(edit));
}

void SessionController::commitInlineEdit() {
    if (m_editingBlocked || !m_inlineEditState)
        return;
    const SessionItem* item = m_itemsByID.find(m_inlineEditState->itemID);
    if (!item)
        return;
    const auto draft = parsedTaskDraft(m_inlineEditState->draftText);
    if (!draft || draft->editorText == m_inlineEditState->originalText) {
        publish(m_inlineEditState, std::nullopt);
        return;
    }
    const QUuid id = item->id;
    const ChangeNoticeHold hold(*this);
    recordUndoSnapshot();
    m_itemsByID.insert({id, draft->title, draft->note});
    announceChange();
    publish(m_inlineEditState, std::nullopt);
    publish(m_selection, SessionSelection::task(id));
    notifyCommittedChange();
}

void SessionController::cancelInlineEdit() {
    if (m_editingBlocked)
        return;
    publish(m_inlineEditState, std::nullopt);
}

void SessionController::removeItemCompletely(const QUuid& id) {
    removeItemFromCanonicalSections(id);
    m_itemsByID.remove(id);
    if (m_inlineEditState && m_inlineEditState->itemID == id)
        m_inlineEditState.reset();
    announceChange();
}

void SessionController::deleteSelectedItem() {
    const auto id = m_selection.taskID();
    if (m_editingBlocked || !id || m_taskAnimations.contains(*id))
        return;
    const SessionSelection next = adjacentSelection(*id, renderedRows());
    const ChangeNoticeHold hold(*this);
    recordUndoSnapshot();
    removeItemCompletely(*id);
    publish(m_selection, next);
    requestSelectionReveal();
    notifyCommittedChange();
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
    copySelectedItemToPasteboard();
    deleteSelectedItem();
}

std::optional<ParsedTaskDraft> SessionController::itemDraftFromPasteboard() const {
    const auto text = m_pasteboard.string();
    return text ? parsedTaskDraft(*text) : std::nullopt;
}

void SessionController::insertPastedItem(const QUuid& id) {
    const auto selectedID = m_selection.taskID();
    const auto section = selectedID ? canonicalSection(*selectedID) : std::nullopt;
    if (section) {
        IdList& list = sectionList(*section);
        list.insert(std::clamp<qsizetype>(list.indexOf(*selectedID) + 1, 0, list.size()), id);
    } else {
        m_inboxItemIDs.prepend(id);
    }
    announceChange();
}

void SessionController::pasteItemFromPasteboard() {
    if (m_editingBlocked || !canPasteItemFromClipboard())
        return;
    const auto draft = itemDraftFromPasteboard();
    if (!draft)
        return;
    const ChangeNoticeHold hold(*this);
    recordUndoSnapshot();
    const SessionItem item{QUuid::createUuid(), draft->title, draft->note};
    m_itemsByID.insert(item);
    insertPastedItem(item.id);
    publish(m_selection, SessionSelection::task(item.id));
    requestSelectionReveal();
    notifyCommittedChange();
}

void SessionController::openFirstLinkForSelectedItem() {
    const SessionItem* item = selectedItem();
    if (!item || m_taskAnimations.contains(item->id))
        return;
    if (const auto url = TaskLinks::firstURL(item->editorText()))
        m_linkOpener.open(*url);
}

void SessionController::openLink(const QString& address) {
    if (const auto url = TaskLinks::webURL(address))
        m_linkOpener.open(*url);
}

void SessionController::deleteItem(const QUuid& id) {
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
