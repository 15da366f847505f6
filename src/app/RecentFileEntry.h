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
};
