// The shortcuts of a Wayland session through the fake portal: what is bound, what runs on a release, and
// what the user reads under the recorder.
#include "PortalTest.h"
#include "platform/DesktopPortal.h"
#include "platform/session/SessionBackends.h"
#include "platform/shortcuts/GlobalShortcutRecorder.h"
#include "platform/shortcuts/PortalGlobalShortcuts.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString togglePanel = QStringLiteral("togglePanel");
const QString captureScreenTask = QStringLiteral("captureScreenTask");
// Sent to the portal as CTRL+ALT, as the first test's preferred triggers show.
constexpr int controlOption = CarbonModifier::control | CarbonModifier::option;

class PortalShortcutsTest : public PortalTest {
protected:
    // The backends are kept in m_backends so they outlive this call along with the shortcuts made
    // from them.
    std::unique_ptr<GlobalShortcuts> makeShortcuts() {
        m_backends = std::make_unique<SessionBackends>(m_scheduler, m_program);
        auto shortcuts = m_backends->makeGlobalShortcuts(
            m_settings, {{togglePanel, QStringLiteral("Show or hide the Vesk panel")},
                         {captureScreenTask, QStringLiteral("Capture screen text as a new item")}});
        // The first test checks that 49 comes out as CTRL+ALT+space and 1 as CTRL+ALT+s.
        shortcuts->define(togglePanel, GlobalShortcut{49, controlOption});
        shortcuts->define(captureScreenTask, GlobalShortcut{1, controlOption});
        // Every name other than togglePanel counts as a capture.
        QObject::connect(shortcuts.get(), &GlobalShortcuts::triggered,
                         [this](const QString& name) { ++(name == togglePanel ? m_toggles : m_captures); });
        shortcuts->enable(togglePanel);
        shortcuts->enable(captureScreenTask);
        return shortcuts;
    }

    // Gives an empty map when the id was not bound, so a missing shortcut fails the comparison
    // instead of reading past the end.
    static QVariantMap detailsOf(const QList<PortalShortcut>& bound, const QString& id) {
        const auto it = std::ranges::find(bound, id, &PortalShortcut::id);
        return it == bound.end() ? QVariantMap() : it->details;
    }

    // Each set-up is answered twice, the session and the bind; the portal's signals arrive in order, so a
    // release sent after that reaches the set-up's session.
    static bool setUpsAnswered(FakePortal& portal, int setUps) {
        // The count must be exact, so an extra Response keeps the wait from ending.
        return QTest::qWaitFor([&] { return portal.answerCount() == 2 * setUps; });
    }

    // Once a release has run, everything the portal sent before it was read.
    bool captureRunsOnRelease(FakePortal& portal) {
        // Counting from the current value lets a test call this any number of times.
        const int before = m_captures;
        portal.pressAndRelease(captureScreenTask);
        return QTest::qWaitFor([&] { return m_captures == before + 1; });
    }

