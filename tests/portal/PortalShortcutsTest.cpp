// The shortcuts of a Wayland session through the fake portal: what is bound, what runs on a release, and
// what the user reads under the recorder.
#include "PortalTest.h"
#include "platform/session/SessionBackends.h"
#include "platform/shortcuts/GlobalShortcutRecorder.h"
#include "platform/shortcuts/PortalGlobalShortcuts.h"
#include "support/QtPrinters.h"

#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString togglePanel = QStringLiteral("togglePanel");
const QString captureScreenTask = QStringLiteral("captureScreenTask");
constexpr int controlOption = CarbonModifier::control | CarbonModifier::option;

class PortalShortcutsTest : public PortalTest {
protected:
    std::unique_ptr<GlobalShortcuts> makeShortcuts() {
        auto shortcuts = SessionBackends(m_program).makeGlobalShortcuts(
            m_settings, {{togglePanel, QStringLiteral("Show or hide the Vesk panel")},
                         {captureScreenTask, QStringLiteral("Capture screen text as a new item")}});
        shortcuts->define(togglePanel, GlobalShortcut{49, controlOption});
        shortcuts->define(captureScreenTask, GlobalShortcut{1, controlOption});
        shortcuts->onKeyUp(togglePanel, [this] { ++m_toggles; });
        shortcuts->onKeyUp(captureScreenTask, [this] { ++m_captures; });
        return shortcuts;
    }

    static QVariantMap detailsOf(const QList<PortalShortcut>& bound, const QString& id) {
        const auto it = std::ranges::find(bound, id, &PortalShortcut::id);
        return it == bound.end() ? QVariantMap() : it->details;
    }

    QTemporaryDir m_folder;
    QSettings m_settings{m_folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    int m_toggles = 0;
    int m_captures = 0;
};

TEST_F(PortalShortcutsTest, BindsBothShortcutsOnceAndRunsAnActionOnceOnItsRelease) {
    FakePortal& portal = startPortal();
    const auto shortcuts = makeShortcuts();
    ASSERT_TRUE(dynamic_cast<PortalGlobalShortcuts*>(shortcuts.get()));
    QSignalSpy problems(shortcuts.get(), &GlobalShortcuts::problemChanged);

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
    portal.activate(togglePanel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_toggles > 0; }));
    portal.activate(captureScreenTask);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_captures > 0; }));
    EXPECT_EQ(m_toggles, 1);
    EXPECT_EQ(m_captures, 1);
    EXPECT_EQ(shortcuts->problem(togglePanel), std::nullopt);
    EXPECT_EQ(portal.bindCount(), 1);
}

TEST_F(PortalShortcutsTest, ANewCombinationIsBoundAgainWithItsTrigger) {
    FakePortal& portal = startPortal();
    const auto shortcuts = makeShortcuts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.bindCount() == 1; }));

    shortcuts->setShortcut(
        captureScreenTask,
        GlobalShortcut{38, CarbonModifier::control | CarbonModifier::shift | CarbonModifier::command});

    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.bindCount() == 2; }));
    EXPECT_EQ(
        detailsOf(portal.boundShortcuts(), captureScreenTask).value(QStringLiteral("preferred_trigger")),
        QStringLiteral("CTRL+SHIFT+LOGO+j"));
}

struct RecorderNoticeCase {
    const char* name;
    std::optional<uint> bindResponse;
    QString desktopTrigger;
    std::optional<QString> notice;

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
    const auto shortcuts = makeShortcuts();
    GlobalShortcutRecorder recorder(*shortcuts, captureScreenTask);
    auto* notice = recorder.findChild<QLabel*>();

    if (example.notice) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return shortcuts->problem(captureScreenTask).has_value(); }));
    } else {
        // The portal's signals arrive in order: once a release has run, the bind's answer was read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal.answerCount() == 2; }));
        portal.activate(captureScreenTask);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_captures == 1; }));
    }
    EXPECT_EQ(shortcuts->problem(captureScreenTask), example.notice);
    EXPECT_EQ(notice->text(), example.notice.value_or(QString()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortalRecorderNoticeTest,
    ::testing::Values(
        RecorderNoticeCase{"KeptAsProposed", std::nullopt, {}, std::nullopt},
        RecorderNoticeCase{"SameKeysInTheDesktopsWords", std::nullopt, QStringLiteral("Ctrl+Alt+S"),
                           std::nullopt},
        RecorderNoticeCase{
            "OtherKeys", std::nullopt, QStringLiteral("Ctrl+Alt+J"),
            QStringLiteral("Your desktop uses Ctrl+Alt+J for this; change it in the desktop's settings.")},
        RecorderNoticeCase{
            "Refused", FakePortal::ended, {}, QStringLiteral("The desktop did not set up the shortcut.")},
        RecorderNoticeCase{
            "DialogCancelled",
            FakePortal::cancelled,
            {},
            QStringLiteral("The shortcut was not set up: the desktop's dialog was cancelled.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortalShortcutsTest, WithoutAPortalEveryShortcutSaysWhy) {
    const auto shortcuts = makeShortcuts();

    for (const QString& name : {togglePanel, captureScreenTask})
        EXPECT_EQ(
            shortcuts->problem(name),
            QStringLiteral(
                "Global shortcuts need an X11 session: this desktop offers no global-shortcut portal."));
    EXPECT_EQ(m_toggles + m_captures, 0);
}

} // namespace
