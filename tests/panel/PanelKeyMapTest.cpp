// Which command a key press stands for, and the shortcuts the menus show for them.
#include "panel/PanelKeyMap.h"

#include "panel/PanelCommandTable.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Short names for the modifier sets so the table below reads as key plus modifiers.
constexpr Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                alt = Qt::AltModifier;

// A held Shift or Alt keeps a key's command unless another entry names it; Control never does.
TEST(PanelKeyMapTest, APressStandsForTheEntryNamingMostOfItsModifiers) {
    using enum PanelCommand;
    // One press to check: the key, the modifiers held, the command it should stand for (or none),
    // and whether text entry is open.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<PanelCommand> expected;
        // Defaults to false, so a row without a fourth value checks the list's keys.
        bool isTextEntry = false;
    };
    // The same press can differ by context: Shift+Return expects breakLine while text is entered
    // but editSelectedItem otherwise, and plain Escape stands for nothing until text entry is
    // open.
    const Case cases[] = {
        {Qt::Key_N, none, newItem},
        {Qt::Key_N, shift, newItemFromClipboard},
        {Qt::Key_N, shift | alt, newItemFromClipboard},
        {Qt::Key_N, ctrl, newFile},
        {Qt::Key_N, ctrl | shift, newFile},
        {Qt::Key_L, none, selectNextTab},
        {Qt::Key_L, shift, openLink},
        {Qt::Key_Tab, ctrl, selectNextTab},
        {Qt::Key_Backtab, ctrl | shift, selectPreviousTab},
        {Qt::Key_PageDown, ctrl, selectNextTab},
        {Qt::Key_PageUp, ctrl, selectPreviousTab},
        {Qt::Key_Tab, none, std::nullopt},
        {Qt::Key_J, shift, selectNextRow},
        {Qt::Key_J, ctrl, moveItemDown},
        {Qt::Key_Up, alt, selectPreviousRow},
        {Qt::Key_Up, ctrl | shift, moveItemUp},
        {Qt::Key_Z, ctrl, undo},
        {Qt::Key_Z, ctrl | shift, redo},
        {Qt::Key_Z, none, std::nullopt},
        {Qt::Key_Enter, Qt::KeypadModifier, editSelectedItem},
        {Qt::Key_Question, shift, toggleKeyboardControls},
        {Qt::Key_Question, shift | alt, std::nullopt},
        {Qt::Key_Question, none, std::nullopt},
        {Qt::Key_Escape, none, std::nullopt},
        // While text is entered: the window's keys and the editor's own, never the list's.
        {Qt::Key_N, none, std::nullopt, true},
        {Qt::Key_Z, ctrl, undo, true},
        {Qt::Key_Tab, ctrl, selectNextTab, true},
        {Qt::Key_Return, none, submitText, true},
        {Qt::Key_Return, ctrl, submitText, true},
        {Qt::Key_Return, shift, breakLine, true},
        {Qt::Key_Enter, alt, breakLine, true},
        {Qt::Key_Return, shift, editSelectedItem},
        {Qt::Key_Escape, none, cancelTextEntry, true},
    };
    for (const Case& c : cases) {
        // entryFor may find no entry; only the found entry's command is compared, so a miss must
        // match an expected nullopt.
        const auto entry = PanelKeyMap::entryFor(c.key, c.modifiers, c.isTextEntry);
        // The streamed key sequence names the failing press in the message, for example
        // Ctrl+Shift+Z.
        EXPECT_EQ(entry ? std::optional(entry->command) : std::nullopt, c.expected)
            << QKeySequence(QKeyCombination(c.modifiers, Qt::Key(c.key))).toString().toStdString();
    }
}

TEST(PanelKeyMapTest, MenusShowACommandsFirstKeyAndAShiftedSymbolAsItsCharacter) {
    // Ctrl+Shift+Up also stands for moveItemUp, but the menu shows only Ctrl+K, the command's
    // first key.
    EXPECT_EQ(PanelKeyMap::shortcut(PanelCommand::moveItemUp), QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(PanelKeyMap::shortcut(PanelCommand::redo), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(PanelKeyMap::shortcut(PanelCommand::openLink), QKeySequence(Qt::SHIFT | Qt::Key_L));
    // The command is pressed as Shift with the question mark, yet the menu shows the bare "?"
    // character rather than Shift plus a key.
    EXPECT_EQ(PanelKeyMap::shortcut(PanelCommand::toggleKeyboardControls), QKeySequence(QStringLiteral("?")));
    // controlShortcuts gives every key of the command in order; the reverse tab is spelled
    // Ctrl+Shift+Tab here although the press arrives as Backtab.
    EXPECT_EQ(PanelKeyMap::controlShortcuts(PanelCommand::selectPreviousTab),
              QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                   QKeySequence(Qt::CTRL | Qt::Key_PageUp)}));
}

// The keyboard-controls panel lists every command a window's keys carry out; the application's own
// are the menus' to show.
TEST(PanelKeyMapTest, TheReferenceListsEveryCommandOfTheWindows) {
    using enum PanelCommand;
    // These commands are carried out by keys but left out of the expected set, since the menus
    // show them.
    const QSet<PanelCommand> menusOwn = {newFile, open, close, quit, showSettings};
    // Gathered as a list and turned into a set at the end, so a command listed in several sections
    // counts once.
    QList<PanelCommand> listed;
    for (const auto& section : PanelCommandTable::reference()) {
        for (const auto& row : section.rows)
            listed.append(row.command);
    }
    QSet<PanelCommand> expected;
    for (const PanelKeyMap::Entry& entry : PanelKeyMap::entries()) {
        if (!menusOwn.contains(entry.command))
            expected.insert(entry.command);
    }
    // The sets must be equal: a command the panel lists without a key fails just as a keyed
    // command the panel omits does.
    EXPECT_EQ(QSet<PanelCommand>(listed.begin(), listed.end()), expected);
}

} // namespace
