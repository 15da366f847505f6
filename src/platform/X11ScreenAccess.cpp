#include "platform/X11ScreenAccess.h"

#include <QGuiApplication>

std::optional<QString> X11ScreenAccess::unavailableReason() const {
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        return std::nullopt;
    return QStringLiteral("Capturing screen text needs an X11 session.");
}
