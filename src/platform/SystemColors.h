#pragma once

#include <QColor>

// The accent colours a document can take, as the desktop's system colours in light and dark appearance.
enum class SystemColor { red, green, teal, blue, indigo, purple };

QColor systemColor(SystemColor color, bool darkAppearance);
