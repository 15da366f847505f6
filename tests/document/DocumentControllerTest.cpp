/*
 * Drives a document controller against real task-list files in a temporary folder and checks what
 * lands on disk, which sync state it reports and which alerts it raises. Most tests follow one
 * order: open a file, change it from outside or make it unwritable, let file notices arrive with
 * deliverNotices or time pass with scheduler.advanceBy, then commit a session change or call
 * handleSafeSyncPoint. Alert answers and save-panel locations are scripted beforehand through
 * alerts.answers and panels, and each test then reads alerts.shown. The access counter is checked
 * so that each opened or followed file holds exactly one active access.
 */
#include "DocumentControllerFixture.h"
#include "core/document/DiskReader.h"
#include "core/document/DiskWriter.h"
#include "core/document/RecoveryCopy.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QUuid>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// Declared for posix_spawn below, which hands the child the test's own environment.
extern char** environ;
#include <unistd.h>

namespace {

using namespace OutsideWriters;

// The message line shared by the file-problem alerts; each case tells them apart by
// informativeText.
const QString fileProblem = QStringLiteral("Vesk hit a file problem");
// Buttons of the alert for a file that can no longer be written or read, where reloading is not
// offered.
const QStringList unavailableButtons = {QStringLiteral("Save to New File…"), QStringLiteral("Cancel")};
// Buttons of the conflict alert, which adds reloading to the two ways out of the unavailable
// alert.
const QStringList conflictButtons = {QStringLiteral("Reload from Disk"), QStringLiteral("Save to New File…"),
                                     QStringLiteral("Cancel")};

// Adds one shared check to the fixture for the tests where a save must give way to another
// program's text.
class DocumentControllerTest : public DocumentControllerFixture {
protected:
    // A save that found another program's text in the file left it there, and one alert says so.
    void expectSaveRefusedOver(const QByteArray& outside) {
        // The outside bytes must still be in the file: no save of the controller's wrote over
        // them.
        EXPECT_EQ(read(path("Work.vesk")), outside);
        EXPECT_EQ(controller->syncState(), SyncState::externallyModifiedConflicted);
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown[0].informativeText,
                  "This file changed outside Vesk, and Vesk won’t overwrite those external changes.");
    }
};

// A committed change reaches disk before the task list announces it, and undo is saved the same
// way.
TEST_F(DocumentControllerTest, EveryCommittedChangeIsWrittenAtOnce) {
    openFile("Work.vesk", "Call Ana\n---\nBuy milk\n---\n");
    // The save comes first: whatever observes the session finds the change on disk already.
    QList<QByteArray> seenOnDisk;
    // The observer reads the file from inside the inserted signal, so it sees whatever was on disk
    // at that moment.
    const QMetaObject::Connection observer = QObject::connect(
        &session().taskList(), &TaskList::inserted, [&] { seenOnDisk.append(read(path("Work.vesk"))); });
    session().addInboxItem("Water plants", std::nullopt);
    QObject::disconnect(observer);
    // Exactly one insertion, and the file already held the new inbox task above the existing one.
    EXPECT_EQ(seenOnDisk, QList<QByteArray>({"Call Ana\n---\nWater plants\nBuy milk\n---\n"}));
    EXPECT_EQ(read(path("Work.vesk")), QByteArray("Call Ana\n---\nWater plants\nBuy milk\n---\n"));
    session().undo();
    EXPECT_EQ(read(path("Work.vesk")), QByteArray("Call Ana\n---\nBuy milk\n---\n"));
    EXPECT_EQ(controller->syncState(), SyncState::inSync);
    EXPECT_TRUE(alerts.shown.isEmpty());
}

// A new document is copied from the bundled template, while a file without the task-list layout is
// refused with a UserFacingError.
TEST_F(DocumentControllerTest, NewFilesStartFromTheTemplateAndUnrecognisedFilesAreRefused) {
    controller->createNewDocument(path("New.vesk"));
    // The template is read from the Qt resource system, so the expectation follows whatever
    // template is built in.
    EXPECT_EQ(read(path("New.vesk")), read(":/templates/New.vesk"));
    EXPECT_FALSE(session().itemIDs(TaskSection::working).isEmpty());
    // Creating the document announces its path once through selectedFileURLChanged.
    EXPECT_EQ(reportedPaths, QStringList({path("New.vesk")}));

    // Nothing changed about a file opened for the first time: it is simply no task list.
    for (const QByteArray& text : {QByteArray("just some\nplain text\n"), QByteArray()}) {
        // Both plain text and an empty file must be refused: the empty case shows that zero bytes
        // are not an empty list.
        write(path("Notes.txt"), text);
        try {
            controller->loadRecognizedDocument(path("Notes.txt"), false);
            // Reached only if the load did not throw.
            ADD_FAILURE() << "loaded " << text.constData();
        } catch (const UserFacingError& error) {
            EXPECT_EQ(error.description(), "“Notes.txt” isn’t a Vesk task list.");
        }
    }
    // A refused load leaves the previously opened document selected.
    EXPECT_EQ(controller->selectedFileURL(), path("New.vesk"));
}

// Whatever keeps the file from being written, editing stops with one alert that says what it is.
TEST_F(DocumentControllerTest, AFileThatCannotBeWrittenStopsEditingWithoutWriting) {
    // One way to make the file unwritable, the cleanup that undoes it, and the alert text it must
    // produce.
    struct Case {
        const char* name;
        // What only the superuser may set up, or null.
        const char* needsSuperuser;
        // The case's file sits on a file system of its own.
        bool ownFileSystem;
        // Applied after the file is opened, so only the save that follows meets the lock.
        std::function<void(const QString& file)> lock;
        // Run by the scope guard even when an assertion ends the case early.
        std::function<void(const QString& file)> unlock;
        QString description;
    };
    // Builds a lock or unlock step that sets the file's permission bits, for example 0444 for
    // read-only and 0644 back.
    const auto chmod = [](mode_t mode) {
        return [mode](const QString& file) { ::chmod(QFile::encodeName(file).constData(), mode); };
    };
    // Three cases; the last two need the superuser and are skipped for anyone else.
    const QList<Case> cases = {
        {"no write permission", nullptr, false, chmod(0444), chmod(0644),
         "You don’t have permission to save this file anymore."},
        {"a read-only file system", "mounting a file system", true,
         [](const QString& file) {
             // Remounts the case's own tmpfs read-only, which leaves the rest of the temporary
             // folder writable.
             run("mount", {"-o", "remount,ro", QFileInfo(file).path()});
         },
         [](const QString&) {}, "The backing file is on a read-only file system."},
        {"an immutable file", "marking a file immutable", false,
         [](const QString& file) {
             // The immutable attribute stops writes and renames even for the file's owner.
             run("chattr", {"+i", file});
         },
         [](const QString& file) {
             run("chattr", {"-i", file});
         },
         "The backing file can no longer be changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The permission case always runs; the others print why they were skipped and go on.
        if (c.needsSuperuser && ::geteuid() != 0) {
            std::printf("skipped \"%s\": %s takes the superuser\n", c.name, c.needsSuperuser);
            continue;
        }
        // Each case gets its own folder, named after the case with spaces turned into hyphens, for
        // example "no-write-permission".
        const QString name = QString(c.name).replace(' ', '-');
        ASSERT_TRUE(QDir(folder.path()).mkdir(name));
        // A private one-megabyte tmpfs gives the read-only case a file system it can remount
        // without touching others.
        if (c.ownFileSystem)
            run("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", path(name)});
        const QString file = path(name + "/Work.vesk");
        openFile(name + "/Work.vesk", "A\n---\n---\n");
        // Opening may raise alerts of its own; only the alert from the failed save is counted.
        alerts.shown.clear();
        c.lock(file);
        // Undoes the lock and lazily unmounts the tmpfs, so the folder can be removed even if
        // something still holds it.
        const auto unlock = qScopeGuard([&] {
            c.unlock(file);
            if (c.ownFileSystem)
                run("umount", {"--lazy", path(name)});
        });

        // The save of this change is the first write to meet the lock.
        session().addInboxItem("B", std::nullopt);

        // Unwritable is expected whatever the cause; only the informative text tells the causes
        // apart.
        EXPECT_EQ(controller->syncState(), SyncState::unwritable);
        EXPECT_TRUE(session().editingBlocked());
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown[0].message, fileProblem);
        EXPECT_EQ(alerts.shown[0].informativeText, c.description);
        EXPECT_EQ(alerts.shown[0].buttons, unavailableButtons);
        // The file keeps its original text: the refused save changed nothing on disk.
        EXPECT_EQ(read(file), QByteArray("A\n---\n---\n"));
        session().addInboxItem("C", std::nullopt); // refused: editing is blocked, and no second alert
        EXPECT_EQ(alerts.shown.size(), 1);
    }
}