    QTemporaryDir m_folder;
    QSettings m_settings{m_folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    // Program timeouts move only when a test advances this; the portal's own thread is not
    // affected.
    ManualScheduler m_scheduler;
    std::unique_ptr<SessionBackends> m_backends;
    int m_toggles = 0;
    int m_captures = 0;
};

TEST_F(PortalShortcutsTest, BindsBothShortcutsOnceAndRunsAnActionOnceOnItsRelease) {
    FakePortal& portal = startPortal();
    const auto shortcuts = makeShortcuts();
    QSignalSpy problems(shortcuts.get(), &GlobalShortcuts::problemChanged);

    // Both shortcuts go out in a single BindShortcuts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.bindCount() == 1; }));
    const auto bound = portal.boundShortcuts();
    EXPECT_EQ(bound.size(), 2);
    EXPECT_EQ(detailsOf(bound, togglePanel),
              (QVariantMap{{QStringLiteral("description"), QStringLiteral("Show or hide the Vesk panel")},
                           {QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+ALT+space")}}));
    EXPECT_EQ(
        detailsOf(bound, captureScreenTask),
        (QVariantMap{{QStringLiteral("description"), QStringLiteral("Capture screen text as a new item")},
                     {QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+ALT+s")}}));

    // Activated comes first, then Deactivated: only the release counts, as with X11 grabs.
    portal.pressAndRelease(togglePanel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_toggles > 0; }));
    portal.pressAndRelease(captureScreenTask);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_captures > 0; }));
    // One count each shows that the Activated before each release did not also run the action.
    EXPECT_EQ(m_toggles, 1);
    EXPECT_EQ(m_captures, 1);
    EXPECT_EQ(shortcuts->problem(togglePanel), std::nullopt);
    // Running actions made no new bind.
    EXPECT_EQ(portal.bindCount(), 1);
}

TEST_F(PortalShortcutsTest, ANewCombinationIsBoundInANewSessionWithItsTrigger) {
    FakePortal& portal = startPortal();
    const auto shortcuts = makeShortcuts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.bindCount() == 1; }));

    // The first test's pattern gives 38 with control+shift+command as CTRL+SHIFT+LOGO+j.
    shortcuts->setShortcut(
        captureScreenTask,
        GlobalShortcut{38, CarbonModifier::control | CarbonModifier::shift | CarbonModifier::command});

    // A changed combination makes a whole new set-up, a new session and its bind, so the Responses
    // reach four.
    ASSERT_TRUE(setUpsAnswered(portal, 2));
    EXPECT_EQ(
        detailsOf(portal.boundShortcuts(), captureScreenTask).value(QStringLiteral("preferred_trigger")),
        QStringLiteral("CTRL+SHIFT+LOGO+j"));
    EXPECT_TRUE(captureRunsOnRelease(portal));
    // No bind went to an already bound session, and the first session was closed: two made, one
    // open.
    EXPECT_EQ(portal.secondBindCount(), 0);
    EXPECT_EQ(portal.sessionCount(), 2);
    EXPECT_EQ(portal.openSessionCount(), 1);
    EXPECT_EQ(shortcuts->problem(captureScreenTask), std::nullopt);
}

TEST_F(PortalShortcutsTest, ActivationsLeaveTheDesktopsChoiceAloneAndARetryAfterARefusalBindsInANewSession) {
    FakePortal& portal = startPortal();
    // The desktop reports Ctrl+Alt+J for the capture shortcut instead of the proposed CTRL+ALT+s.
    portal.setTriggerDescription(captureScreenTask, QStringLiteral("Ctrl+Alt+J"));
    const auto shortcuts = makeShortcuts();
    ASSERT_TRUE(setUpsAnswered(portal, 1));
    ASSERT_TRUE(captureRunsOnRelease(portal));

    // The app activated while the recorder says the desktop chose other keys: nothing to ask again.
    shortcuts->retryRefusedGrabs();
    // Called twice to show that repeated retries also leave a working shortcut alone, even though
    // its trigger differs from the one asked for.
    shortcuts->retryRefusedGrabs();
    ASSERT_TRUE(captureRunsOnRelease(portal));
    EXPECT_EQ(portal.bindCount(), 1);

    // The next bind is answered with 2 (ended).
    portal.setBindResponse(FakePortal::ended);
    // The change starts a second set-up, and that set-up is refused.
    shortcuts->setShortcut(captureScreenTask, GlobalShortcut{38, controlOption});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return shortcuts->problem(captureScreenTask) ==
               QStringLiteral("The desktop did not set up the shortcut.");
    }));
    portal.setBindResponse(FakePortal::success);
    // The retry binds a third time, in a session of its own.
    shortcuts->retryRefusedGrabs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shortcuts->problem(captureScreenTask).has_value(); }));

    EXPECT_TRUE(captureRunsOnRelease(portal));
    // Three binds: the first, the refused one and the retry. None was sent to a bound session, and
    // only the retry's session is still open.
    EXPECT_EQ(portal.bindCount(), 3);
    EXPECT_EQ(portal.secondBindCount(), 0);
    EXPECT_EQ(portal.openSessionCount(), 1);
}

TEST_F(PortalShortcutsTest, HandleTokensCannotBeGuessed) {
    FakePortal& portal = startPortal();
    const auto shortcuts = makeShortcuts();
    ASSERT_TRUE(setUpsAnswered(portal, 1));

    // One set-up sends three tokens.
    const QStringList tokens = portal.tokens();
    ASSERT_EQ(tokens.size(), 3);
    for (const QString& token : tokens)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^vesk_[0-9a-f]{32}$")).match(token).hasMatch())
            << token.toStdString();
    EXPECT_EQ(QSet<QString>(tokens.begin(), tokens.end()).size(), 3);
}

