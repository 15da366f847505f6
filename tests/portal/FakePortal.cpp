#include "FakePortal.h"

#include "FakeGlobalShortcutsAdaptor.h"
#include "FakeScreenshotAdaptor.h"

#include <QDir>
#include <QMutexLocker>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

} // namespace

FakePortal::FakePortal(const QDBusConnection& bus) : m_bus(bus) {
    PortalShortcut::registerType();
    new FakeGlobalShortcutsAdaptor(this);
    new FakeScreenshotAdaptor(this);
    m_bus.registerObject(portalPath, this);
    m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

void FakePortal::setBindResponse(uint response) {
    QMutexLocker lock(&m_mutex);
    m_bindResponse = response;
}

void FakePortal::setTriggerDescription(const QString& id, const QString& description) {
    QMutexLocker lock(&m_mutex);
    m_triggers.insert(id, description);
}

void FakePortal::setScreenshotAnswer(uint response, const std::optional<QImage>& picture) {
    QMutexLocker lock(&m_mutex);
    m_screenshotResponse = response;
    m_picture = picture;
}

void FakePortal::setScreenshotError(const QString& errorName) {
    QMutexLocker lock(&m_mutex);
    m_screenshotError = errorName;
}

QList<PortalShortcut> FakePortal::boundShortcuts() const {
    QMutexLocker lock(&m_mutex);
    return m_bound;
}

int FakePortal::bindCount() const {
    QMutexLocker lock(&m_mutex);
    return m_bindCount;
}

int FakePortal::answerCount() const {
    QMutexLocker lock(&m_mutex);
    return m_answerCount;
}

QVariantMap FakePortal::screenshotOptions() const {
    QMutexLocker lock(&m_mutex);
    return m_screenshotOptions;
}

QString FakePortal::screenshotFile() const {
    QMutexLocker lock(&m_mutex);
    return m_screenshotFile;
}

void FakePortal::activate(const QString& id) {
    sendShortcutSignal(QStringLiteral("Activated"), id);
    sendShortcutSignal(QStringLiteral("Deactivated"), id);
}

void FakePortal::sendShortcutSignal(const QString& name, const QString& id) {
    QDBusMessage signal = QDBusMessage::createSignal(
        portalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), name);
    QMutexLocker lock(&m_mutex);
    signal.setArguments({QVariant::fromValue(QDBusObjectPath(m_session)), id, qulonglong(1), QVariantMap()});
    m_bus.send(signal);
}

QDBusObjectPath FakePortal::createSession(const QVariantMap& options, const QDBusMessage& call) {
    const QString path = requestPath(call, options);
    QString session = call.service().mid(1).replace(u'.', u'_');
    session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                  .arg(session, options.value(QStringLiteral("session_handle_token")).toString());
    {
        QMutexLocker lock(&m_mutex);
        m_session = session;
    }
    respondLater(path, success, {{QStringLiteral("session_handle"), session}});
    return QDBusObjectPath(path);
}

QDBusObjectPath FakePortal::bindShortcuts(const QDBusObjectPath& session,
                                          const QList<PortalShortcut>& shortcuts, const QVariantMap& options,
                                          const QDBusMessage& call) {
    const QString path = requestPath(call, options);
    QMutexLocker lock(&m_mutex);
    ++m_bindCount;
    m_bound = shortcuts;
    if (session.path() != m_session || m_bindResponse != success) {
        respondLater(path, session.path() != m_session ? ended : m_bindResponse, {});
        return QDBusObjectPath(path);
    }
    QList<PortalShortcut> result;
    for (const PortalShortcut& shortcut : shortcuts) {
        const QString trigger = m_triggers.value(
            shortcut.id, shortcut.details.value(QStringLiteral("preferred_trigger")).toString());
        result.append(
            {shortcut.id,
             {{QStringLiteral("description"), shortcut.details.value(QStringLiteral("description"))},
              {QStringLiteral("trigger_description"), trigger}}});
    }
    respondLater(path, success, {{QStringLiteral("shortcuts"), QVariant::fromValue(result)}});
    return QDBusObjectPath(path);
}

QDBusObjectPath FakePortal::screenshot(const QVariantMap& options, const QDBusMessage& call) {
    const QString path = requestPath(call, options);
    QMutexLocker lock(&m_mutex);
    m_screenshotOptions = options;
    if (!m_screenshotError.isEmpty()) {
        call.setDelayedReply(true);
        m_bus.send(call.createErrorReply(m_screenshotError, QStringLiteral("Screenshots are not allowed.")));
        return {};
    }
    respondLater(path, m_screenshotResponse, screenshotResults());
    return QDBusObjectPath(path);
}

QVariantMap FakePortal::screenshotResults() {
    if (!m_picture)
        return {};
    // Like a desktop: a file of its own for each picture, left for the program to remove.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/vesk-portal-XXXXXX.png"));
    file.setAutoRemove(false);
    if (!file.open() || !m_picture->save(&file, "PNG"))
        return {};
    m_screenshotFile = file.fileName();
    return {{QStringLiteral("uri"), QUrl::fromLocalFile(m_screenshotFile).toString()}};
}

QString FakePortal::requestPath(const QDBusMessage& call, const QVariantMap& options) const {
    const QString token = options.value(QStringLiteral("handle_token"), QStringLiteral("fake")).toString();
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
        .arg(call.service().mid(1).replace(u'.', u'_'), token);
}

void FakePortal::respondLater(const QString& requestPath, uint response, const QVariantMap& results) {
    QTimer::singleShot(0, this, [this, requestPath, response, results] {
        QDBusMessage signal = QDBusMessage::createSignal(
            requestPath, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal.setArguments({response, results});
        m_bus.send(signal);
        QMutexLocker lock(&m_mutex);
        ++m_answerCount;
    });
}
