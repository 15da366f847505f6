#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <optional>

// The desktop's portal service as the program first reaches it, without waiting for it: a newer portal is
// told the program's application id (its desktop file's name) before any other call, as it serves no
// unsandboxed program without one; then the versions of the interfaces the program uses are asked. A portal
// whose process starts again is told the id again.
class DesktopPortal final : public QObject {
    Q_OBJECT

public:
    static const QString registryInterface;

    // Starts at once; `interfaces` are the ones whose versions `version` gives once ready.
    DesktopPortal(const QDBusConnection& bus, const QStringList& interfaces, QObject* parent = nullptr);

    bool isReady() const { return m_ready; }
    // The `version` property of one of the interfaces; none when no portal answered or it lacks it.
    std::optional<uint> version(const QString& interface) const { return m_versions.value(interface); }

signals:
    // Every version has been answered, or given up on.
    void ready();
    // The portal's process ended: its sessions and unanswered requests are gone.
    void vanished();
    // A portal took the name again and was told the program's id.
    void returned();

private:
    void registerApp(const std::function<void()>& then);
    void askVersion(const QString& interface);
    void ownerChanged(const QString& oldOwner, const QString& newOwner);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    QHash<QString, std::optional<uint>> m_versions;
    qsizetype m_unanswered = 0;
    bool m_ready = false;
};
