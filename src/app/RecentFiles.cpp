/*
 * Keeps the recent-file list in memory and mirrors it to the settings as a list of bookmark byte
 * arrays, in list order, so the first stored bookmark is the newest file. The constructor loads
 * and cleans the stored list; record and remove then build a new list and hand it to setEntries,
 * which writes and signals only on a real change, while clear empties both at once.
 */
#include "app/RecentFiles.h"

#include "app/StoredBookmarks.h"
#include "platform/FileBookmarks.h"

#include <QSettings>

namespace {

const QString recentDocumentBookmarksKey = QStringLiteral("recentDocumentBookmarks");
constexpr qsizetype maximumRecentFiles = 10;

} // namespace

RecentFiles::RecentFiles(QSettings& userDefaults, QObject* parent)
    : QObject(parent), m_userDefaults(userDefaults) {
    load();
}

void RecentFiles::load() {
    // Nothing stored, or a stored value of the wrong shape, leaves the list empty and the settings
    // untouched.
    const auto stored = StoredBookmarks::read(m_userDefaults, recentDocumentBookmarksKey);
    if (!stored)
        return;
    QList<RecentFileEntry> entries;
    bool changed = false;
    for (const QByteArray& bookmark : *stored) {
        const auto resolved = FileBookmarks::resolve(bookmark);
        // A bookmark that no longer resolves is dropped, and the cleaned list will be written
        // back.
        if (!resolved) {
            changed = true;
            continue;
        }
        QByteArray data = bookmark;
        if (resolved->isStale) {
            // The stale bookmark is renewed from its resolved path; if renewal fails, the old data
            // is kept.
            data = FileBookmarks::bookmarkData(resolved->path).value_or(bookmark);
            changed = true;
        }
        // Of two bookmarks resolving to the same path only the first, the newer one, is kept.
        const bool duplicate = std::any_of(entries.begin(), entries.end(), [&](const RecentFileEntry& entry) {
            return entry.url == resolved->path;
        });
        if (duplicate) {
            changed = true;
            continue;
        }
        entries.append({data, resolved->path});
    }
    if (entries.size() > maximumRecentFiles) {
        entries.resize(maximumRecentFiles);
        changed = true;
    }
    m_entries = entries;
    // Load runs only from the constructor, before anything can be connected, so it writes when
    // cleaning changed something but emits nothing.
    if (changed)
        persist();
}

void RecentFiles::record(const QString& path) {
    const auto data = FileBookmarks::bookmarkData(path);
    if (!data)
        return;
    // The new file goes first and any older entry for the same path is skipped, so with a full
    // list of 10 the result is the new file plus the first 9 others.
    QList<RecentFileEntry> entries{{*data, path}};
    for (const RecentFileEntry& entry : m_entries) {
        if (entry.url != path && entries.size() < maximumRecentFiles)
            entries.append(entry);
    }
    setEntries(entries);
}

void RecentFiles::remove(const RecentFileEntry& removed) {
    QList<RecentFileEntry> entries = m_entries;
    entries.removeIf([&removed](const RecentFileEntry& entry) { return entry.url == removed.url; });
    setEntries(entries);
}

void RecentFiles::clear() {
    m_entries.clear();
    // The key is removed rather than written empty, and the signal fires even when the list was
    // already empty.
    m_userDefaults.remove(recentDocumentBookmarksKey);
    emit changed();
}

// Stores and announces a changed list; an equal one changes nothing.
void RecentFiles::setEntries(const QList<RecentFileEntry>& entries) {
    if (entries == m_entries)
        return;
    m_entries = entries;
    persist();
    emit changed();
}

void RecentFiles::persist() {
    QList<QByteArray> bookmarks;
    for (const RecentFileEntry& entry : m_entries)
        bookmarks.append(entry.bookmarkData);
    StoredBookmarks::write(m_userDefaults, recentDocumentBookmarksKey, bookmarks);
}