// A file that is deleted, or replaced by a folder, makes the next save report the document as
// unavailable.
TEST_F(DocumentControllerTest, AFileThatIsGoneMakesTheDocumentUnavailable) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> breakFile;
        QString expected;
    };
    // Deletion reports the system's error text, while a folder at the path gets its own wording.
    const QList<Case> cases = {
        {"deleted", [](const QString& file) { QFile::remove(file); },
         "“Work.vesk” couldn’t be read. No such file or directory."},
        {"a folder in its place",
         [](const QString& file) {
             // The file is removed before the folder is made, because a folder cannot be created
             // over an existing file.
             QFile::remove(file);
             QDir().mkdir(file);
         },
         "The backing file is no longer available."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left at the path, whether that was a folder or a file.
        QDir(path("Work.vesk")).removeRecursively();
        QFile::remove(path("Work.vesk"));
        alerts.shown.clear();
        openFile("Work.vesk", "A\n---\n---\n");
        c.breakFile(path("Work.vesk"));
        // The save of this change is what finds the file gone.
        session().addInboxItem("B", std::nullopt);
        EXPECT_EQ(controller->syncState(), SyncState::unavailable);
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown[0].informativeText, c.expected);
        EXPECT_EQ(alerts.shown[0].buttons, unavailableButtons);
    }
}

// An outside replacement, noticed while nothing is being edited, is only marked reloadable, and
// the next safe sync point loads it without asking.
TEST_F(DocumentControllerTest, AnOutsideEditIsReloadedWhenNothingLocalWouldBeLost) {
    openFile("Work.vesk", "A\n---\n---\n");
    // Replaced by renaming a new file over the old one, so the watched file at the path is a
    // different file afterwards.
    replaceFromOutside(path("Work.vesk"), "A\nB\n---\n---\n");
    deliverNotices();
    EXPECT_EQ(controller->syncState(), SyncState::externallyModifiedReloadable);
    // The reload waits for the sync point; delivering the notice only changes the state.
    controller->handleSafeSyncPoint();
    EXPECT_EQ(controller->syncState(), SyncState::inSync);
    EXPECT_EQ(titles(TaskSection::working), QStringList({"A", "B"}));
    EXPECT_TRUE(alerts.shown.isEmpty());
}

// With the new-item editor open, an outside change becomes a conflict at the sync point instead of
// a reload.
TEST_F(DocumentControllerTest, AnOutsideEditWithAnOpenEditorIsAConflict) {
    openFile("Work.vesk", "A\n---\n---\n");
    // An open editor holds text that a reload would throw away.
    session().beginAddingNewItem("");
    // Written in place, unlike the rename in the previous test.
    write(path("Work.vesk"), "A\nB\n---\n---\n");
    deliverNotices();
    EXPECT_EQ(controller->syncState(), SyncState::inSync); // diverged: the notice alone changes nothing
    controller->handleSafeSyncPoint();
    // The sync point, not the notice, is where the conflict is found and the alert shown.
    EXPECT_EQ(controller->syncState(), SyncState::externallyModifiedConflicted);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(
        alerts.shown[0].informativeText,
        "This file changed outside Vesk. Reload from disk to discard Vesk’s current session, or save the "
        "current session to a new file.");
    // All three ways out are offered, reload among them.
    EXPECT_EQ(alerts.shown[0].buttons, conflictButtons);
    controller->handleSafeSyncPoint(); // blocking: no second alert
    EXPECT_EQ(alerts.shown.size(), 1);
}

// A local change committed before the outside write is noticed turns its save into a conflict, and
// answering Reload drops the local task.
TEST_F(DocumentControllerTest, AnOutsideEditThenALocalChangeConflictsAndReloadDropsTheChange) {
    openFile("Work.vesk", "A\n---\n---\n");
    // No notices are delivered, so only the save can find the outside text.
    write(path("Work.vesk"), "A\nOutside\n---\n---\n");
    alerts.answers = {"Reload from Disk"};
    // The scripted Reload answer is taken by the conflict alert this save raises.
    session().addInboxItem("Local", std::nullopt);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].informativeText,
              "This file changed outside Vesk, and Vesk won’t overwrite those external changes.");
    // After the reload the session is back in sync with the outside text.
    EXPECT_EQ(controller->syncState(), SyncState::inSync);
    EXPECT_EQ(titles(TaskSection::working), QStringList({"A", "Outside"}));
    // The inbox is empty: the local task was dropped, not merged.
    EXPECT_EQ(titles(TaskSection::inbox), QStringList());
    EXPECT_EQ(read(path("Work.vesk")), QByteArray("A\nOutside\n---\n---\n"));
}

// An outside write that leaves the file without its closing separator line makes the document
// unavailable.
TEST_F(DocumentControllerTest, AFileRewrittenAsPlainTextBecomesUnavailable) {
    openFile("Work.vesk", "A\n---\n---\n");
    // The text lacks the last separator line the task-list layout needs, so it no longer reads as
    // a task list.
    write(path("Work.vesk"), "A\n---\nB\n");
    controller->handleSafeSyncPoint();
    EXPECT_EQ(controller->syncState(), SyncState::unavailable);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].informativeText,
              "The backing file changed and Vesk can no longer read it as a Vesk document.");
}

// Rewriting the same bytes still marks the document reloadable, yet the sync point finds the text
// equal and keeps the session.
TEST_F(DocumentControllerTest, ATouchThatLeavesTheTextEqualReturnsToInSync) {
    openFile("Work.vesk", "A\n---\n---\n");
    write(path("Work.vesk"), "A\n---\n---\n");
    deliverNotices();
    EXPECT_EQ(controller->syncState(), SyncState::externallyModifiedReloadable);
    // Item IDs are fresh after a load, so an unchanged ID proves the session was not reloaded.
    const QUuid before = session().itemIDs(TaskSection::working).first();
    controller->handleSafeSyncPoint();
    EXPECT_EQ(controller->syncState(), SyncState::inSync);
    EXPECT_EQ(session().itemIDs(TaskSection::working).first(), before); // not reloaded
}

