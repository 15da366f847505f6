#include "platform/session/SessionBackends.h"

#include "platform/PortalRequest.h"
#include "platform/capture/PortalScreenAccess.h"
#include "platform/capture/PortalScreenshotter.h"
#include "platform/capture/QtScreenshotter.h"
#include "platform/capture/X11ScreenAccess.h"
#include "platform/shortcuts/PortalGlobalShortcuts.h"
#include "platform/shortcuts/X11GlobalShortcuts.h"

#include <QGuiApplication>

SessionBackends::SessionBackends(const QDBusConnection& bus) : m_bus(bus), m_wayland(isWaylandSession()) {
    if (!m_wayland)
        return;
    const auto shortcuts = PortalRequest::interfaceVersion(m_bus, PortalGlobalShortcuts::interface);
    m_shortcutsPortal = shortcuts && *shortcuts >= globalShortcutsPortalVersion;
    // Version 2 is the first that takes `interactive`: older ones might not leave the choice to the program.
    const auto screenshot = PortalRequest::interfaceVersion(m_bus, PortalScreenshotter::interface);
    m_screenshotPortal = screenshot && *screenshot >= screenshotPortalVersion;
}

bool SessionBackends::isWaylandSession() {
    if (QGuiApplication::platformName() == QStringLiteral("wayland"))
        return true;
    // Run through XWayland (QT_QPA_PLATFORM=xcb) the program still gets no keys nor pixels of other windows.
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland") &&
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

std::unique_ptr<GlobalShortcuts>
SessionBackends::makeGlobalShortcuts(QSettings& settings, Scheduler& scheduler,
                                     const QHash<QString, QString>& descriptions) const {
    if (m_shortcutsPortal)
        return std::make_unique<PortalGlobalShortcuts>(settings, m_bus, scheduler, descriptions);
    if (m_wayland)
        return std::make_unique<X11GlobalShortcuts>(
            settings, nullptr, QStringLiteral("this desktop offers no global-shortcut portal."));
    return std::make_unique<X11GlobalShortcuts>(settings);
}

SessionBackends::ScreenCapture SessionBackends::makeScreenCapture() const {
    if (m_screenshotPortal) {
        auto screenshotter = std::make_unique<PortalScreenshotter>(m_bus);
        ScreenSnapshotSource* snapshots = screenshotter.get();
        return {std::make_unique<PortalScreenAccess>(), std::move(screenshotter), snapshots};
    }
    auto access =
        m_wayland
            ? std::make_unique<X11ScreenAccess>(QStringLiteral("this desktop offers no screenshot portal."))
            : std::make_unique<X11ScreenAccess>();
    return {std::move(access), std::make_unique<QtScreenshotter>(), nullptr};
}
