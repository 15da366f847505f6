#pragma once

#include "core/document/DocumentService.h"
#include "core/session/IdList.h"
#include "core/session/ItemTable.h"
#include "core/session/SessionItem.h"
#include "core/session/TaskSection.h"

#include <variant>

// What is selected in a document window: a task, the new-item input row, or nothing.
class SessionSelection {
public:
    enum class Kind { task, none, input };

    static SessionSelection task(const QUuid& id) { return SessionSelection(Kind::task, id); }
    static SessionSelection none() { return SessionSelection(Kind::none, {}); }
    static SessionSelection input() { return SessionSelection(Kind::input, {}); }

    Kind kind() const { return m_kind; }
    bool isTask() const { return m_kind == Kind::task; }
    // The selected task's id, when a task is selected.
    std::optional<QUuid> taskID() const { return isTask() ? std::optional(m_taskID) : std::nullopt; }

    bool operator==(const SessionSelection&) const = default;

private:
    SessionSelection(Kind kind, const QUuid& id) : m_kind(kind), m_taskID(id) {}
    Kind m_kind;
    QUuid m_taskID;
};

// An open in-place edit of one task.
struct InlineEditState {
    QUuid itemID;
    QString draftText;
    QString originalText;
    bool operator==(const InlineEditState&) const = default;
};

// The copy of a moving task's row drawn in the place the task leaves.
struct CompletionShellState {
    QUuid itemID;
    TaskSection section;
    QString title;
    std::optional<QString> note;
    bool isCompleted;
    bool operator==(const CompletionShellState&) const = default;
};

enum class TaskAnimationState { completionPreview };

// The tasks of a session in their sections, all its file holds. Copies share storage, so keeping one is
// cheap.
struct SessionLists {
    ItemTable itemsByID;
    IdList workingItemIDs;
    IdList inboxItemIDs;
    IdList completedItemIDs;

    DocumentService::VeskDocument document() const;
};

// What an undo step keeps of a list session: the input row, the selection and the in-place edit.
struct ListSessionState {
    QString inputDraft;
    bool isCreatingNewItem = false;
    SessionSelection selection = SessionSelection::none();
    std::optional<InlineEditState> inlineEditState;
};

// One row of a document window's list.
class RenderedRow {
public:
    // A task's text is read from the task table when its row is measured or drawn.
    struct Task {
        QUuid id;
        TaskSection section;
        bool isCompleted;
        bool operator==(const Task&) const = default;
    };
    // The shell row carries exactly the shell's state.
    using CompletionShell = CompletionShellState;
    struct Separator {
        TaskSection section;
        bool operator==(const Separator&) const = default;
    };
    struct Input {
        QString draft;
        bool operator==(const Input&) const = default;
    };
    struct Spacer {
        TaskSection section;
        double height;
        bool operator==(const Spacer&) const = default;
    };
    using Value = std::variant<Task, CompletionShell, Separator, Input, Spacer>;

    template <typename Case>
    requires std::is_constructible_v<Value, Case> RenderedRow(Case row) : m_value(std::move(row)) {}

    const Value& value() const { return m_value; }
    template <typename Case> const Case* as() const { return std::get_if<Case>(&m_value); }
    // The stable identifier the window keys its rows by.
    QString id() const;
    // The section whose tasks the row stands among: that of a task, a completion shell or a spacer.
    std::optional<TaskSection> visualSection() const;
    static QString taskRowID(const QUuid& id, TaskSection section);

    bool operator==(const RenderedRow&) const = default;

private:
    Value m_value;
};
