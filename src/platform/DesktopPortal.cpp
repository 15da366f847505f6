#include "platform/DesktopPortal.h"

#include "platform/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

namespace {

constexpr int questionLimitMs = int(std::chrono::milliseconds(DesktopPortal::questionLimit).count());

// Errors that are an answer: the bus has no portal, or the portal has no such interface or property. Any
// other (no reply in time, a portal that failed to start) tells nothing.
bool isAnswer(const QString& errorName) {
    static const QStringList answers{
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
    };
    return answers.contains(errorName);
}

} // namespace

const QString DesktopPortal::registryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");

DesktopPortal::DesktopPortal(const QDBusConnection& bus, Scheduler& scheduler, const QStringList& interfaces,
                             QObject* parent)
    : QObject(parent), m_bus(bus), m_scheduler(scheduler),
      m_watcher(PortalRequest::service, bus, QDBusServiceWatcher::WatchForOwnerChange),
      m_interfaces(interfaces) {
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                ownerChanged(oldOwner, newOwner);
            });
    m_wait = m_scheduler.after(answerWait, this, [this] {
        m_waited = true;
        if (!unknownInterfaces().isEmpty())
            emit knowledgeChanged();
    });
    ask();
}

DesktopPortal::~DesktopPortal() {
    m_wait.cancel();
    m_questionLimit.cancel();
}

DesktopPortal::Knowledge DesktopPortal::knowledge(const QString& interface) const {
    if (m_versions.contains(interface))
        return Knowledge::known;
    return m_waited ? Knowledge::unanswered : Knowledge::asking;
}

std::optional<uint> DesktopPortal::version(const QString& interface) const {
    return m_versions.value(interface);
}

void DesktopPortal::askAgain() {
    if (m_openQuestion == 0 && !unknownInterfaces().isEmpty())
        ask();
}

QStringList DesktopPortal::unknownInterfaces() const {
    QStringList unknown;
    for (const QString& interface : m_interfaces) {
        if (!m_versions.contains(interface))
            unknown.append(interface);
    }
    return unknown;
}

// One question: the id registered, then the versions not known yet. The answers of a question closed
// meanwhile, by its limit or a new portal, are not waited for.
void DesktopPortal::ask(const std::function<void()>& afterRegistering) {
    const int question = ++m_questions;
    m_openQuestion = question;
    m_questionLimit.cancel();
    m_questionLimit = m_scheduler.after(questionLimit, this, [this, question] {
        if (m_openQuestion == question)
            closeQuestion();
    });
    registerApp([this, question, afterRegistering] {
        if (m_openQuestion == question) {
            const QStringList unknown = unknownInterfaces();
            m_unanswered = unknown.size();
            if (unknown.isEmpty())
                closeQuestion();
            for (const QString& interface : unknown)
                askVersion(interface, question);
        }
        if (afterRegistering)
            afterRegistering();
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
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, questionLimitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [then](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        then();
    });
}

void DesktopPortal::askVersion(const QString& interface, int question) {
    QDBusMessage get = QDBusMessage::createMethodCall(PortalRequest::service, PortalRequest::path,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({interface, QStringLiteral("version")});
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, questionLimitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, interface, question](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                takeAnswer(interface, answerOf(answered->reply()), question);
            });
}

DesktopPortal::Answer DesktopPortal::answerOf(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage)
        return isAnswer(reply.errorName()) ? Answer(std::optional<uint>()) : std::nullopt;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    bool ok = false;
    const uint version = reply.arguments().isEmpty()
                             ? 0
                             : reply.arguments().first().value<QDBusVariant>().variant().toUInt(&ok);
    // A version that is no number is an answer too, though of no use.
    return Answer(ok ? std::optional(version) : std::nullopt);
}

void DesktopPortal::takeAnswer(const QString& interface, const Answer& answer, int question) {
    if (question != m_openQuestion)
        return;
    if (--m_unanswered == 0)
        closeQuestion();
    if (!answer || m_versions.contains(interface))
        return;
    m_versions.insert(interface, *answer);
    emit knowledgeChanged();
}

void DesktopPortal::closeQuestion() {
    m_openQuestion = 0;
    m_questionLimit.cancel();
}

void DesktopPortal::ownerChanged(const QString& oldOwner, const QString& newOwner) {
    if (!oldOwner.isEmpty())
        emit vanished();
    // The questions sent to a portal that went are answered by none. Asking at once also starts a portal that
    // the bus starts on demand.
    if (!oldOwner.isEmpty() || !newOwner.isEmpty())
        ask([this] { emit returned(); });
}