// A rename and then a move into a subfolder are both followed at the sync point, with the same
// session and one access moved to the new path.
TEST_F(DocumentControllerTest, RenamesAndMovesAreFollowedWithoutAReload) {
    openFile("Work.vesk", "A\n---\n---\n");
    const QUuid before = session().itemIDs(TaskSection::working).first();
    ASSERT_TRUE(QDir(folder.path()).mkdir("Archive"));
    // The second move starts from the first destination, so the path changes twice.
    const QStringList destinations = {path("Renamed.vesk"), path("Archive/Moved.vesk")};
    QString current = path("Work.vesk");
    for (const QString& destination : destinations) {
        ASSERT_TRUE(QFile::rename(current, destination));
        deliverNotices();
        // Following waits for the sync point; the notice alone leaves the selected path as it was.
        EXPECT_EQ(controller->selectedFileURL(), current) << "followed before a sync point";
        controller->handleSafeSyncPoint();
        ASSERT_EQ(controller->selectedFileURL(), destination);
        current = destination;
    }
    // The opening path and both destinations, each announced once.
    EXPECT_EQ(reportedPaths,
              QStringList({path("Work.vesk"), path("Renamed.vesk"), path("Archive/Moved.vesk")}));
    // The document colour is recomputed from the new path.
    EXPECT_EQ(controller->documentColor(), VeskDocumentController::documentColor(path("Archive/Moved.vesk")));
    // Access moved with the file: one active access on the new path and none left on the old ones.
    EXPECT_EQ(access.activeCount(path("Archive/Moved.vesk")), 1);
    EXPECT_EQ(access.totalActiveCount(), 1);
    // The same first ID shows the file was followed without a reload.
    EXPECT_EQ(session().itemIDs(TaskSection::working).first(), before);

    session().addInboxItem("B", std::nullopt); // saved at the new place
    // The new task lands in the inbox between the two separators.
    EXPECT_EQ(read(path("Archive/Moved.vesk")), QByteArray("A\n---\nB\n---\n"));
    EXPECT_EQ(controller->syncState(), SyncState::inSync);
}

// Each backup-style save moves the list aside under a "~" name and writes a new file at the path;
// the controller keeps the path and treats the new file as an outside edit.
TEST_F(DocumentControllerTest, ASaveThroughABackupIsAnOutsideEditOfTheSamePath) {
    // deliverNotices is passed to the writers so they can let notices arrive between their own
    // steps.
    for (const BackupSave& writer : backupSaves(deliverNotices)) {
        SCOPED_TRACE(writer.name.toStdString());
        const QString name = writer.name + ".vesk";
        openFile(name, "A\n---\n---\n");
        reportedPaths.clear();
        writer.save(path(name), "A\nOutside\n---\n---\n");
        deliverNotices();
        EXPECT_EQ(controller->selectedFileURL(), path(name));
        // No path is announced: the controller never followed the file that moved to the backup
        // name.
        EXPECT_EQ(reportedPaths, QStringList());
        EXPECT_EQ(controller->syncState(), SyncState::externallyModifiedReloadable);

        controller->handleSafeSyncPoint();
        EXPECT_EQ(titles(TaskSection::working), QStringList({"A", "Outside"}));
        session().addInboxItem("Local", std::nullopt);
        // The local task is saved into the new file at the original path, after the outside text
        // was reloaded.
        EXPECT_EQ(read(path(name)), QByteArray("A\nOutside\n---\nLocal\n---\n"));
        // The backup keeps the text from before the outside save; the controller's save did not
        // touch it.
        EXPECT_EQ(read(path(name) + "~"), QByteArray("A\n---\n---\n"));
        // Access stays on the original path, and there is only one in total.
        EXPECT_EQ(access.activeCount(path(name)), 1);
        EXPECT_EQ(access.totalActiveCount(), 1);
        EXPECT_TRUE(alerts.shown.isEmpty());
    }
}

// The same backup-style save, while the new-item editor is open, becomes a conflict over the
// original path, and Reload loads the new file there.
TEST_F(DocumentControllerTest, ASaveThroughABackupWhileEditingIsAConflictOverTheSamePath) {
    openFile("Work.vesk", "A\n---\n---\n");
    session().beginAddingNewItem("");
    // The move and the new file are announced separately, as a backup save does.
    run("mv", {path("Work.vesk"), path("Work.vesk~")});
    deliverNotices();
    write(path("Work.vesk"), "A\nOutside\n---\n---\n");
    deliverNotices();
    alerts.answers = {"Reload from Disk"};
    controller->handleSafeSyncPoint();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].buttons, conflictButtons);
    // The path stays on the original name, not the backup the old file moved to.
    EXPECT_EQ(controller->selectedFileURL(), path("Work.vesk"));
    EXPECT_EQ(titles(TaskSection::working), QStringList({"A", "Outside"}));
    EXPECT_EQ(controller->syncState(), SyncState::inSync);
}

// A move notice alone cannot tell a rename from a save through a backup, whose new file may take the name
// at any later moment: the next save decides, by whether a file took the old name, however long it came
// after.
TEST_F(DocumentControllerTest, ASaveAfterAMoveFollowsTheFileOnlyWhenNothingTookItsOldName) {
    // Four gaps of the manual clock between the move and a new file at the old name, each tried as
    // a rename and as a backup save: eight cases in all.
    for (const int gap : {0, 100, 500, 2000}) {
        for (const bool newFileAtName : {false, true}) {
            // The name tells the case apart, for example "100 ms backup.vesk".
            const QString name = QString("%1 ms %2.vesk").arg(gap).arg(newFileAtName ? "backup" : "rename");
            SCOPED_TRACE(name.toStdString());
            openFile(name, "A\n---\n---\n");
            reportedPaths.clear();
            // The list's file moves to the "~" name; whether anything takes the old name decides
            // the case.
            run("mv", {path(name), path(name) + "~"});
            deliverNotices();
            // The gap passes on the manual scheduler only, so timers the controller started see
            // that much time.
            scheduler.advanceBy(std::chrono::milliseconds(gap));
            if (newFileAtName)
                write(path(name), "A\n---\n---\n");
            deliverNotices();
            // Before the next save the controller still names the old path in every case.
            EXPECT_EQ(controller->selectedFileURL(), path(name));

            // This save is what decides which file the list continues in.
            session().addInboxItem("B", std::nullopt);

            // With a new file at the old name, the list stays there; after a plain rename, it
            // follows to the "~" file.
            const QString list = newFileAtName ? path(name) : path(name) + "~";
            EXPECT_EQ(read(list), QByteArray("A\n---\nB\n---\n"));
            EXPECT_EQ(controller->selectedFileURL(), list);
            // A path is announced only when the list followed the rename.
            EXPECT_EQ(reportedPaths, newFileAtName ? QStringList() : QStringList({list}));
            if (newFileAtName)
                EXPECT_EQ(read(path(name) + "~"), QByteArray("A\n---\n---\n")) << "the backup changed";
            else
                EXPECT_FALSE(QFile::exists(path(name))) << "a file was made at the old name";
            // Exactly one access whichever file the list ended in.
            EXPECT_EQ(access.totalActiveCount(), 1);
            EXPECT_TRUE(alerts.shown.isEmpty());
        }
    }
}

// After the file is deleted, Save to New File writes the session with its open drafts committed,
// and later changes go to the new file.
TEST_F(DocumentControllerTest, SaveToNewFileAfterDeletionKeepsDraftsAndContinuesThere) {
    openFile("Work.vesk", "A\n---\n---\n");
    // Selects the first working task and starts editing it inline.
    session().select(SessionSelection::task(session().itemIDs(TaskSection::working).first()));
    session().startEditingSelectedItem();
    session().updateInlineEditDraft("A edited");
    // Opening the new-item editor; the working task is then edited again and given its draft.
    session().beginAddingNewItem("");
    session().startEditingItem(session().itemIDs(TaskSection::working).first());
    session().updateInlineEditDraft("A edited");
    // Text typed into the input field, which ends up as an inbox task in the saved file.
    session().setInputDraft("Typed");
    // Deleted without notices, so the sync point is what finds it gone.
    QFile::remove(path("Work.vesk"));
    alerts.answers = {"Save to New File…"};
    panels.nextSaveLocation = path("Rescued.vesk");
    controller->handleSafeSyncPoint();

    // The save panel was offered a copy name next to the lost file, formed as "Work copy.vesk".
    EXPECT_EQ(panels.suggestions, QStringList({path("Work copy.vesk")}));
    // Both drafts are in the new file: the edited working title and the typed inbox task.
    EXPECT_EQ(read(path("Rescued.vesk")), QByteArray("A edited\n---\nTyped\n---\n"));
    EXPECT_EQ(controller->selectedFileURL(), path("Rescued.vesk"));
    EXPECT_EQ(controller->syncState(), SyncState::inSync);
    // Committing the drafts ended every text edit.
    EXPECT_FALSE(session().isTextEditingActive());
    EXPECT_EQ(access.totalActiveCount(), 1);
    session().addInboxItem("More", std::nullopt);
    // The next change goes to the new file, with the new inbox task above the committed draft.
    EXPECT_EQ(read(path("Rescued.vesk")), QByteArray("A edited\n---\nMore\nTyped\n---\n"));
}

