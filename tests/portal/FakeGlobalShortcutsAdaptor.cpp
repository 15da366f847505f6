/*
 * Passes the two GlobalShortcuts D-Bus methods on to the fake portal that is this adaptor's
 * parent, along with the incoming message, so the portal can read the caller's bus name and fail
 * the call or answer it later. The parent window argument is dropped.
 */
#include "FakeGlobalShortcutsAdaptor.h"

#include "FakePortal.h"

FakeGlobalShortcutsAdaptor::FakeGlobalShortcutsAdaptor(FakePortal* portal)
    : QDBusAbstractAdaptor(portal), m_portal(portal) {}

QDBusObjectPath FakeGlobalShortcutsAdaptor::CreateSession(const QVariantMap& options,
                                                          const QDBusMessage& call) {
    return m_portal->createSession(options, call);
}

QDBusObjectPath FakeGlobalShortcutsAdaptor::BindShortcuts(const QDBusObjectPath& session,
                                                          const QList<PortalShortcut>& shortcuts,
                                                          const QString&, const QVariantMap& options,
                                                          const QDBusMessage& call) {
    return m_portal->bindShortcuts(session, shortcuts, options, call);
}
