#include "app/RecentFileEntry.h"

#include <QDir>
#include <QHash>

namespace {

// "~/Work" for a folder in the home folder, else the whole path.
QString folderTitle(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const QString home = QDir::homePath();
    if (folder == home)
        return QStringLiteral("~");
    if (folder.startsWith(home + u'/'))
        return QStringLiteral("~") + folder.mid(home.size());
    return QDir::toNativeSeparators(folder);
}

} // namespace

QStringList RecentFileEntry::menuTitles(const QList<RecentFileEntry>& entries) {
    QHash<QString, int> uses;
    for (const RecentFileEntry& entry : entries)
        ++uses[entry.displayName()];
    QStringList titles;
    for (const RecentFileEntry& entry : entries) {
        const QString name = entry.displayName();
        titles.append(uses.value(name) > 1 ? name + QStringLiteral(" — ") + folderTitle(entry.url) : name);
    }
    return titles;
}
