#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>

class FakePortal;

// The screenshot interface of the fake portal, version 2 (the first with the interactive option).
class FakeScreenshotAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
    Q_PROPERTY(uint version READ version)

public:
    explicit FakeScreenshotAdaptor(FakePortal* portal);

    uint version() const { return 2; }

public slots:
    QDBusObjectPath Screenshot(const QString& parentWindow, const QVariantMap& options,
                               const QDBusMessage& call);

private:
    FakePortal* m_portal;
};
