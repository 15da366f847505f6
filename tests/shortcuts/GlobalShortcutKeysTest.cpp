// The one table between stored key codes, Qt keys and X11 keysyms, the modifier flags, and display texts.
#include "ShortcutPrinters.h"
#include "platform/shortcuts/GlobalShortcut.h"
#include "support/QtPrinters.h"

#include <QKeySequence>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <set>

namespace {

// Short names for the stored modifier flags, so the cases below read as combinations such as
// control | shift.
constexpr int control = CarbonModifier::control;
constexpr int option = CarbonModifier::option;
constexpr int command = CarbonModifier::command;
constexpr int shift = CarbonModifier::shift;

// One row of the key table: the stored key code, the Qt key it reads as, and the X11 keysym
// grabbed for it; keypad marks rows whose Qt form carries Qt::KeypadModifier.
struct KeyCase {
    int carbonKeyCode;
    Qt::Key qtKey;
    quint32 keysym;
    bool keypad = false;
};

// Each row is checked in three directions with no modifiers: stored code to Qt combination, Qt
// combination back to stored code, and stored code to keysym.
TEST(GlobalShortcutKeys, TranslatesKeysBothWays) {
    // Stored codes are not in key order: 22 is 6 and 23 is 5, and keypad 5 (87) shares Qt::Key_5
    // with the main block's 18, told apart only by the keypad flag.
    const KeyCase cases[] = {
        {0, Qt::Key_A, XK_a},
        {1, Qt::Key_S, XK_s},
        {6, Qt::Key_Z, XK_z},
        {16, Qt::Key_Y, XK_y},
        {18, Qt::Key_1, XK_1},
        {22, Qt::Key_6, XK_6},
        {23, Qt::Key_5, XK_5},
        {29, Qt::Key_0, XK_0},
        {27, Qt::Key_Minus, XK_minus},
        {33, Qt::Key_BracketLeft, XK_bracketleft},
        {42, Qt::Key_Backslash, XK_backslash},
        {44, Qt::Key_Slash, XK_slash},
        {50, Qt::Key_QuoteLeft, XK_grave},
        {36, Qt::Key_Return, XK_Return},
        {48, Qt::Key_Tab, XK_Tab},
        {49, Qt::Key_Space, XK_space},
        {51, Qt::Key_Backspace, XK_BackSpace},
        {53, Qt::Key_Escape, XK_Escape},
        {117, Qt::Key_Delete, XK_Delete},
        {116, Qt::Key_PageUp, XK_Prior},
        {123, Qt::Key_Left, XK_Left},
        {124, Qt::Key_Right, XK_Right},
        {125, Qt::Key_Down, XK_Down},
        {126, Qt::Key_Up, XK_Up},
        {122, Qt::Key_F1, XK_F1},
        {99, Qt::Key_F3, XK_F3},
        {111, Qt::Key_F12, XK_F12},
        {87, Qt::Key_5, XK_KP_5, true},
        {69, Qt::Key_Plus, XK_KP_Add, true},
        {76, Qt::Key_Enter, XK_KP_Enter, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.carbonKeyCode);
        // Keypad rows are expected with Qt::KeypadModifier set, so {87, 0} must come back as
        // Keypad+5 and not as plain 5.
        const QKeyCombination qt(c.keypad ? Qt::KeypadModifier : Qt::NoModifier, c.qtKey);
        EXPECT_EQ(qtKeyCombination({c.carbonKeyCode, 0}), qt);
        EXPECT_EQ(globalShortcutFromQt(qt), (GlobalShortcut{c.carbonKeyCode, 0}));
        EXPECT_EQ(x11KeysymForCarbonKeyCode(c.carbonKeyCode), c.keysym);
    }
}

// Qt reports the shifted symbol rather than the key, so Ctrl+Shift+! must map back to code 18, the
// 1 key, keeping the shift flag; Backtab, reported for Shift+Tab, maps to Tab's 48.
TEST(GlobalShortcutKeys, ShiftedSymbolsAndReportedVariantsFindTheirKey) {
    struct Case {
        QKeyCombination reported;
        GlobalShortcut expected;
    };
    const Case cases[] = {
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Exclam, {18, control | shift}},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Question, {44, control | shift}},
        {Qt::AltModifier | Qt::ShiftModifier | Qt::Key_AsciiTilde, {50, option | shift}},
        {Qt::AltModifier | Qt::ShiftModifier | Qt::Key_Underscore, {27, option | shift}},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Backtab, {48, control | shift}},
        // The same Qt key on the main block and on the keypad.
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Plus, {24, control | shift}},
        {Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus, {69, control}},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Asterisk, {28, control | shift}},
        {Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Asterisk, {67, control}},
        // Keys that exist only on one of them are found without the keypad flag being right.
        {Qt::ControlModifier | Qt::Key_Enter, {76, control}},
        {Qt::MetaModifier | Qt::KeypadModifier | Qt::Key_Home, {115, command}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.reported).toString().toStdString());
        EXPECT_EQ(globalShortcutFromQt(c.reported), c.expected);
    }
}

