/*
 * Builds a started application shell on fakes for the shell-command tests. Shell inherits the
 * desktop fakes and the capture fakes, and owns a real ScreenCaptureCoordinator built over them.
 * The AppController is created only when start runs, so a test can first make and pass in its own
 * global shortcuts. Helpers write files into the fixture's folder, open them through the
 * controller, and find documents, pages and the active name by file name. settle drains the manual
 * scheduler and the Qt event queue in turn. The destructor drops the controller before checking
 * that every file access begun was stopped.
 */
#pragma once

// A started application shell on fakes, with a real capture coordinator over the capture fakes, for the
// tests of the shell's commands, menus and small windows.
#include "app/AppController.h"
#include "app/KeyboardControlsPanelController.h"
#include "app/VeskMenus.h"
#include "app/WelcomeWindowController.h"
#include "capture/ScreenCaptureCoordinator.h"
#include "panel/DocumentWindow.h"
#include "panel/TabGroupWindow.h"
#include "panel/VeskPanelRootView.h"
#include "platform/CountingSecurityScopedAccess.h"
#include "platform/HiddenWindows.h"
#include "platform/ImageClipboard.h"
#include "platform/InotifyFileObserver.h"
#include "platform/capture/CommandRunner.h"
#include "platform/shortcuts/X11GlobalShortcuts.h"
#include "support/CaptureFakes.h"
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

// Clipboard whose image is whatever a test stores in held; it returns std::nullopt until a test
// sets it.
class FakeImageClipboard final : public ImageClipboard {
public:
    std::optional<QImage> image() const override { return held; }
    std::optional<QImage> held;
};

// A plain 40 by 20 white image, the same size as the region finishCapture answers with.
inline QImage readableImage() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Places each text at x 0.1 with width 0.5 and height 0.1, stepping y down by 0.2 from 0.8: three
// texts land at y 0.8, 0.6 and 0.4.
inline QList<RecognizedTextLine> lines(const QStringList& texts) {
    QList<RecognizedTextLine> result;
    for (qsizetype i = 0; i < texts.size(); ++i)
        result.append({texts[i], QRectF(0.1, 0.8 - 0.2 * double(i), 0.5, 0.1)});
    return result;
}

// A started shell on fakes with a real capture coordinator, itself on the capture fakes.
struct Shell : TestDesktop, FakeCaptureServices {
    Shell() { QGuiApplication::setDesktopFileName(u"vesk"_s); }
    // The controller goes first, so whatever it holds open is released before the access count is
    // read; a nonzero count fails the test that owns this fixture.
    ~Shell() {
        controller.reset();
        EXPECT_EQ(access.totalActiveCount(), 0) << "file access started but never stopped";
    }

    // Builds the controller from the fixture's settings and fakes, starts the shell and settles,
    // so a test sees the state after pending scheduled work and events have run. A second call
    // replaces the earlier controller; globalShortcuts may stay null.
    AppController& start(GlobalShortcuts* globalShortcuts = nullptr) {
        controller = std::make_unique<AppController>(
            settings,
            AppController::Services{documentServices(), globalShortcuts, &coordinator, &imageClipboard});
        controller->startAppShellIfNeeded();
        settle();
        return *controller;
    }
    // Dereferences the controller, so start must have run first.
    AppController& app() { return *controller; }
    // Started with two documents, A.vesk active and B.vesk behind it.
    AppController& startWithAInFrontOfB() {
        start();
        open(u"B.vesk"_s);
        open(u"A.vesk"_s);
        return *controller;
    }

    // Writes contents to name in the fixture's folder, truncating any file already there, and
    // returns the full path. out closes when it leaves scope, so the bytes are on disk before the
    // path reaches openFile.
    QString file(const QString& name, const QByteArray& contents) {
        const QString path = folder.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(contents);
        return path;
    }
    // The default contents are the same bytes as template3.
    void open(const QString& name, const QByteArray& contents = "A\n---\n---\n") {
        app().openFile(file(name, contents));
        settle();
    }
    // Reads the file back from the fixture's folder; a missing file reads as empty.
    QByteArray contents(const QString& name) const {
        QFile in(folder.filePath(name));
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }
    // Matches on file name only, not full path, in the controller's document order, and returns
    // null when none matches. Each document's selectedFileURL is dereferenced, so every open
    // document must have a file here.
    VeskDocumentController* document(const QString& name) {
        for (const DocumentContext& context : app().orderedDocumentContexts()) {
            if (QFileInfo(*context.documentController->selectedFileURL()).fileName() == name)
                return context.documentController.get();
        }
        return nullptr;
    }
    // The named document must be open, since document's result is dereferenced.
    SessionController& session(const QString& name) { return document(name)->sessionController(); }
    // Finds the context whose document controller is the named one and returns its panel, or null
    // when no context matches.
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

    // Three rounds, because scheduled work can post events and handling events can schedule more
    // work; a chain longer than three rounds is still pending when this returns.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            scheduler.runPending();
            QApplication::processEvents();
        }
    }

    // The capture command, past the wait for the program's windows to leave the screen.
    void startCapture() {
        app().captureTaskFromScreen();
        scheduler.advanceBy(HiddenWindows::longestWait);
    }

    // A started capture through its region and screenshot to the recognition's answer.
    void finishCapture(const TextRecognizer::Result& recognized) {
        // The answered region is the same 40 by 20 as readableImage.
        regionSelector.answer(QRectF(0, 0, 40, 20));
        // The coordinator's pause after the region overlay goes must pass on the fake clock before
        // the capture continues.
        scheduler.advanceBy(ScreenCaptureCoordinator::overlayRemovalPause);
        textRecognizer.finish(0, recognized);
    }

    // Flattens each alert to "message | informative", adding " | " and the comma-joined buttons
    // only when it has buttons; captureUnavailable and clipboardUnavailable are written in this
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

    // Every visible top-level widget in the application, whichever fixture made it.
    static QList<QWidget*> visibleWindows() {
        QList<QWidget*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                windows.append(widget);
        }
        return windows;
    }

    // Declared before controller, so it is built first and destroyed after the controller that
    // start hands its address to.
    ScreenCaptureCoordinator coordinator{settings, captureServices(scheduler)};
    FakeImageClipboard imageClipboard;
    std::unique_ptr<AppController> controller;
};

// Lets TEST_F tests use the shell's members directly, with a fresh shell per test.
class ShellCommandsTest : public ::testing::Test, public Shell {};

// Expected shownAlerts lines: message and informative text, with no buttons part.
inline const QString captureUnavailable =
    u"Capture isn’t available | Open a writable Vesk file and finish any text edit before capturing a task."_s;
inline const QString clipboardUnavailable =
    u"Clipboard import isn’t available | Open a writable Vesk file and finish any text edit before creating "
    u"an item from the clipboard."_s;
inline const QByteArray template3 = "A\n---\n---\n";
