/*
 * Converts shortcuts between the stored key-code form, Qt key combinations, X11 keysyms and
 * modifier masks, and builds the text the user reads. Keys go through one table searched linearly,
 * either by stored key code or by Qt key and keypad flag. Modifiers go through a second table of
 * four rows that each converter walks. A key outside the table gives none from every conversion,
 * while the display text still shows its stored code.
 */
#include "platform/shortcuts/GlobalShortcut.h"

#include <QKeySequence>
#include <X11/keysym.h>
#include <array>

namespace {

// One row per key of the US layout that a stored shortcut can name. The keysym is the unshifted symbol of
// the key, so the grab follows the user's layout by symbol; `shifted` is what Qt reports with Shift held.
struct KeyRow {
    int carbonKeyCode;
    Qt::Key qtKey;
    quint32 keysym;
    // Key_unknown marks a key with no shifted symbol here. rowForQtKey rejects Key_unknown before
    // searching, so this value never matches.
    Qt::Key shifted = Qt::Key_unknown;
    // Set on keypad rows, whose qtKey also appears on a main-keyboard row (Key_0, Key_Minus) or as
    // a shifted symbol (Key_Plus, Key_Asterisk). qtKeyCombination turns the flag into
    // Qt::KeypadModifier.
    bool keypad = false;
};

// rowForCarbonKeyCode returns the first row with a code, so a later row with the same code could
// never be reached from a stored shortcut.
constexpr std::array keyTable{
    KeyRow{0, Qt::Key_A, XK_a},
    KeyRow{1, Qt::Key_S, XK_s},
    KeyRow{2, Qt::Key_D, XK_d},
    KeyRow{3, Qt::Key_F, XK_f},
    KeyRow{4, Qt::Key_H, XK_h},
    KeyRow{5, Qt::Key_G, XK_g},
    KeyRow{6, Qt::Key_Z, XK_z},
    KeyRow{7, Qt::Key_X, XK_x},
    KeyRow{8, Qt::Key_C, XK_c},
    KeyRow{9, Qt::Key_V, XK_v},
    KeyRow{11, Qt::Key_B, XK_b},
    KeyRow{12, Qt::Key_Q, XK_q},
    KeyRow{13, Qt::Key_W, XK_w},
    KeyRow{14, Qt::Key_E, XK_e},
    KeyRow{15, Qt::Key_R, XK_r},
    KeyRow{16, Qt::Key_Y, XK_y},
    KeyRow{17, Qt::Key_T, XK_t},
    KeyRow{18, Qt::Key_1, XK_1, Qt::Key_Exclam},
    KeyRow{19, Qt::Key_2, XK_2, Qt::Key_At},
    KeyRow{20, Qt::Key_3, XK_3, Qt::Key_NumberSign},
    KeyRow{21, Qt::Key_4, XK_4, Qt::Key_Dollar},
    KeyRow{22, Qt::Key_6, XK_6, Qt::Key_AsciiCircum},
    KeyRow{23, Qt::Key_5, XK_5, Qt::Key_Percent},
    KeyRow{24, Qt::Key_Equal, XK_equal, Qt::Key_Plus},
    KeyRow{25, Qt::Key_9, XK_9, Qt::Key_ParenLeft},
    KeyRow{26, Qt::Key_7, XK_7, Qt::Key_Ampersand},
    KeyRow{27, Qt::Key_Minus, XK_minus, Qt::Key_Underscore},
    KeyRow{28, Qt::Key_8, XK_8, Qt::Key_Asterisk},
    KeyRow{29, Qt::Key_0, XK_0, Qt::Key_ParenRight},
    KeyRow{30, Qt::Key_BracketRight, XK_bracketright, Qt::Key_BraceRight},
    KeyRow{31, Qt::Key_O, XK_o},
    KeyRow{32, Qt::Key_U, XK_u},
    KeyRow{33, Qt::Key_BracketLeft, XK_bracketleft, Qt::Key_BraceLeft},
    KeyRow{34, Qt::Key_I, XK_i},
    KeyRow{35, Qt::Key_P, XK_p},
    KeyRow{36, Qt::Key_Return, XK_Return},
    KeyRow{37, Qt::Key_L, XK_l},
    KeyRow{38, Qt::Key_J, XK_j},
    KeyRow{39, Qt::Key_Apostrophe, XK_apostrophe, Qt::Key_QuoteDbl},
    KeyRow{40, Qt::Key_K, XK_k},
    KeyRow{41, Qt::Key_Semicolon, XK_semicolon, Qt::Key_Colon},
    KeyRow{42, Qt::Key_Backslash, XK_backslash, Qt::Key_Bar},
    KeyRow{43, Qt::Key_Comma, XK_comma, Qt::Key_Less},
    KeyRow{44, Qt::Key_Slash, XK_slash, Qt::Key_Question},
    KeyRow{45, Qt::Key_N, XK_n},
    KeyRow{46, Qt::Key_M, XK_m},
    KeyRow{47, Qt::Key_Period, XK_period, Qt::Key_Greater},
    KeyRow{48, Qt::Key_Tab, XK_Tab, Qt::Key_Backtab},
    KeyRow{49, Qt::Key_Space, XK_space},
    KeyRow{50, Qt::Key_QuoteLeft, XK_grave, Qt::Key_AsciiTilde},
    KeyRow{51, Qt::Key_Backspace, XK_BackSpace},
    KeyRow{53, Qt::Key_Escape, XK_Escape},
    KeyRow{65, Qt::Key_Period, XK_KP_Decimal, Qt::Key_unknown, true},
    KeyRow{67, Qt::Key_Asterisk, XK_KP_Multiply, Qt::Key_unknown, true},
    KeyRow{69, Qt::Key_Plus, XK_KP_Add, Qt::Key_unknown, true},
    KeyRow{75, Qt::Key_Slash, XK_KP_Divide, Qt::Key_unknown, true},
    KeyRow{76, Qt::Key_Enter, XK_KP_Enter, Qt::Key_unknown, true},
    KeyRow{78, Qt::Key_Minus, XK_KP_Subtract, Qt::Key_unknown, true},
    KeyRow{81, Qt::Key_Equal, XK_KP_Equal, Qt::Key_unknown, true},
    KeyRow{82, Qt::Key_0, XK_KP_0, Qt::Key_unknown, true},
    KeyRow{83, Qt::Key_1, XK_KP_1, Qt::Key_unknown, true},
    KeyRow{84, Qt::Key_2, XK_KP_2, Qt::Key_unknown, true},
    KeyRow{85, Qt::Key_3, XK_KP_3, Qt::Key_unknown, true},
    KeyRow{86, Qt::Key_4, XK_KP_4, Qt::Key_unknown, true},
    KeyRow{87, Qt::Key_5, XK_KP_5, Qt::Key_unknown, true},
    KeyRow{88, Qt::Key_6, XK_KP_6, Qt::Key_unknown, true},
    KeyRow{89, Qt::Key_7, XK_KP_7, Qt::Key_unknown, true},
    KeyRow{91, Qt::Key_8, XK_KP_8, Qt::Key_unknown, true},
    KeyRow{92, Qt::Key_9, XK_KP_9, Qt::Key_unknown, true},
    KeyRow{122, Qt::Key_F1, XK_F1},
    KeyRow{120, Qt::Key_F2, XK_F2},
    KeyRow{99, Qt::Key_F3, XK_F3},
    KeyRow{118, Qt::Key_F4, XK_F4},
    KeyRow{96, Qt::Key_F5, XK_F5},
    KeyRow{97, Qt::Key_F6, XK_F6},
    KeyRow{98, Qt::Key_F7, XK_F7},
    KeyRow{100, Qt::Key_F8, XK_F8},
    KeyRow{101, Qt::Key_F9, XK_F9},
    KeyRow{109, Qt::Key_F10, XK_F10},
    KeyRow{103, Qt::Key_F11, XK_F11},
    KeyRow{111, Qt::Key_F12, XK_F12},
    KeyRow{105, Qt::Key_F13, XK_F13},
    KeyRow{107, Qt::Key_F14, XK_F14},
    KeyRow{113, Qt::Key_F15, XK_F15},
    KeyRow{106, Qt::Key_F16, XK_F16},
    KeyRow{64, Qt::Key_F17, XK_F17},
    KeyRow{79, Qt::Key_F18, XK_F18},
    KeyRow{80, Qt::Key_F19, XK_F19},
    KeyRow{90, Qt::Key_F20, XK_F20},
    // The Help key of that keyboard sits where PC keyboards have Insert.
    KeyRow{114, Qt::Key_Insert, XK_Insert},
    KeyRow{115, Qt::Key_Home, XK_Home},
    KeyRow{116, Qt::Key_PageUp, XK_Prior},
    KeyRow{117, Qt::Key_Delete, XK_Delete},
    KeyRow{119, Qt::Key_End, XK_End},
    KeyRow{121, Qt::Key_PageDown, XK_Next},
    KeyRow{123, Qt::Key_Left, XK_Left},
    KeyRow{124, Qt::Key_Right, XK_Right},
    KeyRow{125, Qt::Key_Down, XK_Down},
    KeyRow{126, Qt::Key_Up, XK_Up},
};

// A code absent from the table, such as 10, gives null, and each public lookup below turns that
// into none.
const KeyRow* rowForCarbonKeyCode(int carbonKeyCode) {
    for (const KeyRow& row : keyTable) {
        if (row.carbonKeyCode == carbonKeyCode)
            return &row;
    }
    return nullptr;
}

const KeyRow* rowForQtKey(Qt::Key key, bool keypad) {
    if (key == Qt::Key_unknown)
        return nullptr;
    // The keypad flag picks between the two "+" keys; a key Qt reports only one way is found either way.
    for (const bool wantKeypad : {keypad, !keypad}) {
        for (const KeyRow& row : keyTable) {
            if (row.keypad == wantKeypad && row.qtKey == key)
                return &row;
        }
        // Runs after the unshifted search of the same class, so a key that is some row's own key
        // is never taken for another key's shifted symbol.
        for (const KeyRow& row : keyTable) {
            if (row.keypad == wantKeypad && row.shifted == key)
                return &row;
        }
    }
    return nullptr;
}

} // namespace