TEST_F(PortalShortcutsTest, ANewSessionIsMadeWhenTheDesktopEndsOneOrThePortalRestarts) {
    FakePortal& portal = startPortal();
    const auto shortcuts = makeShortcuts();
    ASSERT_TRUE(setUpsAnswered(portal, 1));
    ASSERT_TRUE(captureRunsOnRelease(portal));

    // The desktop ends the session with Closed, and the program sets up again on its own, so the
    // Responses reach four.
    portal.closeLatestSession();
    ASSERT_TRUE(setUpsAnswered(portal, 2));
    EXPECT_TRUE(captureRunsOnRelease(portal));

    // The portal's sessions are gone and its name has a new owner; the program makes a third
    // set-up, six Responses in all.
    portal.restart();
    ASSERT_TRUE(setUpsAnswered(portal, 3));
    EXPECT_TRUE(captureRunsOnRelease(portal));
    EXPECT_EQ(portal.secondBindCount(), 0);
    EXPECT_EQ(shortcuts->problem(captureScreenTask), std::nullopt);
}

TEST_F(PortalShortcutsTest, APressWithoutAReleaseRunsItsActionOnceAfterAWhile) {
    FakePortal& portal = startPortal();
    const auto shortcuts = makeShortcuts();
    // The portal's signals arrive in order: once the other shortcut's release ran, what came before was read.
    const auto sendThenSettle = [&](const std::function<void()>& send) {
        const int toggles = m_toggles;
        send();
        portal.pressAndRelease(togglePanel);
        return QTest::qWaitFor([&] { return m_toggles == toggles + 1; });
    };
    ASSERT_TRUE(setUpsAnswered(portal, 1));
    ASSERT_TRUE(captureRunsOnRelease(portal));
    // A press that was released must not run again when releaseTimeout passes.
    m_scheduler.advanceBy(PortalGlobalShortcuts::releaseTimeout);
    EXPECT_EQ(m_captures, 1) << "a released press runs once";

    // A desktop that reports the press alone.
    ASSERT_TRUE(sendThenSettle([&] { portal.activate(captureScreenTask); }));
    EXPECT_EQ(m_captures, 1);
    // Without a release, the timeout runs the action once.
    m_scheduler.advanceBy(PortalGlobalShortcuts::releaseTimeout);
    EXPECT_EQ(m_captures, 2);

    // Held past the wait, then released: still once.
    ASSERT_TRUE(sendThenSettle([&] { portal.activate(captureScreenTask); }));
    // The timeout runs it here, so the count is 3 before the late release.
    m_scheduler.advanceBy(PortalGlobalShortcuts::releaseTimeout);
    ASSERT_TRUE(sendThenSettle([&] { portal.deactivate(captureScreenTask); }));
    // The late release does not run it a second time.
    EXPECT_EQ(m_captures, 3);
    // The shortcut still works normally afterwards.
    EXPECT_TRUE(captureRunsOnRelease(portal));
}

TEST_F(PortalShortcutsTest, ABindThatIsNeverAnsweredIsGivenUpAndClosed) {
    FakePortal& portal = startPortal();
    // The bind gets no Response at all.
    portal.setBindAnswered(false);
    const auto shortcuts = makeShortcuts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.bindCount() == 1; }));

    // At setUpTimeout the program gives up on the set-up.
    m_scheduler.advanceBy(PortalGlobalShortcuts::setUpTimeout);

    const QString notice = QStringLiteral("The desktop did not set up the shortcut (it did not answer).");
    EXPECT_EQ(shortcuts->problem(togglePanel), notice);
    EXPECT_EQ(shortcuts->problem(captureScreenTask), notice);
    // The session of the set-up that was given up on is closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return portal.openSessionCount() == 0; }));

    portal.setBindAnswered(true);
    shortcuts->retryRefusedGrabs();
    // Three Responses: the first session's, then the retry's new session and its bind.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.bindCount() == 2 && portal.answerCount() == 3; }));
    EXPECT_TRUE(captureRunsOnRelease(portal));
    EXPECT_EQ(shortcuts->problem(captureScreenTask), std::nullopt);
}

