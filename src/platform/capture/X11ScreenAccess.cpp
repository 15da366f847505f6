#include "platform/capture/X11ScreenAccess.h"

#include <QGuiApplication>

std::optional<QString> X11ScreenAccess::unavailableReason() const {
    // Under XWayland (a reason given for a Wayland session) the X server shows only the X clients' windows.
    if (!m_whyNoOtherWay.isEmpty())
        return QStringLiteral("Capturing screen text needs an X11 session: %1").arg(m_whyNoOtherWay);
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        return std::nullopt;
    return QStringLiteral("Capturing screen text needs an X11 session.");
}
