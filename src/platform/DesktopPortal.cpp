#include "platform/DesktopPortal.h"

#include "platform/PortalRequest.h"

#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

namespace {

// A portal that takes longer than this is as good as missing.
constexpr int answerTimeout = 3000;

} // namespace

const QString DesktopPortal::registryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");

DesktopPortal::DesktopPortal(const QDBusConnection& bus, const QStringList& interfaces, QObject* parent)
    : QObject(parent), m_bus(bus),
      m_watcher(PortalRequest::service, bus, QDBusServiceWatcher::WatchForOwnerChange) {
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                ownerChanged(oldOwner, newOwner);
            });
    m_unanswered = interfaces.size();
    registerApp([this, interfaces] {
        for (const QString& interface : interfaces)
            askVersion(interface);
    });
}

void DesktopPortal::registerApp(const std::function<void()>& then) {
    const QString appId = QGuiApplication::desktopFileName();
    if (appId.isEmpty())
        return then();
    QDBusMessage call = QDBusMessage::createMethodCall(PortalRequest::service, PortalRequest::path,
                                                       registryInterface, QStringLiteral("Register"));
    call.setArguments({appId, QVariantMap()});
    // Whatever the answer: an older portal has no registry, and one that knew the id already says so.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, answerTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [then](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        then();
    });
}

void DesktopPortal::askVersion(const QString& interface) {
    QDBusMessage get = QDBusMessage::createMethodCall(PortalRequest::service, PortalRequest::path,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({interface, QStringLiteral("version")});
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, answerTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, interface](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusMessage reply = answered->reply();
                bool ok = false;
                const uint version =
                    reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                        ? reply.arguments().first().value<QDBusVariant>().variant().toUInt(&ok)
                        : 0;
                m_versions.insert(interface, ok ? std::optional(version) : std::nullopt);
                if (--m_unanswered == 0) {
                    m_ready = true;
                    emit ready();
                }
            });
}

void DesktopPortal::ownerChanged(const QString& oldOwner, const QString& newOwner) {
    if (!oldOwner.isEmpty())
        emit vanished();
    // Asking at once also starts a portal that the bus starts on demand.
    if (!oldOwner.isEmpty() || !newOwner.isEmpty())
        registerApp([this] { emit returned(); });
}
