// The capture and clipboard commands of the shell, with every alert of the way.
#include "ShellFixture.h"

#include <QDialog>
#include <QTimer>

namespace {

// Four states in which neither command may act: no document, an open input row, an inline edit,
// and editing blocked. In each, both commands are expected to show their own unavailability alert,
// in call order with capture first. They must also start no region selection, leave the capture
// flag clear, keep the same windows on screen and leave the file as it was.
TEST(ShellCommands, BothCommandsNeedAnActiveWritableDocumentWithoutATextEdit) {
    struct Case {
        const char* name;
        // Puts a freshly started shell into the state under test.
        std::function<void(Shell&)> prepare;
    };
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
             // Starts an inline edit of the first item in the working section, so a text edit is
             // open without the input row.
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
        // A new shell per case, so no state from one case reaches the next.
        Shell shell;
        shell.start();
        c.prepare(shell);
        // The windows are snapshotted after prepare, so that only what the two commands do to them
        // is compared.
        const QList<QWidget*> windowsBefore = Shell::visibleWindows();
        // The clipboard holds usable text, so a refusal from the clipboard command can only come
        // from the document's state and not from an empty clipboard.
        shell.pasteboard.text = u"Buy milk"_s;
        shell.app().captureTaskFromScreen();
        shell.app().createTaskFromClipboard();
        EXPECT_EQ(shell.shownAlerts(), QStringList({captureUnavailable, clipboardUnavailable}));
        EXPECT_EQ(shell.regionSelector.selectionCount, 0);
        EXPECT_FALSE(shell.app().isTaskCaptureInProgress());
        EXPECT_EQ(Shell::visibleWindows(), windowsBefore);
        // In the "no document" case A.vesk was never opened, so its contents are compared only
        // when prepare opened it.
        if (shell.document(u"A.vesk"_s)) {
            EXPECT_EQ(shell.contents(u"A.vesk"_s), template3);
        }
    }
}

// When the screen-access check gives a reason, the capture stops before any region selection and
// before any window is hidden. The reason appears word for word as the alert's informative text.
TEST(ShellCommands, ACaptureInASessionThatCannotReadTheScreenSaysWhy) {
    Shell shell;
    shell.start();
    shell.open(u"A.vesk"_s);
    // A nonempty reason on the screen-access double stands for a session whose screen can't be
    // read.
    shell.screenAccess.unavailable = u"Capturing screen text needs an X11 session."_s;
    const QList<QWidget*> windowsBefore = Shell::visibleWindows();
    shell.app().captureTaskFromScreen();
    EXPECT_EQ(shell.shownAlerts(),
              QStringList({u"Capture isn’t available | Capturing screen text needs an X11 session."_s}));
    EXPECT_EQ(shell.regionSelector.selectionCount, 0);
    EXPECT_EQ(Shell::visibleWindows(), windowsBefore);
}

