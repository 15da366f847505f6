/*
 * Tests for AppController, run over the fixture's settings and document services against files
 * written into the fixture's folder, checking windows, tabs, alerts and stored settings. Each test
 * calls start(), which makes the controller and starts its shell, and settle() to run scheduled
 * work and Qt events. quit() destroys the controller but keeps the settings, so a later start()
 * shows what a restart reopens. The stored lists "openDocumentBookmarks" and
 * "recentDocumentBookmarks" are read back through FileBookmarks::resolve and compared by base
 * name. The last test builds X11GlobalShortcuts over the same settings and hands it to an
 * AppController to check that an older "globalHotKey" entry is taken over.
 */
#include "app/AppController.h"

#include "app/StatusItemController.h"
#include "app/WelcomeWindowController.h"
#include "panel/DocumentWindow.h"
#include "panel/TabGroupWindow.h"
#include "platform/CountingSecurityScopedAccess.h"
#include "platform/FileBookmarks.h"
#include "platform/InotifyFileObserver.h"
#include "platform/shortcuts/X11GlobalShortcuts.h"
#include "support/FakeServices.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/TestDesktop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class AppControllerTest : public ::testing::Test, public TestDesktop {
protected:
    // The controller is destroyed first so that its documents stop their file access before the
    // count is taken; counted while they live, open documents would fail every test.
    ~AppControllerTest() override {
        controller.reset();
        EXPECT_EQ(access.totalActiveCount(), 0) << "file access started but never stopped";
    }

    // The default contents hold two "---" separator lines, which the tests treat as a valid task
    // list; "Plain.txt" with "no separators" is refused. WriteOnly truncates, so calling this
    // again with the same name replaces the file, and QFile closes it when `out` goes out of
    // scope.
    QString file(const QString& name, const QByteArray& contents = "A\n---\n---\n") {
        const QString path = folder.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(contents);
        return path;
    }

    // Any earlier controller is replaced. Settling afterwards lets the scheduled start-up work,
    // such as reopening stored documents, finish before the test looks.
    AppController& start() {
        controller = std::make_unique<AppController>(settings, AppController::Services{documentServices()});
        controller->startAppShellIfNeeded();
        settle();
        return *controller;
    }

    // Ends the run as quitting would, keeping the settings for the next start.
    void quit() {
        controller.reset();
        settle();
    }

    // Each round runs the manual scheduler and then the Qt event queue. Repeating the pair lets
    // work that one posts for the other be handled, up to three rounds deep.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            scheduler.runPending();
            QApplication::processEvents();
        }
    }

    // Base names in the controller's order, so "/…/A.vesk" gives "A". Every open document is
    // expected to have a file URL, since it is dereferenced unchecked.
    QStringList openTitles() {
        QStringList titles;
        for (const DocumentContext& context : controller->orderedDocumentContexts())
            titles.append(QFileInfo(*context.documentController->selectedFileURL()).completeBaseName());
        return titles;
    }

    // An entry that no longer resolves shows as "<gone>" rather than being dropped, so a
    // comparison fails visibly. A missing key gives an empty list.
    QStringList storedPaths(const QString& key) {
        QStringList paths;
        for (const QVariant& data : settings.value(key).toList()) {
            const auto resolved = FileBookmarks::resolve(data.toByteArray());
            paths.append(resolved ? QFileInfo(resolved->path).completeBaseName() : QString("<gone>"));
        }
        return paths;
    }

    QString activeTitle() {
        VeskDocumentController* active = controller->activeDocumentController();
        return active ? QFileInfo(*active->selectedFileURL()).completeBaseName() : QString("<none>");
    }

    std::unique_ptr<AppController> controller;
};

TEST_F(AppControllerTest, WithNothingToReopenTheWelcomeWindowShowsAndTogglesWithTheShortcut) {
    AppController& app = start();
    EXPECT_TRUE(app.welcomeWindowController().isVisible());
    EXPECT_EQ(app.activeDocumentController(), nullptr);
    app.togglePanel();
    EXPECT_FALSE(app.welcomeWindowController().isVisible());
    app.togglePanel();
    EXPECT_TRUE(app.welcomeWindowController().isVisible());
}

