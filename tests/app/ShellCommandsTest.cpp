/*
 * Drives the application shell end to end on fake desktop services: the screen-capture and
 * clipboard commands, the menus that VeskMenus builds, the keyboard controls panel, the settings
 * window and the welcome window. Each test builds a Shell, which joins the test desktop with the
 * capture fakes and a real ScreenCaptureCoordinator, starts an AppController on them and opens
 * files written into the desktop's folder. Asynchronous work moves forward only by hand, through
 * the manual scheduler, the fakes' answer and finish calls, and settle(), which drains queued work
 * between steps. Tests then check the alerts shown, the visible windows, the busy flag and the
 * exact bytes left on disk. Table-driven tests build a fresh Shell for every case under
 * SCOPED_TRACE, so no state leaks between cases.
 */
#include "app/AppController.h"
#include "app/KeyboardControlsPanelController.h"
#include "app/VeskMenus.h"
#include "app/WelcomeWindowController.h"
#include "support/CaptureFakes.h"
#include "capture/ScreenCaptureCoordinator.h"
#include "panel/DocumentWindow.h"
#include "panel/TabGroupWindow.h"
#include "platform/CommandRunner.h"
#include "platform/CountingSecurityScopedAccess.h"
#include "platform/ImageClipboard.h"
#include "platform/InotifyFileObserver.h"
#include "platform/X11GlobalShortcuts.h"
#include "support/FakeServices.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/TestDesktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Image clipboard that hands back whatever `held` contains. Tests use nullopt for a clipboard with
// no image and a null QImage for an image that cannot be read.
class FakeImageClipboard final : public ImageClipboard {
public:
    std::optional<QImage> image() const override { return held; }
    std::optional<QImage> held;
};

// A non-null 40×20 white image. It counts as readable, and its size matches the 40×20 region that
// finishCapture answers with.
QImage readableImage() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Builds recognizer output with one line per text, each 0.5 wide and 0.1 tall in normalized
// coordinates. Each line sits 0.2 below the one before: the first text at y 0.8, the second at
// 0.6, the third at 0.4. An empty list gives a result with no lines, which the tests treat as "no
// text found".
QList<RecognizedTextLine> lines(const QStringList& texts) {
    QList<RecognizedTextLine> result;
    for (qsizetype i = 0; i < texts.size(); ++i)
        result.append({texts[i], QRectF(0.1, 0.8 - 0.2 * double(i), 0.5, 0.1)});
    return result;
}

// A started shell on fakes with a real capture coordinator, itself on the capture fakes.
struct Shell : TestDesktop, FakeCaptureServices {
    Shell() { QGuiApplication::setDesktopFileName(u"vesk"_s); }
    // The controller is reset in the body, before the base classes go away, so the access count
    // can be read after it has released everything. A non-zero count means some file access was
    // started and never stopped.
    ~Shell() {
        controller.reset();
        EXPECT_EQ(access.totalActiveCount(), 0) << "file access started but never stopped";
    }

    // Builds the controller on the desktop's document services, the optional global shortcuts
    // (null by default), the real coordinator and the fake image clipboard, then starts the shell
    // and settles. This must run before app() or any helper built on it, since app() dereferences
    // the controller without checking.
    AppController& start(GlobalShortcuts* globalShortcuts = nullptr) {
        controller = std::make_unique<AppController>(
            settings,
            AppController::Services{documentServices(), globalShortcuts, &coordinator, &imageClipboard});
        controller->startAppShellIfNeeded();
        settle();
        return *controller;
    }
    AppController& app() { return *controller; }

    // Writes the bytes to a file under the desktop's folder, replacing any file already there, and
    // returns the full path. Subfolders must already exist; the tests create them with mkpath
    // first.
    QString file(const QString& name, const QByteArray& contents) {
        const QString path = folder.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(contents);
        return path;
    }
    // The default contents are the same bytes as template3: one item in the first section and two
    // empty sections after it.
    void open(const QString& name, const QByteArray& contents = "A\n---\n---\n") {
        app().openFile(file(name, contents));
        settle();
    }
    // Reads the file back from disk. A file that does not exist reads as an empty array.
    QByteArray contents(const QString& name) const {
        QFile in(folder.filePath(name));
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }
    // Matches on the file name alone, not the full path, and returns the first match in the
    // controller's order, or nullptr. Two open files with the same name in different folders
    // cannot be told apart here.
    VeskDocumentController* document(const QString& name) {
        for (const DocumentContext& context : app().orderedDocumentContexts()) {
            if (QFileInfo(*context.documentController->selectedFileURL()).fileName() == name)
                return context.documentController.get();
        }
        return nullptr;
    }
    // The name must belong to an open document, because the result of document() is dereferenced
    // directly.
    SessionController& session(const QString& name) { return document(name)->sessionController(); }
    // Returns the window of the panel that belongs to the named document, or nullptr when that
    // document is not open.
    DocumentWindow* page(const QString& name) {
        for (const DocumentContext& context : app().orderedDocumentContexts()) {
            if (context.documentController.get() == document(name))
                return context.panelController->panel();
        }
        return nullptr;
    }
    QString activeName() {
        const auto path = app().activeFileURL();
        return path ? QFileInfo(*path).fileName() : u"<none>"_s;
    }

    // Three rounds of scheduler work followed by Qt events. This lets work that queues more work,
    // up to three hops deep, finish. Anything deeper stays pending.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            scheduler.runPending();
            QApplication::processEvents();
        }
    }

    // A started capture through its region and screenshot to the recognition's answer.
    void finishCapture(const TextRecognizer::Result& recognized) {
        // Each step waits on the one before. The region answer starts the overlay pause, the pause
        // must pass before the screenshot and recognition start, and finish(0) then completes the
        // first recognition still pending.
        regionSelector.answer(QRectF(0, 0, 40, 20));
        scheduler.advanceBy(ScreenCaptureCoordinator::overlayRemovalPause);
        textRecognizer.finish(0, recognized);
    }

    // Formats each alert as "message | informative text", adding " | " and the buttons joined by
    // ", " when the alert has any buttons. The expected strings in the permission test use this
    // form.
    QStringList shownAlerts() const {
        QStringList texts;
        for (const Alert& alert : alerts.shown) {
            QString text = alert.message + u" | "_s + alert.informativeText;
            if (!alert.buttons.isEmpty())
                text += u" | "_s + alert.buttons.join(u", "_s);
            texts.append(text);
        }
        return texts;
    }

    // Collects the visible top-level widgets in QApplication's order. Tests compare these lists
    // directly, so both the order and the widget identity count.
    static QList<QWidget*> visibleWindows() {
        QList<QWidget*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                windows.append(widget);
        }
        return windows;
    }

    // Declared before the controller, so it already exists when start() passes its address, and it
    // is destroyed after the controller. Its captureServices come from the same manual scheduler,
    // so its pauses move only with advanceBy.
    ScreenCaptureCoordinator coordinator{settings, captureServices(scheduler)};
    FakeImageClipboard imageClipboard;
    std::unique_ptr<AppController> controller;
};

