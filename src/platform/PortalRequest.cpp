#include "platform/PortalRequest.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUuid>

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Where the portal puts the request object of `token`: the caller's unique name without the colon and with
// its dots as underscores, then the token.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace

const QString PortalRequest::service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalRequest::path = QStringLiteral("/org/freedesktop/portal/desktop");

PortalRequest::PortalRequest(const QDBusConnection& bus, QObject* context,
                             std::function<void(const Answer&)> done)
    : m_bus(bus), m_context(context), m_done(std::move(done)) {}

void PortalRequest::send(const QDBusConnection& bus, const QString& interface, const QString& method,
                         const QVariantList& arguments, QVariantMap options, QObject* context,
                         std::function<void(const Answer&)> done) {
    auto* request = new PortalRequest(bus, context, std::move(done));
    const QString token = uniqueToken();
    options.insert(QStringLiteral("handle_token"), token);
    request->subscribe(requestPath(bus, token));

    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments + QVariantList{options});
    // The portal may show a dialog: the answer comes through Response, whenever the user is done.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, -1), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request, [request](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (call->isError())
            return request->fail(call->reply());
        request->follow(QDBusPendingReply<QDBusObjectPath>(*call).value().path());
    });
}

void PortalRequest::follow(const QString& requestPath) {
    // Older portals do not build the path from the token; the answer then comes from the one they name.
    if (!m_done || requestPath.isEmpty() || requestPath == m_requestPath)
        return;
    unsubscribe();
    subscribe(requestPath);
}

void PortalRequest::subscribe(const QString& requestPath) {
    m_requestPath = requestPath;
    m_bus.connect(service, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                  SLOT(respond(uint, QVariantMap)));
}

void PortalRequest::unsubscribe() {
    m_bus.disconnect(service, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                     SLOT(respond(uint, QVariantMap)));
}

void PortalRequest::respond(uint response, const QVariantMap& results) {
    finish({response, results, {}, {}});
}

void PortalRequest::fail(const QDBusMessage& reply) {
    finish({std::nullopt, {}, reply.errorName(), reply.errorMessage()});
}

void PortalRequest::finish(const Answer& answer) {
    unsubscribe();
    deleteLater();
    if (auto done = std::exchange(m_done, nullptr); done && m_context)
        done(answer);
}

QString PortalRequest::uniqueToken() {
    // Random, not counted: another program that guesses a token could answer or close the handle in our
    // place.
    return QStringLiteral("vesk_") + QUuid::createUuid().toString(QUuid::Id128);
}
