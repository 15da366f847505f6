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
    m_notices.post([this, signal, args...] {
        emit(this->*signal)(args...);
        return true;
    });
}

// Items and lists change together, so that no observer sees an id without its task.
void TaskList::replaceLists(SessionLists lists) {
    m_lists = std::move(lists);
    announce(&TaskList::reloaded);
}

void TaskList::load(const DocumentService::VeskDocument& document) {
    SessionLists lists;
    lists.itemsByID.reserve(document.workingItems.size() + document.inboxItems.size() +
                            document.completedItems.size());
    const auto makeItems = [&lists](const QList<DocumentService::VeskTask>& tasks) {
        QList<QUuid> ids;
        ids.reserve(tasks.size());
        for (const DocumentService::VeskTask& task : tasks) {
            const SessionItem item{QUuid::createUuid(), task.title, task.note};
            lists.itemsByID.insert(item);
            ids.append(item.id);
        }
        return IdList::fromList(ids);
    };
    lists.workingItemIDs = makeItems(document.workingItems);
    lists.inboxItemIDs = makeItems(document.inboxItems);
    lists.completedItemIDs = makeItems(document.completedItems);
    replaceLists(std::move(lists));
    m_undoStack.clear();
    m_redoStack.clear();
}

void TaskList::insert(const SessionItem& item, TaskSection section, qsizetype index) {
    m_lists.itemsByID.insert(item);
    sectionList(section).insert(index, item.id);
    announce(&TaskList::inserted, item.id, section);
}

void TaskList::edit(const SessionItem& item) {
    m_lists.itemsByID.insert(item);
    announce(&TaskList::edited, item.id);
}

void TaskList::remove(const QUuid& id) {
    const auto from = section(id);
    if (from)
        sectionList(*from).removeAll(id);
    m_lists.itemsByID.remove(id);
    if (from)
        announce(&TaskList::removed, id, *from);
}

void TaskList::move(const QUuid& id, TaskSection destination, qsizetype index) {
    const auto from = section(id);
    if (!from)
        return;
    IdList& source = sectionList(*from);
    const qsizetype current = source.indexOf(id);
    if (*from == destination && std::abs(index - current) == 1) {
        // A step to a neighbour writes the two places only.
        source.replace(current, source.at(index));
        source.replace(index, id);
    } else {
        source.removeAll(id);
        sectionList(destination).insert(index, id);
    }
    announce(&TaskList::moved, id, *from, destination);
}

// MARK: - History

void TaskList::recordUndoStep(const ListSessionState& state) {
    m_undoStack.append({m_lists, state});
    m_redoStack.clear();
}

std::optional<ListSessionState> TaskList::stepThroughHistory(QList<SessionSnapshot>& from,
                                                             QList<SessionSnapshot>& to,
                                                             const ListSessionState& current) {
    if (from.isEmpty())
        return std::nullopt;
    SessionSnapshot snapshot = from.takeLast();
    to.append({m_lists, current});
    replaceLists(std::move(snapshot.lists));
    return std::move(snapshot.listSession);
}

std::optional<ListSessionState> TaskList::undo(const ListSessionState& current) {
    return stepThroughHistory(m_undoStack, m_redoStack, current);
}

std::optional<ListSessionState> TaskList::redo(const ListSessionState& current) {
    return stepThroughHistory(m_redoStack, m_undoStack, current);
}
