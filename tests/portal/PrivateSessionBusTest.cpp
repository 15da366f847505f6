// The tests' own bus never starts a service installed on the machine, such as a real desktop portal.
#include "PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A portal service file is written where a standard session daemon would look for activatable
// services, the bus is started with that folder in XDG_DATA_HOME, and the portal name must not be
// listed as activatable.
TEST(PrivateSessionBusTest, StartsNoServiceInstalledInTheUsersDataFolders) {
    QTemporaryDir dataHome;
    ASSERT_TRUE(QDir(dataHome.path()).mkpath(QStringLiteral("dbus-1/services")));
    QFile service(
        dataHome.filePath(QStringLiteral("dbus-1/services/org.freedesktop.portal.Desktop.service")));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/bin/true\n");
    service.close();
    const QByteArray dataHomeBefore = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());

    PrivateSessionBus bus;
    // XDG_DATA_HOME goes back to its earlier value, or is unset if it had none, so later tests in
    // the process see the original environment; only the daemon's start needs the changed value.
    if (dataHomeBefore.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHomeBefore);
    ASSERT_TRUE(bus.isRunning());
    const QDBusConnection connection = bus.connect(QStringLiteral("lister"));
    const QDBusReply<QStringList> activatable = connection.interface()->activatableServiceNames();

    ASSERT_TRUE(activatable.isValid()) << activatable.error().message().toStdString();
    EXPECT_FALSE(activatable.value().contains(QStringLiteral("org.freedesktop.portal.Desktop")));
}

} // namespace
