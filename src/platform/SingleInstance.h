#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// One running program per user. A later start hands its file arguments to the running one over a local
// socket that only the same user can reach, and then leaves.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when a running program took the request (files to open, or none to come forward).
    static bool forwardToRunningInstance(const QStringList& absolutePaths);
    // Starts answering later starts; false when the socket cannot be made.
    bool listen();

signals:
    void openRequested(const QStringList& absolutePaths);
    void activationRequested();

private:
    void acceptConnection();
    static QString socketPath();

    QLocalServer* m_server;
};