// Example: {18, 4608} finds Qt::Key_1 and gives Ctrl+Shift+1. {82, 4096} is a keypad row, so it
// gives Ctrl and Qt::KeypadModifier with Qt::Key_0.
std::optional<QKeyCombination> qtKeyCombination(const GlobalShortcut& shortcut) {
    const KeyRow* row = rowForCarbonKeyCode(shortcut.carbonKeyCode);
    if (!row)
        return std::nullopt;
    Qt::KeyboardModifiers modifiers = qtModifiersForCarbon(shortcut.carbonModifiers);
    // The stored flags carry no keypad bit; only the row says a key is on the keypad.
    if (row->keypad)
        modifiers |= Qt::KeypadModifier;
    return QKeyCombination(modifiers, row->qtKey);
}

// Shift+1 arrives as Key_Exclam with Shift held. The shifted search maps it to key code 18, and
// Shift stays in the flags, giving {18, 512}, which qtKeyCombination reads back as Shift+1.
std::optional<GlobalShortcut> globalShortcutFromQt(QKeyCombination combination) {
    const KeyRow* row =
        rowForQtKey(combination.key(), combination.keyboardModifiers().testFlag(Qt::KeypadModifier));
    if (!row)
        return std::nullopt;
    // Qt::KeypadModifier has no row in modifierRows, so it is dropped here; the key code already
    // names the keypad key.
    return GlobalShortcut{row->carbonKeyCode, carbonModifiersForQt(combination.keyboardModifiers())};
}

