#include "panel/PanelKeyMap.h"

#include <bit>

namespace PanelKeyMap {

namespace {

constexpr Qt::KeyboardModifiers readModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool matches(const Entry& entry, int key, Qt::KeyboardModifiers modifiers) {
    if (entry.key != key)
        return false;
    if (entry.exact)
        return modifiers == entry.modifiers;
    return (modifiers & Qt::ControlModifier) == (entry.modifiers & Qt::ControlModifier) &&
           (modifiers & entry.modifiers) == entry.modifiers;
}

// A symbol typed with Shift is named by its character alone, as menus show it.
bool isShiftedSymbol(const Entry& entry) {
    const bool letter = entry.key >= Qt::Key_A && entry.key <= Qt::Key_Z;
    return (entry.modifiers & Qt::ShiftModifier) && !letter && entry.key < Qt::Key_Escape;
}

} // namespace

const QList<Entry>& entries() {
    using enum PanelCommand;
    static const QList<Entry> table = {
        {Qt::Key_N, Qt::ControlModifier, true, newFile},
        {Qt::Key_O, Qt::ControlModifier, true, open},
        {Qt::Key_W, Qt::ControlModifier, true, close},
        {Qt::Key_Q, Qt::ControlModifier, true, quit},
        {Qt::Key_Comma, Qt::ControlModifier, true, showSettings},
        {Qt::Key_Z, Qt::ControlModifier, true, undo},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, true, redo},
        {Qt::Key_A, Qt::ControlModifier, true, selectAll},
        {Qt::Key_X, Qt::ControlModifier, true, cut},
        {Qt::Key_C, Qt::ControlModifier, true, copy},
        {Qt::Key_V, Qt::ControlModifier, true, paste},
        {Qt::Key_F, Qt::ControlModifier, true, focusSearchField},
        {Qt::Key_Slash, Qt::NoModifier, false, focusSearchField},
        {Qt::Key_K, Qt::ControlModifier, true, moveItemUp},
        {Qt::Key_Up, Qt::ControlModifier, true, moveItemUp},
        {Qt::Key_J, Qt::ControlModifier, true, moveItemDown},
        {Qt::Key_Down, Qt::ControlModifier, true, moveItemDown},
        {Qt::Key_Up, Qt::NoModifier, false, selectPreviousRow},
        {Qt::Key_K, Qt::NoModifier, false, selectPreviousRow},
        {Qt::Key_Down, Qt::NoModifier, false, selectNextRow},
        {Qt::Key_J, Qt::NoModifier, false, selectNextRow},
        {Qt::Key_Return, Qt::NoModifier, false, editSelectedItem},
        {Qt::Key_Enter, Qt::NoModifier, false, editSelectedItem},
        {Qt::Key_Space, Qt::NoModifier, false, toggleCompletion},
        {Qt::Key_Backspace, Qt::NoModifier, false, deleteSelectedItem},
        {Qt::Key_Delete, Qt::NoModifier, false, deleteSelectedItem},
        {Qt::Key_T, Qt::NoModifier, false, moveToNextOrPending},
        {Qt::Key_L, Qt::ShiftModifier, false, openLink},
        {Qt::Key_N, Qt::NoModifier, false, newItem},
        {Qt::Key_N, Qt::ShiftModifier, false, newItemFromClipboard},
        {Qt::Key_H, Qt::NoModifier, false, selectPreviousTab},
        {Qt::Key_L, Qt::NoModifier, false, selectNextTab},
        {Qt::Key_Question, Qt::ShiftModifier, false, toggleKeyboardControls, true},
    };
    return table;
}

// Of the entries a press matches, the one naming the most modifiers: Shift+N is not N.
std::optional<Entry> entryFor(int key, Qt::KeyboardModifiers modifiers) {
    modifiers &= readModifiers;
    std::optional<Entry> found;
    for (const Entry& entry : entries()) {
        if (matches(entry, key, modifiers) && (!found || std::popcount(uint(entry.modifiers.toInt())) >
                                                             std::popcount(uint(found->modifiers.toInt()))))
            found = entry;
    }
    return found;
}

QKeySequence shortcut(PanelCommand command) {
    for (const Entry& entry : entries()) {
        if (entry.command != command)
            continue;
        const Qt::KeyboardModifiers named =
            isShiftedSymbol(entry) ? entry.modifiers & ~Qt::ShiftModifier : entry.modifiers;
        return QKeySequence(QKeyCombination(named, entry.key));
    }
    return {};
}

} // namespace PanelKeyMap
