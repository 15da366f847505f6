// A screen-text capture of a Wayland session through the fake portal: the portal's picture is taken first,
// the overlay shows it, and the chosen region of it is read by the real recognizer; at last the whole
// program's part, from the capture shortcut released on the desktop to the task in the open file.
#include "PortalTest.h"
#include "app/AppController.h"
#include "capture/ScreenCaptureCoordinator.h"
#include "capture/ScreenRegionSelectionController.h"
#include "capture/ScreenSelectionPanel.h"
#include "capture/ScreenSelectionView.h"
#include "platform/DesktopPortal.h"
#include "platform/QtScheduler.h"
#include "platform/capture/ScreenSnapshotSource.h"
#include "platform/capture/TesseractTextRecognizer.h"
#include "platform/session/SessionBackends.h"
#include "support/CaptureFakes.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/TestDesktop.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Outcome = ScreenCaptureCoordinator::Outcome;
using ErrorCase = ScreenCaptureCoordinator::ScreenCaptureError::Case;

namespace {

// The desktop at twice its device-independent size, as a high-density screen gives it: two lines of text on
// white in the top-left part, the rest grey.
QImage desktopPicture() {
    // The picture is twice the screen's logical size, so in the overlay's logical coordinates
    // everything halves. For example, the white box spanning 200..1400 by 200..500 in the picture
    // sits at 100..700 by 100..250 on screen, which is where chooseRegion drags.
    const QSize desktop = QGuiApplication::primaryScreen()->geometry().size();
    QImage picture(desktop * 2, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QPainter painter(&picture);
    painter.fillRect(QRect(200, 200, 1200, 300), Qt::white);
    painter.setPen(QColor(20, 20, 24));
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(44);
    painter.setFont(font);
    // The larger first line is expected back as the task's title, and the smaller second line as
    // its note.
    painter.drawText(260, 300, u"Buy milk and eggs"_s);
    font.setPixelSize(30);
    painter.setFont(font);
    painter.drawText(260, 380, u"Call the bakery before noon"_s);
    return picture;
}

// Same size as desktopPicture but with no text. The lost-answer test sends this as the stale
// answer, so reading text proves the second picture was the one used.
QImage blankPicture() {
    QImage picture(QGuiApplication::primaryScreen()->geometry().size() * 2, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    return picture;
}

// Null while no capture shows its overlay. The waits use this to tell an overlay that came up from
// an outcome that arrived without one.
ScreenSelectionView* shownSelectionView() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<ScreenSelectionPanel*>(widget); panel && panel->isVisible())
            return panel->view();
    return nullptr;
}

class PortalCaptureTest : public PortalTest {
protected:
    // Made once for the suite and shared by every Capture through the static pointer; it is
    // deleted after the last test.
    static void SetUpTestSuite() { recognizer = new TesseractTextRecognizer; }
    static void TearDownTestSuite() { delete recognizer; }

    // Builds the capture pipeline from the session backends on the test's bus. Members are built
    // in declaration order, so backends come before pieces, and pieces and regionSelector exist
    // before the coordinator that is given them.
    struct Capture {
        explicit Capture(PortalCaptureTest& test) : Capture(test, test.scheduler) {}
        // A test may pass a ManualScheduler here, so it can step the coordinator's time limits by
        // hand instead of waiting on real time.
        Capture(PortalCaptureTest& test, Scheduler& scheduler)
            : backends(scheduler, test.m_program), pieces(backends.makeScreenCapture()),
              regionSelector(scheduler, pieces.snapshots ? pieces.screenshotter.get() : nullptr),
              coordinator(test.settings, {scheduler, *pieces.access, regionSelector, *pieces.screenshotter,
                                          *recognizer, test.commandRunner, test.log, pieces.snapshots}) {
            // The portal is asked without waiting for it; until it answers a capture is turned down.
            EXPECT_EQ(coordinator.unavailableReason(), stillAsking);
            // The wait ends when the reason becomes anything else: none once the portal answered,
            // or a text such as the missing-portal one.
            EXPECT_TRUE(QTest::qWaitFor([this] { return coordinator.unavailableReason() != stillAsking; }));
        }

        // The exact text that both the coordinator and the access give while the portal's answer
        // is pending.
        static inline const std::optional<QString> stillAsking =
            u"Vesk is still asking the desktop about screenshots; try again in a moment."_s;
        SessionBackends backends;
        SessionBackends::ScreenCapture pieces;
        ScreenRegionSelectionController regionSelector;
        ScreenCaptureCoordinator coordinator;
    };

