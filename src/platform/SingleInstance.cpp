#include "platform/SingleInstance.h"

#include "platform/LogCategories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long a start keeps trying to reach the lock holder, which may itself still be starting up.
constexpr int electionMilliseconds = 10000;
constexpr unsigned long retryMilliseconds = 100;
// Connections left open must not use up the program's file descriptors: one that sends no complete
// request in time, or more than a request's worth, is closed, and beyond a handful the oldest goes.
constexpr int idleMilliseconds = 3000;
constexpr qint64 maximumRequestSize = 1 << 20;
constexpr qsizetype maximumConnections = 32;

// Only the user who runs this program may hand it files, or be handed them.
bool peerIsThisUser(const QLocalSocket& socket) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) ==
               0 &&
           credentials.uid == ::getuid();
}

QStringList decodedRequest(const QByteArray& line) {
    QStringList paths;
    for (const QJsonValue& value : QJsonDocument::fromJson(line).array()) {
        if (value.isString())
            paths.append(value.toString());
    }
    return paths;
}

void drop(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

// An empty line when the files were taken, else why none could be opened.
void answer(QLocalSocket& socket, const std::optional<QString>& failure) {
    socket.write(failure ? QJsonDocument(QJsonArray{*failure}).toJson(QJsonDocument::Compact) + '\n' : "\n");
    socket.flush();
    socket.disconnectFromServer();
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const {
    return m_folder.socketPath(QStringLiteral("vesk-%1.socket").arg(::getuid()));
}

SingleInstance::Outcome SingleInstance::elect(const QStringList& absolutePaths) {
    const QDeadlineTimer deadline(electionMilliseconds);
    do {
        switch (m_lock.tryTake()) {
        case InstanceLock::Attempt::taken:
            listen();
            return Outcome::Elected;
        case InstanceLock::Attempt::failed:
            qCWarning(lcInstance,
                      "Vesk could not make its lock file and runs without taking files from later starts.");
            return Outcome::Elected;
        case InstanceLock::Attempt::heldByAnother:
            break;
        }
        if (const std::optional<Outcome> outcome = handOver(absolutePaths, deadline))
            return *outcome;
        QThread::msleep(retryMilliseconds);
    } while (!deadline.hasExpired());
    return Outcome::Unanswered;
}

void SingleInstance::listen() {
    // Only the lock holder gets here, so a socket at the name was left by a program that is gone.
    const QString path = socketPath();
    QLocalServer::removeServer(path);
    if (!m_server.listen(path))
        qCWarning(lcInstance, "Vesk could not listen for files sent by later starts.");
}

std::optional<SingleInstance::Outcome> SingleInstance::handOver(const QStringList& absolutePaths,
                                                                const QDeadlineTimer& deadline) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return std::nullopt;
    if (!peerIsThisUser(socket)) {
        qCWarning(lcInstance,
                  "Vesk did not hand its files over: the program answering in %s is another user’s.",
                  qUtf8Printable(m_folder.path()));
        return Outcome::Refused;
    }
    socket.write(QJsonDocument(QJsonArray::fromStringList(absolutePaths)).toJson(QJsonDocument::Compact) +
                 '\n');
    socket.flush();
    // The running program answers once it has tried the files; a connection it closed unanswered, as it
    // does when too many are open, is tried again.
    while (!socket.canReadLine() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    if (!socket.canReadLine())
        return std::nullopt;
    const QJsonArray failure = QJsonDocument::fromJson(socket.readLine()).array();
    if (failure.isEmpty())
        return Outcome::Forwarded;
    m_failure = failure.first().toString();
    return Outcome::NotOpened;
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (peerIsThisUser(*socket))
            admit(socket);
        else
            drop(socket);
    }
}

void SingleInstance::admit(QLocalSocket* socket) {
    m_connections.append(socket);
    connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.removeOne(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] { drop(socket); });
    idle->start(idleMilliseconds);
    if (m_connections.size() > maximumConnections)
        drop(m_connections.takeFirst());
}

void SingleInstance::readRequest(QLocalSocket* socket) {
    if (socket->bytesAvailable() > maximumRequestSize) {
        drop(socket);
        return;
    }
    if (!socket->canReadLine())
        return;
    const QStringList paths = decodedRequest(socket->readLine());
    // A connection waiting for its files to be tried is not idle.
    delete socket->findChild<QTimer*>();
    if (paths.isEmpty()) {
        answer(*socket, std::nullopt);
        emit activationRequested();
        return;
    }
    emit openRequested(paths,
                       [socket = QPointer<QLocalSocket>(socket)](const std::optional<QString>& failure) {
                           if (socket)
                               answer(*socket, failure);
                       });
}
