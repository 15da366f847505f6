/*
 * Helpers that change files from outside the program under test, mostly by running real tools so
 * the watcher sees their exact steps. Each one reports failures through gtest assertions. The
 * backup saves all finish with the new bytes at the path and the old file at path + "~". They
 * reach that end by different orders of renames and writes, and two of them can pause between
 * steps.
 */
#include "support/OutsideWriters.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>

namespace OutsideWriters {

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed assertion here returns only from this function, so the caller goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray read(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // This fails when the program cannot start or takes longer than the default wait of 30
    // seconds.
    ASSERT_TRUE(process.waitForFinished()) << program.toStdString();
    ASSERT_EQ(process.exitCode(), 0) << (program + ' ' + arguments.join(' ')).toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
}

void pythonReplace(const QString& path, const QByteArray& bytes) {
    // The content goes in as an argument and is written to path.new, and os.replace then renames
    // that over the path in one step.
    run("python3", {"-c",
                    "import os, sys\n"
                    "with open(sys.argv[1] + '.new', 'w') as f: f.write(sys.argv[2])\n"
                    "os.replace(sys.argv[1] + '.new', sys.argv[1])\n",
                    path, QString::fromUtf8(bytes)});
}

void shellOverwrite(const QString& path, const QByteArray& bytes) {
    // "sh" fills $0, so the path is $1 and the bytes are $2. printf %s prints the bytes unchanged,
    // and > truncates the same file in place.
    run("sh", {"-c", R"(printf %s "$2" >"$1")", "sh", path, QString::fromUtf8(bytes)});
}

void deliverNotices() {
    // Five rounds of at most 20 ms each leave time for watcher events and for the notices posted
    // in reply to them.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

namespace {

QString backupOf(const QString& path) {
    return path + '~';
}

// An editor that renames the original to its backup, then writes a new file at the name.
void moveAsideThenWrite(const QString& path, const QByteArray& bytes, const std::function<void()>& pause) {
    run("mv", {path, backupOf(path)});
    // The pause falls where the path is missing, before the new file appears.
    pause();
    write(path, bytes);
}

// An editor that writes a temporary file, renames the original to its backup, then the temporary file
// to the name.
void writeTemporaryThenSwap(const QString& path, const QByteArray& bytes,
                            const std::function<void()>& pause) {
    const QString temporary = path + ".tmp";
    // The new content exists before the original moves, so the path is missing only between the
    // two renames.
    write(temporary, bytes);
    run("mv", {path, backupOf(path)});
    pause();
    run("mv", {temporary, path});
}

void copyWithBackup(const QString& path, const QByteArray& bytes) {
    const QString incoming = path + ".incoming";
    write(incoming, bytes);
    // cp keeps the existing file as a backup before it writes the copy over the path.
    run("cp", {"--backup=simple", incoming, path});
    QFile::remove(incoming);
}

// The new file and the original trade names in one step; the new name's arrival is reported before
// the original's move.
void exchangeWithOriginal(const QString& path, const QByteArray& bytes) {
    write(backupOf(path), bytes);
    // RENAME_EXCHANGE swaps both names at once, so neither name is ever missing.
    ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(backupOf(path)).constData(), AT_FDCWD,
                          QFile::encodeName(path).constData(), RENAME_EXCHANGE),
              0);
}

} // namespace

QList<BackupSave> backupSaves(const std::function<void()>& pause) {
    // Writers that take two steps get this empty pause in their first variant.
    const auto nothing = [] {};
    using namespace std::placeholders;
    // bind fixes the pause and leaves path and bytes open, which gives every entry the same
    // two-argument signature.
    return {
        {"moved to a backup, then written anew", std::bind(moveAsideThenWrite, _1, _2, nothing)},
        {"moved to a backup, notices read, then written anew", std::bind(moveAsideThenWrite, _1, _2, pause)},
        {"temporary file renamed to the name after the backup",
         std::bind(writeTemporaryThenSwap, _1, _2, nothing)},
        {"temporary file renamed to the name after the backup, notices read in between",
         std::bind(writeTemporaryThenSwap, _1, _2, pause)},
        {"cp --backup", copyWithBackup},
        {"exchanged with the original", exchangeWithOriginal},
    };
}

} // namespace OutsideWriters