// Once the list's file is gone its own path is free again: the list may be put back there and goes on there.
TEST_F(DocumentControllerTest, SaveToNewFileAfterDeletionMayPutTheListBackAtItsOwnPath) {
    openFile("Work.vesk", "A\n---\n---\n");
    QFile::remove(path("Work.vesk"));
    alerts.answers = {"Save to New File…"};
    panels.nextSaveLocation = path("Work.vesk");
    // The save of this change finds the file gone; the scripted answer and location turn it into
    // Save to New File at the same path.
    session().addInboxItem("B", std::nullopt);

    // A second alert would be the panel's location being refused; the message then shows its text.
    ASSERT_EQ(alerts.shown.size(), 1) << "refused: " << alerts.shown.last().informativeText.toStdString();
    EXPECT_EQ(read(path("Work.vesk")), QByteArray("A\n---\nB\n---\n"));
    EXPECT_EQ(controller->selectedFileURL(), path("Work.vesk"));
    EXPECT_EQ(controller->syncState(), SyncState::inSync);
    EXPECT_EQ(access.totalActiveCount(), 1);
    session().addInboxItem("C", std::nullopt);
    // The following change is saved to the same path, above the earlier inbox task.
    EXPECT_EQ(read(path("Work.vesk")), QByteArray("A\n---\nC\nB\n---\n"));
    // Notices from the controller's own saves are delivered first, so only the outside write below
    // can change the state.
    deliverNotices();
    write(path("Work.vesk"), "A\n---\nOutside\n---\n");
    deliverNotices();
    EXPECT_EQ(controller->syncState(), SyncState::externallyModifiedReloadable)
        << "the new file is not watched";
}

// Save to New File refuses the file the list lost sync with and a read-only file, suggesting each
// refused path again, and then accepts a fresh location.
TEST_F(DocumentControllerTest, SaveToNewFileRefusesTheRefusedFileAndReadOnlyTargets) {
    openFile("Work.vesk", "A\n---\n---\n");
    // An existing copy name makes the first suggestion "Work copy 2.vesk".
    write(path("Work copy.vesk"), "taken");
    write(path("Locked.vesk"), "locked");
    ASSERT_EQ(::chmod(QFile::encodeName(path("Locked.vesk")).constData(), 0444), 0);
    // Making the list's own file read-only is what makes the next save fail.
    ASSERT_EQ(::chmod(QFile::encodeName(path("Work.vesk")).constData(), 0444), 0);
    alerts.answers = {"Save to New File…"};
    // Each panel call takes the next location: the refused file, the read-only file, then a
    // writable new one.
    panels.saveLocations = {path("Work.vesk"), path("Locked.vesk"), path("Rescued.vesk")};
    session().addInboxItem("B", std::nullopt);

    // The first suggestion is the numbered copy name; after each refusal the panel is offered the
    // refused path again.
    EXPECT_EQ(panels.suggestions,
              QStringList({path("Work copy 2.vesk"), path("Work.vesk"), path("Locked.vesk")}));
    // One unwritable alert, then one alert for each refused location.
    ASSERT_EQ(alerts.shown.size(), 3);
    EXPECT_EQ(alerts.shown[1].informativeText,
              "“Work.vesk” is the file this task list couldn’t be kept in sync with. Choose a new name.");
    EXPECT_EQ(alerts.shown[2].informativeText, "“Locked.vesk” is read-only. Choose another name.");
    // Neither refused file was written.
    EXPECT_EQ(read(path("Work.vesk")), QByteArray("A\n---\n---\n"));
    EXPECT_EQ(read(path("Locked.vesk")), QByteArray("locked"));
    EXPECT_EQ(read(path("Rescued.vesk")), QByteArray("A\n---\nB\n---\n"));
}

// After Cancel in the conflict alert the list stays read-only and only in memory: closing its window asks
// first, and only Close Without Saving or a finished Save to New File let it close.
TEST_F(DocumentControllerTest, ClosingAListThatIsNotOnDiskAsksFirst) {
    // Buttons of the close alert, in order.
    const QStringList closeButtons = {"Save to New File…", "Close Without Saving", "Cancel"};
    struct Case {
        QStringList answers;
        std::optional<QString> saveLocation;
        bool closes;
    };
    // Five answers; closing is allowed only for Close Without Saving and for a Save to New File
    // whose panel returned a location.
    const QList<Case> cases = {
        {{"Cancel"}, std::nullopt, false},
        {{"<dismissed>"}, std::nullopt, false},
        {{"Save to New File…"}, std::nullopt, false}, // the save panel cancelled
        {{"Close Without Saving"}, std::nullopt, true},
        {{"Save to New File…"}, path("Rescued.vesk"), true},
    };
    // Each case uses a fresh controller, made at the end of the loop body.
    for (const Case& test : cases) {
        openFile("Work.vesk", "A\n---\n---\n");
        // With nothing unsaved, closing does not ask.
        EXPECT_TRUE(controller->confirmClose()) << "in sync, nothing to lose";
        write(path("Work.vesk"), "A\nOutside\n---\n---\n");
        session().addInboxItem("Local", std::nullopt); // the conflict alert, answered Cancel
        // The refused save left the local task only in memory.
        ASSERT_TRUE(controller->holdsChangesNotOnDisk());
        alerts.shown.clear();
        alerts.answers = test.answers;
        panels.nextSaveLocation = test.saveLocation;
        // The answer list is attached to a failure so the case can be told apart.
        EXPECT_EQ(controller->confirmClose(), test.closes) << test.answers.join(",").toStdString();
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown[0].message, "This list has changes that aren’t in its file");
        EXPECT_EQ(alerts.shown[0].buttons, closeButtons);
        // Cancel is the default button, so pressing Return keeps the window open.
        EXPECT_EQ(alerts.shown[0].buttons.value(alerts.shown[0].defaultButton), "Cancel");
        // No answer writes over the outside text in the original file.
        EXPECT_EQ(read(path("Work.vesk")), QByteArray("A\nOutside\n---\n---\n"));
        if (test.saveLocation) {
            // A finished Save to New File holds the session with the local task.
            EXPECT_EQ(read(*test.saveLocation), QByteArray("A\n---\nLocal\n---\n"));
        }
        // The old controller is disposed before replacement so its access is stopped; the
        // fixture's destructor disposes the last one.
        controller->prepareForDisposal();
        controller = std::make_unique<VeskDocumentController>(documentServices());
    }
}