// A missing bindResponse keeps success, and an empty desktopTrigger lets the desktop report the
// preferred trigger.
struct RecorderNoticeCase {
    const char* name;
    std::optional<uint> bindResponse;
    QString desktopTrigger;
    std::optional<QString> notice;
    bool active;
    // The ids the desktop's answer holds; none for all.
    std::optional<QStringList> boundIds = std::nullopt;

    friend void PrintTo(const RecorderNoticeCase& example, std::ostream* out) { *out << example.name; }
};

class PortalRecorderNoticeTest : public PortalShortcutsTest,
                                 public ::testing::WithParamInterface<RecorderNoticeCase> {};

TEST_P(PortalRecorderNoticeTest, TheRecorderSaysWhatTheDesktopDid) {
    const RecorderNoticeCase& example = GetParam();
    FakePortal& portal = startPortal();
    if (example.bindResponse)
        portal.setBindResponse(*example.bindResponse);
    if (!example.desktopTrigger.isEmpty())
        portal.setTriggerDescription(captureScreenTask, example.desktopTrigger);
    portal.setBoundIds(example.boundIds);
    const auto shortcuts = makeShortcuts();
    GlobalShortcutRecorder recorder(*shortcuts, captureScreenTask);
    // The recorder's label, which shows the shortcut's problem.
    auto* notice = recorder.findChild<QLabel*>();

    // Cases with a notice wait for the problem to appear. Cases without one prove the shortcut
    // works by a release, after which the bind's answer has been read.
    if (example.notice) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return shortcuts->problem(captureScreenTask).has_value(); }));
    } else {
        ASSERT_TRUE(setUpsAnswered(portal, 1));
        ASSERT_TRUE(captureRunsOnRelease(portal));
    }
    EXPECT_EQ(shortcuts->problem(captureScreenTask), example.notice);
    EXPECT_EQ(notice->text(), example.notice.value_or(QString()));
    EXPECT_EQ(shortcuts->isActive(captureScreenTask), example.active);
}

