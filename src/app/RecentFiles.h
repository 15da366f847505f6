#pragma once

#include "app/RecentFileEntry.h"

#include <QList>
#include <QObject>

class QSettings;

// The files opened lately, newest first and ten at most, kept in the settings as bookmarks. The stored list
// is cleaned as it is read: a file that is gone or listed twice drops out, and a stale bookmark is renewed.
class RecentFiles final : public QObject {
    Q_OBJECT

public:
    explicit RecentFiles(QSettings& userDefaults, QObject* parent = nullptr);

    const QList<RecentFileEntry>& entries() const { return m_entries; }
    // Puts the file first; one that cannot be bookmarked is not recorded.
    void record(const QString& path);
    void remove(const RecentFileEntry& entry);
    void clear();

signals:
    void changed();

private:
    void load();
    void setEntries(const QList<RecentFileEntry>& entries);
    void persist();

    QSettings& m_userDefaults;
    QList<RecentFileEntry> m_entries;
};
