/*
 * Runs a dbus-daemon with the test configuration, takes the first line it prints as the bus
 * address and exports it as the session bus address. Every connection opened through connect is
 * remembered, so the destructor can disconnect each one before it stops the daemon.
 */
#include "PrivateSessionBus.h"

#include <QTest>

PrivateSessionBus::PrivateSessionBus() {
    // Not --session: the standard configuration starts the services installed on the machine, the real
    // desktop portal among them.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=" VESK_PRIVATE_BUS_CONFIG),
                    QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    // If the process fails to start, or exits before printing a line, the constructor returns with
    // m_address empty, which isRunning reports as false.
    if (!m_daemon.waitForStarted() || !QTest::qWaitFor([this] {
            return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning;
        }))
        return;
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus() {
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    m_daemon.waitForFinished();
}

QDBusConnection PrivateSessionBus::connect(const QString& name) {
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}
