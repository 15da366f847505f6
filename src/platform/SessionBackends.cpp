/*
 * Decides once per session which global-shortcut backend to build. It uses the portal only on
 * Wayland, and only when the portal reports a recent enough version.
 */
#include "platform/SessionBackends.h"

#include "platform/PortalGlobalShortcuts.h"
#include "platform/PortalRequest.h"
#include "platform/X11GlobalShortcuts.h"

#include <QGuiApplication>

SessionBackends::SessionBackends(const QDBusConnection& bus) : m_bus(bus), m_wayland(isWaylandSession()) {
    if (!m_wayland)
        return;
    // An unset version, as when the portal does not answer, counts as no portal. Any version of at
    // least 1 selects the portal.
    const auto shortcuts = PortalRequest::interfaceVersion(m_bus, PortalGlobalShortcuts::interface);
    m_shortcutsPortal = shortcuts && *shortcuts >= globalShortcutsPortalVersion;
}

bool SessionBackends::isWaylandSession() {
    if (QGuiApplication::platformName() == QStringLiteral("wayland"))
        return true;
    // Run through XWayland (QT_QPA_PLATFORM=xcb) the program still gets no keys nor pixels of other windows.
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland") &&
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// The order matters: on Wayland with the portal the portal is used, otherwise X11 is used with the
// stated reason, and a plain X11 session gets the plain X11 backend.
std::unique_ptr<GlobalShortcuts>
SessionBackends::makeGlobalShortcuts(QSettings& settings, const QHash<QString, QString>& descriptions) const {
    if (m_shortcutsPortal)
        return std::make_unique<PortalGlobalShortcuts>(settings, m_bus, descriptions);
    if (m_wayland)
        return std::make_unique<X11GlobalShortcuts>(
            settings, nullptr, QStringLiteral("this desktop offers no global-shortcut portal."));
    return std::make_unique<X11GlobalShortcuts>(settings);
}
