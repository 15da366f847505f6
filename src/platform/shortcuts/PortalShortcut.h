#pragma once

#include <QDBusArgument>
#include <QList>
#include <QString>
#include <QVariantMap>

// One shortcut as the desktop's global-shortcut portal passes it: its id and a dictionary of details
// ("description", "preferred_trigger" on the way in, "trigger_description" on the way out).
struct PortalShortcut {
    QString id;
    QVariantMap details;

    friend bool operator==(const PortalShortcut&, const PortalShortcut&) = default;

    // Makes lists of them known to the D-Bus type system; call before sending or reading one.
    static void registerType();
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

Q_DECLARE_METATYPE(PortalShortcut)
