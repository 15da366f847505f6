#pragma once

#include <QDBusVirtualObject>

class FakePortal;

// The session objects of the fake portal (org.freedesktop.portal.Session below .../desktop/session): Close
// ends the session the call was sent to.
class FakeSessionObjects final : public QDBusVirtualObject {
    Q_OBJECT

public:
    static const QString root;

    explicit FakeSessionObjects(FakePortal* portal);

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

private:
    FakePortal* m_portal;
};