std::optional<quint32> x11KeysymForCarbonKeyCode(int carbonKeyCode) {
    const KeyRow* row = rowForCarbonKeyCode(carbonKeyCode);
    if (!row)
        return std::nullopt;
    return row->keysym;
}

namespace {

// The one table of the modifiers: the stored flag, Qt's modifier and the X11 mask it stands for.
struct ModifierRow {
    int carbon;
    Qt::KeyboardModifier qt;
    // A pointer to member, so one row picks the field of whichever X11ModifierMasks is passed to
    // x11ModifierMask.
    quint16 X11ModifierMasks::*x11;
};

// The three converters below each walk these four rows, so a modifier added here is known to all
// of them. Flag bits without a row are ignored, and so are Qt modifiers other than these four.
constexpr ModifierRow modifierRows[] = {
    {CarbonModifier::control, Qt::ControlModifier, &X11ModifierMasks::control},
    {CarbonModifier::option, Qt::AltModifier, &X11ModifierMasks::alt},
    {CarbonModifier::command, Qt::MetaModifier, &X11ModifierMasks::super},
    {CarbonModifier::shift, Qt::ShiftModifier, &X11ModifierMasks::shift},
};

} // namespace

// Example: 4608 is 4096 | 512, giving Ctrl | Shift; 256 alone gives Meta.
Qt::KeyboardModifiers qtModifiersForCarbon(int carbonModifiers) {
    Qt::KeyboardModifiers modifiers;
    for (const ModifierRow& row : modifierRows) {
        if (carbonModifiers & row.carbon)
            modifiers |= row.qt;
    }
    return modifiers;
}