    // If the overlay comes up, the region over the text is chosen. A refusal delivers the outcome
    // without any overlay, and then no region is chosen. The second wait allows up to 20 s because
    // it spans reading the region.
    std::optional<Outcome> outcomeOf(Capture& capture) {
        std::optional<Outcome> outcome;
        capture.coordinator.captureTask([&](Outcome result) { outcome = std::move(result); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value() || shownSelectionView(); }));
        if (ScreenSelectionView* view = shownSelectionView())
            chooseRegion(view);
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20'000));
        // After delivering an outcome, the coordinator must be free for the next capture.
        EXPECT_FALSE(capture.coordinator.isBusy());
        return outcome;
    }

    // Drags over the text; on the way the view must show the portal's picture in the hole.
    void chooseRegion(ScreenSelectionView* view) {
        // These are view coordinates inside the white box at 100..700 by 100..250, so the region
        // holds both lines of text.
        emit view->mousePressed({105, 105});
        emit view->mouseDragged({695, 245});
        // The grab is taken while the drag is still held, before the release takes the overlay
        // down. Point (110,110) lies inside the selection, so it shows the portal's picture: white
        // in desktopPicture, which is pixel (220,220) there.
        backdropInHole = view->grab().toImage().pixelColor(110, 110);
        emit view->mouseReleased({695, 245});
    }

    static TesseractTextRecognizer* recognizer;
    QTemporaryDir folder;
    QSettings settings{folder.filePath(u"settings.ini"_s), QSettings::IniFormat};
    QtScheduler scheduler;
    CommandRunner commandRunner;
    RecordingLog log;
    // A default QColor is invalid, so this stays invalid when chooseRegion never ran.
    QColor backdropInHole;
};

TesseractTextRecognizer* PortalCaptureTest::recognizer = nullptr;

TEST_F(PortalCaptureTest, TheRegionChosenOnThePortalsPictureIsReadAsATask) {
    FakePortal& portal = startPortal();
    portal.setScreenshotAnswer(FakePortal::success, desktopPicture());
    Capture capture(*this);
    // A snapshot source exists only when the backends found the portal's screenshot interface;
    // without it the rest of the test would not go through the portal.
    ASSERT_TRUE(capture.pieces.snapshots);
    EXPECT_EQ(capture.coordinator.unavailableReason(), std::nullopt);

    const auto outcome = outcomeOf(capture);

    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->outcomeCase(), Outcome::Case::captured);
    EXPECT_EQ(outcome->capturedText()->title(), u"Buy milk and eggs"_s);
    EXPECT_EQ(outcome->capturedText()->note(), u"Call the bakery before noon"_s);
    EXPECT_EQ(backdropInHole, QColor(Qt::white));
    // These are the options the capture sent with its Screenshot call, as recorded by the portal.
    EXPECT_EQ(portal.screenshotOptions().value(u"modal"_s), true);
    EXPECT_EQ(portal.screenshotOptions().value(u"interactive"_s), false);
    // The file the portal wrote its picture to has been removed once the capture has read it.
    EXPECT_FALSE(QFileInfo::exists(portal.screenshotFile()));
}

// response and errorName set up the portal; error and description are what the failed outcome must
// carry. An empty errorName lets the call answer with response, while a non-empty one makes the
// call itself fail.
struct RefusalCase {
    const char* name;
    uint response;
    QString errorName;
    ErrorCase error;
    QString description;

    // Lets gtest print a case by its name.
    friend void PrintTo(const RefusalCase& example, std::ostream* out) { *out << example.name; }
};

class PortalCaptureRefusalTest : public PortalCaptureTest,
                                 public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PortalCaptureRefusalTest, NoPictureNoOverlayNoText) {
    const RefusalCase& example = GetParam();
    FakePortal& portal = startPortal();
    // With no picture, a success response becomes the answered-without-a-picture case.
    portal.setScreenshotAnswer(example.response, std::nullopt);
    portal.setScreenshotError(example.errorName);
    Capture capture(*this);

    const auto outcome = outcomeOf(capture);

    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->outcomeCase(), Outcome::Case::failed);
    EXPECT_EQ(outcome->error()->errorCase(), example.error);
    EXPECT_EQ(outcome->error()->description(), example.description);
    // The overlay never came up, so chooseRegion never set the colour.
    EXPECT_FALSE(backdropInHole.isValid());
}

