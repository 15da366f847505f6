#pragma once

#include <QKeySequence>
#include <QList>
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
};

// Every key of the program's windows, written once: the list's key handling looks keys up here and the
// menus take their shortcuts from it.
namespace PanelKeyMap {

struct Entry {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Whether the key still acts while a task's text is entered, instead of going to the editor.
    bool appliesDuringTextEntry;
    PanelCommand command;
    // An entry takes its key with Shift, Alt or Meta held too unless another entry of the key names them;
    // an exact one only with its own modifiers.
    bool exact = false;
};

const QList<Entry>& entries();

// The entry a key press stands for, if any.
std::optional<Entry> entryFor(int key, Qt::KeyboardModifiers modifiers);

// A command's first key as a menu shortcut, or none.
QKeySequence shortcut(PanelCommand command);

} // namespace PanelKeyMap
