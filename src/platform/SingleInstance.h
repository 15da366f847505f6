#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

class QLocalSocket;

// One running program per user. Which start runs is decided by a lock file before anything else exists;
// every other start hands its file arguments to the running one over a local socket that only the same
// user can reach, and then leaves.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Elected,    // this start runs the program and answers later starts
        Forwarded,  // the running program took the files; this start leaves
        Unanswered, // another start holds the lock but did not take the files in time
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and listens at once, or hands the files (none: come forward) to the lock holder,
    // waiting a few seconds for it to start.
    Outcome elect(const QStringList& absolutePaths);

signals:
    void openRequested(const QStringList& absolutePaths);
    void activationRequested();

private:
    void listen();
    static bool handOver(const QStringList& absolutePaths, const QDeadlineTimer& deadline);
    void acceptConnection();
    void admit(QLocalSocket* socket);
    void readRequest(QLocalSocket* socket);
    static QString pathInRuntimeFolder(const QString& suffix);

    // The server goes first: its socket must close before the lock is given up, or the start that takes
    // the lock next could see its new socket removed by this one closing. The connections it deletes
    // then still find their list.
    QLockFile m_lock;
    QList<QLocalSocket*> m_connections;
    QLocalServer m_server;
};
