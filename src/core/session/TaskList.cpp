/*
 * Holds one document's tasks and routes every change through one path: a public call wraps it as a
 * TaskListChange, apply makes it, bumps the revision and tells the follower at once, and the
 * change that undoes it goes into the newest undo step before the signal is posted through the
 * notices. Undo and redo take a step, apply its undoing changes newest first, and hand the changes
 * those applications return to a step on the other stack. Loading replaces the lists wholesale and
 * clears both stacks.
 */
#include "core/session/TaskList.h"

#include "core/session/ChangeNotices.h"

#include <utility>

TaskList::TaskList(ChangeNotices& notices, QObject* parent) : QObject(parent), m_notices(notices) {}

IdList& TaskList::sectionList(TaskSection section) {
    return const_cast<IdList&>(ids(section));
}

std::optional<TaskSection> TaskList::section(const QUuid& id) const {
    for (TaskSection section : allTaskSections) {
        if (ids(section).contains(id))
            return section;
    }
    return std::nullopt;
}

template <typename... Args>
void TaskList::announce(void (TaskList::*signal)(Args...), std::type_identity_t<std::decay_t<Args>>... args) {
    // The arguments are captured by value, so the posted call carries the values as they were at
    // the change, whenever the notices run it.
    m_notices.post([this, signal, args...] { emit(this->*signal)(args...); });
}

// Items and lists change together, so that no observer sees an id without its task.
void TaskList::replaceLists(SessionLists lists) {
    m_lists = std::move(lists);
    // As with single changes, the revision grows and the follower hears first; the signal only
    // waits in the notices.
    ++m_revision;
    if (m_follower)
        m_follower->tasksReplaced();
    announce(&TaskList::reloaded);
}

// The ids come first, so that the table makes each bucket once at its size.
void TaskList::load(const DocumentService::VeskDocument& document) {
    const auto newIDs = [](qsizetype count) {
        QList<QUuid> ids(count);
        for (QUuid& id : ids)
            id = QUuid::createUuid();
        return ids;
    };
    const QList<QUuid> workingIDs = newIDs(document.workingItems.size());
    const QList<QUuid> inboxIDs = newIDs(document.inboxItems.size());
    const QList<QUuid> completedIDs = newIDs(document.completedItems.size());
    SessionLists lists;
    lists.itemsByID.reserveFor({workingIDs, inboxIDs, completedIDs});
    const auto makeItems = [&lists](const QList<DocumentService::VeskTask>& tasks, const QList<QUuid>& ids) {
        for (qsizetype i = 0; i < tasks.size(); ++i)
            lists.itemsByID.insert({ids.at(i), tasks.at(i).title, tasks.at(i).note});
        return IdList::fromList(ids);
    };
    lists.workingItemIDs = makeItems(document.workingItems, workingIDs);
    lists.inboxItemIDs = makeItems(document.inboxItems, inboxIDs);
    lists.completedItemIDs = makeItems(document.completedItems, completedIDs);
    replaceLists(std::move(lists));
    // The history is cleared because its steps name ids from the previous lists, none of which
    // survive a load.
    m_undoStack.clear();
    m_redoStack.clear();
}

void TaskList::insert(const SessionItem& item, TaskSection section, qsizetype index) {
    // An insertion always gives an undoing removal, so the signal is posted without checking the
    // result.
    applyAndRecord({TaskListChange::Insertion{item, section, index}});
    announce(&TaskList::inserted, item.id, section);
}

void TaskList::edit(const SessionItem& item) {
    if (applyAndRecord({TaskListChange::Edit{item}}))
        announce(&TaskList::edited, item.id);
}

void TaskList::remove(const QUuid& id) {
    // Read before the removal, since afterwards the id is in no section; it is dereferenced only
    // when apply found the task.
    const auto from = section(id);
    if (applyAndRecord({TaskListChange::Removal{id}}))
        announce(&TaskList::removed, id, *from);
}

void TaskList::move(const QUuid& id, TaskSection destination, qsizetype index) {
    const auto from = section(id);
    if (applyAndRecord({TaskListChange::Move{id, destination, index}}))
        announce(&TaskList::moved, id, *from, destination);
}

// MARK: - Changes

std::optional<TaskListChange> TaskList::apply(const TaskListChange& change) {
    ++m_revision;
    return std::visit([this](const auto& made) -> std::optional<TaskListChange> { return apply(made); },
                      change.value);
}

