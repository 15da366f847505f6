/*
 * Pairs each recent entry's file name with its path and lets FileTitles::distinct turn the pairs
 * into menu titles.
 */
#include "app/RecentFileEntry.h"

#include "core/FileTitles.h"

QStringList RecentFileEntry::menuTitles(const QList<RecentFileEntry>& entries) {
    QList<FileTitles::TitledFile> files;
    files.reserve(entries.size());
    for (const RecentFileEntry& entry : entries)
        files.append({entry.displayName(), entry.url});
    return FileTitles::distinct(files);
}
