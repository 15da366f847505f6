#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Other programs writing files the way they do on a real desktop: through the shell's tools where one
// exists, so that the file watcher sees exactly their sequence of renames and writes.
namespace OutsideWriters {

void write(const QString& path, const QByteArray& bytes);
QByteArray read(const QString& path);
// Runs a command line tool and reports a failure when it does not succeed.
void run(const QString& program, const QStringList& arguments);

// A script saving the way Python programs do: a new file beside the old one, renamed over it.
void pythonReplace(const QString& path, const QByteArray& bytes);
// A shell writing the file in place through `>`.
void shellOverwrite(const QString& path, const QByteArray& bytes);

// Lets the file watcher read the notices of what was written, and its own notices arrive.
void deliverNotices();

// A save that keeps the old file: afterwards `path` is a new file holding `bytes`, and the old file
// sits unchanged at `path` + "~".
struct BackupSave {
    QString name;
    std::function<void(const QString& path, const QByteArray& bytes)> save;
};
// Every such save; writers taking two steps come twice, once with `pause` run between the steps so a
// test can let the first step's notices in before the second.
QList<BackupSave> backupSaves(const std::function<void()>& pause);

} // namespace OutsideWriters