// "Plain.txt" fails and "A.vesk" opens, yet the call returns true, and the failure is told in a
// single alert.
TEST_F(AppControllerTest, OpeningTabsAndClosingFollowTheActiveDocumentRule) {
    AppController& app = start();
    const QString a = file("A.vesk"), b = file("B.vesk"), c = file("C.vesk");
    EXPECT_TRUE(app.openFiles({file("Plain.txt", "no separators"), a}));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, "Vesk hit a file problem");
    EXPECT_EQ(alerts.shown[0].informativeText, "“Plain.txt” isn’t a Vesk task list.");
    app.openFile(b);
    app.openFile(c);
    settle();
    EXPECT_EQ(openTitles(), QStringList({"A", "B", "C"}));
    const DocumentContext first = app.orderedDocumentContexts().first();
    // All three documents share one window as tabs of the first context's panel.
    EXPECT_EQ(first.panelController->tabbedWindowsInDisplayOrder().size(), 3);
    EXPECT_FALSE(app.welcomeWindowController().isVisible());

    app.openFile(b); // already open: brought forward, no second window
    EXPECT_EQ(openTitles(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(activeTitle(), "B");
    app.closeDocumentWindow(app.activeDocumentController()->id());
    EXPECT_EQ(activeTitle(), "A"); // the first remaining, not the last opened
    app.openFile(c);
    // After B closed, A and C remain with A active; reopening C makes it active, so closing A
    // leaves C active.
    app.closeDocumentWindow(app.orderedDocumentContexts().first().documentController->id());
    EXPECT_EQ(activeTitle(), "C");
    app.closeDocumentWindow(app.activeDocumentController()->id());
    settle();
    // With the last document closed, the stored open list is removed rather than left empty, and
    // the welcome window does not appear.
    EXPECT_EQ(app.activeDocumentController(), nullptr);
    EXPECT_FALSE(settings.contains("openDocumentBookmarks"));
    EXPECT_FALSE(app.welcomeWindowController().isVisible());
}

TEST_F(AppControllerTest, EveryWayOfShowingAWindowBringsItBackFromMinimised) {
    AppController& app = start();
    const QString path = file("Work.vesk");
    app.openFile(path);
    settle();
    QWidget* window = app.orderedDocumentContexts().first().panelController->panel()->window();
    // Each way of showing is tried on the same window after it has been minimised.
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"show or hide", [&] { app.togglePanel(); }},
        {"a second start", [&] { app.showAllWindows(); }},
        {"opening the file again", [&] { app.openFile(path); }},
        {"Open Recent", [&] { app.openRecentFile(app.recentFiles().first()); }},
    };
    for (const auto& [road, show] : roads) {
        SCOPED_TRACE(road);
        window->showMinimized();
        show();
        settle();
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isVisible());
    }

    // With no document left, the shortcut toggles the welcome window instead. Toggling a minimised
    // welcome window restores it rather than hiding it.
    app.closeDocumentWindow(app.activeDocumentController()->id());
    app.togglePanel();
    QWidget* welcome = app.welcomeWindowController().window();
    ASSERT_TRUE(welcome && welcome->isVisible());
    welcome->showMinimized();
    app.togglePanel();
    settle();
    EXPECT_FALSE(welcome->isMinimized()) << "a minimised welcome window is shown, not hidden";
    EXPECT_TRUE(welcome->isVisible());
}

TEST_F(AppControllerTest, CreatingAFileWritesTheTemplateAndCancellingChangesNothing) {
    AppController& app = start();
    // No save location is set yet, so the save panel is cancelled: it was offered "Vesk.vesk" in
    // the home folder and nothing opens.
    app.createNewVeskFile();
    EXPECT_EQ(panels.suggestions.last(), QDir::home().filePath("Vesk.vesk"));
    EXPECT_TRUE(app.orderedDocumentContexts().isEmpty());
    panels.nextSaveLocation = folder.filePath("New.vesk");
    // With a location set, the file is written from the template, opened, made active and put
    // first among recent files.
    app.createNewVeskFile();
    EXPECT_EQ(openTitles(), QStringList({"New"}));
    EXPECT_EQ(activeTitle(), "New");
    EXPECT_TRUE(QFile::exists(folder.filePath("New.vesk")));
    EXPECT_EQ(app.recentFiles().first().displayName(), "New.vesk");
}

