#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A session bus of the test's own (a dbus-daemon that starts no installed service), so no desktop service
// answers on it. The address is put in DBUS_SESSION_BUS_ADDRESS for code that looks there; the daemon stops
// with this object.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    bool isRunning() const { return !m_address.isEmpty(); }
    // A new connection to the bus under `name`, with a unique name of its own.
    QDBusConnection connect(const QString& name);

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};
