/*
 * Tests a coordinator that checks screen-recording permission, has the user pick a region, waits a
 * pause so its overlays can leave the screen, screenshots that region and hands the image to a
 * text recognizer, whose lines become a task's title and note. CoordinatorFixture builds the
 * coordinator on fake services, with settings in an INI file inside a temporary folder and a
 * manual scheduler, so each test drives time and every fake answer step by step. The table tests
 * build a fresh fixture for each case, so settings, log entries and counters never carry over
 * between cases. Busy refusal, overlapping recognitions and a permission reset that launches real
 * commands are covered as well.
 */
#include "capture/ScreenCaptureCoordinator.h"

#include "support/CaptureFakes.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"

#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Outcome = ScreenCaptureCoordinator::Outcome;
using ScreenCaptureError = ScreenCaptureCoordinator::ScreenCaptureError;
using PermissionResetError = ScreenCaptureCoordinator::PermissionResetError;
using Entry = RecordingLog::Entry;
using Level = SystemLog::Level;

namespace {

// The settings key that marks the native permission request as made; tests read it to check that
// it is written before any request and left absent while preflight grants access.
const QString flagKey = u"hasRequestedScreenRecordingAccess"_s;

// Builds the whole entry the coordinator writes, always under the "ScreenCapture" category, so
// expectations compare entire log entries rather than bare messages.
Entry logged(Level level, const QString& message) {
    return {level, u"ScreenCapture"_s, message};
}
// Expected whenever preflight refuses; the message, "<private>" included, is compared literally.
const Entry preflightDenied =
    logged(Level::standard, u"Screen recording preflight denied for build unknown at <private>"_s);
// The entry logged after the native request returns, with the answer spelled out as true or false.
Entry requestReturned(bool granted) {
    return logged(Level::standard, u"Native screen recording permission request returned granted="_s +
                                       (granted ? u"true"_s : u"false"_s));
}

// Reduces an outcome to its error text or nullopt, so one EXPECT_EQ against an optional column
// covers both failed and successful cases.
std::optional<QString> errorDescription(const Outcome& outcome) {
    return outcome.error() ? std::optional(outcome.error()->description()) : std::nullopt;
}

// Every line gets the same box, 0.5 wide and 0.1 tall; only the vertical position y differs, which
// is what decides the lines' order.
RecognizedTextLine line(const QString& text, double y) {
    return {text, QRectF(0.1, y, 0.5, 0.1)};
}
// Listed with the y 0.2 line first, yet the tests expect "Buy milk" at y 0.7 as the title and
// "Call the bakery" as the note, so the result does not follow list order.
const QList<RecognizedTextLine> twoLines = {line(u"Call the bakery"_s, 0.2), line(u"Buy milk"_s, 0.7)};

// A coordinator on fakes; the permission reset runs real commands.
struct CoordinatorFixture : FakeCaptureServices {
    // The desktop file name is the application identifier a permission reset passes on; it is
    // process-wide, so each new fixture puts "vesk" back after a reset case has changed it.
    CoordinatorFixture() { QGuiApplication::setDesktopFileName(u"vesk"_s); }

    // Outcomes are collected instead of checked inside the callback, so tests can assert their
    // count and catch a missing or repeated callback.
    void capture() {
        coordinator.captureTask([this](Outcome outcome) { outcomes.push_back(std::move(outcome)); });
    }
    // A capture whose region is chosen and whose pause has passed: the image is with the recognizer.
    void captureUntilRecognizing() {
        capture();
        regionSelector.answer(QRectF(0, 0, 40, 20));
        // Advancing by exactly the pause fires the screenshot; the recognition then stays pending
        // in the fake until a test calls finish.
        scheduler.advanceBy(ScreenCaptureCoordinator::overlayRemovalPause);
    }
    // The callback keeps a reference to results and may run only when the fake finishes, so the
    // vector must outlive the pending recognition.
    void recognize(std::vector<ScreenCaptureCoordinator::RecognitionResult>& results) {
        coordinator.recognizeTask(QImage(8, 8, QImage::Format_RGB32),
                                  [&results](auto result) { results.push_back(std::move(result)); });
    }
    // Returns a null QVariant when the key was never written, which keeps "untouched" apart from
    // true.
    QVariant flag() const { return settings.value(flagKey); }

