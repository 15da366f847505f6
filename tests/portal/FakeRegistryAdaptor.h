/*
 * Puts the portal's host application registry on the bus as a version 1 interface. Each Register
 * is handed to the FakePortal the adaptor was built for, with the message that carried it.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>

class FakePortal;

// The host application registry of the fake portal, version 1.
class FakeRegistryAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.host.portal.Registry")
    Q_PROPERTY(uint version READ version)

public:
    explicit FakeRegistryAdaptor(FakePortal* portal);

    uint version() const { return 1; }

public slots:
    void Register(const QString& appId, const QVariantMap& options, const QDBusMessage& call);

private:
    FakePortal* m_portal;
};
