#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QString>
#include <memory>

class GlobalShortcuts;
class QSettings;

// Chooses how the program reaches the keyboard and the screen in this session: X11 grabs and screen reads on
// X11; on Wayland, where neither is open to clients, the desktop's portals when they answer with what is
// needed. Where neither works the X11 pieces are used anyway, and they tell the user why nothing works.
class SessionBackends {
public:
    static constexpr uint globalShortcutsPortalVersion = 1;

    // Decides once, asking the portal on `bus` when the session is Wayland.
    explicit SessionBackends(const QDBusConnection& bus = QDBusConnection::sessionBus());

    // `descriptions` are what a desktop shows for each shortcut name.
    std::unique_ptr<GlobalShortcuts> makeGlobalShortcuts(QSettings& settings,
                                                         const QHash<QString, QString>& descriptions) const;

    static bool isWaylandSession();

private:
    QDBusConnection m_bus;
    bool m_wayland;
    bool m_shortcutsPortal = false;
};