TEST_F(AppControllerTest, OpenFilesReopenAtTheNextStartAsTabsInOrder) {
    AppController& app = start();
    const QString a = file("A.vesk"), b = file("B.vesk"), c = file("C.vesk");
    app.openFiles({a, b, c});
    settle();
    EXPECT_EQ(storedPaths("openDocumentBookmarks"), QStringList({"A", "B", "C"}));
    quit();

    // With B deleted before the restart, A and C reopen as two tabs. C is active as the last
    // stored, and the stored list is rewritten without B.
    QFile::remove(b);
    start();
    EXPECT_EQ(openTitles(), QStringList({"A", "C"}));
    EXPECT_EQ(activeTitle(), "C");
    TabGroupWindow* group =
        controller->orderedDocumentContexts().first().panelController->panel()->tabGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->pages().size(), 2);
    EXPECT_EQ(group->currentPage()->title(), "C");
    EXPECT_EQ(storedPaths("openDocumentBookmarks"), QStringList({"A", "C"}));
    EXPECT_FALSE(controller->welcomeWindowController().isVisible());
    quit();

    // Now A is gone and C is no longer a task list, so nothing reopens. The stored key is removed,
    // no alert is shown at start, and the welcome window appears.
    QFile::remove(a);
    file("C.vesk", "plain text now");
    start();
    EXPECT_TRUE(controller->orderedDocumentContexts().isEmpty());
    EXPECT_FALSE(settings.contains("openDocumentBookmarks"));
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_TRUE(controller->welcomeWindowController().isVisible());
}

// Two documents of one file would each save over the other's changes.
TEST_F(AppControllerTest, AFileOpenedAgainByAnotherPathBringsItsWindowForward) {
    const QString target = file("A.vesk");
    // A symbolic link and, through POSIX link(), a hard link both reach the same file as `target`.
    QFile::link(target, folder.filePath("Link.vesk"));
    ::link(QFile::encodeName(target).constData(),
           QFile::encodeName(folder.filePath("Hard.vesk")).constData());
    QDir().mkdir(folder.filePath("sub"));
    struct Case {
        const char* reached;
        QString first, second;
    };
    const QList<Case> cases = {
        {"through a link, then as its target", folder.filePath("Link.vesk"), target},
        {"as the target, then through a link", target, folder.filePath("Link.vesk")},
        {"as another hard link", target, folder.filePath("Hard.vesk")},
        {"by a path written differently", target, folder.path() + "/sub/../A.vesk"},
    };
    AppController& app = start();
    // B is opened before each first open and made active again before the second, so the second
    // open must bring the first document's window forward. All windows are closed so the next case
    // starts empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reached);
        app.openFile(file("B.vesk"));
        ASSERT_TRUE(app.openFile(c.first));
        VeskDocumentController* first = app.activeDocumentController();
        app.openFile(folder.filePath("B.vesk"));
        EXPECT_TRUE(app.openFile(c.second));
        EXPECT_EQ(app.orderedDocumentContexts().size(), 2);
        EXPECT_EQ(app.activeDocumentController(), first);
        EXPECT_TRUE(alerts.shown.isEmpty());
        while (!app.orderedDocumentContexts().isEmpty())
            app.closeDocumentWindow(app.orderedDocumentContexts().first().documentController->id());
    }

    // A list stored with both opens the file once.
    quit();
    // The stored list names the file both directly and through the symbolic link; only one
    // document may open.
    settings.setValue("openDocumentBookmarks",
                      QVariantList{*FileBookmarks::bookmarkData(target),
                                   *FileBookmarks::bookmarkData(folder.filePath("Link.vesk"))});
    start();
    EXPECT_EQ(openTitles(), QStringList({"A"}));
}

// A request may name many files, or hold a path of a megabyte.
TEST_F(AppControllerTest, FilesThatCannotBeOpenedAreToldInOneAlert) {
    AppController& app = start();
    QDir().mkdir(folder.filePath("Folder.vesk"));
    // A final path component of 1 << 20 = 1,048,576 characters, which the file system refuses as
    // too long.
    const QString huge = folder.path() + "/" + QString(1 << 20, u'x');
    EXPECT_TRUE(app.openFiles({file("Plain.txt", "no separators"), folder.filePath("Folder.vesk"),
                               file("A.vesk"), folder.filePath("Missing.vesk"), huge}));
    EXPECT_EQ(openTitles(), QStringList({"A"}));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, "Vesk hit a file problem");
    const QStringList lines = alerts.shown[0].informativeText.split(u'\n');
    // One heading line, a line not checked here, and one line per failed file: four failures out
    // of five inputs.
    ASSERT_EQ(lines.size(), 6) << alerts.shown[0].informativeText.left(2000).toStdString();
    EXPECT_EQ(lines[0], "4 files couldn’t be opened.");
    EXPECT_EQ(lines[2], "“Plain.txt”: “Plain.txt” isn’t a Vesk task list.");
    EXPECT_TRUE(lines[3].startsWith("“Folder.vesk”: “Folder.vesk” couldn’t be read."))
        << lines[3].toStdString();
    EXPECT_TRUE(lines[4].startsWith("“Missing.vesk”: ")) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].endsWith("couldn’t be read. File name too long."))
        << lines[5].left(600).toStdString();
    // The megabyte name is shortened in the alert, so its line stays under 600 characters.
    EXPECT_LT(lines[5].size(), 600);

    // When every file fails, openFiles returns false, and the failure is still told in an alert.
    EXPECT_FALSE(app.openFiles({huge}));
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_TRUE(alerts.shown[1].informativeText.endsWith("” couldn’t be read. File name too long."));
    EXPECT_LT(alerts.shown[1].informativeText.size(), 600);
}

