// A capture on a real X server: a window shows known text, xdotool drags over it on the overlay as a user
// would, and the coordinator with the program's own services must read the text back.
#include "capture/ScreenCaptureCoordinator.h"
#include "capture/ScreenRegionSelectionController.h"
#include "platform/QtScheduler.h"
#include "platform/capture/QtScreenshotter.h"
#include "platform/capture/TesseractTextRecognizer.h"
#include "platform/capture/X11ScreenAccess.h"
#include "support/CaptureFakes.h"
#include "support/QtPrinters.h"

#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Outcome = ScreenCaptureCoordinator::Outcome;

namespace {

// The overlay's window title, which xdotool searches for by name both to wait for the overlay to
// appear and to check afterwards that it has gone.
const QString overlayTitle = u"Vesk Screen Selection"_s;

// One line of text for TextWindow to draw, with its font size in pixels.
struct ShownLine {
    QString text;
    int pixelSize;
    // The start of its baseline in the window.
    QPoint at;
};

// Lines of text on a page of one colour, in a frameless window, with a one-pixel border when `border` is
// valid.
class TextWindow final : public QWidget {
public:
    // The window has no parent and bypasses the window manager, so it shows exactly at `geometry`
    // with no frame or decoration, and the drag coordinates in the tests can be worked out from
    // that rectangle.
    TextWindow(QRect geometry, QColor page, QColor border, QList<ShownLine> lines)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::BypassWindowManagerHint), m_page(page),
          m_border(border), m_lines(std::move(lines)) {
        setGeometry(geometry);
    }

protected:
    // Paints the page colour, then the optional border, then each line in near-black DejaVu Sans,
    // so what is on screen does not depend on the desktop's default font.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), m_page);
        if (m_border.isValid()) {
            painter.setPen(m_border);
            // A one-pixel pen outlines one pixel past the rectangle it is given, so shrinking by
            // one keeps the border inside: for a 260 by 44 panel it runs over columns 0 to 259 and
            // rows 0 to 43.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        painter.setPen(QColor(20, 20, 24));
        QFont font(u"DejaVu Sans"_s);
        for (const ShownLine& line : m_lines) {
            font.setPixelSize(line.pixelSize);
            painter.setFont(font);
            painter.drawText(line.at, line.text);
        }
    }

private:
    QColor m_page;
    QColor m_border;
    QList<ShownLine> m_lines;
};

// Runs xdotool once per step, one after another, while the event loop goes on.
bool drive(const QList<QStringList>& steps) {
    for (const QStringList& step : steps) {
        QProcess xdotool;
        xdotool.start(u"xdotool"_s, step);
        // Waiting keeps the event loop running, so the overlay can handle the synthetic input
        // while xdotool sends it; after 10 seconds this gives up without adding a failure of its
        // own.
        if (!QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10'000))
            return false;
        if (xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0) {
            ADD_FAILURE() << "xdotool " << step.join(u' ').toStdString() << ": "
                          << xdotool.readAllStandardError().toStdString();
            return false;
        }
    }
    return true;
}

// With --sync the search blocks until a visible window with that title exists, so a drag is not
// sent before the overlay is there to take it.
const QStringList waitForOverlay = {u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, overlayTitle};

// A press at `from`, one move through the midpoint, then a release at `to`; for (110, 110) to
// (690, 240) the midpoint is (400, 175).
QStringList dragging(QPoint from, QPoint to) {
    const QPoint middle = (from + to) / 2;
    return {u"mousemove"_s,
            QString::number(from.x()),
            QString::number(from.y()),
            u"mousedown"_s,
            u"1"_s,
            u"mousemove"_s,
            QString::number(middle.x()),
            QString::number(middle.y()),
            u"mousemove"_s,
            QString::number(to.x()),
            QString::number(to.y()),
            u"mouseup"_s,
            u"1"_s};
}

// Without --sync the search returns at once; it exits with 0 only when a visible window with the
// overlay's title exists.
bool overlayIsMapped() {
    QProcess xdotool;
    xdotool.start(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, overlayTitle});
    xdotool.waitForFinished();
    return xdotool.exitCode() == 0;
}

