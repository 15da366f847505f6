#pragma once

#include "core/document/DocumentService.h"
#include "core/session/SessionModels.h"
#include "core/session/TaskListChange.h"
#include "core/session/TaskListFollower.h"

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
    // Grows with every change of the tasks or their order, at once, so what is built from them can tell
    // it is out of date before the change is announced.
    quint64 revision() const { return m_revision; }

    // The one follower told of each change as it is made, or none.
    void setFollower(TaskListFollower* follower) { m_follower = follower; }

    // Replaces every task and forgets the history.
    void load(const DocumentService::VeskDocument& document);
    // Inserts before `index`, which must lie in 0...the section's size.
    void insert(const SessionItem& item, TaskSection section, qsizetype index);
    // A new title or note of a task that exists.
    void edit(const SessionItem& item);
    void remove(const QUuid& id);
    // Takes the task out of its section and puts it before `index` of `destination`, counted without it.
    void move(const QUuid& id, TaskSection destination, qsizetype index);

    // History. A step keeps the list session's state at that moment and the changes of the lists since,
    // undone.
    void recordUndoStep(const ListSessionState& state);
    bool hasUndoStep() const { return !m_undoStack.isEmpty(); }
    bool hasRedoStep() const { return !m_redoStack.isEmpty(); }
    // Brings back the lists of the last step and gives its list session state, or nothing without a step.
    std::optional<ListSessionState> undo(const ListSessionState& current);
    std::optional<ListSessionState> redo(const ListSessionState& current);

    // Connects `slot` of `context` to the changes that may change which tasks a section holds: an insertion,
    // a removal, a move and a reload.
    template <typename Context, typename Slot>
    void connectSectionChanges(const Context* context, Slot slot) const {
        connect(this, &TaskList::inserted, context, slot);
        connect(this, &TaskList::removed, context, slot);
        connect(this, &TaskList::moved, context, slot);
        connect(this, &TaskList::reloaded, context, slot);
    }
    // As above, and to the edits of a task's text.
    template <typename Context, typename Slot> void connectChanges(const Context* context, Slot slot) const {
        connectSectionChanges(context, slot);
        connect(this, &TaskList::edited, context, slot);
    }

signals:
    void inserted(const QUuid& id, TaskSection section);
    void removed(const QUuid& id, TaskSection section);
    void moved(const QUuid& id, TaskSection from, TaskSection to);
    void edited(const QUuid& id);
    // Every task may have changed: a load, an undo or a redo.
    void reloaded();

private:
    struct HistoryStep {
        ListSessionState listSession;
        // In the order they were made; undone last first.
        QList<TaskListChange> undoingChanges;
    };

    IdList& sectionList(TaskSection section);
    void replaceLists(SessionLists lists);
    // Makes the change and gives the change that undoes it, or nothing when there was nothing to change.
    std::optional<TaskListChange> apply(const TaskListChange& change);
    TaskListChange apply(const TaskListChange::Insertion& insertion);
    std::optional<TaskListChange> apply(const TaskListChange::Removal& removal);
    std::optional<TaskListChange> apply(const TaskListChange::Edit& edit);
    std::optional<TaskListChange> apply(const TaskListChange::Move& move);
    // Makes the change, kept by the last undo step so that undoing it brings back the lists it recorded.
    bool applyAndRecord(const TaskListChange& change);
    std::optional<ListSessionState> stepThroughHistory(QList<HistoryStep>& from, QList<HistoryStep>& to,
                                                       const ListSessionState& current);
    template <typename... Args>
    void announce(void (TaskList::*signal)(Args...), std::type_identity_t<std::decay_t<Args>>... args);

    ChangeNotices& m_notices;
    TaskListFollower* m_follower = nullptr;
    SessionLists m_lists;
    quint64 m_revision = 0;
    QList<HistoryStep> m_undoStack;
    QList<HistoryStep> m_redoStack;
};