TEST_F(AppControllerTest, TheStoredOrderFollowsTheTabs) {
    AppController& app = start();
    app.openFiles({file("A.vesk"), file("B.vesk"), file("C.vesk")});
    settle();
    const QList<DocumentContext> contexts = app.orderedDocumentContexts();
    // Moving B's window into the first group at index 0 gives tabs B, A, C, and after settling the
    // stored order matches.
    contexts[0].panelController->insertTabbedWindow(*contexts[1].panelController, 0); // B, A, C
    settle();
    EXPECT_EQ(storedPaths("openDocumentBookmarks"), QStringList({"B", "A", "C"}));
}

TEST_F(AppControllerTest, RecentFilesKeepTenNewestFirstAndClearMenuRemovesTheKey) {
    AppController& app = start();
    // Opens F0 to F10. Only ten are kept, newest first, so F10 leads, F1 is last and F0 is
    // dropped.
    for (int i = 0; i < 11; ++i)
        app.openFile(file(QString("F%1.vesk").arg(i)));
    EXPECT_EQ(app.recentFiles().size(), 10);
    EXPECT_EQ(app.recentFiles().first().displayName(), "F10.vesk");
    EXPECT_EQ(app.recentFiles().last().displayName(), "F1.vesk");
    app.openFile(folder.filePath("F5.vesk")); // already open: still moves to the top
    EXPECT_EQ(app.recentFiles().first().displayName(), "F5.vesk");
    EXPECT_EQ(app.recentFiles().size(), 10);
    EXPECT_EQ(storedPaths("recentDocumentBookmarks").first(), "F5");

    // Deleting F9 while it is listed: opening its entry alerts and removes it, leaving nine.
    QFile::remove(folder.filePath("F9.vesk"));
    const RecentFileEntry gone =
        *std::find_if(app.recentFiles().begin(), app.recentFiles().end(),
                      [](const RecentFileEntry& e) { return e.displayName() == "F9.vesk"; });
    app.openRecentFile(gone);
    EXPECT_EQ(alerts.shown.last().informativeText, "That recent file is no longer available.");
    EXPECT_EQ(app.recentFiles().size(), 9);

    // Clearing removes the stored key rather than storing an empty list.
    app.clearRecentFiles();
    EXPECT_TRUE(app.recentFiles().isEmpty());
    EXPECT_FALSE(settings.contains("recentDocumentBookmarks"));
}

TEST_F(AppControllerTest, StoredRecentFilesAreCleanedAtStart) {
    const QString a = file("A.vesk"), b = file("B.vesk");
    // The bookmark taken before A was replaced still points at the path "A.vesk", but it is stale.
    const QByteArray staleA = *FileBookmarks::bookmarkData(a);
    QFile::remove(a);
    file("A.vesk"); // another file in its place: the bookmark is stale
    const QByteArray gone = *FileBookmarks::bookmarkData(file("Gone.vesk"));
    QFile::remove(folder.filePath("Gone.vesk"));
    // The stored list holds the stale A, a bookmark of a deleted file, B, and A again. Start-up
    // keeps A and B in order, drops the deleted file and the duplicate, and stores a fresh
    // bookmark for A.
    settings.setValue("recentDocumentBookmarks",
                      QVariantList{staleA, gone, *FileBookmarks::bookmarkData(b), staleA});
    AppController& app = start();
    QStringList names;
    for (const RecentFileEntry& entry : app.recentFiles())
        names.append(entry.displayName());
    EXPECT_EQ(names, QStringList({"A.vesk", "B.vesk"}));
    const auto refreshed =
        FileBookmarks::resolve(settings.value("recentDocumentBookmarks").toList()[0].toByteArray());
    ASSERT_TRUE(refreshed);
    EXPECT_FALSE(refreshed->isStale);
}

