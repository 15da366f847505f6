#include "platform/InotifyFileObserver.h"

#include "support/OutsideWriters.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace OutsideWriters;

// The real watcher on files in a temporary folder.
class InotifyFileObserverTest : public ::testing::Test {
protected:
    // Watches a new file of its own, in a folder of its own.
    void watchNewFile(const QString& name) {
        ASSERT_TRUE(QDir(folder.path()).mkpath(name));
        path = folder.filePath(name + "/list.vesk");
        write(path, "A\n");
        notices.clear();
        observer = std::make_unique<InotifyFileObserver>(path);
        QObject::connect(observer.get(), &PresentedFileObserver::changed,
                         [this] { notices.append("change"); });
        QObject::connect(observer.get(), &PresentedFileObserver::moved,
                         [this](const QString& to) { notices.append("move " + to); });
    }

    QTemporaryDir folder;
    QString path;
    std::unique_ptr<InotifyFileObserver> observer;
    QStringList notices;
};

TEST_F(InotifyFileObserverTest, ASaveThroughABackupIsAChangeOfThePathAndTheNewFileIsWatched) {
    for (const BackupSave& writer : backupSaves(deliverNotices)) {
        SCOPED_TRACE(writer.name.toStdString());
        watchNewFile(writer.name);
        writer.save(path, "A\nB\n");
        deliverNotices();
        // Writers that pause between their steps show the move to the backup first.
        notices.removeAll("move " + path + "~");
        EXPECT_EQ(notices, QStringList({"change"}));
        EXPECT_EQ(observer->presentedItemURL(), path);

        notices.clear();
        write(path + "~", "A\nbackup edited\n");
        deliverNotices();
        EXPECT_EQ(notices, QStringList()) << "the backup is still watched";
        write(path, "A\nB\nC\n");
        deliverNotices();
        EXPECT_EQ(notices, QStringList({"change"})) << "the new file at the path is not watched";
    }
}

// Whether a move was for good is not the watcher's to say: it reports where the file went and keeps
// watching the path, where a new file may still come.
TEST_F(InotifyFileObserverTest, MovesAreReportedAndThePathStaysWatched) {
    const QStringList destinations = {"list renamed.vesk", "../Archive/list.vesk"};
    for (const QString& destination : destinations) {
        SCOPED_TRACE(destination.toStdString());
        watchNewFile(QString::number(destinations.indexOf(destination)));
        const QString moved = QDir::cleanPath(QFileInfo(path).dir().filePath(destination));
        QDir().mkpath(QFileInfo(moved).path());
        run("mv", {path, moved});
        deliverNotices();
        EXPECT_EQ(notices, QStringList({"move " + moved}));
        EXPECT_EQ(observer->presentedItemURL(), path);

        notices.clear();
        write(moved, "A\nB\n");
        deliverNotices();
        EXPECT_EQ(notices, QStringList({"change"})) << "the moved file is not watched";
        notices.clear();
        write(path, "A new list at the old name\n");
        deliverNotices();
        EXPECT_EQ(notices, QStringList({"change"})) << "the path is not watched";
    }
}

} // namespace
