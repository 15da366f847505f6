/*
 * Declares the adaptor that serves org.freedesktop.portal.GlobalShortcuts on the fake portal's
 * object, with a version property fixed at 1. Each slot ends with a QDBusMessage parameter, which
 * QtDBus fills with the incoming call itself instead of reading it from the bus arguments.
 */
#pragma once

#include "platform/shortcuts/PortalShortcut.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>

class FakePortal;

// The global-shortcut interface of the fake portal, version 1.
class FakeGlobalShortcutsAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    explicit FakeGlobalShortcutsAdaptor(FakePortal* portal);

    uint version() const { return 1; }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call);
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session, const QList<PortalShortcut>& shortcuts,
                                  const QString& parentWindow, const QVariantMap& options,
                                  const QDBusMessage& call);

private:
    // Not owned: the portal is this adaptor's parent.
    FakePortal* m_portal;
};
