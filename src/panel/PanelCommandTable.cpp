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

bool selectedIsDone(const SessionController* session) {
    return session && session->commandSelectedTaskSection() == TaskSection::completed;
}

// Space moves a Done task back to Pending and any other to Done.
Command doneOrPendingMove() {
    return {toggleCompletion,
            items,
            QStringLiteral("Move selected item to Done or Pending"),
            [](const SessionController* s) {
                return selectedIsDone(s) ? QStringLiteral("Move to Pending") : QStringLiteral("Move to Done");
            },
            [](const SessionController*) { return true; },
            [](const SessionController* s) {
                return s && (selectedIsDone(s) ? s->canMoveSelectedItemToPending()
                                               : s->canMoveSelectedItemToDone());
            },
            [](SessionController& s) {
                selectedIsDone(&s) ? s.moveSelectedItemToPending() : s.moveSelectedItemToDone();
            }};
}

// The menus offer `t` only where it moves the task, and never disabled.
Command nextOrPendingMove() {
    return {moveToNextOrPending,
            items,
            QStringLiteral("Move selected item to Next or Pending"),
            [](const SessionController* s) {
                return s && nextOrPendingDestination(*s) == TaskSection::working
                           ? QStringLiteral("Move to Next")
                           : QStringLiteral("Move to Pending");
            },
            [](const SessionController* s) { return s && nextOrPendingDestination(*s).has_value(); },
            [](const SessionController*) { return true; },
            [](SessionController& s) {
                nextOrPendingDestination(s) == TaskSection::working ? s.moveSelectedItemToNext()
                                                                    : s.moveSelectedItemToPending();
            }};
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
        listed(editSelectedItem, items, "Edit selected item"),
        doneOrPendingMove(),
        nextOrPendingMove(),
        menuItem(openLink, items, "Open the first link in the selected item", "Open Link",
                 &SessionController::canOpenFirstLinkForSelectedItem,
                 &SessionController::openFirstLinkForSelectedItem),
        listed(deleteSelectedItem, items, "Delete selected item"),
        menuItem(moveItemDown, items, "Move selected item down", "Move Item Down",
                 &SessionController::canMoveSelectedItemDownInSection,
                 &SessionController::moveSelectedItemDown),
        menuItem(moveItemUp, items, "Move selected item up", "Move Item Up",
                 &SessionController::canMoveSelectedItemUpInSection, &SessionController::moveSelectedItemUp),
        menuItem(undo, items, "Undo, or undo typing while editing", "Undo", &SessionController::canUndo,
                 &SessionController::undo, true),
        menuItem(redo, items, "Redo, or redo typing while editing", "Redo", &SessionController::canRedo,
                 &SessionController::redo, true),
        menuItem(cut, items, "Cut the selected item, or text while editing", "Cut",
                 &SessionController::canCutSelectedItem, &SessionController::cutSelectedItemToPasteboard,
                 true),
        menuItem(copy, items, "Copy the selected item, or text while editing", "Copy",
                 &SessionController::canCopySelectedItem, &SessionController::copySelectedItemToPasteboard,
                 true),
        menuItem(paste, items, "Paste a new item, or text while editing", "Paste",
                 &SessionController::canPasteItemFromClipboard, &SessionController::pasteItemFromPasteboard,
                 true),
        listed(submitText, editing, "Add the new item, or save the edited one"),
        listed(breakLine, editing, "Start a new line: the lines after the first are the note"),
        listed(cancelTextEntry, editing, "Stop editing without saving"),
        {selectAll, editing, QStringLiteral("Select all text"), nullptr, nullptr, nullptr, nullptr, true},
    };
    return table;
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