// The line under the search field offers the alert's two ways out for as long as the list is read-only.
TEST_F(DocumentControllerTest, TheBlockedStateKeepsItsWaysOutAfterTheAlert) {
    openFile("Work.vesk", "A\n---\n---\n");
    write(path("Work.vesk"), "A\nOutside\n---\n---\n");
    session().addInboxItem("Local", std::nullopt);
    ASSERT_EQ(controller->syncState(), SyncState::externallyModifiedConflicted);
    panels.nextSaveLocation = path("Rescued.vesk");
    // The direct way out uses the save panel only, not an alert.
    controller->saveToNewFile();
    EXPECT_EQ(read(path("Rescued.vesk")), QByteArray("A\n---\nLocal\n---\n"));
    EXPECT_EQ(controller->syncState(), SyncState::inSync);
    // After the save nothing is left only in memory.
    EXPECT_FALSE(controller->holdsChangesNotOnDisk());

    // The new file is then changed from outside, and the next local change conflicts again.
    write(path("Rescued.vesk"), "Outside again\n---\n---\n");
    session().addInboxItem("Lost", std::nullopt);
    ASSERT_EQ(controller->syncState(), SyncState::externallyModifiedConflicted);
    controller->reloadFromDisk();
    EXPECT_EQ(controller->syncState(), SyncState::inSync);
    EXPECT_EQ(titles(TaskSection::working), QStringList({"Outside again"}));
    // One conflict alert per conflict, two in all, and none from either way out.
    EXPECT_EQ(alerts.shown.size(), 2) << "the ways out ask nothing more";
}

// The conflict alert's default keeps the session with its local change.
TEST_F(DocumentControllerTest, TheConflictAlertDefaultsToKeepingTheSession) {
    openFile("Work.vesk", "A\n---\n---\n");
    write(path("Work.vesk"), "A\nOutside\n---\n---\n");
    session().addInboxItem("Local", std::nullopt);
    ASSERT_EQ(alerts.shown.size(), 1);
    // Cancel is the default button of the conflict alert.
    EXPECT_EQ(alerts.shown[0].buttons.value(alerts.shown[0].defaultButton), "Cancel");
    // With no answer scripted, the local task stays in the session.
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"Local"}));
}

// While the unwritable alert is up, a sync point and the capture check run from inside it must not
// open a second alert.
TEST_F(DocumentControllerTest, ASecondFailureWhileAnAlertIsUpShowsNoSecondAlert) {
    openFile("Work.vesk", "A\n---\n---\n");
    // Read-only, so the save of the next change fails and shows the alert.
    ASSERT_EQ(::chmod(QFile::encodeName(path("Work.vesk")).constData(), 0444), 0);
    int nestedAttempts = 0;
    // Runs while an alert is showing; the counter lets only the first showing run the nested
    // calls.
    alerts.whileShowing = [&] {
        if (nestedAttempts++ > 0)
            return;
        controller->handleSafeSyncPoint();
        // Capturing is refused while the failure is unresolved.
        EXPECT_FALSE(controller->prepareForCapturedTaskInsertion());
    };
    session().addInboxItem("B", std::nullopt);
    EXPECT_EQ(alerts.shown.size(), 1);
}

// Two hundred saves with file notices delivered in between never leave the sync state.
TEST_F(DocumentControllerTest, OwnSavesNeverLeaveTheDocumentOutOfSync) {
    openFile("Work.vesk", "\n---\n\n---\n");
    QList<SyncState> seen;
    QObject::connect(controller.get(), &VeskDocumentController::changed,
                     [&] { seen.append(controller->syncState()); });
    // Notices arrive after every tenth save, twenty times in the loop, plus once after it.
    for (int i = 0; i < 200; ++i) {
        session().addInboxItem(QString("Task %1").arg(i), std::nullopt);
        if (i % 10 == 0)
            deliverNotices();
    }
    deliverNotices();
    // Not even reloadable for a moment: the file each save left is known as the controller's own.
    for (SyncState state : seen)
        ASSERT_EQ(state, SyncState::inSync);
    // A sync point afterwards finds nothing to reload.
    controller->handleSafeSyncPoint();
    EXPECT_EQ(controller->syncState(), SyncState::inSync);
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(titles(TaskSection::inbox).size(), 200);
}

// Five kinds of outside write, each right after a save of the controller's, are all noticed as
// outside changes.
TEST_F(DocumentControllerTest, EveryOutsideWriterIsNoticedRightAfterAnOwnSave) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;
    };
    // Same length as the text just saved: "A\n---\nZ\n---\n" and "A\n---\nB\n---\n" are both 12
    // bytes, so size alone cannot tell them apart.
    const QByteArray outside = "A\n---\nZ\n---\n"; // the size of the file Vesk just wrote
    // The file clock may tick coarsely; past one tick the file's times must tell the writes apart.
    const auto pastOneClockTick = [] {
        // Busy-waits 20 ms of wall-clock time; the manual scheduler does not move the file clock.
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        while (QDateTime::currentMSecsSinceEpoch() - start < 20) {
        }
    };
    const QList<Case> cases = {
        {"in place, same size, within the same second",
         [&](const QString& file) {
             pastOneClockTick();
             // Opened ReadWrite, which keeps the file's bytes, then overwritten from the start
             // with equal length.
             QFile out(file);
             ASSERT_TRUE(out.open(QIODevice::ReadWrite));
             out.write(outside);
         }},
        {"in place, same size, modification time put back",
         [&](const QString& file) {
             pastOneClockTick();
             // Writes with a raw descriptor so the modification time can be set back on the same
             // open file afterwards.
             const int descriptor = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
             ASSERT_GE(descriptor, 0);
             struct stat before {};
             ASSERT_EQ(::fstat(descriptor, &before), 0);
             ASSERT_EQ(::pwrite(descriptor, outside.constData(), size_t(outside.size()), 0), outside.size());
             // Restores the access and modification times read before the write, so only the
             // content and change time differ.
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             EXPECT_EQ(::futimens(descriptor, times), 0);
             ::close(descriptor);
         }},
        {"sed -i",
         [&](const QString& file) {
             // sed -i writes a new file and renames it into place, turning the B line into Z.
             run("sed", {"-i", "s/^B$/Z/", file});
         }},
        {"renamed over",
         [&](const QString& file) {
             write(file + ".new", outside);
             // A new file renamed over the list, as many editors do.
             run("mv", {file + ".new", file});
         }},
        {"deleted and made again",
         [&](const QString& file) {
             // Removing and recreating gives a new file at the path with no rename in between.
             QFile::remove(file);
             write(file, outside);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopened each case so every writer starts right after one fresh save.
        openFile("Work.vesk", "A\n---\n---\n");
        session().addInboxItem("B", std::nullopt);
        // Confirms the controller's save landed before the outside write.
        ASSERT_EQ(read(path("Work.vesk")), QByteArray("A\n---\nB\n---\n"));
        c.write(path("Work.vesk"));
        deliverNotices();
        EXPECT_EQ(controller->syncState(), SyncState::externallyModifiedReloadable);
        controller->handleSafeSyncPoint();
        // The reload shows the outside text: the inbox now holds Z instead of B.
        EXPECT_EQ(titles(TaskSection::inbox), QStringList({"Z"}));
        EXPECT_EQ(controller->syncState(), SyncState::inSync);
    }
}

// A change that would make the list too large to open again leaves the file as it was and says so; the
// list keeps the change and stays editable, so that undoing it saves again.
TEST_F(DocumentControllerTest, AChangeIsSavedOnlyWhileTheListCanBeOpenedAgain) {
    // The x line is an inbox task making the file 19 bytes under the limit: 6 + (largest − 30) + 5
    // = largest − 19. A new inbox task of 18 characters plus its line feed reaches the limit
    // exactly, so room is 18 and the second case tries 19.
    const QByteArray opened = "A\n---\n" + QByteArray(DiskReader::largestFileSize - 30, 'x') + "\n---\n";
    // A new Pending task adds its title and a line feed.
    const qsizetype room = DiskReader::largestFileSize - opened.size() - 1;
    struct Case {
        qsizetype titleLength;
        bool saved;
    };
    // The first case must be saved, the second, one byte over, refused.
    for (const Case c : {Case{room, true}, Case{room + 1, false}}) {
        SCOPED_TRACE(c.titleLength);
        alerts.shown.clear();
        openFile("Work.vesk", opened);

        session().addInboxItem(QString(c.titleLength, u'B'), std::nullopt);

        // A refusal for size leaves the list in sync and editable, unlike an unwritable file.
        EXPECT_EQ(controller->syncState(), SyncState::inSync);
        EXPECT_FALSE(session().editingBlocked());
        // The x task and the new one, whether saved or not.
        EXPECT_EQ(titles(TaskSection::inbox).size(), 2);
        if (c.saved) {
            EXPECT_TRUE(alerts.shown.isEmpty());
            EXPECT_EQ(read(path("Work.vesk")).size(), DiskReader::largestFileSize);
            // Reopening the saved file shows that a file of exactly the largest size can still be
            // read.
            controller->loadRecognizedDocument(path("Work.vesk"), false);
            EXPECT_EQ(titles(TaskSection::inbox).size(), 2);
            continue;
        }
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown[0].message, fileProblem);
        EXPECT_EQ(alerts.shown[0].informativeText,
                  "“Work.vesk” couldn’t be saved. It would be larger than 16 MB, too large for a task list.");
        // The refused save left the opened bytes untouched.
        EXPECT_EQ(read(path("Work.vesk")), opened);
        // Undoing the oversized task brings the list back under the limit.
        session().undo();
        session().addInboxItem("C", std::nullopt);
        EXPECT_EQ(alerts.shown.size(), 1);
        // The save after undo adds only "C\n": two bytes over the opened file, and no new alert.
        EXPECT_EQ(read(path("Work.vesk")).size(), opened.size() + 2);
    }
}

