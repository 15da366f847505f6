#include "platform/InotifyFileObserver.h"

#include "support/ManualScheduler.h"
#include "support/OutsideWriters.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace OutsideWriters;
using std::chrono::milliseconds;

// The real watcher on files in a temporary folder; only the settle time runs on virtual time.
class InotifyFileObserverTest : public ::testing::Test {
protected:
    // Watches a new file of its own, in a folder of its own.
    void watchNewFile(const QString& name) {
        ASSERT_TRUE(QDir(folder.path()).mkpath(name));
        path = folder.filePath(name + "/list.vesk");
        write(path, "A\n");
        notices.clear();
        observer = std::make_unique<InotifyFileObserver>(path, scheduler);
        observer->onDidChange = [this] { notices.append("change"); };
        observer->onDidMove = [this](const QString& to) { notices.append("move " + to); };
    }

    QTemporaryDir folder;
    ManualScheduler scheduler;
    QString path;
    std::unique_ptr<InotifyFileObserver> observer;
    QStringList notices;
};

TEST_F(InotifyFileObserverTest, ASaveThroughABackupIsAChangeOfThePathAndTheNewFileIsWatched) {
    for (const BackupSave& writer : backupSaves(deliverNotices)) {
        SCOPED_TRACE(writer.name.toStdString());
        watchNewFile(writer.name);
        writer.save(path, "A\nB\n");
        deliverSettledNotices(scheduler);
        EXPECT_EQ(notices, QStringList({"change"}));
        EXPECT_EQ(observer->presentedItemURL(), path);

        notices.clear();
        write(path + "~", "A\nbackup edited\n");
        deliverSettledNotices(scheduler);
        EXPECT_EQ(notices, QStringList()) << "the backup is still watched";
        write(path, "A\nB\nC\n");
        deliverSettledNotices(scheduler);
        EXPECT_EQ(notices, QStringList({"change"})) << "the new file at the path is not watched";
    }
}

TEST_F(InotifyFileObserverTest, RealMovesAreFollowedOnceNothingTookTheOldName) {
    const QStringList destinations = {"list renamed.vesk", "../Archive/list.vesk"};
    for (const QString& destination : destinations) {
        SCOPED_TRACE(destination.toStdString());
        watchNewFile(QString::number(destinations.indexOf(destination)));
        const QString moved = QDir::cleanPath(QFileInfo(path).dir().filePath(destination));
        QDir().mkpath(QFileInfo(moved).path());
        run("mv", {path, moved});
        deliverNotices();
        scheduler.advanceBy(InotifyFileObserver::settleTime - milliseconds(1));
        deliverNotices();
        EXPECT_EQ(notices, QStringList()) << "reported before the settle time passed";
        EXPECT_EQ(observer->presentedItemURL(), path);
        scheduler.advanceBy(milliseconds(1));
        deliverNotices();
        EXPECT_EQ(notices, QStringList({"move " + moved}));
        EXPECT_EQ(observer->presentedItemURL(), moved);

        notices.clear();
        write(path, "A new list at the old name\n");
        deliverSettledNotices(scheduler);
        EXPECT_EQ(notices, QStringList()) << "a file at the old name after the move is another file";
        write(moved, "A\nB\n");
        deliverSettledNotices(scheduler);
        EXPECT_EQ(notices, QStringList({"change"}));
    }
}

} // namespace