class CaptureEndToEndTest : public ::testing::Test {
protected:
    // The recognizer is made once for the whole suite and shared. It has to exist before any
    // fixture is built, because the coordinator member takes it by dereference.
    static void SetUpTestSuite() { recognizer = new TesseractTextRecognizer; }
    static void TearDownTestSuite() { delete recognizer; }

    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
        textWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&textWindow));
    }

    // Starts a capture, sends the steps, and waits up to 20 seconds for the result. Whatever the
    // outcome, the coordinator must be idle and the overlay unmapped by then; this returns nullopt
    // if no result came.
    std::optional<Outcome> captureWhile(const QList<QStringList>& steps) {
        std::optional<Outcome> outcome;
        coordinator.captureTask([&](Outcome result) { outcome = std::move(result); });
        EXPECT_TRUE(drive(steps));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20'000));
        EXPECT_FALSE(coordinator.isBusy());
        EXPECT_FALSE(overlayIsMapped());
        return outcome;
    }

    static TesseractTextRecognizer* recognizer;
    // Two lines of text on white, in the top-left part of the screen.
    TextWindow textWindow{
        QRect(100, 100, 600, 150),
        Qt::white,
        QColor(),
        {{u"Buy milk and eggs"_s, 22, {30, 50}}, {u"Call the bakery before noon"_s, 15, {30, 90}}}};
    // Members are built in declaration order, so the settings file, scheduler and services already
    // exist when the coordinator below is given them. The settings start from an empty file in a
    // fresh temporary folder.
    QTemporaryDir folder;
    QSettings settings{folder.filePath(u"settings.ini"_s), QSettings::IniFormat};
    QtScheduler scheduler;
    X11ScreenAccess screenAccess;
    ScreenRegionSelectionController regionSelector{scheduler};
    QtScreenshotter screenshotter;
    CommandRunner commandRunner;
    RecordingLog log;
    ScreenCaptureCoordinator coordinator{
        settings, {scheduler, screenAccess, regionSelector, screenshotter, *recognizer, commandRunner, log}};
};

TesseractTextRecognizer* CaptureEndToEndTest::recognizer = nullptr;

TEST_F(CaptureEndToEndTest, DragOverTextCapturesItAsATask) {
    // The window covers (100, 100) to (700, 250) on screen, so this drag stays ten pixels inside
    // it on every side and takes in both lines: the first becomes the title and the second the
    // note.
    const std::optional<Outcome> outcome = captureWhile({waitForOverlay, dragging({110, 110}, {690, 240})});
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->outcomeCase(), Outcome::Case::captured);
    EXPECT_EQ(outcome->capturedText()->title(), u"Buy milk and eggs"_s);
    EXPECT_EQ(outcome->capturedText()->note(), u"Call the bakery before noon"_s);
    EXPECT_TRUE(log.entries.isEmpty());
}

TEST_F(CaptureEndToEndTest, SmallTextBesideAWindowBorderIsReadWithoutTheBorder) {
    // Small text in a panel with a dark border, below the other window.
    TextWindow smallText{
        QRect(100, 300, 260, 44),
        QColor(246, 245, 244),
        QColor(46, 52, 64),
        {{u"Renew passport by Friday"_s, 11, {3, 17}}, {u"Call 555-8142 at 9:38"_s, 9, {3, 34}}}};
    smallText.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&smallText));
    // From the panel's left border, just below its top one.
    const std::optional<Outcome> outcome = captureWhile({waitForOverlay, dragging({100, 302}, {355, 342})});
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->outcomeCase(), Outcome::Case::captured);
    EXPECT_EQ(outcome->capturedText()->title(), u"Renew passport by Friday"_s);
    EXPECT_EQ(outcome->capturedText()->note(), u"Call 555-8142 at 9:38"_s);
}

TEST_F(CaptureEndToEndTest, EscapeOrATinyDragCancels) {
    const QList<QStringList> endings[] = {
        {waitForOverlay, {u"key"_s, u"Escape"_s}},
        {waitForOverlay, dragging({200, 200}, {203, 260})},
    };
    for (const QList<QStringList>& steps : endings) {
        // Labels each case by its last step: the key press or the drag.
        SCOPED_TRACE(steps.last().join(u' ').toStdString());
        const std::optional<Outcome> outcome = captureWhile(steps);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->outcomeCase(), Outcome::Case::cancelled);
    }
}

} // namespace
