// The keyboard map of a document window: what each key of the program's key map does in the list.
#include "core/session/SessionController.h"
#include "panel/DocumentWindow.h"
#include "panel/PanelKeyMap.h"
#include "panel/ShellCommands.h"
#include "panel/TabGroupWindow.h"
#include "panel/VeskPanelRootView.h"

#include <QKeyEvent>
#include <QTextDocument>

namespace {

constexpr double burstWindow = 0.28;

bool isTextEditingCommand(PanelCommand command) {
    switch (command) {
    case PanelCommand::undo:
    case PanelCommand::redo:
    case PanelCommand::selectAll:
    case PanelCommand::cut:
    case PanelCommand::copy:
    case PanelCommand::paste:
        return true;
    default:
        return false;
    }
}

} // namespace

void VeskPanelRootView::recordKeyboardNavigationEvent(bool isRepeat) {
    const double now = std::chrono::duration<double>(m_scheduler.now()).count();
    const bool burst = isRepeat || (m_lastKeyboardNavigationTimestamp != 0 &&
                                    now - m_lastKeyboardNavigationTimestamp <= burstWindow);
    m_lastKeyboardNavigationTimestamp = now;
    m_keyboardNavigationBurstUntil = burst ? now + burstWindow : now;
}

bool VeskPanelRootView::isKeyboardNavigationBurstActive() const {
    return m_keyboardNavigationBurstUntil > std::chrono::duration<double>(m_scheduler.now()).count();
}

TabGroupWindow* VeskPanelRootView::tabGroup() const {
    return qobject_cast<TabGroupWindow*>(window());
}

std::optional<std::function<void()>> VeskPanelRootView::keyAction(const QKeyEvent* event) {
    if (m_isSearchFieldFocused && m_isSearchFieldFocused())
        return std::nullopt;
    const auto entry = PanelKeyMap::entryFor(event->key(), event->modifiers());
    if (!entry)
        return std::nullopt;
    const bool textEntry = m_session.selection() == SessionSelection::input() || m_session.inlineEditState();
    if (textEntry && !entry->appliesDuringTextEntry)
        return std::nullopt;
    if (textEntry && isTextEditingCommand(entry->command))
        return editorAction(entry->command);
    return commandAction(entry->command, event->isAutoRepeat());
}

// What the open editor does with a text-editing command, if it can; a key it cannot use goes on to the menus.
std::optional<std::function<void()>> VeskPanelRootView::editorAction(PanelCommand command) {
    GrowingTextView* edit = editorTakingKeys();
    if (!edit)
        return std::nullopt;
    switch (command) {
    case PanelCommand::selectAll:
        return [edit] { edit->selectAll(); };
    case PanelCommand::undo:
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
std::optional<std::function<void()>> VeskPanelRootView::commandAction(PanelCommand command, bool isRepeat) {
    SessionController& session = m_session;
    switch (command) {
    case PanelCommand::undo:
        return [&session] { session.undo(); };
    case PanelCommand::redo:
        return [&session] { session.redo(); };
    case PanelCommand::focusSearchField:
        return [this] { emit searchFieldFocusRequested(); };
    case PanelCommand::moveItemUp:
        return [&session] { session.moveSelectedItemUp(); };
    case PanelCommand::moveItemDown:
        return [&session] { session.moveSelectedItemDown(); };
    case PanelCommand::selectPreviousRow:
    case PanelCommand::selectNextRow: {
        const bool up = command == PanelCommand::selectPreviousRow;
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
        return [&session] {
            if (session.canMoveSelectedItemToNext())
                session.moveSelectedItemToNext();
            else if (session.canMoveSelectedItemToPending())
                session.moveSelectedItemToPending();
        };
    case PanelCommand::openLink:
        return [&session] { session.openFirstLinkForSelectedItem(); };
    case PanelCommand::newItem:
        return [&session] { session.beginAddingNewItem(QString()); };
    case PanelCommand::newItemFromClipboard:
        return [this] {
            if (m_shellCommands)
                m_shellCommands->createTaskFromClipboard();
        };
    case PanelCommand::toggleKeyboardControls:
        return [this] {
            if (m_shellCommands)
                m_shellCommands->toggleKeyboardControls();
        };
    case PanelCommand::selectPreviousTab:
    case PanelCommand::selectNextTab: {
        const bool next = command == PanelCommand::selectNextTab;
        return [this, next] {
            if (TabGroupWindow* group = tabGroup())
                next ? group->selectNextTab() : group->selectPreviousTab();
        };
    }
    default:
        return std::nullopt;
    }
}

bool VeskPanelRootView::handleKeyDown(QKeyEvent* event) {
    const auto action = keyAction(event);
    if (action)
        (*action)();
    return action.has_value();
}
