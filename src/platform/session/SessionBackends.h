#pragma once

#include "platform/capture/ScreenAccess.h"
#include "platform/capture/Screenshotter.h"
#include "platform/shortcuts/GlobalShortcuts.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>
#include <memory>

class DesktopPortal;
class QSettings;
class Scheduler;
class ScreenSnapshotSource;

// Chooses how the program reaches the keyboard and the screen in this session: X11 grabs and screen reads on
// X11; on Wayland, where neither is open to clients, the desktop's portals when they answer with what is
// needed. The portal is asked without waiting for it: the pieces made for a Wayland session take their
// backends once it has answered. Where neither works the X11 pieces are used anyway, and they tell the user
// why nothing works. The pieces it makes must not outlive it.
class SessionBackends {
public:
    static constexpr uint globalShortcutsPortalVersion = 1;
    static constexpr uint screenshotPortalVersion = 2;

    // What a screen capture reads the screen with. `snapshots`, when set, is the screenshotter itself: the
    // screen is then taken once, before the region is chosen.
    struct ScreenCapture {
        std::unique_ptr<ScreenAccess> access;
        std::unique_ptr<Screenshotter> screenshotter;
        ScreenSnapshotSource* snapshots = nullptr;
    };

    // Starts asking the portal on `bus` when the session is Wayland; `scheduler` times the portal's answers.
    explicit SessionBackends(Scheduler& scheduler,
                             const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~SessionBackends();

    // `descriptions` are what a desktop shows for each shortcut name.
    std::unique_ptr<GlobalShortcuts> makeGlobalShortcuts(QSettings& settings,
                                                         const QHash<QString, QString>& descriptions) const;
    ScreenCapture makeScreenCapture() const;

    static bool isWaylandSession();

private:
    Scheduler& m_scheduler;
    QDBusConnection m_bus;
    // On Wayland only.
    std::unique_ptr<DesktopPortal> m_portal;
};
