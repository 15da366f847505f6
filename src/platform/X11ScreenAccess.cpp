/*
 * Gives no reason on the xcb platform. Elsewhere it says X11 is needed and adds the stored reason
 * when one was given.
 */
#include "platform/X11ScreenAccess.h"

#include <QGuiApplication>

std::optional<QString> X11ScreenAccess::unavailableReason() const {
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        return std::nullopt;
    if (m_whyNoOtherWay.isEmpty())
        return QStringLiteral("Capturing screen text needs an X11 session.");
    return QStringLiteral("Capturing screen text needs an X11 session: %1").arg(m_whyNoOtherWay);
}
