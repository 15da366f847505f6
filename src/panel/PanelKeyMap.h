#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <optional>

// What a key of a document window or a menu shortcut stands for.
enum class PanelCommand {
    // The application's own, which only the menus carry out.
    newFile,
    open,
    close,
    quit,
    showSettings,
    // Text editing: the open editor's while text is entered, else the list's.
    undo,
    redo,
    selectAll,
    cut,
    copy,
    paste,
    // The list.
    focusSearchField,
    moveItemUp,
    moveItemDown,
    selectPreviousRow,
    selectNextRow,
    editSelectedItem,
    toggleCompletion,
    deleteSelectedItem,
    moveToNextOrPending,
    openLink,
    newItem,
    newItemFromClipboard,
    selectPreviousTab,
    selectNextTab,
    toggleKeyboardControls,
    // The open editor's own.
    submitText,
    breakLine,
    cancelTextEntry,
};

// Every key of the program's windows, written once: the list and its editors look keys up here, the menus
// take their shortcuts from it, and the keyboard-controls panel lists it.
namespace PanelKeyMap {

// Where a key acts.
enum class Scope {
    // In the list; while a task's text is entered the key goes to the editor.
    list,
    // Anywhere in the window, an open editor included.
    window,
    // In an open editor only.
    textEntry,
};

struct Entry {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Scope scope;
    PanelCommand command;
    // An entry takes its key with Shift, Alt or Meta held too unless another entry of the key names them;
    // an exact one only with its own modifiers.
    bool exact = false;
};

const QList<Entry>& entries();

// The entry a key press stands for, if any, among those that act while text is entered or those that act
// otherwise.
std::optional<Entry> entryFor(int key, Qt::KeyboardModifiers modifiers, bool isTextEntry);

// A command's first key as a menu shortcut, or none.
QKeySequence shortcut(PanelCommand command);
// A command's keys held with Control, which act wherever the focus is in a window, as menu shortcuts.
QList<QKeySequence> controlShortcuts(PanelCommand command);

// A key as the menus name it, with arrows for the arrow keys.
QString keyName(const Entry& entry);

} // namespace PanelKeyMap
