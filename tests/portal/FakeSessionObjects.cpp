/*
 * Serves Close on every object path below the session root: the portal ends the session named by
 * the message's path, and then an empty reply goes out.
 */
#include "FakeSessionObjects.h"

#include "FakePortal.h"

const QString FakeSessionObjects::root = QStringLiteral("/org/freedesktop/portal/desktop/session");

FakeSessionObjects::FakeSessionObjects(FakePortal* portal) : QDBusVirtualObject(portal), m_portal(portal) {}

bool FakeSessionObjects::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // Any other interface or member is left unhandled by returning false.
    if (message.interface() != QStringLiteral("org.freedesktop.portal.Session") ||
        message.member() != QStringLiteral("Close"))
        return false;
    m_portal->closeSession(message.path());
    // The reply goes out only after closeSession has run, so a caller waiting on Close sees the
    // session already ended.
    connection.send(message.createReply());
    return true;
}

QString FakeSessionObjects::introspect(const QString&) const {
    return QStringLiteral(
        R"(<interface name="org.freedesktop.portal.Session"><method name="Close"/></interface>)");
}