TaskListChange TaskList::apply(const TaskListChange::Insertion& insertion) {
    m_lists.itemsByID.insert(insertion.item);
    // The index is not checked here; callers keep it within 0 to the section's size.
    sectionList(insertion.section).insert(insertion.index, insertion.item.id);
    if (m_follower)
        m_follower->taskInserted(insertion.section, insertion.index, insertion.item);
    return {TaskListChange::Removal{insertion.item.id}};
}

// Items and ids change together, so a task is in the table and in one section, or in neither.
std::optional<TaskListChange> TaskList::apply(const TaskListChange::Removal& removal) {
    const auto from = section(removal.id);
    const SessionItem* item = m_lists.itemsByID.find(removal.id);
    if (!from || !item)
        return std::nullopt;
    IdList& list = sectionList(*from);
    const qsizetype index = list.indexOf(removal.id);
    // The undoing insertion keeps the index the task leaves, so undo puts it back in place:
    // removing the second of three working tasks records index 1.
    const TaskListChange undoing{TaskListChange::Insertion{*item, *from, index}};
    list.removeAll(removal.id);
    m_lists.itemsByID.remove(removal.id);
    if (m_follower)
        m_follower->taskRemoved(*from, index);
    return undoing;
}

std::optional<TaskListChange> TaskList::apply(const TaskListChange::Edit& edit) {
    const SessionItem* before = m_lists.itemsByID.find(edit.item.id);
    if (!before)
        return std::nullopt;
    const TaskListChange undoing{TaskListChange::Edit{*before}};
    m_lists.itemsByID.insert(edit.item);
    if (m_follower)
        m_follower->taskEdited(edit.item);
    return undoing;
}

std::optional<TaskListChange> TaskList::apply(const TaskListChange::Move& move) {
    const auto from = section(move.id);
    if (!from)
        return std::nullopt;
    IdList& source = sectionList(*from);
    const qsizetype current = source.indexOf(move.id);
    // Swapping neighbours gives the same order as removing and reinserting: with current 2 and
    // index 3, [a,b,c,d,e] becomes [a,b,d,c,e] either way.
    if (*from == move.destination && std::abs(move.index - current) == 1) {
        // A step to a neighbour writes the two places only.
        source.replace(current, source.at(move.index));
        source.replace(move.index, move.id);
    } else {
        source.removeAll(move.id);
        sectionList(move.destination).insert(move.index, move.id);
    }
    if (m_follower)
        m_follower->taskMoved(move.id, *from, current, move.destination, move.index);
    // The reverse move targets the old section and index, counted without the task, so applying it
    // restores the original order.
    return TaskListChange{TaskListChange::Move{move.id, *from, current}};
}

bool TaskList::applyAndRecord(const TaskListChange& change) {
    std::optional<TaskListChange> undoing = apply(change);
    // With no undo step recorded the change is still made, but nothing keeps a way back.
    if (undoing && !m_undoStack.isEmpty())
        m_undoStack.last().undoingChanges.append(std::move(*undoing));
    return undoing.has_value();
}

// MARK: - History

void TaskList::recordUndoStep(const ListSessionState& state) {
    // A new step starts empty and the changes made after it fill it; the redo steps are dropped
    // because they were made from other lists.
    m_undoStack.append({state, {}});
    m_redoStack.clear();
}

// Undoing a step's changes makes the changes that redo them, which the step it leaves for the other way
// keeps.
std::optional<ListSessionState> TaskList::stepThroughHistory(QList<HistoryStep>& from, QList<HistoryStep>& to,
                                                             const ListSessionState& current) {
    if (from.isEmpty())
        return std::nullopt;
    HistoryStep step = from.takeLast();
    HistoryStep reverse{current, {}};
    reverse.undoingChanges.reserve(step.undoingChanges.size());
    // Newest first, so each undoing change meets the lists as they were right after its own
    // change; one that finds nothing to do adds no redoing change.
    for (auto change = step.undoingChanges.crbegin(); change != step.undoingChanges.crend(); ++change) {
        if (std::optional<TaskListChange> redoing = apply(*change))
            reverse.undoingChanges.append(std::move(*redoing));
    }
    to.append(std::move(reverse));
    // One reload stands for the whole step, while the follower was told of each change as it was
    // applied.
    announce(&TaskList::reloaded);
    // The state saved with the step is returned, while current goes into the reverse step so that
    // stepping back restores it.
    return std::move(step.listSession);
}

std::optional<ListSessionState> TaskList::undo(const ListSessionState& current) {
    return stepThroughHistory(m_undoStack, m_redoStack, current);
}

std::optional<ListSessionState> TaskList::redo(const ListSessionState& current) {
    return stepThroughHistory(m_redoStack, m_undoStack, current);
}
