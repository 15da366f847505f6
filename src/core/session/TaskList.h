#pragma once

#include "core/document/DocumentService.h"
#include "core/session/SessionModels.h"

#include <QObject>

class ChangeNotices;

// The tasks of one open document in their three sections, with the undo history. Each change says what it
// changed; the notices wait while the session holds them.
class TaskList final : public QObject {
    Q_OBJECT

public:
    explicit TaskList(ChangeNotices& notices, QObject* parent = nullptr);

    const ItemTable& itemsByID() const { return m_lists.itemsByID; }
    const IdList& ids(TaskSection section) const {
        switch (section) {
        case TaskSection::working:
            return m_lists.workingItemIDs;
        case TaskSection::inbox:
            return m_lists.inboxItemIDs;
        case TaskSection::completed:
            return m_lists.completedItemIDs;
        }
        Q_UNREACHABLE();
    }
    std::optional<TaskSection> section(const QUuid& id) const;
    const SessionLists& lists() const { return m_lists; }

    // Replaces every task and forgets the history.
    void load(const DocumentService::VeskDocument& document);
    // Inserts before `index`, which must lie in 0...the section's size.
    void insert(const SessionItem& item, TaskSection section, qsizetype index);
    // A new title or note of a task that exists.
    void edit(const SessionItem& item);
    void remove(const QUuid& id);
    // Takes the task out of its section and puts it before `index` of `destination`, counted without it.
    void move(const QUuid& id, TaskSection destination, qsizetype index);

    // History. A step keeps the lists with the list session's state at that moment.
    void recordUndoStep(const ListSessionState& state);
    bool hasUndoStep() const { return !m_undoStack.isEmpty(); }
    bool hasRedoStep() const { return !m_redoStack.isEmpty(); }
    // Brings back the lists of the last step and gives its list session state, or nothing without a step.
    std::optional<ListSessionState> undo(const ListSessionState& current);
    std::optional<ListSessionState> redo(const ListSessionState& current);

signals:
    void inserted(const QUuid& id, TaskSection section);
    void removed(const QUuid& id, TaskSection section);
    void moved(const QUuid& id, TaskSection from, TaskSection to);
    void edited(const QUuid& id);
    // Every task may have changed: a load, an undo or a redo.
    void reloaded();

private:
    IdList& sectionList(TaskSection section);
    void replaceLists(SessionLists lists);
    std::optional<ListSessionState> stepThroughHistory(QList<SessionSnapshot>& from,
                                                       QList<SessionSnapshot>& to,
                                                       const ListSessionState& current);
    template <typename... Args>
    void announce(void (TaskList::*signal)(Args...), std::type_identity_t<std::decay_t<Args>>... args);

    ChangeNotices& m_notices;
    SessionLists m_lists;
    QList<SessionSnapshot> m_undoStack;
    QList<SessionSnapshot> m_redoStack;
};
