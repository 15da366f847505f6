// The files reopened at launch, kept in the settings as bookmarks, and the opening of a recent file.
#include "app/AppController.h"
#include "app/StoredBookmarks.h"
#include "core/Scheduler.h"
#include "panel/DocumentWindow.h"
#include "platform/Alerts.h"
#include "platform/FileBookmarks.h"
#include "platform/SecurityScopedAccess.h"

#include <QFileInfo>
#include <QSet>
#include <QSettings>

namespace {
// Settings key holding the bookmarks of the files to reopen at launch. It is removed outright
// whenever there is nothing to reopen.
const QString openDocumentBookmarksKey = QStringLiteral("openDocumentBookmarks");
}

// MARK: - Recent files

void AppController::openRecentFile(const RecentFileEntry& entry) {
    // An entry whose bookmark no longer resolves, or whose file is gone, is dropped from the
    // recent list.
    const auto resolved = FileBookmarks::resolve(entry.bookmarkData);
    if (!resolved || !QFileInfo::exists(resolved->path)) {
        m_recentFiles.remove(entry);
        presentErrorAlert(QStringLiteral("That recent file is no longer available."));
        return;
    }
    // Access started here is handed to a newly opened document, which stops it when its window closes;
    // in every other case it is stopped again here, so each start has exactly one stop.
    SecurityScopedAccess& access = m_services.document.securityScopedAccess;
    const bool started = access.startAccessing(resolved->path);
    // Checked before openFile: for a file already open, openFile only brings it forward, and that
    // document did not take this access.
    const bool wasOpen = m_documents.findFile(resolved->path).has_value();
    const bool opened = openFile(resolved->path, started);
    if (started && (wasOpen || !opened))
        access.stopAccessing(resolved->path);
}

// MARK: - The open files

QStringList AppController::orderedOpenDocumentURLs() const {
    // Lists each tab group once, in tab display order. Then it adds the documents outside any
    // group in orderedActiveLast order. Documents without a file are skipped. For example, a
    // window with tabs for a and b plus a lone window for c gives [a, b, c].
    QStringList paths;
    QSet<QUuid> listed;
    QSet<const QObject*> seenGroups;
    const QList<DocumentContext> contexts = m_documents.orderedActiveLast();
    for (const DocumentContext& context : contexts) {
        const QObject* group = context.panelController->tabGroupIdentity();
        if (!group || seenGroups.contains(group))
            continue;
        seenGroups.insert(group);
        for (const DocumentWindow* window : context.panelController->tabbedWindowsInDisplayOrder()) {
            for (const DocumentContext& owner : contexts) {
                const VeskDocumentController& document = *owner.documentController;
                if (owner.panelController->owns(window) && !listed.contains(document.id()) &&
                    document.selectedFileURL()) {
                    listed.insert(document.id());
                    paths.append(*document.selectedFileURL());
                }
            }
        }
    }
    for (const DocumentContext& context : contexts) {
        const VeskDocumentController& document = *context.documentController;
        if (!listed.contains(document.id()) && document.selectedFileURL()) {
            listed.insert(document.id());
            paths.append(*document.selectedFileURL());
        }
    }
    return paths;
}

void AppController::persistOpenDocuments() {
    // During restore every load would otherwise store a partial list; restore persists once at its
    // end.
    if (m_isRestoringOpenDocuments)
        return;
    const QStringList paths = orderedOpenDocumentURLs();
    // Skips the settings write when the order and files are unchanged, as after a tab move that
    // ends where it began.
    if (paths == m_lastPersistedOpenDocumentURLs)
        return;
    m_lastPersistedOpenDocumentURLs = paths;
    storeOpenDocuments(paths);
}

void AppController::storeOpenDocuments(const QStringList& paths) {
    // Removing the key makes storedOpenDocumentPaths report nothing instead of an empty list.
    if (paths.isEmpty()) {
        m_userDefaults.remove(openDocumentBookmarksKey);
        return;
    }
    QList<QByteArray> bookmarks;
    for (const QString& path : paths) {
        // A path whose bookmark cannot be made is left out without notice.
        if (const auto data = FileBookmarks::bookmarkData(path))
            bookmarks.append(*data);
    }
    StoredBookmarks::write(m_userDefaults, openDocumentBookmarksKey, bookmarks);
}

std::optional<QStringList> AppController::storedOpenDocumentPaths() const {
    const auto stored = StoredBookmarks::read(m_userDefaults, openDocumentBookmarksKey);
    // Absent or empty storage gives nullopt. Stored bookmarks that all fail to resolve give an
    // empty list instead, and restore then finds nothing to open.
    if (!stored || stored->isEmpty())
        return std::nullopt;
    QStringList paths;
    for (const QByteArray& bookmark : *stored) {
        const auto resolved = FileBookmarks::resolve(bookmark);
        if (resolved && QFileInfo::exists(resolved->path))
            paths.append(resolved->path);
    }
    return paths;
}

bool AppController::restoreOpenDocumentsIfPossible() {
    const std::optional<QStringList> stored = storedOpenDocumentPaths();
    if (!stored)
        return false;
    // Suppresses persistOpenDocuments while documents are made and loaded one by one.
    m_isRestoringOpenDocuments = true;
    SecurityScopedAccess& access = m_services.document.securityScopedAccess;
    QList<DocumentContext> restored;
    for (const QString& path : *stored) {
        // A file stored twice, through a link and as its target, opens once.
        if (m_documents.findFile(path))
            continue;
        const bool started = access.startAccessing(path);
        const DocumentContext context = m_documents.makeDocument();
        try {
            context.documentController->loadRecognizedDocument(path, started);
            restored.append(context);
        } catch (const UserFacingError&) {
            // Access is stopped on failure, so each start is matched by one stop. On success the
            // loaded document holds it.
            if (started)
                access.stopAccessing(path);
            closeDocumentWindow(context.documentController->id());
        }
    }
    // If nothing could be restored, the stale key is dropped so the next launch does not try
    // again.
    if (restored.isEmpty()) {
        m_isRestoringOpenDocuments = false;
        m_userDefaults.remove(openDocumentBookmarksKey);
        return false;
    }
    for (const DocumentContext& context : restored)
        context.panelController->showPanel();
    // Every later panel is tabbed into the first window at its own index. The order is then
    // normalized to the stored order.
    if (restored.size() >= 2) {
        VeskPanelController& first = *restored.first().panelController;
        QList<VeskPanelController*> order;
        for (qsizetype i = 0; i < restored.size(); ++i) {
            order.append(restored[i].panelController.get());
            if (i > 0)
                first.insertTabbedWindow(*restored[i].panelController, i);
        }
        first.normalizeTabbedWindowOrder(order);
    }
    setActiveDocumentController(restored.last().documentController);
    restored.last().panelController->showPanel();
    // Refreshed now and again on a later pass of the event loop; panels gone by then are skipped.
    for (const DocumentContext& context : restored)
        context.panelController->refreshDisplayedMetadata();
    m_services.document.scheduler.post([restored] {
        for (const DocumentContext& context : restored) {
            if (context.panelController)
                context.panelController->refreshDisplayedMetadata();
        }
    });
    // The flag is cleared first, so this persist stores the actual list, without the files that
    // failed to load.
    m_isRestoringOpenDocuments = false;
    persistOpenDocuments();
    return true;
}