// Another program saving the list while Vesk saves it again and again: wherever its save lands, even inside
// one of Vesk's, the file ends up holding it, and Vesk stops with the conflict instead of writing over it.
TEST_F(DocumentControllerTest, AnOutsideSaveLandingAmidOwnSavesIsNeverOverwritten) {
    // An outside program described by a shell command, with its arguments given positionally.
    struct Writer {
        const char* name;
        // A shell command that waits $3 seconds, then saves the text $2 to the file $1.
        const char* command;
    };
    // Two writers: one renames a new file over the list, the other writes the list in place.
    const Writer writers[] = {
        {"an editor renaming a new file over the list",
         R"(sleep "$3"; printf %s "$2" >"$1.new" && mv "$1.new" "$1")"},
        {"a shell writing the list in place", R"(sleep "$3"; printf %s "$2" >"$1")"},
    };
    // Long enough that a save takes a while, most of it syncing the new text to disk.
    QByteArray list = "Call Ana\n---\n";
    // Two thousand tasks with notes make each save large enough to take a while.
    for (int i = 0; i < 2000; ++i)
        list += "Pending task " + QByteArray::number(i) + "\n> with a note\n";
    list += "---\n";
    const QByteArray file = QFile::encodeName(path("Work.vesk"));
    // Twenty rounds for each writer, each with its own delay.
    for (const Writer& writer : writers) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << writer.name << ", round " << round);
            openFile("Work.vesk", list);
            alerts.shown.clear();
            // Each round saves a different text, so a leftover from an earlier round cannot pass
            // the check.
            const QByteArray outside = "Saved outside in round " + QByteArray::number(round) + "\n---\n---\n";
            // Rounds start the writer at different moments of Vesk's saves.
            const QByteArray delay = QByteArray::number(0.005 + 0.0007 * round, 'f', 4);
            // The first "sh" after the command becomes $0, so the file, text and delay are $1, $2
            // and $3.
            const char* arguments[] = {
                "sh",   "-c", writer.command, "sh", file.constData(), outside.constData(), delay.constData(),
                nullptr};
            pid_t child = 0;
            ASSERT_EQ(
                ::posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(arguments), environ),
                0);
            int status = 0;
            // waitpid with WNOHANG returns 0 while the writer runs, so saves repeat until it
            // exits; once editing is blocked, the loop only waits.
            for (int save = 0; ::waitpid(child, &status, WNOHANG) == 0; ++save) {
                if (!session().editingBlocked())
                    session().addInboxItem(QString("Task %1").arg(save), std::nullopt);
            }
            // The writer must have finished its save successfully, or the checks below would prove
            // nothing.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            // A change after the outside save, which must be refused even if the loop ended before
            // one was.
            session().addInboxItem("After the outside save", std::nullopt);

            // Whichever way the round ended, the file holds the outside text and the state is a
            // conflict.
            expectSaveRefusedOver(outside);
        }
    }
}

// A save landing right after Vesk read the file, on every road that reads it: what Vesk records is the file
// it read, never the one that stands there now, so the next change finds that save instead of writing over
// it. A rename leaves the text read behind, and the change is a conflict; a write in place is read again.
TEST_F(DocumentControllerTest, AnOutsideSaveRightAfterAReadIsNeverTakenForTheTextRead) {
    // One way the controller reads the file, what sets it up, and the call that makes it read.
    struct Road {
        const char* name;
        // Which read of the file, from the moment the road starts, the outside save follows.
        int read;
        // Brings the file and session to the moment before the read.
        std::function<void()> prepare;
        // The call that performs the reads the hook counts.
        std::function<void()> take;
    };
    const QString file = path("Work.vesk");
    const QByteArray before = "Before\n---\n---\n";
    const QByteArray textRead = "Read\n---\n---\n";
    const QByteArray landed = "Landed right after the read\n---\n---\n";
    // Four roads: opening, a safe sync point, Reload from Disk, and the check before a captured
    // task.
    const QList<Road> roads = {
        {"opening", 1, [&] { write(file, textRead); },
         [&] { controller->loadRecognizedDocument(file, false); }},
        // Its first read only compares the text with the one last read; the second loads it.
        {"a safe sync point", 2,
         [&] {
             openFile("Work.vesk", before);
             // An outside replacement gives the sync point something new to compare and load.
             pythonReplace(file, textRead);
         },
         [&] { controller->handleSafeSyncPoint(); }},
        {"Reload from Disk", 1,
         [&] {
             // A conflict is set up first so that reloadFromDisk has something to resolve.
             openFile("Work.vesk", before);
             write(file, textRead);
             session().addInboxItem("Conflicting", std::nullopt);
             ASSERT_EQ(controller->syncState(), SyncState::externallyModifiedConflicted);
             // The conflict alert is cleared so only alerts after the reload are counted.
             alerts.shown.clear();
         },
         [&] { controller->reloadFromDisk(); }},
        {"the check before adding a captured task", 2,
         [&] {
             openFile("Work.vesk", before);
             // The capture check reads twice like the sync point: once to compare, once to load.
             pythonReplace(file, textRead);
         },
         [&] { ASSERT_TRUE(controller->prepareForCapturedTaskInsertion()); }},
    };
    struct Writer {
        const char* name;
        std::function<void(const QString&, const QByteArray&)> save;
        // Whether the session ends up holding the save, else the save stays in the file as a conflict.
        bool readAgain;
    };
    // A rename leaves the read text behind and ends in a conflict; a write in place is read again.
    const Writer writers[] = {{"python replace", pythonReplace, false}, {"shell >", shellOverwrite, true}};
    // Clears the read hook even if an assertion returns early, so later tests read without it.
    const auto unhook = qScopeGuard([] { DiskReader::setAfterReadHook({}); });
    for (const Writer& writer : writers) {
        for (const Road& road : roads) {
            SCOPED_TRACE(testing::Message() << writer.name << " after " << road.name);
            alerts.shown.clear();
            road.prepare();
            int reads = 0;
            // Fires after every read, and lands the outside save just after the read the road
            // names.
            DiskReader::setAfterReadHook([&] {
                if (++reads == road.read)
                    writer.save(file, landed);
            });
            road.take();
            DiskReader::setAfterReadHook({});
            // The road must have reached its named read, or the outside save never happened.
            ASSERT_GE(reads, road.read);
            // Each road ends in sync, holding either the read text or the landed text.
            EXPECT_EQ(controller->syncState(), SyncState::inSync);
            EXPECT_EQ(titles(TaskSection::working),
                      QStringList({writer.readAgain ? "Landed right after the read" : "Read"}));

            // This change's save is where a save taken for the read text would write over the
            // landed one.
            session().addInboxItem("Added", std::nullopt);

            if (writer.readAgain) {
                // The landed text was read again, so the change is saved on top of it.
                EXPECT_EQ(read(file), QByteArray("Landed right after the read\n---\nAdded\n---\n"));
                EXPECT_TRUE(alerts.shown.isEmpty());
                continue;
            }
            expectSaveRefusedOver(landed);
        }
    }
}

