/*
 * Appends the folder to each title that occurs more than once in the list. A first pass counts the
 * titles and a second builds the results in input order.
 */
#include "core/FileTitles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace FileTitles {

namespace {

// "~/Work" for a folder in the home folder, else the whole path.
QString folderTitle(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const QString home = QDir::homePath();
    // With home /home/a, /home/a/Work/x.txt gives ~/Work, but /home/ab/x.txt keeps its whole path
    // because the test needs a slash after home.
    if (folder == home)
        return QStringLiteral("~");
    if (folder.startsWith(home + u'/'))
        return QStringLiteral("~") + folder.mid(home.size());
    return QDir::toNativeSeparators(folder);
}

} // namespace

QStringList distinct(const QList<TitledFile>& files) {
    QHash<QString, int> uses;
    for (const TitledFile& file : files)
        ++uses[file.title];
    QStringList titles;
    titles.reserve(files.size());
    for (const TitledFile& file : files)
        titles.append(uses.value(file.title) > 1 ? file.title + QStringLiteral(" — ") + folderTitle(file.path)
                                                 : file.title);
    return titles;
}

} // namespace FileTitles
