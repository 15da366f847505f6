#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>

// A recently opened file, as stored bookmark data and the path it resolved to.
struct RecentFileEntry {
    QByteArray bookmarkData;
    QString url;

    QString id() const { return url; }
    QString displayName() const { return QFileInfo(url).fileName(); }
    bool operator==(const RecentFileEntry&) const = default;

    // The entries' titles in a menu: the file name, and its folder too where another entry has the same name.
    static QStringList menuTitles(const QList<RecentFileEntry>& entries);
};
