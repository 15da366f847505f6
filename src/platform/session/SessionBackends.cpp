/*
 * Picks the session's backends for global shortcuts and screen capture. On Wayland the constructor
 * makes a DesktopPortal that asks about the shortcut and screenshot interfaces. The factories then
 * hand out portal-backed pieces; otherwise they hand out X11 ones. The shortcut choice is put off
 * to a callback that reads the portal's reported version, so it can be made after the portal
 * answers.
 */
#include "platform/session/SessionBackends.h"

#include "platform/DesktopPortal.h"
#include "platform/capture/PortalScreenAccess.h"
#include "platform/capture/PortalScreenshotter.h"
#include "platform/capture/QtScreenshotter.h"
#include "platform/capture/X11ScreenAccess.h"
#include "platform/session/SessionGlobalShortcuts.h"
#include "platform/shortcuts/PortalGlobalShortcuts.h"
#include "platform/shortcuts/X11GlobalShortcuts.h"

#include <QGuiApplication>

SessionBackends::SessionBackends(Scheduler& scheduler, const QDBusConnection& bus)
    : m_scheduler(scheduler), m_bus(bus) {
    if (isWaylandSession())
        m_portal = std::make_unique<DesktopPortal>(
            m_bus, m_scheduler,
            QStringList{PortalGlobalShortcuts::interface, PortalScreenshotter::interface});
}

SessionBackends::~SessionBackends() = default;

// Either Qt runs natively on Wayland, or the session says Wayland and a Wayland display is set.
bool SessionBackends::isWaylandSession() {
    if (QGuiApplication::platformName() == QStringLiteral("wayland"))
        return true;
    // Run through XWayland (QT_QPA_PLATFORM=xcb) the program still gets no keys nor pixels of other windows.
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland") &&
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

std::unique_ptr<GlobalShortcuts>
SessionBackends::makeGlobalShortcuts(QSettings& settings, const QHash<QString, QString>& descriptions) const {
    if (!m_portal)
        return std::make_unique<X11GlobalShortcuts>(settings);
    DesktopPortal& portal = *m_portal;
    // settings, the scheduler and the portal are captured by reference, so all three must outlive
    // the returned shortcuts; descriptions and the bus are copied.
    return std::make_unique<SessionGlobalShortcuts>(
        settings, portal,
        [&settings, &scheduler = m_scheduler, &portal, descriptions,
         bus = m_bus]() -> std::unique_ptr<GlobalShortcuts> {
            const auto version = portal.version(PortalGlobalShortcuts::interface);
            // No version means the portal did not report the interface; then, as with a version
            // that is too old, X11 shortcuts are used with a reason for the user.
            if (version && *version >= globalShortcutsPortalVersion)
                return std::make_unique<PortalGlobalShortcuts>(settings, bus, portal, scheduler,
                                                               descriptions);
            return std::make_unique<X11GlobalShortcuts>(
                settings, nullptr, QStringLiteral("this desktop offers no global-shortcut portal."));
        });
}

SessionBackends::ScreenCapture SessionBackends::makeScreenCapture() const {
    // On X11 there is no snapshot source, so the region is read from the live screen.
    if (!m_portal)
        return {std::make_unique<X11ScreenAccess>(), std::make_unique<QtScreenshotter>(), nullptr};
    // Version 2 is the first that takes `interactive`: older ones might not leave the choice to the program.
    auto screenshotter = std::make_unique<PortalScreenshotter>(m_bus);
    // Taken before the move: it points at the same object the returned screenshotter owns, so it
    // is valid only as long as that screenshotter.
    ScreenSnapshotSource* snapshots = screenshotter.get();
    return {std::make_unique<PortalScreenAccess>(*m_portal, screenshotPortalVersion),
            std::move(screenshotter), snapshots};
}
