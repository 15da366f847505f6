/*
 * Stands in for the desktop portal on a test bus, serving the global-shortcut, screenshot and
 * registry interfaces on one object and session objects under a sub-path. Every call records what
 * it was asked under a mutex, so a test thread can set answers and read counts while the portal
 * serves calls. A method returns a request path at once, and its real answer comes later as a
 * Response signal on that path. Sessions are kept by path with a flag that marks whether they have
 * taken their one bind; restart forgets them and claims the bus name again.
 */
#include "FakePortal.h"

#include "FakeGlobalShortcutsAdaptor.h"
#include "FakeRegistryAdaptor.h"
#include "FakeScreenshotAdaptor.h"
#include "FakeSessionObjects.h"

#include <QDir>
#include <QMutexLocker>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

namespace {

// The object path and bus name a portal client looks for.
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");

} // namespace

FakePortal::FakePortal(const QDBusConnection& bus) : m_bus(bus) {
    PortalShortcut::registerType();
    new FakeGlobalShortcutsAdaptor(this);
    new FakeScreenshotAdaptor(this);
    new FakeRegistryAdaptor(this);
    m_bus.registerObject(portalPath, this);
    m_bus.registerVirtualObject(FakeSessionObjects::root, new FakeSessionObjects(this),
                                QDBusConnection::SubPath);
    // The name is claimed last, so a client can reach the portal only once every interface and the
    // session tree are in place.
    registerName();
}

void FakePortal::registerName() {
    m_bus.registerService(portalService);
}

void FakePortal::setBindResponse(uint response) {
    QMutexLocker lock(&m_mutex);
    m_bindResponse = response;
}

void FakePortal::setTriggerDescription(const QString& id, const QString& description) {
    QMutexLocker lock(&m_mutex);
    m_triggers.insert(id, description);
}

void FakePortal::setBoundIds(const std::optional<QStringList>& ids) {
    QMutexLocker lock(&m_mutex);
    m_boundIds = ids;
}

void FakePortal::setBindAnswered(bool answered) {
    QMutexLocker lock(&m_mutex);
    m_bindAnswered = answered;
}

void FakePortal::setRegistryOffered(bool offered) {
    QMutexLocker lock(&m_mutex);
    m_registryOffered = offered;
}

// Queues a call that blocks the portal's thread on the semaphore until thaw releases it, holding
// back every call that arrives meanwhile; it takes hold only when the event loop reaches it.
void FakePortal::freeze() {
    QMetaObject::invokeMethod(
        this, [this] { m_thawed.acquire(); }, Qt::QueuedConnection);
}

void FakePortal::thaw() {
    m_thawed.release();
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

void FakePortal::holdScreenshotAnswers() {
    QMutexLocker lock(&m_mutex);
    m_holdScreenshotAnswers = true;
}

int FakePortal::heldScreenshotAnswers() const {
    QMutexLocker lock(&m_mutex);
    return int(m_heldAnswers.size());
}

// Index must be below heldScreenshotAnswers(). The answer goes out as a success whatever response
// was set, and stays in the held list, so the count does not drop.
void FakePortal::releaseHeldScreenshotAnswer(int index) {
    QMutexLocker lock(&m_mutex);
    const HeldAnswer answer = m_heldAnswers.at(index);
    respondLater(answer.requestPath, success, answer.results);
}

QList<PortalShortcut> FakePortal::boundShortcuts() const {
    QMutexLocker lock(&m_mutex);
    return m_bound;
}

int FakePortal::bindCount() const {
    QMutexLocker lock(&m_mutex);
    return m_bindCount;
}

int FakePortal::secondBindCount() const {
    QMutexLocker lock(&m_mutex);
    return m_secondBindCount;
}

int FakePortal::sessionCount() const {
    QMutexLocker lock(&m_mutex);
    return m_sessionCount;
}

int FakePortal::openSessionCount() const {
    QMutexLocker lock(&m_mutex);
    return int(m_sessions.size());
}

int FakePortal::answerCount() const {
    QMutexLocker lock(&m_mutex);
    return m_answerCount;
}

QStringList FakePortal::tokens() const {
    QMutexLocker lock(&m_mutex);
    return m_tokens;
}

QStringList FakePortal::registeredAppIds() const {
    QMutexLocker lock(&m_mutex);
    return m_registeredAppIds;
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
}

void FakePortal::deactivate(const QString& id) {
    sendShortcutSignal(QStringLiteral("Deactivated"), id);
}

void FakePortal::pressAndRelease(const QString& id) {
    activate(id);
    deactivate(id);
}

// The signal always names the latest session, with timestamp 1 and no options.
void FakePortal::sendShortcutSignal(const QString& name, const QString& id) {
    QDBusMessage signal = QDBusMessage::createSignal(
        portalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), name);
    QMutexLocker lock(&m_mutex);
    signal.setArguments(
        {QVariant::fromValue(QDBusObjectPath(m_latestSession)), id, qulonglong(1), QVariantMap()});
    m_bus.send(signal);
}

