// Saving on file systems mounted through FUSE, which cannot swap two files in one step, and of which some
// keep no owners, reserve no room or give a file no second name.
#include "core/document/DocumentService.h"
#include "core/document/FileChangedError.h"
#include "core/document/FileSystemError.h"
#include "core/document/RecoveryCopy.h"
#include "support/FuseMount.h"
#include "support/TemporaryStateFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray listOf(const QByteArray& word, int tasks) {
    QByteArray text = "Call Ana\n---\n";
    for (int i = 0; i < tasks; ++i)
        text += word + " task " + QByteArray::number(i) + "\n";
    return text + "---\n";
}

QByteArray bytesAt(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

struct stat statusOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// What the document controller takes for the file last seen before it saves.
FileIdentity identityAt(const QString& path) {
    return FileIdentity::of(statusOf(path));
}

QStringList temporaries(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
}

void run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(-1)) << program.toStdString();
    ASSERT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
}

// Makes files in the folder until it takes no more, as a FAT root folder, which has a fixed number of
// entries, does once they are used up.
void fillFolder(const QString& folder) {
    for (int i = 0;; ++i) {
        const QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral("filler %1").arg(i)));
        const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor < 0)
            return;
        ::close(descriptor);
    }
}

class DocumentServiceMounts : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
    QTemporaryDir m_stateHome;
    TemporaryStateFolder m_stateFolder{m_stateHome.path()};
    DocumentService m_service;
};

// Another machine saves the list on the server, or another program in the folder a bind mount shows: the
// mount's caches may go on showing the file Vesk left for a while, yet the save that follows finds the new
// file and leaves it alone.
TEST_F(DocumentServiceMounts, AnOutsideSaveBehindTheMountIsNeverOverwritten) {
    struct Writer {
        const char* name;
        std::function<void(const QString& file)> write;
    };
    const Writer writers[] = {
        {"python replacing the file",
         [](const QString& file) {
             run("python3", {"-c",
                             "import os, sys\n"
                             "open(sys.argv[1] + '.new', 'w').write('Saved outside\\n---\\n---\\n')\n"
                             "os.replace(sys.argv[1] + '.new', sys.argv[1])",
                             file});
         }},
        {"sed -i",
         [](const QString& file) {
             run("sed", {"-i", "s/^Saved again task 1$/Outside/", file});
         }},
        {"cp over the file",
         [](const QString& file) {
             QFile incoming(file + ".incoming");
             ASSERT_TRUE(incoming.open(QIODevice::WriteOnly));
             incoming.write("Copied from elsewhere\n---\n---\n");
             incoming.close();
             run("cp", {incoming.fileName(), file});
         }},
    };
    struct Mount {
        const char* name;
        std::function<FuseMount(const QString&)> make;
    };
    const Mount mounts[] = {{"sshfs", FuseMount::sftp}, {"bindfs", FuseMount::bind}};
    for (const Mount& kind : mounts) {
        const FuseMount mount = kind.make(path(kind.name));
        if (mount.unavailableReason())
            GTEST_SKIP() << kind.name << ": " << mount.unavailableReason()->toStdString();
        for (const Writer& writer : writers) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << writer.name);
            const QString name = QString::fromLatin1(writer.name) + ".vesk";
            const QString file = QDir(mount.point()).filePath(name);
            const QString behind = QDir(mount.behind()).filePath(name);
            m_service.save(listOf("Saved", 3), file, std::nullopt);
            // However the mount numbers its files, the file last seen is the one saved over.
            ASSERT_NO_THROW(m_service.save(listOf("Saved again", 3), file, identityAt(file)));
            ASSERT_EQ(bytesAt(behind), listOf("Saved again", 3));
            const FileIdentity lastSeen = identityAt(file);

            writer.write(behind);
            const QByteArray outside = bytesAt(behind);

            EXPECT_THROW(m_service.save(listOf("Saved over", 3), file, lastSeen), FileChangedError);
            EXPECT_EQ(bytesAt(behind), outside);
            EXPECT_EQ(temporaries(mount.behind()), QStringList());
        }
    }
}

// FAT keeps no owners and reserves no room: saves still put a whole new file in place where a temporary
// one can be made, and otherwise write in place without lengthening the file with anything but the text.
TEST_F(DocumentServiceMounts, SavesOnFatKeepTheTextWhole) {
    struct Case {
        const char* name;
        bool rootFolderFull;
    };
    for (const Case c : {Case{"beside a temporary file", false}, Case{"in place, the folder full", true}}) {
        SCOPED_TRACE(c.name);
        const FuseMount mount = FuseMount::fat(path(c.name), 2048);
        if (mount.unavailableReason())
            GTEST_SKIP() << mount.unavailableReason()->toStdString();
        const QString file = QDir(mount.point()).filePath("Work.vesk");
        m_service.save(listOf("Short", 2), file, std::nullopt);
        if (c.rootFolderFull)
            fillFolder(mount.point());
        // Past a few kilobytes the C library's emulation of a reservation fails there, halfway.
        for (const int tasks : {50, 2000, 20}) {
            SCOPED_TRACE(tasks);
            const ino_t before = statusOf(file).st_ino;
            const QByteArray text = listOf("Growing", tasks);
            ASSERT_NO_THROW(m_service.save(text, file, identityAt(file)));
            EXPECT_EQ(bytesAt(file), text);
            EXPECT_EQ(statusOf(file).st_ino != before, !c.rootFolderFull) << "a new file put in place";
        }
        EXPECT_EQ(temporaries(mount.point()), QStringList());
        EXPECT_FALSE(RecoveryCopy(file).read());
    }
}

// Without a reservation a write in place may run out of room halfway: the file keeps no more than its old
// length, and the new text is offered from its recovery copy when the list is opened again.
TEST_F(DocumentServiceMounts, AWriteInPlaceThatRunsOutOfRoomOnFatLeavesNoLongerFile) {
    const FuseMount mount = FuseMount::fat(path("full"), 1024);
    if (mount.unavailableReason())
        GTEST_SKIP() << mount.unavailableReason()->toStdString();
    const QString file = QDir(mount.point()).filePath("Work.vesk");
    const QByteArray old = listOf("Short", 2);
    m_service.save(old, file, std::nullopt);
    fillFolder(mount.point());
    QFile filler(QDir(mount.point()).filePath("filler 0"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    while (filler.write(QByteArray(1024, 'x')) > 0 && filler.flush()) {
    }
    filler.close();

    const QByteArray text = listOf("Growing", 2000);
    EXPECT_THROW(m_service.save(text, file, identityAt(file)), FileSystemError);

    EXPECT_LE(bytesAt(file).size(), old.size());
    EXPECT_FALSE(bytesAt(file).contains('\0'));
    EXPECT_EQ(m_service.textKeptByInterruptedSave(file), QString::fromUtf8(text));
}

} // namespace