// Codes outside 0..127 and gaps inside that range give nullopt whatever the modifiers; Qt keys
// with no row, a bare modifier key such as Key_Control among them, give nullopt too.
TEST(GlobalShortcutKeys, KeysOutsideTheTableTranslateToNothing) {
    for (const int carbonKeyCode : {-1, 10, 52, 71, 127, 300}) {
        SCOPED_TRACE(carbonKeyCode);
        EXPECT_EQ(qtKeyCombination({carbonKeyCode, control}), std::nullopt);
        EXPECT_EQ(x11KeysymForCarbonKeyCode(carbonKeyCode), std::nullopt);
    }
    for (const Qt::Key key :
         {Qt::Key_unknown, Qt::Key_Eacute, Qt::Key_F25, Qt::Key_VolumeUp, Qt::Key_Control}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(globalShortcutFromQt(Qt::ControlModifier | key), std::nullopt);
    }
}

// Every letter and digit is there, and no two key codes claim the same key or keysym: a typo in the table
// would give a recorded key back as another one.
TEST(GlobalShortcutKeys, TableIsOneToOne) {
    // Letters and digits are contiguous ranges of Qt::Key that match their ASCII codes, so
    // char(key) prints the failing one.
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
        EXPECT_TRUE(globalShortcutFromQt(Qt::ControlModifier | Qt::Key(key))) << char(key);
    for (int key = Qt::Key_0; key <= Qt::Key_9; ++key)
        EXPECT_TRUE(globalShortcutFromQt(Qt::ControlModifier | Qt::Key(key))) << char(key);

    std::set<quint32> keysyms;
    int mapped = 0;
    // The reverse check: each stored code from 0 to 127 that reads as a Qt key must come back as
    // itself and have a keysym no other code uses.
    for (int carbonKeyCode = 0; carbonKeyCode < 128; ++carbonKeyCode) {
        const auto qt = qtKeyCombination({carbonKeyCode, 0});
        if (!qt)
            continue;
        ++mapped;
        SCOPED_TRACE(carbonKeyCode);
        EXPECT_EQ(globalShortcutFromQt(*qt), (GlobalShortcut{carbonKeyCode, 0}));
        const auto keysym = x11KeysymForCarbonKeyCode(carbonKeyCode);
        ASSERT_TRUE(keysym);
        EXPECT_TRUE(keysyms.insert(*keysym).second) << "keysym used twice: " << *keysym;
    }
    // More than 90 mapped codes keeps a nearly empty table from passing the one-to-one checks.
    EXPECT_GT(mapped, 90);
}

