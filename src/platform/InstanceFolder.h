#pragma once

#include <QString>

// The folder that holds the program's lock and socket, which only this user can reach: another user who
// could write there could hold the lock and take the files later starts hand over. It is the session's
// runtime folder when that is this user's and closed to everybody else, else a private folder in the
// user's cache folder. Open for as long as this lives.
class InstanceFolder {
public:
    InstanceFolder();
    ~InstanceFolder();
    InstanceFolder(const InstanceFolder&) = delete;
    InstanceFolder& operator=(const InstanceFolder&) = delete;

    // False when neither folder could be found or made private.
    bool isUsable() const { return m_descriptor >= 0; }
    const QString& path() const { return m_path; }
    // Opens a file of the folder for reading and writing, made readable by the user alone when missing; a
    // link is not followed. -1 with errno set when it cannot.
    int openFile(const QString& name) const;
    // The path of a socket in the folder, reached through this process's descriptor of the folder when the
    // folder's own path is longer than a socket address may be.
    QString socketPath(const QString& name) const;

private:
    QString m_path;
    int m_descriptor = -1;
};
