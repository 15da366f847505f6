#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <optional>

// Runs a program to its end on a worker thread, so that waiting for it never blocks the main thread. The
// program gets its arguments as they are, without a shell, an empty standard input and no standard output.
class CommandRunner {
public:
    struct Command {
        QString program;
        QStringList arguments;
    };
    struct Result {
        // Why the program could not be started; when set, the other fields mean nothing.
        std::optional<QString> launchError;
        // -1 when the program was killed by a signal.
        int exitStatus = 0;
        QByteArray standardError;
    };

    // `completion` runs on the main thread once the program has exited.
    void run(const Command& command, std::function<void(Result)> completion);

private:
    static Result runToEnd(const Command& command);

    // Completions are queued to this object of the main thread, so none runs once the runner is gone.
    QObject m_context;
    // Destroyed first: waits for a command still running.
    QThreadPool m_workers;
};