int carbonModifiersForQt(Qt::KeyboardModifiers modifiers) {
    int flags = 0;
    for (const ModifierRow& row : modifierRows) {
        if (modifiers & row.qt)
            flags |= row.carbon;
    }
    return flags;
}

// With the default masks, 4608 gives 0x04 | 0x01 = 0x05. Masks read from a server change only
// which bits each modifier sets.
quint16 x11ModifierMask(int carbonModifiers, const X11ModifierMasks& masks) {
    quint16 mask = 0;
    for (const ModifierRow& row : modifierRows) {
        if (carbonModifiers & row.carbon)
            mask |= masks.*row.x11;
    }
    return mask;
}

bool hasSystemWideModifier(const GlobalShortcut& shortcut) {
    // Shift alone (512), or no flags at all, gives false; any of 4096, 2048 or 256 gives true.
    return shortcut.carbonModifiers &
           (CarbonModifier::control | CarbonModifier::option | CarbonModifier::command);
}

QString globalShortcutModifiersText(Qt::KeyboardModifiers modifiers) {
    // Qt's own text says Meta, and puts it first.
    const QString others = QKeySequence(QKeyCombination(modifiers & ~Qt::MetaModifier, Qt::Key_A))
                               .toString(QKeySequence::NativeText)
                               .chopped(1);
    // So Ctrl | Meta reads Super+Ctrl+, with Super always first.
    return modifiers & Qt::MetaModifier ? QStringLiteral("Super+") + others : others;
}

QString globalShortcutDisplayText(const std::optional<GlobalShortcut>& shortcut) {
    if (!shortcut)
        return QStringLiteral("Not set");
    // Example: {49, 6144} is Ctrl | Alt with Space, and reads Ctrl+Alt+Space.
    if (const auto combination = qtKeyCombination(*shortcut))
        return globalShortcutModifiersText(combination->keyboardModifiers()) +
               QKeySequence(combination->key()).toString(QKeySequence::NativeText);
    // A stored key code outside the table still shows its modifiers, so the user sees what is stored.
    return globalShortcutModifiersText(qtModifiersForCarbon(shortcut->carbonModifiers)) +
           QStringLiteral("Key %1").arg(shortcut->carbonKeyCode);
}
