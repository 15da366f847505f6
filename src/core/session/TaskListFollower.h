#pragma once

#include "core/session/SessionItem.h"
#include "core/session/TaskSection.h"

// What keeps something built from a task list in step with it change by change: each change is told as it
// is made, before any notice, with the places it took. Indexes count the section as it is after the change.
class TaskListFollower {
public:
    virtual void taskInserted(TaskSection section, qsizetype index, const SessionItem& item) = 0;
    virtual void taskRemoved(TaskSection section, qsizetype index) = 0;
    // A new title or note.
    virtual void taskEdited(const SessionItem& item) = 0;
    // `toIndex` is counted without the task, as `TaskList::move` counts it.
    virtual void taskMoved(const QUuid& id, TaskSection from, qsizetype fromIndex, TaskSection to,
                           qsizetype toIndex) = 0;
    // Every task may have changed.
    virtual void tasksReplaced() = 0;

protected:
    ~TaskListFollower() = default;
};
