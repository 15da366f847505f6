#include "panel/PanelCommandTable.h"

#include "core/session/SessionController.h"

#include <algorithm>

namespace PanelCommandTable {

namespace {

using enum PanelCommand;

const QString app = QStringLiteral("App");
const QString navigation = QStringLiteral("Navigation");
const QString items = QStringLiteral("Items");
const QString editing = QStringLiteral("Editing");

Command listed(PanelCommand id, const QString& section, const char* description) {
    return {id, section, QString::fromUtf8(description)};
}

using SessionTest = bool (SessionController::*)() const;

// A test of the session that fails without one.
std::function<bool(const SessionController*)> onSession(SessionTest test) {
    return [test](const SessionController* s) { return s && (s->*test)(); };
}

// A menu item with a fixed title, always offered.
Command menuItem(PanelCommand id, const QString& section, const char* description, const char* title,
                 SessionTest enabled, void (SessionController::*trigger)(), bool editsText = false) {
    return {id,
            section,
            QString::fromUtf8(description),
            [title = QString::fromUtf8(title)](const SessionController*) { return title; },
            [](const SessionController*) { return true; },
            onSession(enabled),
            [trigger](SessionController& s) { (s.*trigger)(); },
            editsText};
}

using TaskTest = bool (SessionController::*)(const QUuid&) const;
using TaskOperation = void (SessionController::*)(const QUuid&);

bool onAnyTask(const SessionController&, const QUuid&) {
    return true;
}

bool inASection(const SessionController& session, const QUuid& id) {
    return session.section(id).has_value();
}

using TaskPredicate = std::function<bool(const SessionController&, const QUuid&)>;
using TaskAction = std::function<void(SessionController&, const QUuid&)>;

// The command on a task's context menu too, under `title`, on every task.
Command onTaskToo(Command command, const QString& title, TaskPredicate enabled, TaskAction trigger) {
    command.onTask = {[title](const SessionController&, const QUuid&) { return title; }, onAnyTask,
                      std::move(enabled), std::move(trigger)};
    return command;
}

// The session's form of a command for one task, which leaves the selection where it was.
TaskPredicate perTask(TaskTest test) {
    return [test](const SessionController& s, const QUuid& id) { return (s.*test)(id); };
}
TaskAction perTask(TaskOperation operation) {
    return [operation](SessionController& s, const QUuid& id) { (s.*operation)(id); };
}

// The same under the command's menu title.
Command onTaskToo(Command command, TaskTest enabled, TaskOperation trigger) {
    const QString title = command.title(nullptr);
    return onTaskToo(std::move(command), title, perTask(enabled), perTask(trigger));
}

// Edit on a task's context menu: the task is selected and stays so.
Command editOnTaskToo(Command command) {
    return onTaskToo(std::move(command), QStringLiteral("Edit"), perTask(&SessionController::canEditItem),
                     [](SessionController& s, const QUuid& id) {
                         s.select(SessionSelection::task(id));
                         s.startEditingItem(id);
                     });
}

// Paste on a task's context menu selects the task, so the pasted task lands below it.
Command pasteBelowTask(Command command) {
    const QString title = command.title(nullptr);
    return onTaskToo(
        std::move(command), title,
        [](const SessionController& s, const QUuid&) { return s.canPasteItemFromClipboard(); },
        [](SessionController& s, const QUuid& id) {
            s.select(SessionSelection::task(id));
            s.pasteItemFromPasteboard();
        });
}

bool selectedIsDone(const SessionController* session) {
    return session && session->commandSelectedTaskSection() == TaskSection::completed;
}

// A move to a section: its title, and for one task, whether it may move and the move, which keeps the
// selection.
struct SectionMove {
    const char* title;
    TaskTest enabled;
    TaskOperation move;
};

const SectionMove& sectionMove(TaskSection destination) {
    static const SectionMove toNext{"Move to Next", &SessionController::canMoveItemToNext,
                                    &SessionController::moveItemToNext};
    static const SectionMove toPending{"Move to Pending", &SessionController::canMoveItemToPending,
                                       &SessionController::moveItemToPending};
    static const SectionMove toDone{"Move to Done", &SessionController::canMoveItemToDone,
                                    &SessionController::moveItemToDone};
    switch (destination) {
    case TaskSection::working:
        return toNext;
    case TaskSection::inbox:
        return toPending;
    case TaskSection::completed:
        break;
    }
    return toDone;
}

QString moveTitle(TaskSection destination) {
    return QString::fromUtf8(sectionMove(destination).title);
}

// On a task's context menu, a move to the section the command would take that task to from the one it is in.
TaskItem taskMove(TaskSection (*destination)(TaskSection)) {
    const auto to = [destination](const SessionController& s, const QUuid& id) {
        return destination(s.section(id).value_or(TaskSection::inbox));
    };
    return {
        [to](const SessionController& s, const QUuid& id) { return moveTitle(to(s, id)); }, inASection,
        [to](const SessionController& s, const QUuid& id) { return (s.*sectionMove(to(s, id)).enabled)(id); },
        [to](SessionController& s, const QUuid& id) { (s.*sectionMove(to(s, id)).move)(id); }};
}

// Space moves a Done task back to Pending and any other to Done.
Command doneOrPendingMove() {
    return {toggleCompletion,
            items,
            QStringLiteral("Move selected item to Done or Pending"),
            [](const SessionController* s) {
                return moveTitle(selectedIsDone(s) ? TaskSection::inbox : TaskSection::completed);
            },
            [](const SessionController*) { return true; },
            [](const SessionController* s) {
                return s && (selectedIsDone(s) ? s->canMoveSelectedItemToPending()
                                               : s->canMoveSelectedItemToDone());
            },
            [](SessionController& s) {
                selectedIsDone(&s) ? s.moveSelectedItemToPending() : s.moveSelectedItemToDone();
            },
            false,
            taskMove([](TaskSection from) {
                return from == TaskSection::completed ? TaskSection::inbox : TaskSection::completed;
            })};
}

// The menus offer `t` only where it moves the task, and never disabled. A task's context menu offers it on
// every task, as the move to Pending of a Next task and to Next of any other.
Command nextOrPendingMove() {
    return {moveToNextOrPending,
            items,
            QStringLiteral("Move selected item to Next or Pending"),
            [](const SessionController* s) {
                return moveTitle(s && nextOrPendingDestination(*s) == TaskSection::working
                                     ? TaskSection::working
                                     : TaskSection::inbox);
            },
            [](const SessionController* s) { return s && nextOrPendingDestination(*s).has_value(); },
            [](const SessionController*) { return true; },
            [](SessionController& s) {
                nextOrPendingDestination(s) == TaskSection::working ? s.moveSelectedItemToNext()
                                                                    : s.moveSelectedItemToPending();
            },
            false,
            taskMove([](TaskSection from) {
                return from == TaskSection::working ? TaskSection::inbox : TaskSection::working;
            })};
}

// What the keyboard-controls panel's shortcut column holds on one line.
constexpr qsizetype keysLineLength = 16;

// A command's keys, the keypad's Enter aside (it is the twin of Return): keys alike in holding Control or
// not share a row, "J or ↓", while they fit the shortcut column, so that the descriptions keep their width.
QStringList keyLines(PanelCommand command) {
    QStringList lines;
    std::optional<bool> lastHeldControl;
    for (const PanelKeyMap::Entry& entry : PanelKeyMap::entries()) {
        if (entry.command != command || entry.key == Qt::Key_Enter)
            continue;
        const QString name = PanelKeyMap::keyName(entry);
        const bool heldControl = entry.modifiers.testFlag(Qt::ControlModifier);
        const QString joined = lines.isEmpty() ? QString() : lines.last() + QStringLiteral(" or ") + name;
        if (lastHeldControl == heldControl && joined.size() <= keysLineLength)
            lines.last() = joined;
        else
            lines.append(name);
        lastHeldControl = heldControl;
    }
    return lines;
}

} // namespace

std::optional<TaskSection> nextOrPendingDestination(const SessionController& session) {
    if (session.canMoveSelectedItemToNext())
        return TaskSection::working;
    if (session.commandSelectedTaskSection() == TaskSection::working)
        return TaskSection::inbox;
    return std::nullopt;
}

// The commands of a list and its editors, in the keyboard controls' order; the application's own are the
// menus'.
const QList<Command>& commands() {
    static const QList<Command> table = {
        listed(newItemFromClipboard, app, "Create a new item from clipboard text or image"),
        listed(toggleKeyboardControls, app, "Show keyboard controls"),
        listed(focusSearchField, navigation, "Focus search"),
        listed(selectNextRow, navigation, "Move selection down"),
        listed(selectPreviousRow, navigation, "Move selection up"),
        listed(selectPreviousTab, navigation, "Previous tab"),
        listed(selectNextTab, navigation, "Next tab"),
        listed(newItem, items, "New item"),
        editOnTaskToo(listed(editSelectedItem, items, "Edit selected item")),
        doneOrPendingMove(),
        nextOrPendingMove(),
        onTaskToo(menuItem(openLink, items, "Open the first link in the selected item", "Open Link",
                           &SessionController::canOpenFirstLinkForSelectedItem,
                           &SessionController::openFirstLinkForSelectedItem),
                  &SessionController::canOpenFirstLink, &SessionController::openFirstLink),
        onTaskToo(listed(deleteSelectedItem, items, "Delete selected item"), QStringLiteral("Delete"),
                  perTask(&SessionController::canDeleteItem), perTask(&SessionController::deleteItem)),
        menuItem(moveItemDown, items, "Move selected item down", "Move Item Down",
                 &SessionController::canMoveSelectedItemDownInSection,
                 &SessionController::moveSelectedItemDown),
        menuItem(moveItemUp, items, "Move selected item up", "Move Item Up",
                 &SessionController::canMoveSelectedItemUpInSection, &SessionController::moveSelectedItemUp),
        menuItem(undo, items, "Undo, or undo typing while editing", "Undo", &SessionController::canUndo,
                 &SessionController::undo, true),
        menuItem(redo, items, "Redo, or redo typing while editing", "Redo", &SessionController::canRedo,
                 &SessionController::redo, true),
        onTaskToo(menuItem(cut, items, "Cut the selected item, or text while editing", "Cut",
                           &SessionController::canCutSelectedItem,
                           &SessionController::cutSelectedItemToPasteboard, true),
                  &SessionController::canCutItem, &SessionController::cutItemToPasteboard),
        onTaskToo(menuItem(copy, items, "Copy the selected item, or text while editing", "Copy",
                           &SessionController::canCopySelectedItem,
                           &SessionController::copySelectedItemToPasteboard, true),
                  &SessionController::canCopyItem, &SessionController::copyItemToPasteboard),
        pasteBelowTask(menuItem(paste, items, "Paste a new item, or text while editing", "Paste",
                                &SessionController::canPasteItemFromClipboard,
                                &SessionController::pasteItemFromPasteboard, true)),
        listed(submitText, editing, "Add the new item, or save the edited one"),
        listed(breakLine, editing, "Start a new line: the lines after the first are the note"),
        listed(cancelTextEntry, editing, "Stop editing without saving"),
        {selectAll, editing, QStringLiteral("Select all text"), nullptr, nullptr, nullptr, nullptr, true},
    };
    return table;
}

const QList<std::optional<PanelCommand>>& taskMenu() {
    static const QList<std::optional<PanelCommand>> menu = {
        moveToNextOrPending, toggleCompletion, std::nullopt,      openLink, std::nullopt, cut, copy, paste,
        std::nullopt,        editSelectedItem, deleteSelectedItem};
    return menu;
}

const Command* command(PanelCommand id) {
    const QList<Command>& table = commands();
    const auto found = std::ranges::find(table, id, &Command::id);
    return found == table.end() ? nullptr : &*found;
}

QList<ReferenceSection> reference() {
    QList<ReferenceSection> result;
    for (const Command& command : commands()) {
        if (command.description.isEmpty())
            continue;
        if (result.isEmpty() || result.last().title != command.section)
            result.append({command.section, {}});
        for (const QString& keys : keyLines(command.id))
            result.last().rows.append({command.id, keys, command.description});
    }
    return result;
}

} // namespace PanelCommandTable
