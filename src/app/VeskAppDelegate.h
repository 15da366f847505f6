#pragma once

#include <QObject>
#include <QStringList>

class SingleInstance;

// Takes the system's requests to open files — the command line and later starts of the program — and
// hands them to the application controller, holding them until it exists.
class VeskAppDelegate final : public QObject {
    Q_OBJECT

public:
    // Requests of later starts come through the instance, which may take them before launching is over.
    explicit VeskAppDelegate(SingleInstance& laterStarts, QObject* parent = nullptr);

    // Launching is over: open what was asked for meanwhile.
    void applicationDidFinishLaunching();
    // True when at least one file opened, or when the request was queued.
    bool queueOrOpen(const QStringList& paths);

private:
    void processPendingOpenURLsIfPossible();

    QStringList m_pendingOpenURLs;
};