// The last argument names each case after its name field. Response 1 (cancelled) comes out as
// permission denied and 2 (ended) as a failed capture; of the two error names, AccessDenied is a
// permission denial and Failed is a failed capture.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortalCaptureRefusalTest,
    ::testing::Values(
        RefusalCase{"DeclinedByTheUser",
                    FakePortal::cancelled,
                    {},
                    ErrorCase::permissionDenied,
                    u"The screenshot was declined when the desktop asked."_s},
        // What a desktop whose screenshot tool is missing answers.
        RefusalCase{"FailedToTakeIt",
                    FakePortal::ended,
                    {},
                    ErrorCase::captureFailed,
                    u"Vesk couldn’t capture that screen region. The desktop could not take a screenshot."_s},
        RefusalCase{
            "AnsweredWithoutAPicture",
            FakePortal::success,
            {},
            ErrorCase::captureFailed,
            u"Vesk couldn’t capture that screen region. The desktop answered without a screenshot."_s},
        RefusalCase{"AccessDenied", FakePortal::success, u"org.freedesktop.DBus.Error.AccessDenied"_s,
                    ErrorCase::permissionDenied, u"The desktop does not allow Vesk to take screenshots."_s},
        RefusalCase{"PortalFailed", FakePortal::success, u"org.freedesktop.DBus.Error.Failed"_s,
                    ErrorCase::captureFailed,
                    u"Vesk couldn’t capture that screen region. Screenshots are not allowed."_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortalCaptureTest, ALostAnswerEndsTheCaptureInTimeAndTheNextCaptureAsksAfresh) {
    FakePortal& portal = startPortal();
    // Every later Response is kept back, so the first capture's picture reaches the program only
    // when the test releases it.
    portal.holdScreenshotAnswers();
    portal.setScreenshotAnswer(FakePortal::success, blankPicture());
    // The manual scheduler lets the test step the answer limit to the millisecond while the portal
    // keeps running on its own thread.
    ManualScheduler manual;
    Capture capture(*this, manual);
    std::optional<Outcome> lost;
    capture.coordinator.captureTask([&](Outcome result) { lost = std::move(result); });
    // The wait makes sure the request reached the portal before time is stepped. The file of this
    // late answer is kept so the test can check later that it was deleted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.heldScreenshotAnswers() == 1; }));
    const QString lateFile = portal.screenshotFile();

    // For a limit L, stepping L−1 ms leaves the capture running, and the last 1 ms ends it with a
    // failure.
    manual.advanceBy(ScreenCaptureCoordinator::snapshotAnswerLimit - 1ms);
    EXPECT_FALSE(lost);
    manual.advanceBy(1ms);
    ASSERT_TRUE(lost);
    ASSERT_EQ(lost->outcomeCase(), Outcome::Case::failed);
    EXPECT_EQ(
        lost->error()->description(),
        u"Vesk couldn’t capture that screen region. The desktop did not answer the screenshot request."_s);
    EXPECT_FALSE(capture.coordinator.isBusy());

    // The next capture asks the portal again; the first answer, arriving meanwhile, is thrown away with its
    // file, and the region is read from the new picture.
    portal.setScreenshotAnswer(FakePortal::success, desktopPicture());
    std::optional<Outcome> next;
    // The second capture makes a second held request instead of reusing the first one.
    capture.coordinator.captureTask([&](Outcome result) { next = std::move(result); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.heldScreenshotAnswers() == 2; }));
    // The stale answer is released first, so the coordinator has to drop it when it arrives and
    // then take the fresh one.
    portal.releaseHeldScreenshotAnswer(0);
    portal.releaseHeldScreenshotAnswer(1);
    // Each poll steps the manual clock by overlayRemovalPause, so waits scheduled on it can pass
    // while Qt delivers the portal's signals.
    const auto turn = [&] {
        manual.advanceBy(ScreenCaptureCoordinator::overlayRemovalPause);
        return next.has_value() || shownSelectionView();
    };
    ASSERT_TRUE(QTest::qWaitFor(turn));
    ASSERT_TRUE(shownSelectionView());
    chooseRegion(shownSelectionView());
    // turn() runs first on each poll, so time keeps moving until the recognition delivers the
    // outcome.
    ASSERT_TRUE(QTest::qWaitFor([&] { return turn() && next.has_value(); }, 20'000));
    ASSERT_EQ(next->outcomeCase(), Outcome::Case::captured);
    EXPECT_EQ(next->capturedText()->title(), u"Buy milk and eggs"_s);
    // The dropped answer's file was deleted even though its picture was never used.
    EXPECT_FALSE(QFileInfo::exists(lateFile));
}

// A portal stopped on its way up is not known yet, never missing: a capture says the desktop did not answer
// and asks it again, also after the question was given up on.
TEST_F(PortalCaptureTest, APortalThatHasNotAnsweredIsAskedAgainWhenACaptureNeedsIt) {
    FakePortal& portal = startPortal();
    // The portal is frozen before the backends ask, so the question stays open.
    portal.freeze();
    ManualScheduler manual;
    // The backends are built directly rather than through Capture, whose constructor waits for a
    // reason other than stillAsking and could not finish here.
    SessionBackends backends(manual, m_program);
    const SessionBackends::ScreenCapture pieces = backends.makeScreenCapture();
    EXPECT_EQ(pieces.access->unavailableReason(), Capture::stillAsking);

    // After answerWait the reason changes to a did-not-answer text instead of the missing-portal
    // one.
    manual.advanceBy(DesktopPortal::answerWait);
    EXPECT_EQ(pieces.access->unavailableReason(),
              u"The desktop did not answer when Vesk asked about screenshots; try again in a moment."_s);
    // Past questionLimit the program has given up on the question, and the portal wakes only after
    // that.
    manual.advanceBy(DesktopPortal::questionLimit);
    portal.thaw();

    // No reason left means a capture is available: the program asked again and got the answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pieces.access->unavailableReason(); }));
}

TEST_F(PortalCaptureTest, WithoutAPortalCaptureSaysWhy) {
    // No startPortal here, so the backends find no screenshot portal on the bus.
    Capture capture(*this);

    EXPECT_EQ(capture.coordinator.unavailableReason(),
              u"Capturing screen text needs an X11 session: this desktop offers no screenshot portal."_s);
}

// The program's services as the application wires them, the session's backends chosen on the test's bus.
struct Program {
    // Members are built in declaration order. The scheduler and backends come before the shortcuts
    // and capture pieces, and the recognizer, command runner and log come before the coordinator
    // that is given them. The app comes last, since it takes both the shortcuts and the
    // coordinator.
    Program(TestDesktop& desktop, const QDBusConnection& bus)
        : backends(scheduler, bus), shortcuts(backends.makeGlobalShortcuts(desktop.settings, {})),
          capture(backends.makeScreenCapture()), regionSelector(scheduler, capture.screenshotter.get()),
          coordinator(desktop.settings, {scheduler, *capture.access, regionSelector, *capture.screenshotter,
                                         recognizer, commandRunner, log, capture.snapshots}),
          app(desktop.settings, {desktop.documentServices(), shortcuts.get(), &coordinator, nullptr}) {}

    QtScheduler scheduler;
    SessionBackends backends;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    SessionBackends::ScreenCapture capture;
    ScreenRegionSelectionController regionSelector;
    TesseractTextRecognizer recognizer;
    CommandRunner commandRunner;
    RecordingLog log;
    ScreenCaptureCoordinator coordinator;
    AppController app;
};

class PortalShellTest : public PortalTest, public TestDesktop {
protected:
    // Each poll advances the fixture's scheduler by 10 ms before checking, for up to 20 s of real
    // time.
    bool settleUntil(const std::function<bool()>& condition) {
        // Time passes for the program as it does for the portal.
        return QTest::qWaitFor(
            [&] {
                scheduler.advanceBy(10ms);
                return condition();
            },
            20'000);
    }
    // Reads the whole file again on each call, so polls see the program's latest write.
    QByteArray contents(const QString& path) const {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }
};

TEST_F(PortalShellTest, TheCaptureShortcutAddsTheTextOfTheChosenRegionToTheOpenFile) {
    FakePortal& portal = startPortal();
    portal.setScreenshotAnswer(FakePortal::success, desktopPicture());
    const QString path = folder.filePath(u"A.vesk"_s);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Between the two --- lines there is an empty part; the expected result puts the captured
    // title there, with the note under it prefixed by "> ".
    out.write("A\n---\n---\n");
    out.close();
    Program program(*this, m_program);
    program.app.startAppShellIfNeeded();
    program.app.openFile(path);
    // The shell is ready once the portal has one bind and two Responses, one for the session and
    // one for the bind.
    ASSERT_TRUE(settleUntil([&] { return portal.bindCount() == 1 && portal.answerCount() == 2; }));

    // Like a user pressing and releasing the capture shortcut on the desktop; the program acts on
    // the release.
    portal.pressAndRelease(AppController::captureScreenTaskShortcutName);
    ASSERT_TRUE(settleUntil([] { return shownSelectionView() != nullptr; }));
    ScreenSelectionView* view = shownSelectionView();
    // This is the same drag as in chooseRegion, over both lines of text.
    emit view->mousePressed({105, 105});
    emit view->mouseDragged({695, 245});
    emit view->mouseReleased({695, 245});

    // The test first waits for any change, then compares the exact text, so a wrong write shows as
    // a mismatch instead of a timeout.
    EXPECT_TRUE(settleUntil([&] { return contents(path) != "A\n---\n---\n"; }));
    EXPECT_EQ(contents(path), "A\n---\nBuy milk and eggs\n> Call the bakery before noon\n---\n");
    // Once the task is written, the app no longer reports a capture under way.
    EXPECT_FALSE(program.app.isTaskCaptureInProgress());
}

} // namespace
