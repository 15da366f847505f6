#pragma once

#include "platform/InstanceFolder.h"
#include "platform/InstanceLock.h"

#include <QDeadlineTimer>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class QLocalSocket;

// One running program per user. Which start runs is decided by a lock before anything else exists; every
// other start hands its file arguments to the running one over a local socket that only the same user can
// reach, and then leaves.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Elected,    // this start runs the program and answers later starts
        Forwarded,  // the running program took the files; this start leaves
        NotOpened,  // the running program could open none of the files; `failure` says why
        Unanswered, // another start holds the lock but did not take the files in time
        Refused,    // what answered at the socket is another user's program, which was not told the files
    };
    // Told by the running program once it has tried the files: why none could be opened, or nothing.
    using OpenOutcome = std::function<void(const std::optional<QString>& failure)>;

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and listens at once, or hands the files (none: come forward) to the lock holder,
    // waiting a few seconds for it to start.
    Outcome elect(const QStringList& absolutePaths);
    // Why the running program could open none of the files, after `NotOpened`.
    QString failure() const { return m_failure; }

signals:
    // The files of a later start, which waits for `tell` (before any alert, which nobody may be there to
    // answer) to learn whether they opened.
    void openRequested(const QStringList& absolutePaths, const SingleInstance::OpenOutcome& tell);
    void activationRequested();

private:
    void listen();
    // An outcome once the running program took the files or was refused them; nothing while it cannot be
    // reached yet.
    std::optional<Outcome> handOver(const QStringList& absolutePaths, const QDeadlineTimer& deadline);
    void acceptConnection();
    void admit(QLocalSocket* socket);
    void readRequest(QLocalSocket* socket);
    QString socketPath() const;

    // The server goes first: its socket must close before the lock is given up, or the start that takes
    // the lock next could see its new socket removed by this one closing. The connections it deletes
    // then still find their list, and its socket its folder.
    InstanceFolder m_folder;
    InstanceLock m_lock{m_folder};
    QList<QLocalSocket*> m_connections;
    QLocalServer m_server;
    QString m_failure;
};
