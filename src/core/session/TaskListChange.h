#pragma once

#include "core/session/SessionItem.h"
#include "core/session/TaskSection.h"

#include <variant>

// One change of a task list's sections and tasks. An undo step keeps the changes that take the lists back
// to what they were, so that it holds what an edit changed and nothing of the tasks it left alone.
struct TaskListChange {
    // Puts the task before `index` of `section`.
    struct Insertion {
        SessionItem item;
        TaskSection section;
        qsizetype index;
    };
    struct Removal {
        QUuid id;
    };
    // A new title or note of a task that exists.
    struct Edit {
        SessionItem item;
    };
    // Puts the task before `index` of `destination`, counted without it.
    struct Move {
        QUuid id;
        TaskSection destination;
        qsizetype index;
    };

    std::variant<Insertion, Removal, Edit, Move> value;
};