// A program that opened the list just before a save took the file out of its place writes only afterwards,
// into the file taken out. What it wrote comes back into the list's place as an outside change.
TEST_F(DocumentControllerTest, AWriteIntoTheFileASaveTookOutComesBackAsAnOutsideChange) {
    // An outside program that opens the list, waits, and writes only after the controller's save
    // has moved the original file aside.
    struct Writer {
        const char* name;
        // Starts the writer on the file; it opens the file, then waits before writing.
        std::function<void(QProcess&, const QString& file)> start;
        // Whether the writer has the file open and waits.
        std::function<bool(const QString& file)> waits;
        // Lets it write, where it waits for a word.
        std::function<void(const QString& file)> release;
        QByteArray written;
    };
    // Two writers: vim writing in place, and a shell appending through a descriptor it already
    // holds.
    const Writer writers[] = {
        // vim writes in place: it opens the file, then empties and writes it; the emptying is held back.
        {"vim",
         [](QProcess& process, const QString& file) {
             // strace records ftruncate calls to a trace file and delays entering them, so vim has
             // the file open but has not emptied it yet.
             process.start("strace", {"-f",
                                      "-o",
                                      file + ".trace",
                                      "-e",
                                      "trace=ftruncate",
                                      "-e",
                                      "inject=ftruncate:delay_enter=2000000",
                                      "vim",
                                      "-u",
                                      "NONE",
                                      "-i",
                                      "NONE",
                                      "-N",
                                      "-n",
                                      "-es",
                                      "-c",
                                      "1put ='Vim line'",
                                      "-c",
                                      "wq",
                                      file});
         },
         [](const QString& file) { return read(file + ".trace").contains("ftruncate("); },
         [](const QString&) {}, "A\nVim line\n---\n---\n"},
        {"a shell's >>",
         [](QProcess& process, const QString& file) {
             // Opens the list for appending on descriptor 3, marks that with a ".open" file, and
             // appends only once a ".go" file appears.
             process.start("sh",
                           {"-c",
                            R"(exec 3>>"$1"; : >"$1.open"; while [ ! -e "$1.go" ]; do sleep 0.01; done; )"
                            R"(echo Appended >&3)",
                            "sh", file});
         },
         [](const QString& file) { return QFile::exists(file + ".open"); },
         [](const QString& file) { write(file + ".go", ""); }, "A\n---\n---\nAppended\n"},
    };
    // The same path is used for both writers, each starting from a freshly opened list.
    const QString file = path("Work.vesk");
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        openFile("Work.vesk", "A\n---\n---\n");
        QProcess process;
        writer.start(process, file);
        const QDeadlineTimer deadline(std::chrono::seconds(30));
        // Polls until the writer waits or 30 seconds pass; waitForFinished(10) serves as a 10 ms
        // pause.
        while (!writer.waits(file) && !deadline.hasExpired())
            process.waitForFinished(10);
        ASSERT_TRUE(writer.waits(file)) << process.readAllStandardError().toStdString();

        // The save happens while the writer holds the original file open.
        session().addInboxItem("Added in Vesk", std::nullopt);
        // The controller's text is in place before the writer goes on.
        ASSERT_EQ(read(file), QByteArray("A\n---\nAdded in Vesk\n---\n"));
        // Releases the writer into the file it opened before the save.
        writer.release(file);
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        // One second on the manual scheduler lets timers the controller started run.
        scheduler.advanceBy(std::chrono::seconds(1));

        // The file ends up holding the writer's text, built on the text from before the save.
        EXPECT_EQ(read(file), writer.written);
        EXPECT_EQ(controller->syncState(), SyncState::externallyModifiedReloadable);
        controller->handleSafeSyncPoint();
        EXPECT_EQ(controller->syncState(), SyncState::inSync);
        EXPECT_EQ(read(file), writer.written);
        EXPECT_TRUE(alerts.shown.isEmpty());
        // No temporary file from the save is left next to the list.
        EXPECT_EQ(DiskWriter::leftoverTemporaries(file), QStringList());
    }
}

// The capture check loads an outside change before a captured task is added, and capturing is
// refused while the new-item editor is open.
TEST_F(DocumentControllerTest, CaptureGateReloadsAnOutsideChangeBeforeTheTaskIsAdded) {
    openFile("Work.vesk", "A\n---\n---\n");
    // Written without delivering notices; only the capture check finds it.
    write(path("Work.vesk"), "A\n---\nOutside\n---\n");
    EXPECT_TRUE(controller->canCaptureTaskFromScreen());
    ASSERT_TRUE(controller->prepareForCapturedTaskInsertion());
    session().addInboxItem("Captured", std::nullopt);
    // The captured task is saved above the outside task, so nothing was written over.
    EXPECT_EQ(read(path("Work.vesk")), QByteArray("A\n---\nCaptured\nOutside\n---\n"));
    session().beginAddingNewItem("");
    EXPECT_TRUE(controller->canCreateNewItem());
    // With an editor open, new items may still be made but capturing from the screen is not
    // offered.
    EXPECT_FALSE(controller->canCaptureTaskFromScreen());
}

// Access started before loading and passed on with the true flag is neither started again by later
// loads nor stopped more than once.
TEST_F(DocumentControllerTest, HandedOverAccessIsNeverStartedAgainAndStoppedOnce) {
    write(path("Work.vesk"), "A\n---\n---\n");
    // The test starts access itself, as a caller handing it over would.
    ASSERT_TRUE(access.startAccessing(path("Work.vesk")));
    controller->loadRecognizedDocument(path("Work.vesk"), true);
    // A second load of the same path must not start a second access.
    controller->loadRecognizedDocument(path("Work.vesk"), false);
    EXPECT_EQ(access.activeCount(path("Work.vesk")), 1);
    controller->prepareForDisposal();
    // Disposal stops the handed-over access, bringing the total to zero.
    EXPECT_EQ(access.totalActiveCount(), 0);
}

// MARK: - Interrupted saves

// Named as the writer names the temporary file of an atomic save.
QString temporaryName() {
    // A dot, an uppercase UUID without braces, and ".tmp"; a new name on every call.
    return "." + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".tmp";
}

