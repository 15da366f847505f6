/*
 * Forwards open requests to the shared AppController, or queues them while no controller exists
 * and opens the queue once launching finishes. An activation request that arrives before a
 * controller exists is dropped.
 */
#include "app/VeskAppDelegate.h"

#include "app/AppController.h"
#include "platform/SingleInstance.h"

VeskAppDelegate::VeskAppDelegate(SingleInstance& laterStarts, QObject* parent) : QObject(parent) {
    connect(&laterStarts, &SingleInstance::openRequested, this,
            [this](const QStringList& paths) { queueOrOpen(paths); });
    connect(&laterStarts, &SingleInstance::activationRequested, this, [] {
        if (AppController* controller = AppController::shared())
            controller->showAllWindows();
    });
}

void VeskAppDelegate::applicationDidFinishLaunching() {
    processPendingOpenURLsIfPossible();
}

bool VeskAppDelegate::queueOrOpen(const QStringList& paths) {
    if (AppController* controller = AppController::shared())
        return controller->openFiles(paths);
    // A queued request reports success, as its files are opened later.
    m_pendingOpenURLs.append(paths);
    return true;
}

void VeskAppDelegate::processPendingOpenURLsIfPossible() {
    AppController* controller = AppController::shared();
    if (m_pendingOpenURLs.isEmpty() || !controller)
        return;
    // The queue is taken and emptied before opening, so its paths are opened once.
    const QStringList paths = std::exchange(m_pendingOpenURLs, {});
    controller->openFiles(paths);
}
