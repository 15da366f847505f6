/*
 * Passes each Register call to the fake portal with its D-Bus message, which identifies the
 * caller; the options are dropped.
 */
#include "FakeRegistryAdaptor.h"

#include "FakePortal.h"

FakeRegistryAdaptor::FakeRegistryAdaptor(FakePortal* portal)
    : QDBusAbstractAdaptor(portal), m_portal(portal) {}

void FakeRegistryAdaptor::Register(const QString& appId, const QVariantMap&, const QDBusMessage& call) {
    m_portal->registerApp(appId, call);
}
