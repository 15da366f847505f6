#pragma once

#include "platform/shortcuts/GlobalShortcut.h"

#include <ostream>

// Readable shortcuts in test failure messages.
inline void PrintTo(const GlobalShortcut& shortcut, std::ostream* out) {
    *out << "{key code " << shortcut.carbonKeyCode << ", modifiers " << shortcut.carbonModifiers << '}';
}
