/*
 * Holds the program's one table of keys and answers lookups against it. A press is matched by key,
 * scope and modifiers; when several entries match, the one naming the most modifiers wins. Menu
 * shortcuts and key names are built from the same entries, with shifted symbols and Backtab
 * rewritten to the form menus show. The table is built on first use and kept for the program's
 * life.
 */
#include "panel/PanelKeyMap.h"

#include <bit>
#include <optional>

namespace PanelKeyMap {

namespace {

// Only these four modifiers take part in matching; any others, the keypad flag among them, are
// masked off before lookup.
constexpr Qt::KeyboardModifiers readModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// A non-exact entry needs Control to agree exactly and its own modifiers to be held, with extra
// Shift, Alt or Meta allowed. So the plain J entry matches Shift+J but not Ctrl+J, which only the
// Ctrl+J entry matches.
bool matches(const Entry& entry, int key, Qt::KeyboardModifiers modifiers) {
    if (entry.key != key)
        return false;
    if (entry.exact)
        return modifiers == entry.modifiers;
    return (modifiers & Qt::ControlModifier) == (entry.modifiers & Qt::ControlModifier) &&
           (modifiers & entry.modifiers) == entry.modifiers;
}

// Window entries always act; list entries act only outside text entry, text-entry entries only
// inside it.
bool actsIn(const Entry& entry, bool isTextEntry) {
    return entry.scope == Scope::window || (entry.scope == Scope::textEntry) == isTextEntry;
}

// A symbol typed with Shift is named by its character alone, as menus show it.
bool isShiftedSymbol(const Entry& entry) {
    // Keys below Escape are the printable ones. Letters keep their Shift, so Shift+N stays Shift+N
    // while Shift+? is named ?.
    const bool letter = entry.key >= Qt::Key_A && entry.key <= Qt::Key_Z;
    return (entry.modifiers & Qt::ShiftModifier) && !letter && entry.key < Qt::Key_Escape;
}

// The key as a menu names it. Shift+Tab arrives as Backtab, and shortcuts written with Tab match it.
QKeySequence sequence(const Entry& entry) {
    const Qt::KeyboardModifiers named =
        isShiftedSymbol(entry) ? entry.modifiers & ~Qt::ShiftModifier : entry.modifiers;
    // The Ctrl+Shift+Backtab entry therefore reads as Ctrl+Shift+Tab.
    return QKeySequence(QKeyCombination(named, entry.key == Qt::Key_Backtab ? Qt::Key_Tab : entry.key));
}

} // namespace

const QList<Entry>& entries() {
    using enum PanelCommand;
    using enum Scope;
    // Order matters. shortcut takes a command's first entry, so moveItemUp shows Ctrl+K and
    // focusSearchField shows /. entryFor keeps the earlier of two matches naming as many
    // modifiers.
    static const QList<Entry> table = {
        {Qt::Key_N, Qt::ControlModifier, window, newFile},
        {Qt::Key_O, Qt::ControlModifier, window, open},
        {Qt::Key_W, Qt::ControlModifier, window, close},
        {Qt::Key_Q, Qt::ControlModifier, window, quit},
        {Qt::Key_Comma, Qt::ControlModifier, window, showSettings},
        {Qt::Key_Z, Qt::ControlModifier, window, undo},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, window, redo},
        {Qt::Key_A, Qt::ControlModifier, window, selectAll},
        {Qt::Key_X, Qt::ControlModifier, window, cut},
        {Qt::Key_C, Qt::ControlModifier, window, copy},
        {Qt::Key_V, Qt::ControlModifier, window, paste},
        {Qt::Key_Slash, Qt::NoModifier, list, focusSearchField},
        {Qt::Key_F, Qt::ControlModifier, window, focusSearchField},
        {Qt::Key_K, Qt::ControlModifier, window, moveItemUp},
        {Qt::Key_Up, Qt::ControlModifier, window, moveItemUp},
        {Qt::Key_J, Qt::ControlModifier, window, moveItemDown},
        {Qt::Key_Down, Qt::ControlModifier, window, moveItemDown},
        {Qt::Key_K, Qt::NoModifier, list, selectPreviousRow},
        {Qt::Key_Up, Qt::NoModifier, list, selectPreviousRow},
        {Qt::Key_J, Qt::NoModifier, list, selectNextRow},
        {Qt::Key_Down, Qt::NoModifier, list, selectNextRow},
        {Qt::Key_Return, Qt::NoModifier, list, editSelectedItem},
        {Qt::Key_Enter, Qt::NoModifier, list, editSelectedItem},
        {Qt::Key_Space, Qt::NoModifier, list, toggleCompletion},
        {Qt::Key_Backspace, Qt::NoModifier, list, deleteSelectedItem},
        {Qt::Key_Delete, Qt::NoModifier, list, deleteSelectedItem},
        {Qt::Key_T, Qt::NoModifier, list, moveToNextOrPending},
        {Qt::Key_L, Qt::ShiftModifier, list, openLink},
        {Qt::Key_N, Qt::NoModifier, list, newItem},
        {Qt::Key_N, Qt::ShiftModifier, list, newItemFromClipboard},
        {Qt::Key_H, Qt::NoModifier, list, selectPreviousTab},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, window, selectPreviousTab},
        {Qt::Key_PageUp, Qt::ControlModifier, window, selectPreviousTab},
        {Qt::Key_L, Qt::NoModifier, list, selectNextTab},
        {Qt::Key_Tab, Qt::ControlModifier, window, selectNextTab},
        {Qt::Key_PageDown, Qt::ControlModifier, window, selectNextTab},
        {Qt::Key_Question, Qt::ShiftModifier, list, toggleKeyboardControls, true},
        // Alt is the line-break modifier of other desktops' editors; it breaks the line here too.
        {Qt::Key_Return, Qt::ShiftModifier, textEntry, breakLine},
        {Qt::Key_Enter, Qt::ShiftModifier, textEntry, breakLine},
        {Qt::Key_Return, Qt::AltModifier, textEntry, breakLine},
        {Qt::Key_Enter, Qt::AltModifier, textEntry, breakLine},
        {Qt::Key_Return, Qt::NoModifier, textEntry, submitText},
        {Qt::Key_Enter, Qt::NoModifier, textEntry, submitText},
        {Qt::Key_Return, Qt::ControlModifier, textEntry, submitText},
        {Qt::Key_Enter, Qt::ControlModifier, textEntry, submitText},
        {Qt::Key_Escape, Qt::NoModifier, textEntry, cancelTextEntry},
    };
    return table;
}

