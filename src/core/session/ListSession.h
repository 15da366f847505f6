#pragma once

#include "core/session/ChangeNotices.h"
#include "core/session/SessionModels.h"

#include <QObject>
#include <functional>

// What one window does with its task list: the selection, the new-item input row, an in-place edit, whether
// editing is blocked, the search text and the requests to scroll the selection into view. Each setter tells
// only a change; the notices wait while the session holds them.
class ListSession final : public QObject {
    Q_OBJECT

public:
    explicit ListSession(ChangeNotices& notices, QObject* parent = nullptr);

    const SessionSelection& selection() const { return m_selection.value(); }
    bool isCreatingNewItem() const { return m_edit.value().isCreatingNewItem; }
    const QString& inputDraft() const { return m_edit.value().inputDraft; }
    const std::optional<InlineEditState>& inlineEditState() const { return m_edit.value().inlineEditState; }
    bool editingBlocked() const { return m_edit.value().editingBlocked; }
    const QString& filterQuery() const { return m_filterQuery.value(); }
    // Where the selection goes back to when the input row is cancelled.
    const std::optional<SessionSelection>& selectionBeforeCreatingNewItem() const {
        return m_selectionBeforeCreatingNewItem;
    }

    void select(const SessionSelection& selection);
    void setCreatingNewItem(bool creating);
    void setInputDraft(const QString& draft);
    void setInlineEditState(const std::optional<InlineEditState>& edit);
    void setEditingBlocked(bool blocked);
    void setFilterQuery(const QString& query);
    void setSelectionBeforeCreatingNewItem(const std::optional<SessionSelection>& selection) {
        m_selectionBeforeCreatingNewItem = selection;
    }
    void requestReveal();

    // The part an undo step keeps, and bringing it back.
    ListSessionState state() const;
    void restore(const ListSessionState& state);

signals:
    void selectionChanged();
    // The input row opened, closed or its draft changed, an in-place edit did, or editing was blocked or
    // freed.
    void editStateChanged();
    void filterChanged();
    // The selection is to be scrolled into view.
    void revealRequested();

private:
    struct EditState {
        bool isCreatingNewItem = false;
        QString inputDraft;
        std::optional<InlineEditState> inlineEditState;
        bool editingBlocked = false;
        bool operator==(const EditState&) const = default;
    };
    void changeEdit(const std::function<void(EditState&)>& apply);

    ChangeNotices& m_notices;
    HeldValue<SessionSelection> m_selection{SessionSelection::none()};
    HeldValue<EditState> m_edit;
    HeldValue<QString> m_filterQuery;
    std::optional<SessionSelection> m_selectionBeforeCreatingNewItem;
};