// Fixture for the TEST_F tests, which call the Shell helpers and fakes without a qualifier.
class ShellCommandsTest : public ::testing::Test, public Shell {};

// Expected alert for a refused capture, in shownAlerts' "message | informative text" form.
const QString captureUnavailable =
    u"Capture isn’t available | Open a writable Vesk file and finish any text edit before capturing a task."_s;
const QString clipboardUnavailable =
    u"Clipboard import isn’t available | Open a writable Vesk file and finish any text edit before creating "
    u"an item from the clipboard."_s;
// The bytes every file is opened with by default. A file still equal to this proves no item was
// written.
const QByteArray template3 = "A\n---\n---\n";

// MARK: - Capture and clipboard commands

TEST(ShellCommands, BothCommandsNeedAnActiveWritableDocumentWithoutATextEdit) {
    struct Case {
        const char* name;
        std::function<void(Shell&)> prepare;
    };
    // States in which both commands must be refused: no document, the new-item input row open, an
    // item being edited inline, and editing blocked on the session.
    const QList<Case> cases = {
        {"no document", [](Shell&) {}},
        {"input row open",
         [](Shell& s) {
             s.open(u"A.vesk"_s);
             s.session(u"A.vesk"_s).beginAddingNewItem(QString());
         }},
        {"inline edit open",
         [](Shell& s) {
             s.open(u"A.vesk"_s);
             SessionController& session = s.session(u"A.vesk"_s);
             session.startEditingItem(session.workingItemIDs().first());
         }},
        {"editing blocked",
         [](Shell& s) {
             s.open(u"A.vesk"_s);
             s.session(u"A.vesk"_s).setEditingBlocked(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        shell.start();
        c.prepare(shell);
        // The snapshot is taken after prepare, so a refused command must neither hide nor show any
        // window.
        const QList<QWidget*> windowsBefore = Shell::visibleWindows();
        // The clipboard holds text, so the clipboard refusal cannot come from an empty clipboard.
        shell.pasteboard.text = u"Buy milk"_s;
        shell.app().captureTaskFromScreen();
        shell.app().createTaskFromClipboard();
        // Both alerts appear in call order, capture first and clipboard second, and neither
        // command starts a region selection.
        EXPECT_EQ(shell.shownAlerts(), QStringList({captureUnavailable, clipboardUnavailable}));
        EXPECT_EQ(shell.regionSelector.selectionCount, 0);
        EXPECT_FALSE(shell.app().isTaskCaptureInProgress());
        EXPECT_EQ(Shell::visibleWindows(), windowsBefore);
        // The "no document" case opens no file, so there are no bytes to check.
        if (shell.document(u"A.vesk"_s)) {
            EXPECT_EQ(shell.contents(u"A.vesk"_s), template3);
        }
    }
}

TEST(ShellCommands, ACaptureInASessionThatCannotReadTheScreenSaysWhy) {
    Shell shell;
    shell.start();
    shell.open(u"A.vesk"_s);
    // The unavailability message from screen access becomes the alert's informative text word for
    // word.
    shell.screenAccess.unavailable = u"Capturing screen text needs an X11 session."_s;
    const QList<QWidget*> windowsBefore = Shell::visibleWindows();
    shell.app().captureTaskFromScreen();
    EXPECT_EQ(shell.shownAlerts(),
              QStringList({u"Capture isn’t available | Capturing screen text needs an X11 session."_s}));
    EXPECT_EQ(shell.regionSelector.selectionCount, 0);
    EXPECT_EQ(Shell::visibleWindows(), windowsBefore);
}

TEST(ShellCommands, WhileBusyBothCommandsOnlyBeep) {
    struct Case {
        const char* name;
        std::function<void(Shell&)> makeBusy;
    };
    // Three ways to be busy. The shell's own capture and a clipboard image in recognition set the
    // shell's flag; the third case calls the coordinator directly with a callback that ignores its
    // result.
    const QList<Case> cases = {
        {"a capture of the shell", [](Shell& s) { s.app().captureTaskFromScreen(); }},
        {"a clipboard image being recognised",
         [](Shell& s) {
             s.imageClipboard.held = readableImage();
             s.app().createTaskFromClipboard();
         }},
        // The coordinator's own guard, without the shell's flag.
        {"the coordinator busy elsewhere", [](Shell& s) { s.coordinator.captureTask([](auto) {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        shell.start();
        shell.open(u"A.vesk"_s);
        c.makeBusy(shell);
        // The counts are read after makeBusy, since makeBusy may itself start a selection or a
        // recognition. Only new work made by the two commands would change them.
        const int selections = shell.regionSelector.selectionCount;
        const qsizetype recognitions = shell.textRecognizer.pending.size();
        shell.pasteboard.text = u"Buy milk"_s;
        shell.imageClipboard.held = readableImage();
        shell.app().captureTaskFromScreen();
        shell.app().createTaskFromClipboard();
        // A refusal while busy is silent: no alert, no new selection or recognition, and the file
        // is untouched.
        EXPECT_TRUE(shell.alerts.shown.isEmpty());
        EXPECT_EQ(shell.regionSelector.selectionCount, selections);
        EXPECT_EQ(shell.textRecognizer.pending.size(), recognitions);
        EXPECT_EQ(shell.contents(u"A.vesk"_s), template3);
    }
}

TEST(ShellCommands, ACaptureEndsInItsDestinationOrTellsWhyNot) {
    // For each case, `during` runs while the capture waits for its region, `finish` drives the
    // capture to its end, and `alerts` and `a` state what is expected afterwards.
    struct Case {
        const char* name;
        std::function<void(Shell&)> during;
        std::function<void(Shell&)> finish;
        QStringList alerts;
        QByteArray a; // A.vesk afterwards
    };
    // Turns a list of texts into a finish step that answers the region and completes recognition
    // with those lines.
    const auto recognize = [](const QStringList& texts) {
        return [texts](Shell& s) { s.finishCapture(lines(texts)); };
    };
    const QList<Case> cases = {
        // Another document becoming active meanwhile does not redirect the task.
        {"captured",
         [](Shell& s) {
             // B becomes the active document and its tab is brought to the front. The expected
             // bytes still show the task going to A, where the capture started.
             s.app().setActiveDocumentController(s.document(u"B.vesk"_s));
             DocumentWindow* b = s.page(u"B.vesk"_s);
             b->tabGroup()->setCurrentPage(b);
         },
         recognize({u"Call the bakery"_s, u"before noon"_s}),
         {},
         "A\n---\nCall the bakery\n> before noon\n---\n"},
        {"destination closed",
         [](Shell& s) { s.app().closeDocumentWindow(s.document(u"A.vesk"_s)->id()); },
         recognize({u"Call the bakery"_s}),
         {u"Capture wasn’t added | The destination Vesk file was closed before capture finished."_s},
         "A\n---\n---\n"},
        {"destination editing",
         [](Shell& s) { s.session(u"A.vesk"_s).beginAddingNewItem(QString()); },
         recognize({u"Call the bakery"_s}),
         {u"Capture wasn’t added | The destination Vesk file can’t be edited right now."_s},
         "A\n---\n---\n"},
        {"no text",
         [](Shell&) {},
         recognize({u"   "_s}),
         {u"No text found | Try selecting a tighter region with larger or clearer text."_s},
         "A\n---\n---\n"},
        {"recognition failed",
         [](Shell&) {},
         [](Shell& s) { s.finishCapture(TextRecognizer::Failure{u"The engine stopped."_s}); },
         {u"Screen capture failed | Vesk couldn’t read text from that screen region. The engine stopped."_s},
         "A\n---\n---\n"},
        {"cancelled",
         [](Shell&) {},
         [](Shell& s) { s.regionSelector.answer(std::nullopt); },
         {},
         "A\n---\n---\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        AppController& app = shell.start();
        // B is opened before A, so A is active when the capture starts.
        shell.open(u"B.vesk"_s);
        shell.open(u"A.vesk"_s);
        ASSERT_EQ(shell.activeName(), u"A.vesk"_s);
        const QList<QWidget*> windows = Shell::visibleWindows();
        ASSERT_FALSE(windows.isEmpty());
        QList<bool> shownAtAlert, busyAtAlert;
        // Runs while each alert is up and records two things: whether any window was visible, and
        // whether the capture still counted as in progress.
        shell.alerts.whileShowing = [&] {
            shownAtAlert.append(!Shell::visibleWindows().isEmpty());
            busyAtAlert.append(app.isTaskCaptureInProgress());
        };

        app.captureTaskFromScreen();
        EXPECT_TRUE(app.isTaskCaptureInProgress());
        // Both documents' windows leave the screen while the capture waits for a region.
        EXPECT_TRUE(Shell::visibleWindows().isEmpty()) << "every window leaves the screen for the capture";
        c.during(shell);
        c.finish(shell);
        shell.settle();

        EXPECT_EQ(shell.shownAlerts(), c.alerts);
        EXPECT_EQ(shownAtAlert, QList<bool>(c.alerts.size(), true))
            << "the windows come back before an alert";
        EXPECT_EQ(busyAtAlert, QList<bool>(c.alerts.size(), false));
        EXPECT_FALSE(app.isTaskCaptureInProgress());
        EXPECT_FALSE(Shell::visibleWindows().isEmpty());
        EXPECT_EQ(shell.contents(u"A.vesk"_s), c.a);
        EXPECT_EQ(shell.contents(u"B.vesk"_s), template3);
        // Only the successful case checks that A is active again and that its page is current,
        // undoing the switch to B made in `during`.
        if (c.alerts.isEmpty() && c.a != template3) {
            EXPECT_EQ(shell.activeName(), u"A.vesk"_s);
            DocumentWindow* a = shell.page(u"A.vesk"_s);
            EXPECT_EQ(a->tabGroup()->currentPage(), a) << "the destination's window is shown";
        }
    }
}

// Counts how often a window was shown or hidden.
class VisibilityChanges final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            ++count;
        return false;
    }
};

TEST_F(ShellCommandsTest, ACaptureHidesAndRestoresOnlyTheProgramsOwnWindows) {
    AppController& app = start();
    open(u"A.vesk"_s);
    // Opens the welcome window, the keyboard controls panel and the settings window, so four of
    // the program's own windows are on screen.
    app.welcomeWindowController().showWindow();
    app.toggleKeyboardControls();
    app.showSettings();
    QWidget standIn; // the tray icon's window, say, or any other top-level widget of the process
    standIn.show();
    VisibilityChanges standInChanges;
    standIn.installEventFilter(&standInChanges);
    const QList<QWidget*> own = {page(u"A.vesk"_s)->window(), app.welcomeWindowController().window(),
                                 app.keyboardControlsPanelController().panel(), app.settingsWindow()};
    for (QWidget* window : own)
        ASSERT_TRUE(window && window->isVisible());

    app.captureTaskFromScreen();
    for (QWidget* window : own)
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
    EXPECT_TRUE(standIn.isVisible());
    // Cancelling the region ends the capture, and settle() lets the windows come back.
    regionSelector.answer(std::nullopt);
    settle();

    for (QWidget* window : own)
        EXPECT_TRUE(window->isVisible()) << window->objectName().toStdString();
    EXPECT_TRUE(standIn.isVisible());
    EXPECT_EQ(standInChanges.count, 0) << "a window that is not the program's is left alone";
}

TEST(ShellCommands, ARefusedPermissionLeadsToTheResetAndItsFailureAlert) {
    // Expected alert texts for each step of the permission chain, in shownAlerts' form, including
    // the button lists.
    const QString required =
        u"Screen recording access required | Enable Vesk under the screen-capture privacy settings, then "
        u"quit "
        u"and reopen Vesk before trying again. | Open System Settings, Already enabled in Settings?, Cancel"_s;
    const QString confirm =
        u"Reset Vesk’s screen recording permission? | This clears Vesk’s saved screen recording permission "
        u"so "
        u"your desktop can ask again. If your desktop opens System Settings, enable Vesk and reopen the app. "
        u"| Reset Permission, Cancel"_s;
    const QString failed =
        u"Couldn’t reset screen recording permission | In the screen-capture privacy settings, remove Vesk "
        u"with the minus button. Use the plus button to add and enable the copy you’re running, then quit "
        u"and "
        u"reopen Vesk. | Open System Settings, Cancel"_s;
    const QString alreadyEnabled = u"Already enabled in Settings?"_s;
    const QString reset = u"Reset Permission"_s;
    struct Case {
        const char* name;
        QStringList answers;
        // When set, findExecutable resolves it on PATH to the program that is run as the reset
        // command, and that program's exit status decides the outcome. The cases use "true" to
        // succeed and "false" to fail.
        QString resetProgram; // empty: the session keeps no decision to reset
        QStringList alerts;
        QList<bool> busyAtAlerts;
    };
    // Answers are the buttons chosen, one per alert in order. Choosing "Already enabled in
    // Settings?" leads to the reset confirmation. Choosing "Reset Permission" then either ends
    // quietly, when the command succeeds, or shows the failure alert, when the command fails or is
    // not set.
    const QList<Case> cases = {
        {"cancelled", {}, {}, {required}, {false}},
        {"reset declined", {alreadyEnabled}, u"true"_s, {required, confirm}, {false, false}},
        {"reset unavailable", {alreadyEnabled, reset}, {}, {required, confirm, failed}, {false, false, true}},
        {"reset command fails",
         {alreadyEnabled, reset},
         u"false"_s,
         {required, confirm, failed},
         {false, false, true}},
        {"reset succeeds", {alreadyEnabled, reset}, u"true"_s, {required, confirm}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        AppController& app = shell.start();
        shell.open(u"A.vesk"_s);
        // The preflight check refuses access, and the setting records that access was asked for
        // before. The shell therefore explains with an alert instead of asking again; compare the
        // test that follows.
        shell.screenAccess.preflightGrants = false;
        shell.settings.setValue(u"hasRequestedScreenRecordingAccess"_s, true);
        if (!c.resetProgram.isEmpty())
            shell.screenAccess.command =
                CommandRunner::Command{QStandardPaths::findExecutable(c.resetProgram), {}};
        shell.alerts.answers = c.answers;
        QList<bool> busyAtAlerts;
        bool windowsShownAtFirstAlert = false;
        shell.alerts.whileShowing = [&] {
            if (busyAtAlerts.isEmpty())
                windowsShownAtFirstAlert = !Shell::visibleWindows().isEmpty();
            busyAtAlerts.append(app.isTaskCaptureInProgress());
        };

        app.captureTaskFromScreen();
        // Waits for real time, up to 5000 ms, because the reset may run an external process.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !app.isTaskCaptureInProgress(); }, 5000));

        EXPECT_EQ(shell.shownAlerts(), c.alerts);
        EXPECT_EQ(busyAtAlerts, c.busyAtAlerts)
            << "busy from the confirmed reset until its failure is dismissed";
        // Only the first alert is checked for visible windows, so the chain starts on screen.
        EXPECT_TRUE(windowsShownAtFirstAlert);
        EXPECT_FALSE(app.isTaskCaptureInProgress());
        EXPECT_EQ(shell.regionSelector.selectionCount, 0) << "no capture starts by itself";
        EXPECT_EQ(shell.contents(u"A.vesk"_s), template3);
    }
}

// Without the earlier-request setting, a refused preflight makes exactly one access request. The
// command then ends with no alert, no busy flag and the windows as they were.
TEST_F(ShellCommandsTest, APermissionRequestedJustNowEndsWithoutAnAlert) {
    AppController& app = start();
    open(u"A.vesk"_s);
    const QList<QWidget*> windows = visibleWindows();
    screenAccess.preflightGrants = false;
    app.captureTaskFromScreen();
    EXPECT_EQ(screenAccess.requestCount, 1);
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_FALSE(app.isTaskCaptureInProgress());
    EXPECT_EQ(visibleWindows(), windows);
}

TEST(ShellCommands, TheClipboardGivesTextFirstThenTheImagesText) {
    struct Case {
        const char* name;
        std::optional<QString> text;
        std::optional<QImage> image;
        // How the recognition of the image ends, when one starts.
        std::optional<TextRecognizer::Result> recognized;
        QStringList alerts;
        QByteArray a; // A.vesk afterwards
        std::function<void(Shell&)> duringRecognition = [](Shell&) {};
    };
    const QList<Case> cases = {
        {"text wins over an image",
         u"Buy milk\nsemi-skimmed"_s,
         readableImage(),
         {},
         {},
         "A\n---\nBuy milk\n> semi-skimmed\n---\n"},
        {"a blank first line falls back to the image",
         u"  \nnote"_s,
         readableImage(),
         lines({u"Call the bakery"_s}),
         {},
         "A\n---\nCall the bakery\n---\n"},
        {"spaces only, no image",
         u"   "_s,
         std::nullopt,
         {},
         {u"Clipboard import failed | Copy some text or an image, then try again."_s},
         "A\n---\n---\n"},
        {"nothing at all",
         std::nullopt,
         std::nullopt,
         {},
         {u"Clipboard import failed | Copy some text or an image, then try again."_s},
         "A\n---\n---\n"},
        {"an unreadable image",
         std::nullopt,
         QImage(),
         {},
         {u"Clipboard import failed | Vesk couldn’t read an image from the clipboard."_s},
         "A\n---\n---\n"},
        {"an image without text",
         std::nullopt,
         readableImage(),
         lines({}),
         {u"No text found | Try copying an image with larger or clearer text."_s},
         "A\n---\n---\n"},
        {"recognition fails",
         std::nullopt,
         readableImage(),
         TextRecognizer::Failure{u"No engine."_s},
         {u"Screen capture failed | Vesk couldn’t read text from that screen region. No engine."_s},
         "A\n---\n---\n"},
        {"destination closed meanwhile",
         std::nullopt,
         readableImage(),
         lines({u"Call the bakery"_s}),
         {u"Clipboard import wasn’t added | The destination Vesk file was closed before import finished."_s},
         "A\n---\n---\n",
         [](Shell& s) { s.app().closeDocumentWindow(s.document(u"A.vesk"_s)->id()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        AppController& app = shell.start();
        shell.open(u"B.vesk"_s);
        shell.open(u"A.vesk"_s);
        // Both clipboards are set before the command, so each case controls both text and image.
        shell.pasteboard.text = c.text;
        shell.imageClipboard.held = c.image;
        QList<bool> busyAtAlerts;
        shell.alerts.whileShowing = [&] { busyAtAlerts.append(app.isTaskCaptureInProgress()); };

        app.createTaskFromClipboard();
        ASSERT_EQ(shell.textRecognizer.pending.size(), c.recognized ? 1 : 0);
        if (c.recognized) {
            EXPECT_TRUE(app.isTaskCaptureInProgress());
            // Another document becoming active meanwhile does not redirect the task.
            app.setActiveDocumentController(shell.document(u"B.vesk"_s));
            c.duringRecognition(shell);
            shell.textRecognizer.finish(0, *c.recognized);
        }
        shell.settle();

        EXPECT_EQ(shell.shownAlerts(), c.alerts);
        // An image's flag clears only after its alert was dismissed; the text path never sets it.
        EXPECT_EQ(busyAtAlerts, QList<bool>(c.alerts.size(), c.recognized.has_value()));
        EXPECT_FALSE(app.isTaskCaptureInProgress());
        EXPECT_EQ(shell.contents(u"A.vesk"_s), c.a);
        EXPECT_EQ(shell.contents(u"B.vesk"_s), template3);
        // Every successful case leaves A active again, after the switch to B.
        if (c.a != template3) {
            EXPECT_EQ(shell.activeName(), u"A.vesk"_s);
        }
    }
}

// MARK: - Menus

struct Item {
    QString title;
    QKeySequence key = {};
};

// Searches depth-first through the submenus and returns the first visible action that is not a
// submenu and whose title matches, and whose shortcut matches when a key is given. Hidden actions
// count as absent, and submenu actions themselves never match.
QAction* findItem(const QList<QAction*>& actions, const Item& item) {
    for (QAction* action : actions) {
        if (QMenu* menu = action->menu()) {
            if (QAction* found = findItem(menu->actions(), item))
                return found;
        } else if (action->isVisible() && action->text() == item.title &&
                   (item.key.isEmpty() || action->shortcut() == item.key)) {
            return action;
        }
    }
    return nullptr;
}

// "Title key: state", the state as the user finds the item in the window's menus.
QString describe(const Item& item, const QString& state) {
    // For example, "Move to Done Space: enabled". The key part is empty when no key was given.
    return item.title + u" "_s + item.key.toString() + u": "_s + state;
}
QString stateOf(const QMenuBar* bar, const Item& item) {
    const QAction* action = findItem(bar->actions(), item);
    // "absent" when no visible action matches, otherwise whether the match is enabled.
    return !action ? u"absent"_s : action->isEnabled() ? u"enabled"_s : u"disabled"_s;
}

// The Open Recent submenu as it shows when opened; "(off)" marks a disabled item.
QStringList openRecentItems(const QMenuBar* bar) {
    QStringList items;
    for (const QAction* top : bar->actions()) {
        // Every top-level action is assumed to carry a menu; menu() is dereferenced without a
        // check.
        for (const QAction* action : top->menu()->actions()) {
            if (!action->menu() || action->text() != u"Open Recent"_s)
                continue;
            // Emits aboutToShow so the submenu fills itself as it would when opened. Its entries
            // are read only after that.
            emit action->menu()->aboutToShow();
            for (const QAction* entry : action->menu()->actions())
                items.append(entry->isSeparator()
                                 ? u"—"_s
                                 : entry->text() + (entry->isEnabled() ? u""_s : u" (off)"_s));
        }
    }
    return items;
}

// Keys that tell apart the pairs of items sharing a title, such as "Move to Pending" on Space for
// a Done task and on T for a Next task.
const QKeySequence space(Qt::Key_Space);
const QKeySequence tKey(Qt::Key_T);

TEST(ShellMenus, EnablementPresenceAndTitlesFollowTheActiveDocument) {
    const QString on = u"enabled"_s, off = u"disabled"_s, absent = u"absent"_s;
    struct Case {
        const char* name;
        std::function<void(Shell&)> prepare;
        QList<std::pair<Item, QString>> items;
    };
    // Opens A with two Next items, one Pending item holding a link and one Done item, then selects
    // the item at the given index in the section.
    const auto select = [](TaskSection section, qsizetype index) {
        return [section, index](Shell& s) {
            s.open(u"A.vesk"_s, "N1\nN2\n---\nP1 https://example.com\n---\nD1\n");
            SessionController& session = s.session(u"A.vesk"_s);
            session.select(SessionSelection::task(session.itemIDs(section).at(index)));
        };
    };
    // Each case lists expected states for some items only; items not listed are not checked in
    // that case. "absent" means no visible item with that title and key.
    const QList<Case> cases = {
        {"no document",
         [](Shell& s) { s.pasteboard.text = u"Something to paste"_s; },
         {{{u"New Item"_s}, off},
          {{u"New Item from Clipboard"_s}, off},
          {{u"Capture Text from Screen"_s}, off},
          {{u"Show in File Manager"_s}, off},
          {{u"Undo"_s}, off},
          {{u"Redo"_s}, off},
          {{u"Cut"_s}, off},
          {{u"Copy"_s}, off},
          {{u"Paste"_s}, off},
          {{u"Select All"_s}, off},
          {{u"Move to Done"_s, space}, off},
          {{u"Move Item Up"_s}, off},
          {{u"Move Item Down"_s}, off},
          {{u"Open Link"_s}, off},
          {{u"Move to Next"_s}, absent},
          {{u"Move to Pending"_s}, absent},
          {{u"New Vesk File"_s}, on},
          {{u"Open..."_s}, on},
          {{u"Show Keyboard Controls"_s}, on},
          {{u"Settings…"_s, QKeySequence(Qt::CTRL | Qt::Key_Comma)}, on},
          {{u"Quit"_s, QKeySequence(Qt::CTRL | Qt::Key_Q)}, on}}},
        {"a file, nothing selected",
         [](Shell& s) {
             s.open(u"A.vesk"_s);
             s.session(u"A.vesk"_s).select(SessionSelection::none());
         },
         {{{u"New Item"_s}, on},
          {{u"New Item from Clipboard"_s}, on},
          {{u"Capture Text from Screen"_s}, on},
          {{u"Show in File Manager"_s}, on},
          {{u"Select All"_s}, off},
          {{u"Move to Done"_s, space}, off},
          {{u"Move to Next"_s}, absent},
          {{u"Move to Pending"_s}, absent}}},
        {"a Done task",
         select(TaskSection::completed, 0),
         {{{u"Move to Pending"_s, space}, on},
          {{u"Move to Done"_s, space}, absent},
          {{u"Move to Next"_s, tKey}, on},
          {{u"Move to Pending"_s, tKey}, absent},
          {{u"Cut"_s}, on},
          {{u"Copy"_s}, on},
          {{u"Undo"_s}, off}}},
        {"a Next task, first of two",
         select(TaskSection::working, 0),
         {{{u"Move to Done"_s, space}, on},
          {{u"Move to Pending"_s, tKey}, on},
          {{u"Move to Next"_s, tKey}, absent},
          {{u"Move Item Up"_s}, off},
          {{u"Move Item Down"_s}, on},
          {{u"Open Link"_s}, off}}},
        {"a Next task, last of two",
         select(TaskSection::working, 1),
         {{{u"Move Item Up"_s}, on}, {{u"Move Item Down"_s}, off}}},
        {"a Pending task with a link, alone in its section",
         select(TaskSection::inbox, 0),
         {{{u"Move to Done"_s, space}, on},
          {{u"Move to Next"_s, tKey}, on},
          {{u"Move to Pending"_s, tKey}, absent},
          {{u"Move Item Up"_s}, off},
          {{u"Move Item Down"_s}, off},
          {{u"Open Link"_s}, on}}},
        {"after an edit, undo follows the session",
         [](Shell& s) {
             s.open(u"A.vesk"_s);
             s.session(u"A.vesk"_s).addInboxItem(u"New"_s, std::nullopt);
         },
         {{{u"Undo"_s}, on}, {{u"Redo"_s}, off}, {{u"Select All"_s}, off}}},
        {"input row open",
         [](Shell& s) {
             s.open(u"A.vesk"_s);
             s.session(u"A.vesk"_s).beginAddingNewItem(QString());
         },
         {{{u"Undo"_s}, on},
          {{u"Redo"_s}, on},
          {{u"Cut"_s}, on},
          {{u"Copy"_s}, on},
          {{u"Paste"_s}, on},
          {{u"Select All"_s}, on},
          {{u"New Item from Clipboard"_s}, off},
          {{u"Capture Text from Screen"_s}, off}}},
        {"capture in progress",
         [](Shell& s) {
             s.open(u"A.vesk"_s);
             s.app().captureTaskFromScreen();
         },
         {{{u"New Item from Clipboard"_s}, off},
          {{u"Capture Text from Screen"_s}, off},
          {{u"New Item"_s}, on}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        shell.start();
        VeskMenus menus(shell.app());
        QMainWindow window;
        menus.install(&window);
        // The state changes after the menus exist: they must follow without being opened.
        c.prepare(shell);
        QStringList actual, expected;
        // The whole lists are compared, so one failure reports every mismatched item at once.
        for (const auto& [item, state] : c.items) {
            actual.append(describe(item, stateOf(window.menuBar(), item)));
            expected.append(describe(item, state));
        }
        EXPECT_EQ(actual, expected);
    }
}

TEST_F(ShellCommandsTest, TheCaptureItemsComeBackWhenTheCaptureEnds) {
    AppController& app = start();
    open(u"A.vesk"_s);
    VeskMenus menus(app);
    // The menus are not installed in a window here; menus.action looks the actions up directly.
    app.captureTaskFromScreen();
    ASSERT_FALSE(menus.action(u"Capture Text from Screen"_s)->isEnabled());
    regionSelector.answer(std::nullopt);
    // Enablement returns as soon as the region is cancelled, with no settle() in between.
    EXPECT_TRUE(menus.action(u"Capture Text from Screen"_s)->isEnabled());
    EXPECT_TRUE(menus.action(u"New Item from Clipboard"_s)->isEnabled());
}

TEST_F(ShellCommandsTest, OpenRecentListsTheFilesAndClearMenuEmptiesIt) {
    AppController& app = start();
    VeskMenus menus(app);
    QMainWindow window;
    menus.install(&window);
    // With nothing recent, the submenu holds only a disabled Clear Menu and no separator.
    EXPECT_EQ(openRecentItems(window.menuBar()), QStringList({u"Clear Menu (off)"_s}));
    open(u"A.vesk"_s);
    open(u"B.vesk"_s);
    // The newest file comes first, and a separator comes before Clear Menu.
    EXPECT_EQ(openRecentItems(window.menuBar()),
              QStringList({u"B.vesk"_s, u"A.vesk"_s, u"—"_s, u"Clear Menu"_s}));
    findItem(window.menuBar()->actions(), {u"Clear Menu"_s})->trigger();
    EXPECT_TRUE(app.recentFiles().isEmpty());
    EXPECT_EQ(openRecentItems(window.menuBar()), QStringList({u"Clear Menu (off)"_s}));
}

TEST_F(ShellCommandsTest, OpenRecentTellsFilesOfTheSameNameApartByTheirFolders) {
    AppController& app = start();
    VeskMenus menus(app);
    QMainWindow window;
    menus.install(&window);
    QDir(folder.path()).mkpath(u"Home"_s);
    QDir(folder.path()).mkpath(u"Work"_s);
    open(u"Home/Tasks.vesk"_s);
    open(u"Work/Tasks.vesk"_s);
    open(u"Other.vesk"_s);
    const QString base = QDir::toNativeSeparators(folder.path());
    // Files that share a name get " — " and their folder in native separators. Unique names show
    // alone.
    EXPECT_EQ(openRecentItems(window.menuBar()),
              QStringList({u"Other.vesk"_s, u"Tasks.vesk — "_s + base + u"/Work"_s,
                           u"Tasks.vesk — "_s + base + u"/Home"_s, u"—"_s, u"Clear Menu"_s}));
}

TEST_F(ShellCommandsTest, FilePanelsStartInTheFolderOfTheListInFrontElseTheLastOneUsed) {
    AppController& app = start();
    app.openFile();
    // With no document and no folder used yet, the open panel starts in the home folder.
    EXPECT_EQ(panels.openStartFolders, QStringList({QDir::homePath()}));
    QDir(folder.path()).mkpath(u"Lists"_s);
    // The next open panel answers with this path, so openFile opens the file.
    panels.nextOpenLocation = file(u"Lists/A.vesk"_s, "A\n---\n---\n");
    app.openFile();
    settle();
    ASSERT_EQ(activeName(), u"A.vesk"_s);
    app.createNewVeskFile();
    // The new-file panel suggests the default name inside the folder of the document in front.
    EXPECT_EQ(panels.suggestions, QStringList({folder.filePath(u"Lists/Vesk.vesk"_s)}));
    app.closeDocumentWindow(document(u"A.vesk"_s)->id());
    settle();
    app.openFile();
    // After the document closes, the open panel starts in the folder used last.
    EXPECT_EQ(panels.openStartFolders.last(), folder.filePath(u"Lists"_s));
}

TEST_F(ShellCommandsTest, CloseIsEnabledOnlyWhileAWindowIsActive) {
    AppController& app = start();
    VeskMenus menus(app);
    QWidget* welcome = app.welcomeWindowController().window();
    ASSERT_TRUE(welcome);
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome));
    EXPECT_TRUE(menus.action(u"Close"_s)->isEnabled());
    welcome->hide();
    // A short wait lets the window deactivate before the enablement is checked.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_FALSE(menus.action(u"Close"_s)->isEnabled());
}

// A window with the menu bar, a button and a text field, active, the button focused.
struct MenuWindow {
    // The button and field are created with new and end up owned by the window through the layout
    // and setCentralWidget, so the window's destruction deletes them. The button has focus, so
    // single-key shortcuts reach the menus and not the text field.
    explicit MenuWindow(VeskMenus& menus) {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(button);
        layout->addWidget(field);
        window.setCentralWidget(content);
        menus.install(&window);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
    }
    QMainWindow window;
    QPushButton* button = new QPushButton(u"Nothing"_s);
    QLineEdit* field = new QLineEdit;
};

TEST_F(ShellCommandsTest, KeysOfDisabledItemsDoNotFireAndTextFieldsKeepTheirKeys) {
    AppController& app = start();
    open(u"A.vesk"_s);
    VeskMenus menus(app);
    MenuWindow w(menus);
    QSignalSpy fromClipboard(menus.action(u"New Item from Clipboard"_s), &QAction::triggered);
    QSignalSpy newItem(menus.action(u"New Item"_s), &QAction::triggered);

    imageClipboard.held = readableImage();
    // A pending recognition disables the clipboard item. Shift+N with text on the clipboard must
    // therefore not trigger it.
    app.createTaskFromClipboard(); // recognising: the clipboard item is disabled
    pasteboard.text = u"Buy milk"_s;
    QTest::keyClick(w.button, 'N', Qt::ShiftModifier);
    EXPECT_EQ(fromClipboard.count(), 0);
    // Finishing with no lines ends the import with a "no text" alert. The alert list is cleared so
    // the next check starts empty.
    textRecognizer.finish(0, lines({}));
    alerts.shown.clear();

    // The item is enabled again, and this time the clipboard text wins over the held image.
    QTest::keyClick(w.button, 'N', Qt::ShiftModifier);
    EXPECT_EQ(fromClipboard.count(), 1);
    EXPECT_EQ(contents(u"A.vesk"_s), QByteArray("A\n---\nBuy milk\n---\n"));
    EXPECT_TRUE(alerts.shown.isEmpty());

    // Plain "?": off screen there is no keyboard layout to drop the Shift that types it.
    QTest::keyClick(w.button, '?');
    EXPECT_TRUE(app.keyboardControlsPanelController().isVisible());
    app.toggleKeyboardControls();

    // Single keys belong to a focused text field.
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.field->setFocus();
    QTest::keyClick(w.field, 'N', Qt::ShiftModifier);
    QTest::keyClick(w.field, 'n');
    QTest::keyClick(w.field, '?', Qt::ShiftModifier);
    // All three keys became text in the field. None triggered the clipboard item, the new-item
    // item or the keyboard controls.
    EXPECT_EQ(w.field->text(), u"Nn?"_s);
    EXPECT_EQ(fromClipboard.count(), 1);
    EXPECT_EQ(newItem.count(), 0);
    EXPECT_FALSE(app.keyboardControlsPanelController().isVisible());
}

TEST_F(ShellCommandsTest, TypingInTheInputRowOfADocumentWindowFiresNoMenuItem) {
    AppController& app = start();
    VeskMenus menus(app);
    // Installs the menus into every tab group window as it is made. The scope guard removes the
    // decorator again when the test ends, so later tests get undecorated windows.
    TabGroupWindow::setWindowDecorator([&menus](QMainWindow* window) { menus.install(window); });
    const auto undecorate = qScopeGuard([] { TabGroupWindow::setWindowDecorator(nullptr); });
    open(u"A.vesk"_s, "Read https://example.com\n---\n---\n");
    TabGroupWindow* group = page(u"A.vesk"_s)->tabGroup();
    ASSERT_TRUE(group->menuBar()->actions().size() >= 3) << "the document window has the menus";
    group->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(group));
    SessionController& session = this->session(u"A.vesk"_s);
    session.beginAddingNewItem(QString());
    settle();
    // Opening the input row moves focus to its editor inside the document window.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && group->isAncestorOf(editor));
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QString& title : {u"New Item"_s, u"New Item from Clipboard"_s, u"Move to Done"_s,
                                 u"Open Link"_s, u"Show Keyboard Controls"_s})
        spies.push_back(std::make_unique<QSignalSpy>(menus.action(title), &QAction::triggered));

    QTest::keyClick(editor, 'n');
    QTest::keyClick(editor, 'N', Qt::ShiftModifier);
    QTest::keyClick(editor, 't');
    QTest::keyClick(editor, ' ');
    QTest::keyClick(editor, 'L', Qt::ShiftModifier);
    QTest::keyClick(editor, '?', Qt::ShiftModifier);
    // Each of these keys is a menu shortcut elsewhere, yet all six went into the draft.
    EXPECT_EQ(session.inputDraft(), u"nNt L?"_s);
    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 0) << spy->signal().constData();
    EXPECT_FALSE(app.keyboardControlsPanelController().isVisible());
}

TEST_F(ShellCommandsTest, WhileTextIsEditedTheEditCommandsActOnTheFocusedField) {
    AppController& app = start();
    open(u"A.vesk"_s, "First\n---\n---\n");
    VeskMenus menus(app);
    MenuWindow w(menus);
    SessionController& session = this->session(u"A.vesk"_s);
    session.beginAddingNewItem(QString());
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.field->setFocus();
    w.field->setText(u"typed"_s);
    pasteboard.text = u"From the task pasteboard"_s;

    // Select All, Copy, Paste and Undo act on the focused line edit. Copy writes the system
    // clipboard and leaves the task pasteboard alone, and the file on disk never changes.
    menus.action(u"Select All"_s)->trigger();
    EXPECT_EQ(w.field->selectedText(), u"typed"_s);
    menus.action(u"Copy"_s)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"typed"_s);
    EXPECT_EQ(pasteboard.text, u"From the task pasteboard"_s);
    // The cursor moves to the end without selecting, so Paste appends instead of replacing the
    // text.
    w.field->end(false);
    menus.action(u"Paste"_s)->trigger();
    EXPECT_EQ(w.field->text(), u"typedtyped"_s);
    menus.action(u"Undo"_s)->trigger();
    EXPECT_EQ(w.field->text(), u"typed"_s);
    EXPECT_EQ(contents(u"A.vesk"_s), QByteArray("First\n---\n---\n"));

    // Outside text editing the same item copies the selected task.
    session.cancelAddingNewItem();
    // With the input row closed and a task selected, Copy puts the task's text on the task
    // pasteboard.
    session.select(SessionSelection::task(session.workingItemIDs().first()));
    menus.action(u"Copy"_s)->trigger();
    EXPECT_EQ(pasteboard.text, u"First"_s);
}

TEST_F(ShellCommandsTest, TheTItemMovesTheSelectedTaskByItsKey) {
    AppController& app = start();
    open(u"A.vesk"_s, "A\n---\nP\n---\n");
    VeskMenus menus(app);
    MenuWindow w(menus);
    SessionController& session = this->session(u"A.vesk"_s);
    // A Pending task is selected, so the T key should trigger "Move to Next".
    session.select(SessionSelection::task(session.inboxItemIDs().first()));
    QSignalSpy toNext(menus.action(u"Move to Next"_s), &QAction::triggered);
    QTest::keyClick(w.button, Qt::Key_T);
    EXPECT_EQ(toNext.count(), 1) << "one T item at a time, so its key is not ambiguous";
}

// MARK: - Keyboard controls

TEST(KeyboardControls, TheTableUsesThisDesktopsKeyNames) {
    QStringList rows;
    // The three arguments fill the first three App rows: the panel toggle, screen capture and
    // clipboard. The other rows are fixed.
    for (const auto& section :
         KeyboardControlsPanelController::sections(u"G"_s, u"Not set"_s, u"Shift+N"_s)) {
        for (const auto& row : section.rows)
            rows.append(section.title + u" | "_s + row.shortcut + u" | "_s + row.description);
    }
    EXPECT_EQ(rows, QStringList({
                        u"App | G | Show or hide the Vesk panel"_s,
                        u"App | Not set | Capture screen text as a new item"_s,
                        u"App | Shift+N | Create a new item from clipboard text or image"_s,
                        u"App | ? | Show keyboard controls"_s,
                        u"Navigation | / | Focus search"_s,
                        u"Navigation | J or ↓ | Move selection down"_s,
                        u"Navigation | K or ↑ | Move selection up"_s,
                        u"Navigation | H | Previous tab"_s,
                        u"Navigation | L | Next tab"_s,
                        u"Items | N | New item"_s,
                        u"Items | Return | Edit selected item"_s,
                        u"Items | Space | Move selected item to Done or Pending"_s,
                        u"Items | T | Move selected item to Next or Pending"_s,
                        u"Items | Shift+L | Open the first link in the selected item"_s,
                        u"Items | Delete | Delete selected item"_s,
                        u"Items | Ctrl+J or Ctrl+↓ | Move selected item down"_s,
                        u"Items | Ctrl+K or Ctrl+↑ | Move selected item up"_s,
                    }));
}

// Texts of every QLabel below the widget, in findChildren order.
QStringList labelTexts(const QWidget* panel) {
    QStringList texts;
    for (const QLabel* label : panel->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

TEST_F(ShellCommandsTest, ThePanelShowsTheCurrentShortcutsAndShiftQuestionMarkHidesIt) {
    // Global shortcuts stored in the test settings. The panel shows their current values.
    X11GlobalShortcuts shortcuts(settings);
    AppController& app = start(&shortcuts);
    KeyboardControlsPanelController& controls = app.keyboardControlsPanelController();
    app.toggleKeyboardControls();
    QWidget* panel = controls.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_TRUE(labelTexts(panel).contains(u"Ctrl+Alt+Space"_s));
    EXPECT_TRUE(labelTexts(panel).contains(u"Ctrl+Alt+S"_s));
    EXPECT_TRUE(labelTexts(panel).contains(u"Shift+N"_s));
    // This test runs off X11, where the two can only be listed.
    EXPECT_TRUE(labelTexts(panel).contains(u"Global shortcuts need an X11 session."_s));

    const auto press = [panel](Qt::KeyboardModifiers modifiers) {
        // Keys go to the focused widget, or to the panel when nothing in it has focus, and carry
        // "?" as their text.
        QWidget* target = panel->focusWidget() ? panel->focusWidget() : panel;
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_Question, u"?"_s, modifiers);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_Question, u"?"_s, modifiers);
    };
    // Plain "?" and Ctrl+Shift+"?" leave the panel open. Only Shift+"?" hides it.
    press(Qt::NoModifier);
    EXPECT_TRUE(controls.isVisible());
    press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(controls.isVisible());
    press(Qt::ShiftModifier);
    EXPECT_FALSE(controls.isVisible());

    // Clearing the capture shortcut shows "Not set" the next time the panel opens. The same panel
    // widget is reused.
    shortcuts.setShortcut(AppController::captureScreenTaskShortcutName, std::nullopt);
    app.toggleKeyboardControls();
    EXPECT_TRUE(controls.isVisible());
    EXPECT_EQ(controls.panel(), panel);
    EXPECT_TRUE(labelTexts(panel).contains(u"Not set"_s));
    EXPECT_FALSE(labelTexts(panel).contains(u"Ctrl+Alt+S"_s));
    app.toggleKeyboardControls();
    EXPECT_FALSE(controls.isVisible());
    controller.reset(); // before the shortcuts it reads
}

TEST_F(ShellCommandsTest, TheKeyboardControlsPanelOpensWithEveryRowInView) {
    AppController& app = start();
    app.toggleKeyboardControls();
    QWidget* panel = app.keyboardControlsPanelController().panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const auto* scroll = panel->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    const QWidget* content = scroll->widget();
    // The panel's preferred height fits the content at the panel's preferred width. The scroll bar
    // has no range, and every label lies wholly inside the viewport.
    EXPECT_GE(panel->sizeHint().height(), content->heightForWidth(panel->sizeHint().width()));
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "nothing to scroll to";
    for (const QLabel* label : content->findChildren<QLabel*>()) {
        const QRect shown(label->mapTo(scroll->viewport(), QPoint(0, 0)), label->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << label->text().toStdString();
    }
}

// MARK: - Settings

TEST_F(ShellCommandsTest, SettingsIsAFormWithTheTraySwitchAndTheTwoRecorders) {
    X11GlobalShortcuts shortcuts(settings);
    AppController& app = start(&shortcuts);
    app.showSettings();
    QWidget* window = app.settingsWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), u"Settings"_s);
    EXPECT_TRUE(window->findChildren<QGroupBox*>().isEmpty()) << "no box repeating the window's title";
    // The outer margin comes from the style, so the form is inset like other dialogs.
    const int margin = window->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, window);
    EXPECT_GT(margin, 0);
    EXPECT_EQ(window->layout()->contentsMargins().left(), margin);

    const auto* form = window->findChild<QFormLayout*>();
    ASSERT_TRUE(form);
    QStringList rows;
    // Describes each form row as "label | field". A missing label shows as "-", and the field as
    // its checkbox text or its class name.
    for (int row = 0; row < form->rowCount(); ++row) {
        const QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
        const QWidget* field = form->itemAt(row, QFormLayout::FieldRole)->widget();
        const auto* check = qobject_cast<const QCheckBox*>(field);
        rows.append((label ? qobject_cast<QLabel*>(label->widget())->text() : u"-"_s) + u" | "_s +
                    (check ? check->text() : QString::fromLatin1(field->metaObject()->className())));
    }
    EXPECT_EQ(rows, QStringList({u"- | Show icon in the system tray"_s,
                                 u"Show or hide Vesk | GlobalShortcutRecorder"_s,
                                 u"Capture screen text | GlobalShortcutRecorder"_s}));

    // The form's only checkbox controls the tray icon. Clicking it turns the setting off.
    window->findChild<QCheckBox*>()->click();
    EXPECT_FALSE(app.showMenuBarIcon());
    controller.reset(); // before the shortcuts the recorders read
}

// MARK: - Welcome window

TEST_F(ShellCommandsTest, TheWelcomeWindowHasAFixedSizeIsKeptAndItsButtonsWork) {
    AppController& app = start();
    WelcomeWindowController& welcome = app.welcomeWindowController();
    QWidget* window = welcome.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), u"Welcome to Vesk"_s);
    // Equal minimum and maximum sizes keep the window at 490×610.
    EXPECT_EQ(window->size(), QSize(490, 610));
    EXPECT_EQ(window->minimumSize(), QSize(490, 610));
    EXPECT_EQ(window->maximumSize(), QSize(490, 610));

    // The window is moved, then closed. togglePanel shows the same window again, at the moved
    // position and not re-centred.
    window->move(window->pos() + QPoint(37, 23));
    const QPoint moved = window->pos();
    window->close();
    EXPECT_FALSE(welcome.isVisible());
    app.togglePanel();
    EXPECT_TRUE(welcome.isVisible());
    EXPECT_EQ(welcome.window(), window);
    EXPECT_EQ(window->pos(), moved) << "centred only when first made";

    const auto button = [window](const QString& text) {
        for (QPushButton* candidate : window->findChildren<QPushButton*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return static_cast<QPushButton*>(nullptr);
    };
    ASSERT_TRUE(button(u"New File"_s));
    ASSERT_TRUE(button(u"Open..."_s));
    button(u"New File"_s)->click();
    // New File offers exactly one new-file panel.
    EXPECT_EQ(panels.suggestions.size(), 1) << "the new-file panel was offered";
    // Open... opens the file the panel answers with. The welcome window then hides, and the new
    // file is active.
    panels.nextOpenLocation = file(u"A.vesk"_s, "A\n---\n---\n");
    button(u"Open..."_s)->click();
    settle();
    EXPECT_EQ(activeName(), u"A.vesk"_s);
    EXPECT_FALSE(welcome.isVisible());
}

} // namespace
