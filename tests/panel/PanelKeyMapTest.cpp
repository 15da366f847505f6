// Which command a key press stands for, and the shortcuts the menus show for them.
#include "panel/PanelKeyMap.h"

#include <gtest/gtest.h>

namespace {

constexpr Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                alt = Qt::AltModifier;

// A held Shift or Alt keeps a key's command unless another entry names it; Control never does.
TEST(PanelKeyMapTest, APressStandsForTheEntryNamingMostOfItsModifiers) {
    using enum PanelCommand;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<PanelCommand> expected;
    };
    const Case cases[] = {
        {Qt::Key_N, none, newItem},
        {Qt::Key_N, shift, newItemFromClipboard},
        {Qt::Key_N, shift | alt, newItemFromClipboard},
        {Qt::Key_N, ctrl, newFile},
        {Qt::Key_N, ctrl | shift, newFile},
        {Qt::Key_L, none, selectNextTab},
        {Qt::Key_L, shift, openLink},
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
    };
    for (const Case& c : cases) {
        const auto entry = PanelKeyMap::entryFor(c.key, c.modifiers);
        EXPECT_EQ(entry ? std::optional(entry->command) : std::nullopt, c.expected)
            << QKeySequence(QKeyCombination(c.modifiers, Qt::Key(c.key))).toString().toStdString();
    }
}

TEST(PanelKeyMapTest, MenusShowACommandsFirstKeyAndAShiftedSymbolAsItsCharacter) {
    EXPECT_EQ(PanelKeyMap::shortcut(PanelCommand::moveItemUp), QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(PanelKeyMap::shortcut(PanelCommand::redo), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(PanelKeyMap::shortcut(PanelCommand::openLink), QKeySequence(Qt::SHIFT | Qt::Key_L));
    EXPECT_EQ(PanelKeyMap::shortcut(PanelCommand::toggleKeyboardControls), QKeySequence(QStringLiteral("?")));
}

} // namespace
