/*
 * Hands each command to a worker thread, which runs it to completion. The worker then queues the
 * result back to an object on the runner's thread.
 */
#include "platform/capture/CommandRunner.h"

#include <QMetaObject>
#include <QProcess>

void CommandRunner::run(const Command& command, std::function<void(Result)> completion) {
    m_workers.start([this, command, completion = std::move(completion)]() mutable {
        Result result = runToEnd(command);
        // The queued call runs the completion later in m_context's thread rather than on the
        // worker.
        QMetaObject::invokeMethod(
            &m_context,
            [completion = std::move(completion), result = std::move(result)] { completion(result); },
            Qt::QueuedConnection);
    });
}

CommandRunner::Result CommandRunner::runToEnd(const Command& command) {
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    // No timeout is set. A failed start yields only the error text, with status 0 and empty
    // standard error.
    if (!process.waitForStarted(-1))
        return {process.errorString(), 0, {}};
    // Keeps reading standard error while it waits, so a chatty program cannot block on a full pipe.
    process.waitForFinished(-1);
    // A crash gives -1, so it is never mistaken for a program's own exit code.
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {std::nullopt, status, process.readAllStandardError()};
}