void FakePortal::closeLatestSession() {
    QString session;
    {
        QMutexLocker lock(&m_mutex);
        session = m_latestSession;
    }
    // The path is copied under the lock and closed outside it, because closeSession takes the lock
    // itself.
    closeSession(session, true);
}

void FakePortal::closeSession(const QString& session, bool notify) {
    {
        QMutexLocker lock(&m_mutex);
        // An unknown or already closed session sends nothing, so closing the same one twice
        // notifies once.
        if (!m_sessions.remove(session))
            return;
    }
    if (!notify)
        return;
    QDBusMessage closed = QDBusMessage::createSignal(
        session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
    closed.setArguments({QVariantMap()});
    m_bus.send(closed);
}

void FakePortal::restart() {
    {
        QMutexLocker lock(&m_mutex);
        // Counts, tokens and registered ids stay, so a test can compare them across the restart;
        // only live state is forgotten.
        m_sessions.clear();
        m_appIds.clear();
        m_callers.clear();
    }
    m_bus.unregisterService(portalService);
    registerName();
}

QDBusObjectPath FakePortal::createSession(const QVariantMap& options, const QDBusMessage& call) {
    // requestPath takes the lock itself, so it runs before this method locks.
    const QString path = requestPath(call, options);
    const QString token = options.value(QStringLiteral("session_handle_token")).toString();
    // The caller's unique name loses its leading colon and its dots become underscores: caller
    // ":1.42" with token "t" gives root + "/1_42/t".
    const QString session =
        QStringLiteral("%1/%2/%3")
            .arg(FakeSessionObjects::root, call.service().mid(1).replace(u'.', u'_'), token);
    QMutexLocker lock(&m_mutex);
    // With the registry offered, only a connection that registered an app id may open a session;
    // the request's token is already recorded by then.
    if (m_registryOffered && !m_appIds.contains(call.service())) {
        failCall(call, QStringLiteral("org.freedesktop.portal.Error.NotAllowed"),
                 QStringLiteral("An app id is required"));
        return {};
    }
    m_tokens.append(token);
    ++m_sessionCount;
    // False: the session has not yet taken its bind.
    m_sessions.insert(session, false);
    m_latestSession = session;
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
    const auto open = m_sessions.find(session.path());
    // An existing entry that is true has already taken its bind.
    if (open == m_sessions.end() || *open) {
        // A session takes one bind; a closed or unknown one takes none.
        if (open != m_sessions.end())
            ++m_secondBindCount;
        respondLater(path, ended, {});
        return QDBusObjectPath(path);
    }
    *open = true;
    // With answers withheld the request stays pending and no Response comes, though the session
    // counts as bound.
    if (!m_bindAnswered)
        return QDBusObjectPath(path);
    if (m_bindResponse != success) {
        respondLater(path, m_bindResponse, {});
        return QDBusObjectPath(path);
    }
    respondLater(path, success, {{QStringLiteral("shortcuts"), QVariant::fromValue(bindResults(shortcuts))}});
    return QDBusObjectPath(path);
}

// Runs under the lock taken by bindShortcuts. With m_boundIds set, shortcuts whose ids it lacks
// are left out; each trigger comes from setTriggerDescription for that id, else from the
// shortcut's own preferred_trigger.
QList<PortalShortcut> FakePortal::bindResults(const QList<PortalShortcut>& shortcuts) const {
    QList<PortalShortcut> results;
    for (const PortalShortcut& shortcut : shortcuts) {
        if (m_boundIds && !m_boundIds->contains(shortcut.id))
            continue;
        const QString trigger = m_triggers.value(
            shortcut.id, shortcut.details.value(QStringLiteral("preferred_trigger")).toString());
        results.append(
            {shortcut.id,
             {{QStringLiteral("description"), shortcut.details.value(QStringLiteral("description"))},
              {QStringLiteral("trigger_description"), trigger}}});
    }
    return results;
}

QDBusObjectPath FakePortal::screenshot(const QVariantMap& options, const QDBusMessage& call) {
    const QString path = requestPath(call, options);
    QMutexLocker lock(&m_mutex);
    m_screenshotOptions = options;
    // Options are recorded even for a call that fails.
    if (!m_screenshotError.isEmpty()) {
        failCall(call, m_screenshotError, QStringLiteral("Screenshots are not allowed."));
        return {};
    }
    // Held answers wait in m_heldAnswers until a test releases them by index.
    if (m_holdScreenshotAnswers)
        m_heldAnswers.append({path, screenshotResults()});
    else
        respondLater(path, m_screenshotResponse, screenshotResults());
    return QDBusObjectPath(path);
}

QVariantMap FakePortal::screenshotResults() {
    // Without a picture, or when saving fails, the results are empty and the Response carries no
    // uri.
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

void FakePortal::registerApp(const QString& appId, const QDBusMessage& call) {
    QMutexLocker lock(&m_mutex);
    if (!m_registryOffered)
        return failCall(call, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                        QStringLiteral("No such interface"));
    // A connection that has already made any request, or registered once, may not register, so
    // registration must come before its first request.
    if (m_appIds.contains(call.service()) || m_callers.contains(call.service()))
        return failCall(call, QStringLiteral("org.freedesktop.portal.Error.Failed"),
                        QStringLiteral("Connection already associated with an application ID"));
    m_appIds.insert(call.service(), appId);
    m_registeredAppIds.append(appId);
}

void FakePortal::failCall(const QDBusMessage& call, const QString& errorName, const QString& message) {
    // A delayed reply keeps QtDBus from sending the slot's own return value, so only this error
    // reaches the caller.
    call.setDelayedReply(true);
    m_bus.send(call.createErrorReply(errorName, message));
}

QString FakePortal::requestPath(const QDBusMessage& call, const QVariantMap& options) {
    const QString token = options.value(QStringLiteral("handle_token"), QStringLiteral("fake")).toString();
    {
        QMutexLocker lock(&m_mutex);
        m_tokens.append(token);
        // Every caller is remembered here for registerApp's check.
        m_callers.insert(call.service());
    }
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
        .arg(call.service().mid(1).replace(u'.', u'_'), token);
}

void FakePortal::respondLater(const QString& requestPath, uint response, const QVariantMap& results) {
    // The zero-delay timer sends the Response after the method's reply has gone out, so the client
    // already holds the request path when its answer arrives; the answer count rises only after
    // the send.
    QTimer::singleShot(0, this, [this, requestPath, response, results] {
        QDBusMessage signal = QDBusMessage::createSignal(
            requestPath, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal.setArguments({response, results});
        m_bus.send(signal);
        QMutexLocker lock(&m_mutex);
        ++m_answerCount;
    });
}
