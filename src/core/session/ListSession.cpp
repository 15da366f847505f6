/*
 * Holds one window's list state in held values and passes every change to the shared change
 * notices, together with the signal it belongs to. The four edit fields sit in one EditState, so
 * each of their setters changes a copy and hands the whole copy back, and all of them report
 * through editStateChanged.
 */
#include "core/session/ListSession.h"

#include "core/session/ChangeNotices.h"

ListSession::ListSession(ChangeNotices& notices, QObject* parent) : QObject(parent), m_notices(notices) {}

// The copy is what gets changed and passed on, so no setter writes m_edit directly.
void ListSession::changeEdit(const std::function<void(EditState&)>& apply) {
    EditState edit = m_edit.value();
    apply(edit);
    m_notices.set<&ListSession::editStateChanged>(this, m_edit, std::move(edit));
}

void ListSession::select(const SessionSelection& selection) {
    m_notices.set<&ListSession::selectionChanged>(this, m_selection, selection);
}

void ListSession::setCreatingNewItem(bool creating) {
    changeEdit([creating](EditState& edit) { edit.isCreatingNewItem = creating; });
}

void ListSession::setInputDraft(const QString& draft) {
    // Capturing by reference is enough because changeEdit runs the lambda before it returns.
    changeEdit([&draft](EditState& edit) { edit.inputDraft = draft; });
}

void ListSession::setInlineEditState(const std::optional<InlineEditState>& inlineEdit) {
    changeEdit([&inlineEdit](EditState& edit) { edit.inlineEditState = inlineEdit; });
}

void ListSession::setEditingBlocked(bool blocked) {
    changeEdit([blocked](EditState& edit) { edit.editingBlocked = blocked; });
}

void ListSession::setFilterQuery(const QString& query) {
    m_notices.set<&ListSession::filterChanged>(this, m_filterQuery, query);
}

void ListSession::requestReveal() {
    // Keyed by the session itself: one reveal per hold, whatever asked for it. A request changes no state.
    m_notices.postChange(this, this, [](void* session, const void*) {
        emit static_cast<ListSession*>(session)->revealRequested();
    });
}

// The search text and the editing-blocked flag are not part of the saved state.
ListSessionState ListSession::state() const {
    return {inputDraft(), isCreatingNewItem(), selection(), inlineEditState()};
}

void ListSession::restore(const ListSessionState& state) {
    // The three edit fields go back in one change, and editingBlocked keeps its current value.
    changeEdit([&state](EditState& edit) {
        edit.inputDraft = state.inputDraft;
        edit.isCreatingNewItem = state.isCreatingNewItem;
        edit.inlineEditState = state.inlineEditState;
    });
    select(state.selection);
    // Clearing this means a later cancel of the input row cannot return to a selection saved
    // before the undo step.
    m_selectionBeforeCreatingNewItem.reset();
}