    // Members are built in declaration order: the folder exists before settings point into it, and
    // settings and scheduler exist before the coordinator that uses them; the coordinator is
    // destroyed first.
    QTemporaryDir folder;
    QSettings settings{folder.filePath(u"settings.ini"_s), QSettings::IniFormat};
    ManualScheduler scheduler;
    ScreenCaptureCoordinator coordinator{settings, captureServices(scheduler)};
    std::vector<Outcome> outcomes;
};

// Lets TEST_F tests share the fixture; the table tests build their own CoordinatorFixture per case
// instead.
class ScreenCaptureCoordinatorTest : public ::testing::Test, public CoordinatorFixture {};

// Each case fixes what preflight and the native request answer and whether the flag was already
// set, then checks whether selection starts, the outcome, the request count and the log.
TEST(ScreenCaptureCoordinator, PermissionIsAskedForOnceAndDecidesWhetherTheSelectionStarts) {
    struct Case {
        const char* name;
        bool preflightGrants;
        bool askedBefore;
        bool requestGrants;
        bool selects;
        std::optional<Outcome::Case> outcome;
        int requestCount;
        QList<Entry> entries;
    };
    // Trace of "no access, first time, granted": preflight fails and logs preflightDenied, the
    // flag is absent so one request is made and logged as granted=true, selection starts and no
    // outcome exists yet.
    const Case cases[] = {
        {"access", true, false, false, true, {}, 0, {}},
        {"no access, asked before", false, true, true, false, Outcome::Case::failed, 0, {preflightDenied}},
        {"no access, first time, refused",
         false,
         false,
         false,
         false,
         Outcome::Case::permissionRequested,
         1,
         {preflightDenied, requestReturned(false)}},
        {"no access, first time, granted",
         false,
         false,
         true,
         true,
         {},
         1,
         {preflightDenied, requestReturned(true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so a flag written by one case cannot reach the next.
        CoordinatorFixture fixture;
        fixture.screenAccess.preflightGrants = c.preflightGrants;
        fixture.screenAccess.requestGrants = c.requestGrants;
        if (c.askedBefore)
            fixture.settings.setValue(flagKey, true);

        fixture.capture();

        // Selection starts only when the capture goes on, and a started selection leaves the
        // coordinator busy.
        EXPECT_EQ(fixture.regionSelector.selectionCount, c.selects ? 1 : 0);
        EXPECT_EQ(fixture.coordinator.isBusy(), c.selects);
        // An ASSERT, so *c.outcome inside the loop is reached only for cases that expect an
        // outcome.
        ASSERT_EQ(fixture.outcomes.size(), c.outcome ? 1u : 0u);
        for (const Outcome& outcome : fixture.outcomes) {
            EXPECT_EQ(outcome.outcomeCase(), *c.outcome);
            if (*c.outcome == Outcome::Case::failed) {
                EXPECT_EQ(errorDescription(outcome), u"Vesk isn’t allowed to read the screen."_s);
            }
        }
        EXPECT_EQ(fixture.screenAccess.requestCount, c.requestCount);
        // Set before any request and never cleared; untouched while access is there.
        EXPECT_EQ(fixture.flag(), c.preflightGrants ? QVariant() : QVariant(true));
        EXPECT_EQ(fixture.log.entries, c.entries);
    }
}

// The region 10.5, -300.25, 100 x 40 becomes whole pixels: left and top go down to 10 and -301,
// right 110.5 and bottom -260.25 go out to 111 and -260, giving 101 x 41.
TEST_F(ScreenCaptureCoordinatorTest, PhotographsTheRegionOnceTheOverlaysHaveHadTimeToGo) {
    // Checked before capture to show that the engine starts loading only once a capture begins.
    EXPECT_EQ(textRecognizer.prepareCount, 0);
    capture();
    EXPECT_EQ(textRecognizer.prepareCount, 1) << "the engine loads while the region is chosen";
    // A region on a screen above the primary one, at fractional positions.
    regionSelector.answer(QRectF(10.5, -300.25, 100, 40));
    // One millisecond short of the pause nothing is photographed and the coordinator is still
    // busy.
    scheduler.advanceBy(ScreenCaptureCoordinator::overlayRemovalPause - std::chrono::milliseconds(1));
    EXPECT_TRUE(screenshotter.rects.isEmpty());
    EXPECT_TRUE(coordinator.isBusy());

    scheduler.advanceBy(std::chrono::milliseconds(1));
    EXPECT_EQ(screenshotter.rects, QList<QRect>({QRect(10, -301, 101, 41)}));
    ASSERT_EQ(textRecognizer.images.size(), 1);
    // The recognizer is handed the screenshotter's image exactly as taken.
    EXPECT_EQ(textRecognizer.images[0], screenshotter.image);
    EXPECT_TRUE(coordinator.isBusy());

    // Finishing pending recognition 0 delivers the outcome and makes the coordinator idle; a
    // successful capture writes no log entry.
    textRecognizer.finish(0, twoLines);
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_EQ(outcomes[0].outcomeCase(), Outcome::Case::captured);
    EXPECT_EQ(outcomes[0].capturedText()->title(), u"Buy milk"_s);
    EXPECT_EQ(outcomes[0].capturedText()->note(), u"Call the bakery"_s);
    EXPECT_FALSE(coordinator.isBusy());
    EXPECT_TRUE(log.entries.isEmpty());
}

// Left and top are floored and right and bottom raised to whole pixels: for y -1080.5 with height
// 200.5 the top is -1081 and the bottom -880, so the height is 201; integral input is unchanged.
TEST(ScreenCaptureRect, CoversTheSelectionWithWholePixelsInTheSameCoordinates) {
    const std::pair<QRectF, QRect> cases[] = {
        {QRectF(0, 0, 6, 6), QRect(0, 0, 6, 6)},
        {QRectF(10.5, 20.25, 100, 40), QRect(10, 20, 101, 41)},
        // Left of and above the primary screen.
        {QRectF(-1920, -1080.5, 300, 200.5), QRect(-1920, -1081, 300, 201)},
    };
    for (const auto& [selection, expected] : cases)
        EXPECT_EQ(ScreenCaptureCoordinator::screenCaptureRect(selection), expected);
}

// Every case starts with capture() and must end in exactly one outcome with the coordinator idle.
TEST(ScreenCaptureCoordinator, EveryOtherEndOfACaptureLeavesTheCoordinatorIdle) {
    struct Case {
        const char* name;
        std::function<void(CoordinatorFixture&)> run;
        Outcome::Case outcome;
        std::optional<QString> description;
        QList<Entry> entries;
    };
    // Answers the selector with a region and lets the pause pass, so the screenshot is taken.
    const auto regionThenPause = [](CoordinatorFixture& f) {
        f.regionSelector.answer(QRectF(5, 5, 50, 20));
        f.scheduler.advanceBy(ScreenCaptureCoordinator::overlayRemovalPause);
    };
    const Case cases[] = {
        {"no region",
         [](auto& f) { f.regionSelector.answer(std::nullopt); },
         Outcome::Case::cancelled,
         {},
         {}},
        {"screenshot failed",
         [&](auto& f) {
             // The fake fails with a domain, a code and a message: the description appends the
             // message and the log records the domain and code.
             f.screenshotter.error =
                 Screenshotter::Error(u"ScreenGrab"_s, 1, u"No screen shows that region."_s);
             regionThenPause(f);
         },
         Outcome::Case::failed,
         u"Vesk couldn\u2019t capture that screen region. No screen shows that region."_s,
         {logged(Level::error, u"Screenshot failed with ScreenGrab code 1"_s)}},
        {"empty screenshot",
         [&](auto& f) {
             // A null image fails with its own description and writes no log entry.
             f.screenshotter.image = QImage();
             regionThenPause(f);
         },
         Outcome::Case::failed,
         u"Vesk couldn\u2019t create an image from that screen region."_s,
         {}},
        {"recognition failed",
         [&](auto& f) {
             regionThenPause(f);
             f.textRecognizer.finish(0, TextRecognizer::Failure{u"The engine is missing."_s});
         },
         Outcome::Case::failed,
         u"Vesk couldn\u2019t read text from that screen region. The engine is missing."_s,
         {}},
        {"only blank lines",
         [&](auto& f) {
             regionThenPause(f);
             // Whitespace-only and empty lines give noText, exactly as when no lines are found.
             f.textRecognizer.finish(0, QList<RecognizedTextLine>{line(u" \t\n"_s, 0.5), line({}, 0.1)});
         },
         Outcome::Case::noText,
         {},
         {}},
        {"no lines",
         [&](auto& f) {
             regionThenPause(f);
             f.textRecognizer.finish(0, QList<RecognizedTextLine>{});
         },
         Outcome::Case::noText,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoordinatorFixture fixture;
        fixture.capture();
        c.run(fixture);
        ASSERT_EQ(fixture.outcomes.size(), 1u);
        EXPECT_EQ(fixture.outcomes[0].outcomeCase(), c.outcome);
        EXPECT_EQ(errorDescription(fixture.outcomes[0]), c.description);
        EXPECT_FALSE(fixture.coordinator.isBusy());
        EXPECT_EQ(fixture.log.entries, c.entries);
    }
}

// Each case leaves the coordinator busy in a different state, then tries all three entry points; a
// refused call answers at once and changes no count, log entry or busy state.
TEST(ScreenCaptureCoordinator, BusyCoordinatorRefusesNewWorkAndKeepsItsState) {
    struct Case {
        const char* name;
        std::function<void(CoordinatorFixture&)> start;
        bool acceptsRecognition;
    };
    const Case cases[] = {
        {"selecting", [](auto& f) { f.capture(); }, false},
        {"capturing",
         [](auto& f) {
             f.capture();
             f.regionSelector.answer(QRectF(0, 0, 10, 10));
         },
         false},
        {"recognizing", [](auto& f) { f.captureUntilRecognizing(); }, true},
        {"resetting",
         [](auto& f) {
             // The reset launches a real command and the case does not wait for it, so the
             // coordinator is still busy resetting when the checks below run.
             f.screenAccess.command = CommandRunner::Command{QStringLiteral(VESK_RESET_STAND_IN), {u"0"_s}};
             f.coordinator.resetScreenRecordingPermission([](auto) {});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoordinatorFixture fixture;
        c.start(fixture);
        // Snapshots taken after the start, so the final comparison shows the refused calls added
        // nothing.
        const qsizetype logged = fixture.log.entries.size();
        const int selections = fixture.regionSelector.selectionCount;
        ASSERT_TRUE(fixture.coordinator.isBusy());

        fixture.capture();
        ASSERT_EQ(fixture.outcomes.size(), 1u);
        EXPECT_EQ(fixture.outcomes.back().outcomeCase(), Outcome::Case::cancelled);
        EXPECT_EQ(fixture.regionSelector.selectionCount, selections);

        std::vector<ScreenCaptureCoordinator::RecognitionResult> recognitions;
        fixture.recognize(recognitions);
        // Only the recognizing state takes a further recognition, which stays pending; every other
        // state refuses it at once with the same "already recognizing text" description.
        ASSERT_EQ(recognitions.size(), c.acceptsRecognition ? 0u : 1u);
        if (!c.acceptsRecognition) {
            EXPECT_EQ(
                std::get<ScreenCaptureError>(recognitions[0]).description(),
                u"Vesk couldn\u2019t read text from that screen region. Vesk is already recognizing text."_s);
        }

        // The outer optional says the callback ran, the inner one whether it reported an error.
        std::optional<std::optional<PermissionResetError>> reset;
        fixture.coordinator.resetScreenRecordingPermission([&](auto error) { reset = error; });
        // The refusal arrives synchronously, before resetScreenRecordingPermission returns.
        ASSERT_TRUE(reset && *reset);
        EXPECT_EQ((*reset)->errorCase(), PermissionResetError::Case::unavailable);

        EXPECT_TRUE(fixture.coordinator.isBusy());
        EXPECT_EQ(fixture.log.entries.size(), logged);
    }
}

// A clipboard image may be read while a capture's text is read; neither end may declare the coordinator
// idle while the other still runs.
TEST_F(ScreenCaptureCoordinatorTest, StaysBusyUntilTheLastOfOverlappingRecognitionsEnds) {
    // The capture's recognition is pending at index 0 and the clipboard's at index 1.
    captureUntilRecognizing();
    std::vector<ScreenCaptureCoordinator::RecognitionResult> clipboard;
    recognize(clipboard);
    ASSERT_EQ(textRecognizer.pending.size(), 2);

    // Finishing index 1 first delivers the clipboard result, but the capture's recognition keeps
    // the coordinator busy, so a new capture is cancelled.
    textRecognizer.finish(1, QList<RecognizedTextLine>{line(u"From the clipboard"_s, 0.5)});
    ASSERT_EQ(clipboard.size(), 1u);
    EXPECT_EQ(std::get<std::optional<CapturedTaskText>>(clipboard[0])->title(), u"From the clipboard"_s);
    EXPECT_TRUE(coordinator.isBusy());
    capture();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].outcomeCase(), Outcome::Case::cancelled);

    // The last recognition to end is the one that returns the coordinator to idle.
    textRecognizer.finish(0, twoLines);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].capturedText()->title(), u"Buy milk"_s);
    EXPECT_FALSE(coordinator.isBusy());
}

// A bare recognition makes the coordinator busy; no lines gives nullopt rather than an error, and
// after the first finishes the second is again at pending index 0.
TEST_F(ScreenCaptureCoordinatorTest, RecognizesAnImageWhileIdle) {
    std::vector<ScreenCaptureCoordinator::RecognitionResult> results;
    recognize(results);
    EXPECT_TRUE(coordinator.isBusy());
    textRecognizer.finish(0, QList<RecognizedTextLine>{});
    recognize(results);
    textRecognizer.finish(0, twoLines);

    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(std::get<std::optional<CapturedTaskText>>(results[0]), std::nullopt);
    EXPECT_EQ(std::get<std::optional<CapturedTaskText>>(results[1])->note(), u"Call the bakery"_s);
    EXPECT_FALSE(coordinator.isBusy());
}

// The reset launches real commands, and qWaitFor spins the event loop until the callback runs; a
// missing command or an empty desktop file name gives unavailable without a log entry.
TEST(ScreenCaptureCoordinator, PermissionResetRunsTheSessionsCommandAndAsksAgainAfterIt) {
    struct Case {
        const char* name;
        std::optional<CommandRunner::Command> command;
        QString desktopFileName;
        std::optional<PermissionResetError::Case> error;
        int exitStatus;
        QString message;
        QList<Entry> entries;
    };
    // Both commands run the same program and differ only in the argument "0" or "1"; the failing
    // one is expected to report exit status 1 and a message.
    const CommandRunner::Command succeeding{QStringLiteral(VESK_RESET_STAND_IN), {u"0"_s}};
    const CommandRunner::Command failing{QStringLiteral(VESK_RESET_STAND_IN), {u"1"_s}};
    const Entry failed = logged(Level::error, u"Screen recording permission reset failed: <private>"_s);
    const Case cases[] = {
        {"succeeds",
         succeeding,
         u"vesk"_s,
         {},
         0,
         {},
         {logged(Level::standard, u"Screen recording permission reset succeeded"_s), requestReturned(false)}},
        {"command fails",
         failing,
         u"vesk"_s,
         PermissionResetError::Case::commandFailed,
         1,
         u"\uFFFDCould not reset the stored decision."_s,
         {failed}},
        {"command missing",
         CommandRunner::Command{u"/nonexistent/vesk-reset"_s, {}},
         u"vesk"_s,
         PermissionResetError::Case::launchFailed,
         0,
         {},
         {failed}},
        {"no reset in this session",
         std::nullopt,
         u"vesk"_s,
         PermissionResetError::Case::unavailable,
         0,
         {},
         {}},
        {"no application identifier", succeeding, {}, PermissionResetError::Case::unavailable, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoordinatorFixture fixture;
        // Overrides the name the fixture's constructor set; an empty name leaves no identifier to
        // pass.
        QGuiApplication::setDesktopFileName(c.desktopFileName);
        fixture.screenAccess.command = c.command;
        std::optional<std::optional<PermissionResetError>> result;

        fixture.coordinator.resetScreenRecordingPermission([&](auto error) { result = error; });
        // Waits up to 10,000 ms for the command to end and the callback to run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10'000));

        EXPECT_FALSE(fixture.coordinator.isBusy());
        EXPECT_EQ(result->has_value(), c.error.has_value());
        if (*result) {
            EXPECT_EQ((*result)->errorCase(), *c.error);
            if (c.error == PermissionResetError::Case::commandFailed) {
                EXPECT_EQ((*result)->exitStatus(), c.exitStatus);
                EXPECT_EQ((*result)->message(), c.message);
            }
        }
        EXPECT_EQ(fixture.log.entries, c.entries);
        // The fake records the identifier even when no command is set; only an empty desktop file
        // name keeps it from being passed.
        EXPECT_EQ(fixture.screenAccess.resetIdentifiers,
                  c.desktopFileName.isEmpty() ? QStringList() : QStringList{c.desktopFileName});
        // Only a successful reset asks again, which keeps the flag set.
        EXPECT_EQ(fixture.flag(), c.error ? QVariant() : QVariant(true));
    }
}

} // namespace
