#pragma once

#include <QKeyCombination>
#include <QString>
#include <QtGlobal>
#include <optional>

// Modifier flags of the stored key-code form ("carbonModifiers"). They name the keys of the keyboard the form
// was defined on; here control is Ctrl, option is Alt, command is Super (Qt's Meta) and shift is Shift.
namespace CarbonModifier {
inline constexpr int command = 256;
inline constexpr int shift = 512;
inline constexpr int option = 2048;
inline constexpr int control = 4096;
} // namespace CarbonModifier

// A system-wide key combination in its stored form: the key code the key has on a US layout of that keyboard
// and the modifier flags above. Other bits of the flags are kept but mean nothing.
struct GlobalShortcut {
    int carbonKeyCode = 0;
    int carbonModifiers = 0;

    friend bool operator==(const GlobalShortcut&, const GlobalShortcut&) = default;
};

// X11 modifier masks of the four modifiers. Alt and Super sit on Mod1 and Mod4 on nearly every server; the
// facility reads the server's modifier map and passes what it found.
struct X11ModifierMasks {
    quint16 shift = 0x01;
    quint16 control = 0x04;
    quint16 alt = 0x08;
    quint16 super = 0x40;
};

// The Qt key of a stored key code (with Qt::KeypadModifier for the keypad) and the modifiers of the flags;
// none when the key code is not one of the table.
std::optional<QKeyCombination> qtKeyCombination(const GlobalShortcut& shortcut);

// The stored form of a key as Qt reports it. Shifted symbols of the US layout ("!" for Shift+1) give the key
// code of their key. None when the key is not one of the table.
std::optional<GlobalShortcut> globalShortcutFromQt(QKeyCombination combination);

// The X11 keysym a stored key code stands for; none when the key code is not one of the table.
std::optional<quint32> x11KeysymForCarbonKeyCode(int carbonKeyCode);

Qt::KeyboardModifiers qtModifiersForCarbon(int carbonModifiers);
int carbonModifiersForQt(Qt::KeyboardModifiers modifiers);
quint16 x11ModifierMask(int carbonModifiers, const X11ModifierMasks& masks = {});

// A key grabbed system-wide without Ctrl, Alt or Super would steal ordinary typing.
bool hasSystemWideModifier(const GlobalShortcut& shortcut);

// What the user reads for modifiers, "Super+Ctrl+", in the order and spelling of the display text below;
// empty for none.
QString globalShortcutModifiersText(Qt::KeyboardModifiers modifiers);

// What the user reads for a shortcut, "Ctrl+Alt+Space", with Super for the key Qt calls Meta; "Not set" for
// none.
QString globalShortcutDisplayText(const std::optional<GlobalShortcut>& shortcut);