TEST_F(AppControllerTest, TheTrayCountsNextTasksAcrossFilesOnALaterPass) {
    AppController& app = start();
    // A has three task lines before its first separator and B has two, so the tray shows 3 + 2 =
    // 5, after a thin space.
    app.openFile(file("A.vesk", "1\n2\n3\n---\n---\n"));
    app.openFile(file("B.vesk", "4\n5\n---\n---\n"));
    settle();
    StatusItemController* tray = app.statusItemController();
    EXPECT_EQ(tray->title(), QString("\u2009") + "5");
    EXPECT_EQ(tray->toolTip(), "Vesk — 5 tasks in Next across open files");
    EXPECT_EQ(AppController::nextCountDescription(1), "1 task in Next across open files");
    EXPECT_EQ(AppController::nextCountDescription(0), "0 tasks in Next across open files");
    // The inbox item goes into B, the active document; once B closes, only A's three tasks are
    // counted, without settling.
    app.activeSessionController()->addInboxItem("pending", std::nullopt);
    app.closeDocumentWindow(app.activeDocumentController()->id());
    EXPECT_EQ(tray->title(), QString("\u2009") + "3"); // a close recounts at once
    EXPECT_EQ(tray->accessibilityLabel(), "Vesk, 3 tasks in Next across open files");
}

TEST_F(AppControllerTest, TheMenuBarIconSettingIsStoredAndApplied) {
    // A stored value that is not a Boolean leaves the icon shown; false, once set, is stored and
    // holds after a restart.
    settings.setValue("showMenuBarIcon", "not a Boolean");
    AppController& app = start();
    EXPECT_TRUE(app.showMenuBarIcon());
    app.setShowMenuBarIcon(false);
    EXPECT_EQ(settings.value("showMenuBarIcon").toBool(), false);
    quit();
    EXPECT_FALSE(start().showMenuBarIcon());
}

TEST_F(AppControllerTest, ClipboardTextBecomesAPendingTaskOfTheActiveDocument) {
    AppController& app = start();
    const QString a = file("A.vesk");
    app.openFile(a);
    // The text is trimmed. Its first line becomes a task between the two separators and the next
    // line is written as a "> " note, as the expected file shows.
    pasteboard.text = "  From the clipboard \nwith a note";
    app.createTaskFromClipboard();
    QFile saved(a);
    saved.open(QIODevice::ReadOnly);
    EXPECT_EQ(saved.readAll(), QByteArray("A\n---\nFrom the clipboard\n> with a note\n---\n"));
    // Text of only spaces adds nothing and shows the clipboard alert.
    pasteboard.text = "   ";
    app.createTaskFromClipboard();
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(alerts.shown.last().message, "Clipboard import failed");
    EXPECT_EQ(alerts.shown.last().informativeText, "Copy some text or an image, then try again.");
}

TEST_F(AppControllerTest, AnOlderShowOrHideShortcutIsTakenOverOnlyWhenItDecodes) {
    struct Case {
        const char* name;
        QVariant legacy;
        bool cleared; // the current shortcut was cleared, so the older one may take its place
        std::optional<GlobalShortcut> expected;
    };
    // Builds the older entry as a map of "keyCode" and a list of modifier names.
    const auto legacy = [](QVariant keyCode, QStringList modifiers) {
        return QVariant(QVariantMap{{"keyCode", keyCode}, {"modifiers", modifiers}});
    };
    // Only an integer key code with at least one lower-case modifier name decodes. Repeated or
    // unknown names still decode, while no modifiers, a capitalised name, a key code given as text
    // or a value that is not a map do not.
    const QList<Case> cases = {
        {"command and shift", legacy(49, {"command", "shift"}), true, GlobalShortcut{49, 768}},
        {"repeated and unknown names", legacy(1, {"control", "control", "hyper"}), true,
         GlobalShortcut{1, 4096}},
        {"no modifiers", legacy(49, {}), true, std::nullopt},
        {"a capitalised name", legacy(49, {"Command"}), true, std::nullopt},
        {"a key code written as digits", legacy("49", {"command"}), true, std::nullopt},
        {"not a dictionary", QVariant("49"), true, std::nullopt},
        {"a current shortcut wins", legacy(49, {"command"}), false, GlobalShortcut{49, 6144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from empty settings, with its own shortcuts object and controller.
        settings.clear();
        settings.setValue("globalHotKey", c.legacy);
        X11GlobalShortcuts shortcuts(settings);
        shortcuts.define(AppController::togglePanelShortcutName, {49, 6144});
        if (c.cleared)
            shortcuts.setShortcut(AppController::togglePanelShortcutName, std::nullopt);
        AppController app(settings, {documentServices(), &shortcuts});
        // The older entry replaces the shortcut and its key is removed only when the current one
        // was cleared and the entry decodes. Otherwise the key stays, and the shortcut is left as
        // the default or as cleared.
        const bool migrated = c.cleared && c.expected;
        EXPECT_EQ(shortcuts.shortcut(AppController::togglePanelShortcutName), c.expected);
        EXPECT_EQ(settings.contains("globalHotKey"), !migrated);
    }
}

} // namespace