// A file a cut-short write in place left damaged: the newer text kept for it is offered, and only Restore
// writes it.
TEST_F(DocumentControllerTest, OpeningADamagedFileOffersTheTextAnInterruptedSaveKept) {
    // A damaged file with a newer kept copy offers Restore; Restore writes the copy and opens the
    // list, Cancel leaves both as they were and fails the load.
    const QByteArray kept = "Call Ana\n---\nBuy milk\n---\n";
    // Restore runs first, so the controller still holds the restored list when the Cancel case
    // fails.
    for (const QString answer : {"Restore", "Cancel"}) {
        SCOPED_TRACE(answer.toStdString());
        const QString file = path(answer + ".vesk");
        // A lone separator line is damaged, not a whole task list.
        write(file, "---\n");
        // The copy is kept against the digest of some other text, not the file's current bytes;
        // keep returns 0 on success here.
        ASSERT_EQ(RecoveryCopy(file).keep(RecoveryCopy::digest("Old\n---\n---\n"), kept), 0);
        alerts.shown.clear();
        alerts.answers = {answer};
        const bool restore = answer == "Restore";

        if (restore)
            controller->loadRecognizedDocument(file, false);
        else
            EXPECT_THROW(controller->loadRecognizedDocument(file, false),
                         VeskDocumentController::FileAccessError);

        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown[0].message, fileProblem);
        EXPECT_EQ(alerts.shown[0].informativeText,
                  "A newer copy of this list was kept when saving it was interrupted, and “" +
                      QFileInfo(file).fileName() +
                      "” is damaged. Restore writes that copy back to the file.");
        EXPECT_EQ(alerts.shown[0].buttons, QStringList({"Restore", "Cancel"}));
        // Index 1 is Cancel, so the default leaves the damaged file alone.
        EXPECT_EQ(alerts.shown[0].defaultButton, 1);
        EXPECT_EQ(read(file), restore ? kept : QByteArray("---\n"));
        // Only a restored file becomes the selected document.
        EXPECT_EQ(controller->selectedFileURL() == file, restore);
        // Restore uses up the kept copy; Cancel leaves it for a later attempt.
        EXPECT_EQ(RecoveryCopy(file).read().has_value(), !restore);
    }
    // The Cancel case's failed load left the restored list loaded.
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"Buy milk"}));
}

// A temporary sibling does not say which list of the folder it was for: it is never offered for this one.
TEST_F(DocumentControllerTest, ATemporarySiblingIsNeverOfferedForADamagedFile) {
    // A temporary file named like an atomic save's, next to a damaged list.
    const QString temporary = path(temporaryName());
    write(path("Work.vesk"), "---\n");
    write(temporary, "Other list\n---\n---\n");
    EXPECT_THROW(controller->loadRecognizedDocument(path("Work.vesk"), false),
                 VeskDocumentController::FileAccessError);
    // An alert may report the damaged file, but none offers Restore.
    EXPECT_TRUE(alerts.shown.size() <= 1);
    for (const Alert& alert : alerts.shown)
        EXPECT_FALSE(alert.buttons.contains("Restore"));
    EXPECT_EQ(read(path("Work.vesk")), QByteArray("---\n"));
    // The unrelated temporary file is left in place.
    EXPECT_TRUE(QFile::exists(temporary));
}

// When the file opens whole, a kept copy and a temporary sibling are removed without an alert, and
// the file's own text is loaded.
TEST_F(DocumentControllerTest, OpeningAWholeFileClearsWhatAnInterruptedSaveLeftWithoutAsking) {
    const QString temporary = path(temporaryName());
    write(path("Work.vesk"), "A\n---\n---\n");
    // The copy is kept against the digest of the file's current text.
    ASSERT_EQ(RecoveryCopy(path("Work.vesk")).keep(RecoveryCopy::digest("A\n---\n---\n"), "B\n---\n---\n"),
              0);
    write(temporary, "B\n---\n---\n");

    controller->loadRecognizedDocument(path("Work.vesk"), false);

    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(titles(TaskSection::working), QStringList({"A"}));
    // read returns nothing once the kept copy is gone.
    EXPECT_FALSE(RecoveryCopy(path("Work.vesk")).read());
    EXPECT_FALSE(QFile::exists(temporary));
}

// Whatever stands at the path, opening it never waits for a writer nor reads more than a task list can be,
// also where an interrupted save left something behind for it; what was left stays.
TEST_F(DocumentControllerTest, OpeningWhatIsNoTaskListFileNeitherWaitsNorReadsItForLeftovers) {
    // Something other than a readable task-list file, made at the path.
    struct Kind {
        QString name;
        std::function<void(const QString&)> make;
    };
    // Five kinds: a named pipe, a link to a device, a folder, two links pointing at each other,
    // and a file past the size limit.
    const QList<Kind> kinds = {
        {"pipe",
         [](const QString& file) { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); }},
        {"device", [](const QString& file) { ASSERT_TRUE(QFile::link("/dev/zero", file)); }},
        {"folder", [](const QString& file) { ASSERT_TRUE(QDir().mkdir(file)); }},
        {"loop of links",
         [](const QString& file) {
             // Each link points to the other, so resolving the path never ends in a file.
             ASSERT_TRUE(QFile::link(file + ".other", file));
             ASSERT_TRUE(QFile::link(file, file + ".other"));
         }},
        {"too large",
         [](const QString& file) {
             QFile out(file);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             // A valid list at the start, so only its size, one byte over the limit, makes it
             // unreadable.
             out.write("A\n---\n---\n"); // a task list up to the zeros
             ASSERT_TRUE(out.resize(DiskReader::largestFileSize + 1));
         }},
    };
    const QString temporarySibling = "a temporary sibling", recoveryCopy = "a recovery copy";
    for (const Kind& kind : kinds) {
        // Each kind is tried with no leftover, with a temporary sibling, and with a kept copy:
        // fifteen cases.
        for (const QString& leftover : {QStringLiteral("nothing"), temporarySibling, recoveryCopy}) {
            SCOPED_TRACE((kind.name + " with " + leftover).toStdString());
            // Each case gets its own folder, so leftovers cannot reach other cases.
            const QString caseFolder = path(kind.name + " with " + leftover);
            ASSERT_TRUE(QDir().mkpath(caseFolder));
            const QString file = caseFolder + "/list.vesk";
            const QString temporary = caseFolder + "/" + temporaryName();
            kind.make(file);
            if (leftover == temporarySibling)
                write(temporary, "Kept\n---\n---\n");
            if (leftover == recoveryCopy) {
                // A copy kept against some other text, which could be offered if the path were
                // read for leftovers.
                ASSERT_EQ(
                    RecoveryCopy(file).keep(RecoveryCopy::digest("Old\n---\n---\n"), "Kept\n---\n---\n"), 0);
            }
            alerts.shown.clear();

            EXPECT_THROW(controller->loadRecognizedDocument(file, false), UserFacingError);

            // No case ever succeeds, so the controller never has a current file.
            EXPECT_FALSE(controller->hasCurrentFile());
            EXPECT_TRUE(alerts.shown.isEmpty()) << "a kept text was offered for it";
            // The temporary sibling exists after the load only in the case that made it.
            EXPECT_EQ(QFile::exists(temporary), leftover == temporarySibling);
            // The kept copy is left untouched where it was made.
            EXPECT_EQ(RecoveryCopy(file).read().has_value(), leftover == recoveryCopy);
        }
    }
}

// stableHash gives fixed values per string, and the colour of a path stays the same across letter
// case and "." or ".." segments.
TEST(DocumentColorTest, PathsHashToTheirColourWhateverTheCase) {
    // The empty string hashes to a fixed value, so it has a colour too.
    EXPECT_EQ(VeskDocumentController::stableHash(""), 0xcbf29ce484222325ULL);
    // Fixed expected hashes check that the result does not change between runs.
    EXPECT_EQ(VeskDocumentController::stableHash("/tmp/a.vesk"), 0x1c42aff322950e8cULL);
    EXPECT_EQ(VeskDocumentController::stableHash("/users/me/tasks.vesk"), 0xc263f86077e2d781ULL);
    EXPECT_EQ(VeskDocumentController::documentColor("/tmp/a.vesk"), SystemColor::red);
    EXPECT_EQ(VeskDocumentController::documentColor("/Users/me/Tasks.vesk"), SystemColor::blue);
    EXPECT_EQ(VeskDocumentController::documentColor("/USERS/ME/TASKS.VESK"), SystemColor::blue);
    // A path with "../me/./" segments resolves to the same colour as the plain one.
    EXPECT_EQ(VeskDocumentController::documentColor("/Users/me/../me/./Tasks.vesk"), SystemColor::blue);
}

} // namespace
