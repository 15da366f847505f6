// One start of the program on an off-screen display with a list of 1,000 tasks, then screen captures made
// the way a user makes them: the capture command, a drag over the region overlay, the release. Only the
// screen is faked, as a picture of a line of text; the overlay, the coordinator, the recognizer, the shell
// and the saving are the program's own. Prints, one a line, the milliseconds from each mouse release to the
// new task durably saved, the first capture after start-up first; anything else goes to standard error with
// a non-zero exit. It is a program of its own because only a new process shows what the first capture
// pays.
#include "RealisticList.h"
#include "ScreenText.h"
#include "app/AppController.h"
#include "capture/ScreenCaptureCoordinator.h"
#include "capture/ScreenRegionSelectionController.h"
#include "capture/ScreenSelectionPanel.h"
#include "capture/ScreenSelectionView.h"
#include "platform/QtScheduler.h"
#include "platform/capture/TesseractTextRecognizer.h"
#include "support/CaptureFakes.h"
#include "support/TestDesktop.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace {

// Runs the event loop for `milliseconds`, as the program would while the user does something.
void runEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
}

// The program's shell and documents on the test desktop, and its capture parts on the event loop's own
// clock as the program assembles them, only the screen faked.
struct StartedProgram : TestDesktop {
    StartedProgram() { screen.image = screenWithALineOfText(); }

    // The work the documents and windows posted, which the program's event loop would have run by the
    // time the user does anything.
    void settle() {
        scheduler.runPending();
        QApplication::processEvents();
    }

    QtScheduler captureScheduler;
    FakeScreenAccess screenAccess;
    ScreenRegionSelectionController regionSelector{captureScheduler};
    FakeScreenshotter screen;
    TesseractTextRecognizer textRecognizer;
    CommandRunner commandRunner;
    RecordingLog log;
    ScreenCaptureCoordinator coordinator{
        settings,
        {captureScheduler, screenAccess, regionSelector, screen, textRecognizer, commandRunner, log}};
    AppController app{settings, {documentServices(), nullptr, &coordinator, nullptr}};
};

QString writtenList(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("List.vesk"));
    if (!writeRealisticList(path, 1'000))
        fail("the list could not be written");
    return path;
}

qsizetype timesTheLineIsIn(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count(lineOnTheScreen.toUtf8()) : -1;
}

ScreenSelectionView* shownOverlay() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<ScreenSelectionPanel*>(widget); panel && panel->isVisible())
            return panel->view();
    }
    return nullptr;
}

void sendMouse(ScreenSelectionView* view, QEvent::Type type, QPointF global) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, view->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// Drags across the region for about 0.4 s, as a hand does, and stops short of the release.
void dragOverTheText(ScreenSelectionView* view, QPointF from, QPointF to) {
    sendMouse(view, QEvent::MouseButtonPress, from);
    constexpr int steps = 20;
    for (int step = 1; step <= steps; ++step) {
        runEventsFor(20);
        sendMouse(view, QEvent::MouseMove, from + (to - from) * step / steps);
    }
}

// From the mouse release to the new task in the file, in milliseconds.
double captureMilliseconds(StartedProgram& program) {
    VeskDocumentController& document = *program.app.activeDocumentController();
    const qsizetype inboxBefore = document.sessionController().itemIDs(TaskSection::inbox).size();
    const qsizetype linesBefore = timesTheLineIsIn(*document.selectedFileURL());
    program.app.captureTaskFromScreen();
    ScreenSelectionView* overlay = shownOverlay();
    if (!overlay)
        fail("no region overlay was shown");
    const QPointF from(20, 20), to(400, 80);
    dragOverTheText(overlay, from, to);
    QEventLoop saved;
    std::chrono::steady_clock::time_point savedAt;
    QObject::connect(&document, &VeskDocumentController::changed, &saved, [&] {
        if (document.sessionController().itemIDs(TaskSection::inbox).size() > inboxBefore) {
            savedAt = std::chrono::steady_clock::now();
            saved.quit();
        }
    });
    QTimer::singleShot(20'000, &saved, [] { fail("the captured task was not saved in time"); });
    const auto released = std::chrono::steady_clock::now();
    sendMouse(overlay, QEvent::MouseButtonRelease, to);
    saved.exec();
    if (timesTheLineIsIn(*document.selectedFileURL()) != linesBefore + 1)
        fail("the file does not hold the captured line");
    return std::chrono::duration<double, std::milli>(savedAt - released).count();
}

} // namespace

int main(int argc, char** argv) {
    // As the program itself starts.
    qputenv("OMP_THREAD_LIMIT", "1");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int captures = argc > 1 ? QByteArray(argv[1]).toInt() : 4;
    StartedProgram program;
    program.app.startAppShellIfNeeded();
    if (!program.app.openFile(writtenList(program.folder)))
        fail("the list could not be opened");
    // The user presses the capture shortcut some time after the window came up, and again some time
    // after the last capture.
    for (int capture = 0; capture < captures; ++capture) {
        program.settle();
        runEventsFor(capture == 0 ? 500 : 200);
        program.settle();
        std::printf("%.3f\n", captureMilliseconds(program));
        std::fflush(stdout);
    }
    return 0;
}
