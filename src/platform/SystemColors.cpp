/*
 * Maps each accent colour to a fixed RGB value, one for light appearance and one for dark.
 */
#include "platform/SystemColors.h"

QColor systemColor(SystemColor color, bool darkAppearance) {
    switch (color) {
    case SystemColor::red:
        return darkAppearance ? QColor(255, 69, 58) : QColor(255, 59, 48);
    case SystemColor::green:
        return darkAppearance ? QColor(48, 209, 88) : QColor(52, 199, 89);
    case SystemColor::teal:
        return darkAppearance ? QColor(64, 200, 224) : QColor(48, 176, 199);
    case SystemColor::blue:
        return darkAppearance ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case SystemColor::indigo:
        return darkAppearance ? QColor(94, 92, 230) : QColor(88, 86, 214);
    case SystemColor::purple:
        return darkAppearance ? QColor(191, 90, 242) : QColor(175, 82, 222);
    }
    // Every enumerator returns above, so reaching this line needs a value cast from outside the
    // enum, which is undefined behaviour.
    Q_UNREACHABLE();
}