// Of the entries a press matches, the one naming the most modifiers: Shift+N is not N.
std::optional<Entry> entryFor(int key, Qt::KeyboardModifiers modifiers, bool isTextEntry) {
    // With text entry off, Shift+N matches both N entries; Shift+N names one modifier against
    // none, so newItemFromClipboard wins. In text entry, Shift+Return also matches the plain
    // Return entry, but breakLine names Shift and wins.
    modifiers &= readModifiers;
    std::optional<Entry> found;
    for (const Entry& entry : entries()) {
        if (actsIn(entry, isTextEntry) && matches(entry, key, modifiers) &&
            (!found ||
             std::popcount(uint(entry.modifiers.toInt())) > std::popcount(uint(found->modifiers.toInt()))))
            found = entry;
    }
    return found;
}

// A command with no entry gets an empty sequence.
QKeySequence shortcut(PanelCommand command) {
    for (const Entry& entry : entries()) {
        if (entry.command == command)
            return sequence(entry);
    }
    return {};
}

// The part after the last plus sign is replaced by an arrow, keeping any modifier prefix. Ctrl+Up
// becomes Ctrl+↑, and Up alone, having no plus, becomes ↑.
QString keyName(const Entry& entry) {
    QString name = sequence(entry).toString(QKeySequence::NativeText);
    if (entry.key == Qt::Key_Up || entry.key == Qt::Key_Down)
        name = name.section(u'+', 0, -2, QString::SectionIncludeTrailingSep) +
               (entry.key == Qt::Key_Up ? u'↑' : u'↓');
    return name;
}

// Entries are gathered in table order, so selectNextTab gets both Ctrl+Tab and Ctrl+PageDown.
QList<QKeySequence> controlShortcuts(PanelCommand command) {
    QList<QKeySequence> sequences;
    for (const Entry& entry : entries()) {
        if (entry.command == command && (entry.modifiers & Qt::ControlModifier))
            sequences.append(sequence(entry));
    }
    return sequences;
}

} // namespace PanelKeyMap
