// The keyboard map of a document window: what each key of the program's key map does in the list.
#include "panel/PanelKeyCommands.h"

#include "core/session/SessionController.h"
#include "panel/GrowingTextView.h"
#include "panel/PanelCommandTable.h"
#include "panel/PanelKeyMap.h"
#include "panel/ShellCommands.h"
#include "panel/TabGroupWindow.h"

#include <QKeyEvent>
#include <QTextDocument>

namespace {

// Seconds within which a row move joins a burst, and for which a burst stays active after each
// move in it.
constexpr double burstWindow = 0.28;

// A command missing from the command table counts as not editing text.
bool isTextEditingCommand(PanelCommand command) {
    const PanelCommandTable::Command* found = PanelCommandTable::command(command);
    return found && found->editsText;
}

} // namespace

PanelKeyCommands::PanelKeyCommands(SessionController& session, Scheduler& scheduler,
                                   ShellCommands* shellCommands, List& list)
    : m_session(session), m_scheduler(scheduler), m_shellCommands(shellCommands), m_list(list) {}

// The scheduler's clock in seconds, the unit both burst timestamps are kept in.
double PanelKeyCommands::nowSeconds() const {
    return std::chrono::duration<double>(m_scheduler.now()).count();
}

// A move joins a burst when its key auto-repeats or it comes within 0.28 s of the last move; a
// timestamp of 0 means no move yet. Moves at 1.00 and 1.20 make a burst lasting until 1.48. A
// third move at 1.60 comes 0.40 after 1.20, so it sets the end to 1.60 and the burst is over at
// once.
void PanelKeyCommands::recordKeyboardNavigationEvent(bool isRepeat) {
    const double now = nowSeconds();
    const bool burst = isRepeat || (m_lastKeyboardNavigationTimestamp != 0 &&
                                    now - m_lastKeyboardNavigationTimestamp <= burstWindow);
    m_lastKeyboardNavigationTimestamp = now;
    m_keyboardNavigationBurstUntil = burst ? now + burstWindow : now;
}

// Active only while the end set by the last move lies strictly ahead of the clock.
bool PanelKeyCommands::isKeyboardNavigationBurstActive() const {
    return m_keyboardNavigationBurstUntil > nowSeconds();
}

// Text entry means the input row is selected or a task is being edited in place; it decides which
// key-map entries can match. While the search field has the focus, no key is claimed.
std::optional<PanelKeyCommands::Action> PanelKeyCommands::actionFor(const QKeyEvent* event) {
    if (m_list.isSearchFieldFocused())
        return std::nullopt;
    const bool textEntry = m_session.selection() == SessionSelection::input() || m_session.inlineEditState();
    const auto entry = PanelKeyMap::entryFor(event->key(), event->modifiers(), textEntry);
    // The editor's own keys are the editor's to carry out.
    if (!entry || entry->scope == PanelKeyMap::Scope::textEntry)
        return std::nullopt;
    // While text is entered, undo, copy and the like go to the editor rather than to the session.
    if (textEntry && isTextEditingCommand(entry->command))
        return editorAction(entry->command);
    return commandAction(entry->command, event->isAutoRepeat());
}

// What the open editor does with a text-editing command, if it can; a key it cannot use goes on to the menus.
std::optional<PanelKeyCommands::Action> PanelKeyCommands::editorAction(PanelCommand command) {
    // With no editor holding the focus, no action is built.
    GrowingTextView* edit = m_list.editorTakingKeys();
    if (!edit)
        return std::nullopt;
    switch (command) {
    case PanelCommand::selectAll:
        return [edit] { edit->selectAll(); };
    case PanelCommand::undo:
        // Availability is checked when the key is read, not when the action runs.
        if (!edit->document()->isUndoAvailable())
            return std::nullopt;
        return [edit] { edit->undo(); };
    case PanelCommand::redo:
        if (!edit->document()->isRedoAvailable())
            return std::nullopt;
        return [edit] { edit->redo(); };
    case PanelCommand::cut:
        return [edit] { edit->cut(); };
    case PanelCommand::copy:
        return [edit] { edit->copy(); };
    case PanelCommand::paste:
        return [edit] { edit->paste(); };
    default:
        return std::nullopt;
    }
}

// The list's own commands; the rest are the menus' to carry out.
std::optional<PanelKeyCommands::Action> PanelKeyCommands::commandAction(PanelCommand command, bool isRepeat) {
    // The lambdas below capture this reference, so each action acts on the session this object was
    // built with.
    SessionController& session = m_session;
    switch (command) {
    // These run the same trigger as their menu items, taken from the command table.
    case PanelCommand::undo:
    case PanelCommand::redo:
    case PanelCommand::moveItemUp:
    case PanelCommand::moveItemDown:
    case PanelCommand::openLink:
        return tableAction(command);
    case PanelCommand::focusSearchField:
        return [this] { m_list.requestSearchFieldFocus(); };
    case PanelCommand::selectPreviousRow:
    case PanelCommand::selectNextRow: {
        const bool up = command == PanelCommand::selectPreviousRow;
        // The move is recorded before the selection changes, so a burst check made while the
        // selection moves already counts this move.
        return [this, up, isRepeat] {
            recordKeyboardNavigationEvent(isRepeat);
            up ? m_session.moveSelectionUp() : m_session.moveSelectionDown();
        };
    }
    case PanelCommand::editSelectedItem:
        return [&session] { session.startEditingSelectedItem(); };
    case PanelCommand::toggleCompletion:
        return [&session] { session.toggleCompletionForSelectedItem(); };
    case PanelCommand::deleteSelectedItem:
        return [&session] { session.deleteSelectedItem(); };
    case PanelCommand::moveToNextOrPending:
        // The command table picks the destination. The working section moves the task to next; the
        // inbox moves it to pending only when the session allows it; any other destination does
        // nothing.
        return [&session] {
            const auto destination = PanelCommandTable::nextOrPendingDestination(session);
            if (destination == TaskSection::working)
                session.moveSelectedItemToNext();
            else if (destination == TaskSection::inbox && session.canMoveSelectedItemToPending())
                session.moveSelectedItemToPending();
        };
    case PanelCommand::newItem:
        // An empty string starts the new item with no text.
        return [&session] { session.beginAddingNewItem(QString()); };
    case PanelCommand::newItemFromClipboard:
        return shellAction(&ShellCommands::createTaskFromClipboard);
    case PanelCommand::toggleKeyboardControls:
        return shellAction(&ShellCommands::toggleKeyboardControls);
    case PanelCommand::selectPreviousTab:
    case PanelCommand::selectNextTab: {
        const bool next = command == PanelCommand::selectNextTab;
        return [this, next] {
            // Does nothing when the window belongs to no tab group.
            if (TabGroupWindow* group = m_list.tabGroup())
                next ? group->selectNextTab() : group->selectPreviousTab();
        };
    }
    default:
        return std::nullopt;
    }
}

// What the menu item of the command does, on this list's session.
std::optional<PanelKeyCommands::Action> PanelKeyCommands::tableAction(PanelCommand command) {
    // The command must have an entry in the table, as it is dereferenced directly. Its trigger is
    // captured by reference into the static table.
    return [this, &trigger = PanelCommandTable::command(command)->trigger] { trigger(m_session); };
}

// The key is the list's even where no application serves it, so the menus do not carry it out a second time.
std::optional<PanelKeyCommands::Action> PanelKeyCommands::shellAction(void (ShellCommands::*command)()) {
    // An action is returned even without a shell, so the key still counts as taken; the null check
    // happens when the action runs.
    return [shell = m_shellCommands, command] {
        if (shell)
            (shell->*command)();
    };
}