// Each case pairs stored flags with Qt flags, the X11 core mask bits and whether the shortcut
// counts as system-wide.
TEST(GlobalShortcutModifiers, TranslateBothWays) {
    struct Case {
        int carbon;
        Qt::KeyboardModifiers qt;
        quint16 x11;
        bool systemWide;
    };
    // Shift alone is not system-wide; each set with Ctrl, Alt or Super is. Mask bits add up:
    // command | shift gives 0x40 + 0x01 = 0x41, and all four give 0x01 + 0x04 + 0x08 + 0x40 =
    // 0x4d.
    const Case cases[] = {
        {0, Qt::NoModifier, 0, false},
        {shift, Qt::ShiftModifier, 0x01, false},
        {control, Qt::ControlModifier, 0x04, true},
        {option, Qt::AltModifier, 0x08, true},
        {command, Qt::MetaModifier, 0x40, true},
        {control | option, Qt::ControlModifier | Qt::AltModifier, 0x0c, true},
        {command | shift, Qt::MetaModifier | Qt::ShiftModifier, 0x41, true},
        {control | option | command | shift,
         Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier, 0x4d, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carbon);
        EXPECT_EQ(qtModifiersForCarbon(c.carbon), c.qt);
        EXPECT_EQ(carbonModifiersForQt(c.qt), c.carbon);
        EXPECT_EQ(x11ModifierMask(c.carbon), c.x11);
        // Key code 49 is Space; only the modifier part decides the answer here.
        EXPECT_EQ(hasSystemWideModifier({49, c.carbon}), c.systemWide);
    }
}

TEST(GlobalShortcutModifiers, IgnoreFlagsThatAreNoModifier) {
    // 1024 is the Caps Lock flag of the stored form; the keypad and group flags are Qt's own.
    EXPECT_EQ(qtModifiersForCarbon(control | 1024), Qt::ControlModifier);
    // The Caps Lock flag adds no bit to the X11 mask either, leaving control's 0x04.
    EXPECT_EQ(x11ModifierMask(control | 1024), 0x04);
    // Qt's keypad and group flags are dropped, leaving option for the Alt flag alone.
    EXPECT_EQ(carbonModifiersForQt(Qt::AltModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier), option);
}

// The bits for Alt and Super come from the server's modifier map: with Alt on 0x20 and Super on
// 0x80, option | command | control gives 0x20 + 0x80 + 0x04 = 0xa4.
TEST(GlobalShortcutModifiers, FollowTheServersModifierMap) {
    const X11ModifierMasks elsewhere{.shift = 0x01, .control = 0x04, .alt = 0x20, .super = 0x80};
    EXPECT_EQ(x11ModifierMask(option | command | control, elsewhere), 0xa4);
}

// The text puts Super first, then Ctrl, Alt and Shift; a code with no Qt key shows as "Key" and
// its number, keypad keys get "Num+", and no shortcut shows "Not set".
TEST(GlobalShortcutDisplayText, ShowsTheCombination) {
    const std::pair<std::optional<GlobalShortcut>, QString> cases[] = {
        {GlobalShortcut{49, control | option}, "Ctrl+Alt+Space"},
        {GlobalShortcut{1, control | option}, "Ctrl+Alt+S"},
        {GlobalShortcut{18, control | shift}, "Ctrl+Shift+1"},
        // Super, as the recorder's hints say, where Qt says Meta.
        {GlobalShortcut{122, command}, "Super+F1"},
        {GlobalShortcut{111, command | control | option | shift}, "Super+Ctrl+Alt+Shift+F12"},
        {GlobalShortcut{10, command}, "Super+Key 10"},
        {GlobalShortcut{87, control}, "Ctrl+Num+5"},
        {GlobalShortcut{10, control | option}, "Ctrl+Alt+Key 10"},
        {std::nullopt, "Not set"},
    };
    for (const auto& [shortcut, text] : cases)
        EXPECT_EQ(globalShortcutDisplayText(shortcut), text);
}

} // namespace