// Ctrl+Alt+S counts as the same keys as CTRL+ALT+s, so only really different keys give a notice.
// An answer that leaves out the capture id, empty or partial, leaves that shortcut inactive.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortalRecorderNoticeTest,
    ::testing::Values(
        RecorderNoticeCase{"KeptAsProposed", std::nullopt, {}, std::nullopt, true},
        RecorderNoticeCase{"SameKeysInTheDesktopsWords", std::nullopt, QStringLiteral("Ctrl+Alt+S"),
                           std::nullopt, true},
        RecorderNoticeCase{
            "OtherKeys", std::nullopt, QStringLiteral("Ctrl+Alt+J"),
            QStringLiteral("Your desktop uses Ctrl+Alt+J for this; change it in the desktop's settings."),
            true},
        RecorderNoticeCase{"Refused",
                           FakePortal::ended,
                           {},
                           QStringLiteral("The desktop did not set up the shortcut."),
                           false},
        RecorderNoticeCase{"DialogCancelled",
                           FakePortal::cancelled,
                           {},
                           QStringLiteral("The shortcut was not set up: the desktop's dialog was cancelled."),
                           false},
        RecorderNoticeCase{"EmptyAnswer",
                           std::nullopt,
                           {},
                           QStringLiteral("The desktop did not set up the shortcut."),
                           false,
                           QStringList()},
        RecorderNoticeCase{"LeftOutOfAPartialAnswer",
                           std::nullopt,
                           {},
                           QStringLiteral("The desktop did not set up the shortcut."),
                           false,
                           QStringList{togglePanel}},
        RecorderNoticeCase{
            "InAPartialAnswer", std::nullopt, {}, std::nullopt, true, QStringList{captureScreenTask}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortalShortcutsTest, StartingDoesNotWaitForAPortalThatIsSlowToAnswer) {
    FakePortal& portal = startPortal();
    // Frozen before the shortcuts are made, so the set-up waits on the portal.
    portal.freeze();

    const auto shortcuts = makeShortcuts();
    // While the portal is silent, the shortcut shows its own combination and reports no problem.
    EXPECT_EQ(shortcuts->displayText(captureScreenTask),
              globalShortcutDisplayText(GlobalShortcut{1, controlOption}));
    EXPECT_EQ(shortcuts->problem(captureScreenTask), std::nullopt);

    portal.thaw();
    ASSERT_TRUE(setUpsAnswered(portal, 1));
    EXPECT_TRUE(captureRunsOnRelease(portal));
}

// A portal stopped on its way up, as on a busy login: it is not known yet, never missing, and the shortcuts
// are bound when it answers.
TEST_F(PortalShortcutsTest, APortalThatAnswersLateBindsTheShortcutsWhenItsAnswerComes) {
    FakePortal& portal = startPortal();
    portal.freeze();
    const auto shortcuts = makeShortcuts();
    GlobalShortcutRecorder recorder(*shortcuts, captureScreenTask);
    auto* notice = recorder.findChild<QLabel*>();

    // After answerWait the shortcuts report the silence, though the portal is still treated as
    // present.
    m_scheduler.advanceBy(DesktopPortal::answerWait);

    const QString didNotAnswer = QStringLiteral(
        "The desktop did not answer when Vesk asked about global shortcuts; they are set up once it does.");
    EXPECT_EQ(shortcuts->problem(togglePanel), didNotAnswer);
    EXPECT_EQ(shortcuts->problem(captureScreenTask), didNotAnswer);
    EXPECT_EQ(notice->text(), didNotAnswer);
    portal.thaw();
    ASSERT_TRUE(setUpsAnswered(portal, 1));
    EXPECT_TRUE(captureRunsOnRelease(portal));
    EXPECT_EQ(shortcuts->problem(captureScreenTask), std::nullopt);
    EXPECT_EQ(notice->text(), QString());
}

TEST_F(PortalShortcutsTest, AQuestionGivenUpOnIsAskedAgainWhenTheSettingsShowTheShortcuts) {
    FakePortal& portal = startPortal();
    portal.freeze();
    const auto shortcuts = makeShortcuts();
    // Past questionLimit the program has stopped waiting for the answer.
    m_scheduler.advanceBy(DesktopPortal::questionLimit);
    portal.thaw();
    // The first question's registration is answered; its versions were never asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.registeredAppIds().size() == 1; }));

    GlobalShortcutRecorder recorder(*shortcuts, captureScreenTask);
    // Showing the recorder makes the program ask again, which leads to one full set-up.
    recorder.show();

    ASSERT_TRUE(setUpsAnswered(portal, 1));
    EXPECT_TRUE(captureRunsOnRelease(portal));
}

struct RegistryCase {
    const char* name;
    bool offered;
    // The application ids the portal must have received over both starts.
    QStringList registered;

    friend void PrintTo(const RegistryCase& example, std::ostream* out) { *out << example.name; }
};

class PortalRegistryTest : public PortalShortcutsTest, public ::testing::WithParamInterface<RegistryCase> {};

TEST_P(PortalRegistryTest, TheAppIdIsRegisteredFirstWhereThePortalTakesIt) {
    const RegistryCase& example = GetParam();
    FakePortal& portal = startPortal();
    // Set before the shortcuts are made, so the first question already sees it.
    portal.setRegistryOffered(example.offered);
    const auto shortcuts = makeShortcuts();
    ASSERT_TRUE(setUpsAnswered(portal, 1));
    EXPECT_TRUE(captureRunsOnRelease(portal));

    // A portal that starts again knows no id.
    portal.restart();
    ASSERT_TRUE(setUpsAnswered(portal, 2));
    EXPECT_TRUE(captureRunsOnRelease(portal));
    // A newer portal gets the id once per start, so twice; an older one gets none, and its
    // shortcuts still work.
    EXPECT_EQ(portal.registeredAppIds(), example.registered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortalRegistryTest,
    ::testing::Values(RegistryCase{"NewerPortal", true, {QStringLiteral("vesk"), QStringLiteral("vesk")}},
                      RegistryCase{"OlderPortal", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortalShortcutsTest, WithoutAPortalEveryShortcutSaysWhy) {
    // No startPortal here, so there is no portal on the bus.
    const auto shortcuts = makeShortcuts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shortcuts->problem(captureScreenTask).has_value(); }));

    for (const QString& name : {togglePanel, captureScreenTask})
        EXPECT_EQ(
            shortcuts->problem(name),
            QStringLiteral(
                "Global shortcuts need an X11 session: this desktop offers no global-shortcut portal."));
    // Nothing ran without a portal.
    EXPECT_EQ(m_toggles + m_captures, 0);
}

} // namespace