// Three ways of being busy: the shell's own capture, a clipboard image still in recognition, and
// the coordinator's own guard alone. While any of them holds, both commands end without an alert,
// a new selection, a new recognition request or a change to A.vesk.
TEST(ShellCommands, WhileBusyBothCommandsOnlyBeep) {
    struct Case {
        const char* name;
        std::function<void(Shell&)> makeBusy;
    };
    const QList<Case> cases = {
        {"a capture of the shell", [](Shell& s) { s.app().captureTaskFromScreen(); }},
        {"a clipboard image being recognised",
         [](Shell& s) {
             // With an image and no text on the clipboard, the command goes to image recognition,
             // and the request stays pending because nothing finishes it.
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
        // The counts are taken after makeBusy, because the busy state may itself have started a
        // selection or a recognition. The checks below compare against these counts rather than
        // against zero.
        const int selections = shell.regionSelector.selectionCount;
        const qsizetype recognitions = shell.textRecognizer.pending.size();
        // Both text and an image are offered, so neither command could be turned away for lack of
        // input.
        shell.pasteboard.text = u"Buy milk"_s;
        shell.imageClipboard.held = readableImage();
        shell.app().captureTaskFromScreen();
        shell.app().createTaskFromClipboard();
        EXPECT_TRUE(shell.alerts.shown.isEmpty());
        EXPECT_EQ(shell.regionSelector.selectionCount, selections);
        EXPECT_EQ(shell.textRecognizer.pending.size(), recognitions);
        EXPECT_EQ(shell.contents(u"A.vesk"_s), template3);
    }
}

// Each case starts a capture and lets the region selector run once the windows are off the screen.
// It then does something meanwhile and ends the recognition. The checks cover the alerts, the
// windows being back and the capture flag cleared before any alert, and what A.vesk holds
// afterwards.
TEST(ShellCommands, ACaptureEndsInItsDestinationOrTellsWhyNot) {
    struct Case {
        const char* name;
        std::function<void(Shell&)> during;
        std::function<void(Shell&)> finish;
        QStringList alerts;
        QByteArray a; // A.vesk afterwards
    };
    // Builds a finish step from plain texts. For {"Call the bakery", "before noon"}, the first
    // text becomes the task's title and the next one a "> " line under it, as the "captured" case
    // expects.
    const auto recognize = [](const QStringList& texts) {
        return [texts](Shell& s) { s.finishCapture(lines(texts)); };
    };
    const QList<Case> cases = {
        // Another document becoming active meanwhile does not redirect the task.
        {"captured",
         [](Shell& s) {
             // B becomes the active document and its tab comes to the front in the middle of the
             // capture; the expected contents show the task still goes to A.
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
        // Starts with A in front of B, so A is the destination when the capture begins, as the
        // assertion below confirms.
        AppController& app = shell.startWithAInFrontOfB();
        ASSERT_EQ(shell.activeName(), u"A.vesk"_s);
        const QList<QWidget*> windows = Shell::visibleWindows();
        ASSERT_FALSE(windows.isEmpty());
        // The hook runs while each alert is up and records whether any window is visible and
        // whether the capture flag is still set. Every entry must be true for the first list and
        // false for the second.
        QList<bool> shownAtAlert, busyAtAlert;
        shell.alerts.whileShowing = [&] {
            shownAtAlert.append(!Shell::visibleWindows().isEmpty());
            busyAtAlert.append(app.isTaskCaptureInProgress());
        };

        // Right after the command the capture is in progress and every window is hidden, but no
        // selection has started yet.
        app.captureTaskFromScreen();
        EXPECT_TRUE(app.isTaskCaptureInProgress());
        EXPECT_TRUE(Shell::visibleWindows().isEmpty()) << "every window leaves the screen for the capture";
        EXPECT_EQ(shell.regionSelector.selectionCount, 0) << "the screen is read once the windows are off it";
        // Advancing the fake scheduler by the longest hiding wait lets the windows finish leaving
        // the screen, and exactly one region selection then begins.
        shell.scheduler.advanceBy(HiddenWindows::longestWait);
        EXPECT_EQ(shell.regionSelector.selectionCount, 1);
        c.during(shell);
        c.finish(shell);
        // Runs the work still pending, so the restored windows and any alert are in place before
        // the checks.
        shell.settle();

        EXPECT_EQ(shell.shownAlerts(), c.alerts);
        EXPECT_EQ(shownAtAlert, QList<bool>(c.alerts.size(), true))
            << "the windows come back before an alert";
        EXPECT_EQ(busyAtAlert, QList<bool>(c.alerts.size(), false));
        EXPECT_FALSE(app.isTaskCaptureInProgress());
        EXPECT_FALSE(Shell::visibleWindows().isEmpty());
        EXPECT_EQ(shell.contents(u"A.vesk"_s), c.a);
        // B is never written, even in the case where it was active when the capture ended.
        EXPECT_EQ(shell.contents(u"B.vesk"_s), template3);
        // Only a capture that added a task, with no alert and changed contents, must bring A
        // forward again. "captured" had made B active, so this is the case checked. "cancelled"
        // has no alert but unchanged contents, so it is skipped.
        if (c.alerts.isEmpty() && c.a != template3) {
            EXPECT_EQ(shell.activeName(), u"A.vesk"_s);
            DocumentWindow* a = shell.page(u"A.vesk"_s);
            EXPECT_EQ(a->tabGroup()->currentPage(), a) << "the destination's window is shown";
        }
    }
}

// Every window of the program leaves the screen, the text under a file dialog or an alert included; a dialog
// waiting for its answer meanwhile is still waiting when it comes back.
TEST_F(ShellCommandsTest, ACaptureTakesEveryWindowOfTheProgramOffTheScreen) {
    AppController& app = start();
    open(u"A.vesk"_s);
    app.welcomeWindowController().showWindow();
    app.toggleKeyboardControls();
    app.showSettings();
    // A modal dialog parented to A's window. Its exec() runs a nested event loop, so the capture
    // below happens while that loop is waiting.
    QDialog dialog(page(u"A.vesk"_s)->window()); // a file dialog, say, waiting in its own event loop
    const QList<QWidget*> windows = {page(u"A.vesk"_s)->window(), app.welcomeWindowController().window(),
                                     app.keyboardControlsPanelController().panel(), app.settingsWindow(),
                                     &dialog};
    QStringList onScreenDuring, onScreenAfter;
    // A zero-delay timer on the dialog fires once exec() has started its loop, so the whole
    // capture runs inside it.
    QTimer::singleShot(0, &dialog, [&] {
        startCapture();
        for (QWidget* window : windows) {
            if (window->isVisible())
                onScreenDuring.append(window->objectName());
        }
        // A null answer from the region selector cancels the capture, which should put every
        // window back.
        regionSelector.answer(std::nullopt);
        settle();
        for (QWidget* window : windows) {
            if (!window->isVisible())
                onScreenAfter.append(window->objectName() + u" missing"_s);
        }
        // The dialog ends only here, with 7. If hiding or showing it during the capture had closed
        // it, exec() would not return 7.
        dialog.done(7);
    });
    // The object name is set before exec(), so the lists name the dialog if it misbehaves.
    dialog.setObjectName(u"dialog"_s);
    EXPECT_EQ(dialog.exec(), 7) << "the dialog waited for its answer through the capture";
    EXPECT_EQ(onScreenDuring, QStringList()) << "every window leaves the screen for the capture";
    EXPECT_EQ(onScreenAfter, QStringList()) << "every window comes back";
}

// The permission is refused and has already been asked for once, so no request is made. The alerts
// depend on whether the desktop has a settings page and whether a reset command exists, and the
// answers to each alert are scripted.
TEST(ShellCommands, ARefusedPermissionOffersOnlyWhatTheDesktopHas) {
    // Expected alerts read as message and informative text joined by " | ". Where a last part is
    // present, it lists the alert's buttons.
    const QString refused = u"Screen recording access required | Vesk isn’t allowed to read the screen."_s;
    const QString withSettings =
        refused + u" Allow screen capture for Vesk in your desktop’s settings, then try again."_s;
    const QString confirm =
        u"Reset Vesk’s screen recording permission? | This clears Vesk’s saved screen recording permission "
        u"so your desktop can ask again. If your desktop asks, allow Vesk and reopen the app. | Reset "
        u"Permission, Cancel"_s;
    const QString failed =
        u"Couldn’t reset screen recording permission | Allow screen capture for Vesk in your "
        u"desktop’s settings, then quit and reopen Vesk."_s;
    const QString openSettings = u"Open Settings"_s;
    const QString alreadyEnabled = u"Already enabled in Settings?"_s;
    const QString reset = u"Reset Permission"_s;
    struct Case {
        const char* name;
        bool settingsPage;
        // The standard "true" and "false" programs are found on the path and exit with 0 and 1, so
        // the reset command either succeeds or fails.
        QString resetProgram; // empty: the session keeps no decision to reset
        QStringList answers;
        QStringList alerts;
        QList<bool> busyAtAlerts;
        int settingsOpened;
    };
    // "reset succeeds" ends after the confirmation with no further alert. "reset command fails"
    // adds the failure alert, shown while the capture is still marked busy.
    const QList<Case> cases = {
        {"nothing to offer", false, {}, {}, {refused}, {false}, 0},
        {"settings page",
         true,
         {},
         {openSettings},
         {withSettings + u" | Open Settings, Cancel"_s},
         {false},
         1},
        {"settings page declined", true, {}, {}, {withSettings + u" | Open Settings, Cancel"_s}, {false}, 0},
        {"reset declined",
         false,
         u"true"_s,
         {alreadyEnabled},
         {refused + u" | Already enabled in Settings?, Cancel"_s, confirm},
         {false, false},
         0},
        {"reset command fails",
         false,
         u"false"_s,
         {alreadyEnabled, reset},
         {refused + u" | Already enabled in Settings?, Cancel"_s, confirm, failed},
         {false, false, true},
         0},
        {"reset fails with a settings page",
         true,
         u"false"_s,
         {alreadyEnabled, reset, openSettings},
         {withSettings + u" | Open Settings, Already enabled in Settings?, Cancel"_s, confirm,
          failed + u" | Open Settings, Cancel"_s},
         {false, false, true},
         1},
        {"reset succeeds",
         false,
         u"true"_s,
         {alreadyEnabled, reset},
         {refused + u" | Already enabled in Settings?, Cancel"_s, confirm},
         {false, false},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        AppController& app = shell.start();
        shell.open(u"A.vesk"_s);
        // The preflight check refuses, and the flag below records that access was already
        // requested, so the capture goes straight to the refusal alerts.
        shell.screenAccess.preflightGrants = false;
        shell.screenAccess.settingsPage = c.settingsPage;
        // Without this flag the capture would request access instead, as the next test shows.
        shell.settings.setValue(u"hasRequestedScreenRecordingAccess"_s, true);
        // An empty reset program leaves the screen-access double without a command, so the alerts
        // offer no reset.
        if (!c.resetProgram.isEmpty())
            shell.screenAccess.command =
                CommandRunner::Command{QStandardPaths::findExecutable(c.resetProgram), {}};
        shell.alerts.answers = c.answers;
        QList<bool> busyAtAlerts;
        bool windowsShownAtFirstAlert = false;
        // Only the first alert records whether the windows are visible. Every alert records
        // whether the capture is still busy.
        shell.alerts.whileShowing = [&] {
            if (busyAtAlerts.isEmpty())
                windowsShownAtFirstAlert = !Shell::visibleWindows().isEmpty();
            busyAtAlerts.append(app.isTaskCaptureInProgress());
        };

        shell.startCapture();
        // Waits up to 5000 ms, because the reset command is a real process and its result arrives
        // asynchronously.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !app.isTaskCaptureInProgress(); }, 5000));

        EXPECT_EQ(shell.shownAlerts(), c.alerts);
        EXPECT_EQ(busyAtAlerts, c.busyAtAlerts)
            << "busy from the confirmed reset until its failure is dismissed";
        EXPECT_TRUE(windowsShownAtFirstAlert);
        EXPECT_EQ(shell.screenAccess.settingsOpened, c.settingsOpened);
        EXPECT_FALSE(app.isTaskCaptureInProgress());
        // Even a successful reset does not start a region selection.
        EXPECT_EQ(shell.regionSelector.selectionCount, 0) << "no capture starts by itself";
        EXPECT_EQ(shell.contents(u"A.vesk"_s), template3);
    }
}

// The preflight refuses and no earlier request is recorded, so the capture asks for access once
// and ends quietly. There is no alert, no busy flag, and the windows stay as they were.
TEST_F(ShellCommandsTest, APermissionRequestedJustNowEndsWithoutAnAlert) {
    AppController& app = start();
    open(u"A.vesk"_s);
    const QList<QWidget*> windows = visibleWindows();
    screenAccess.preflightGrants = false;
    startCapture();
    EXPECT_EQ(screenAccess.requestCount, 1);
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_FALSE(app.isTaskCaptureInProgress());
    EXPECT_EQ(visibleWindows(), windows);
}

// The clipboard command takes text whose first line is not blank. Otherwise it falls back to
// recognising an image, and when neither gives a task it shows an alert. Recognition is started
// only where the case says how it ends.
TEST(ShellCommands, TheClipboardGivesTextFirstThenTheImagesText) {
    struct Case {
        const char* name;
        std::optional<QString> text;
        std::optional<QImage> image;
        // How the recognition of the image ends, when one starts.
        std::optional<TextRecognizer::Result> recognized;
        QStringList alerts;
        QByteArray a; // A.vesk afterwards
        // Runs between the start of recognition and its end; a no-op unless a case sets it.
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
        AppController& app = shell.startWithAInFrontOfB();
        // A null optional means the clipboard offers no text or no image at all. This differs from
        // an empty image, which is offered but can't be read.
        shell.pasteboard.text = c.text;
        shell.imageClipboard.held = c.image;
        QList<bool> busyAtAlerts;
        shell.alerts.whileShowing = [&] { busyAtAlerts.append(app.isTaskCaptureInProgress()); };

        app.createTaskFromClipboard();
        // One recognition request is pending exactly when the case defines its result. "text wins
        // over an image" holds an image but expects none.
        ASSERT_EQ(shell.textRecognizer.pending.size(), c.recognized ? 1 : 0);
        if (c.recognized) {
            EXPECT_TRUE(app.isTaskCaptureInProgress());
            // Another document becoming active meanwhile does not redirect the task.
            app.setActiveDocumentController(shell.document(u"B.vesk"_s));
            c.duringRecognition(shell);
            // Ends the first pending request with the case's result.
            shell.textRecognizer.finish(0, *c.recognized);
        }
        shell.settle();

        EXPECT_EQ(shell.shownAlerts(), c.alerts);
        // An image's flag clears only after its alert was dismissed; the text path never sets it.
        EXPECT_EQ(busyAtAlerts, QList<bool>(c.alerts.size(), c.recognized.has_value()));
        EXPECT_FALSE(app.isTaskCaptureInProgress());
        EXPECT_EQ(shell.contents(u"A.vesk"_s), c.a);
        EXPECT_EQ(shell.contents(u"B.vesk"_s), template3);
        // A task that was added leaves A active, even though B was made active during recognition.
        if (c.a != template3) {
            EXPECT_EQ(shell.activeName(), u"A.vesk"_s);
        }
    }
}

} // namespace
