// Real key grabs on a private X server: keys come from xdotool, and a second X connection plays the other
// program that may hold a combination.
#include "ShortcutPrinters.h"
#include "platform/shortcuts/GlobalShortcutRecorder.h"
#include "platform/shortcuts/X11GlobalShortcuts.h"
#include "support/QtPrinters.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <X11/keysym.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

// The facility takes shortcuts as Carbon key codes and modifiers; these tests pair code 49 with
// Space, 1 with S, 40 with K, 38 with J and 6 with Z, each under control plus option, which
// xdotool types as ctrl+alt.
constexpr int control = CarbonModifier::control;
constexpr int option = CarbonModifier::option;

const QString togglePanel = QStringLiteral("togglePanel");
const QString captureScreenTask = QStringLiteral("captureScreenTask");

// The X form of control plus option: the other client grabs Space under this mask and the facility
// then reports Ctrl+Alt+Space as taken.
constexpr quint16 controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
// Mod2 is taken as NumLock; the lock test checks this bit against the pointer state after pressing
// Num_Lock, so a server mapping NumLock elsewhere fails there first.
constexpr quint16 numLock = XCB_MOD_MASK_2;

// Another client of the same server: it holds combinations as another program would, and tells whether a
// combination is free by trying to take it.
class OtherClient {
public:
    // A null display name makes xcb use DISPLAY, the same server Qt talks to; grabs go on the
    // first screen's root window.
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    bool grab(xcb_keysym_t keysym, quint16 modifiers) {
        // The checked request plus xcb_request_check waits for the server's answer, so an access
        // error from a combination already grabbed by another client is known before returning;
        // only whether an error came back matters.
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 0, m_root, modifiers, keycode(keysym),
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return !error;
    }

    void ungrab(xcb_keysym_t keysym, quint16 modifiers) {
        xcb_ungrab_key(m_connection, keycode(keysym), m_root, modifiers);
        // Requests of different clients are handled in any order: wait until this one is done.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // X key grabs match an exact modifier set, so this probes one variant only: Ctrl+Alt and
    // Ctrl+Alt+NumLock are separate questions. A successful probe is undone at once so it never
    // holds what it tested.
    bool isFree(xcb_keysym_t keysym, quint16 modifiers) {
        if (!grab(keysym, modifiers))
            return false;
        ungrab(keysym, modifiers);
        return true;
    }

    quint16 modifierState() {
        // The pointer query's mask carries the current modifier and lock bits; with no reply the
        // state counts as 0.
        auto* reply = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
        const quint16 state = reply ? reply->mask : 0;
        std::free(reply);
        return state;
    }

private:
    // Looked up each time: a test may switch the layout.
    xcb_keycode_t keycode(xcb_keysym_t keysym) {
        // Fresh key symbols read the server's current mapping, which is why nothing is cached
        // across calls.
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(symbols, keysym);
        // Only the first keycode for the symbol is used; with none, 0 goes to the grab.
        const xcb_keycode_t first = keycodes ? keycodes[0] : 0;
        std::free(keycodes);
        xcb_key_symbols_free(symbols);
        return first;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

// Sees the key events at the root window before the facility does.
class RootKeyCounter final : public QAbstractNativeEventFilter {
public:
    // Registered at construction, so it counts only events arriving after the test creates it.
    RootKeyCounter() { QCoreApplication::instance()->installNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType == "xcb_generic_event_t") {
            // The high bit marks events sent by another client; masking it counts those as
            // ordinary presses and releases too.
            const auto type = static_cast<xcb_generic_event_t*>(message)->response_type & ~0x80;
            presses += type == XCB_KEY_PRESS;
            releases += type == XCB_KEY_RELEASE;
        }
        // Returning false lets every event carry on to Qt and the facility, so counting never
        // changes what the test observes.
        return false;
    }

    int presses = 0;
    int releases = 0;
};

// Waits up to 5 s for xdotool and fails on a nonzero exit with its error output; as with any gtest
// ASSERT in a helper, a failure ends only this function, not the calling test.
void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(5000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// Same as xdotool but for any program, with 10 s allowed.
void run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// Long enough for a wrongly repeated action to have arrived.
void settle() {
    QTest::qWait(150);
}

class GlobalShortcutsX11Test : public ::testing::Test {
protected:
    // Every test here needs real X11 grabs, so a Qt running on another platform fails each test at
    // once.
    void SetUp() override { ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    // Each test calls this itself, so a test can first set up the other client's grabs and so have
    // the facility meet them while enabling.
    void start() {
        m_shortcuts = std::make_unique<X11GlobalShortcuts>(m_settings);
        m_shortcuts->define(togglePanel, {49, control | option});
        m_shortcuts->define(captureScreenTask, {1, control | option});
        QObject::connect(m_shortcuts.get(), &GlobalShortcuts::triggered, [this](const QString& name) {
            // The action must be delivered on the GUI thread whatever thread reads the X events.
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            // Only two names are defined, so anything not togglePanel is a capture.
            ++(name == togglePanel ? m_toggles : m_captures);
        });
        m_shortcuts->enable(togglePanel);
        m_shortcuts->enable(captureScreenTask);
    }

    // Shows the recorder in an active window and clicks into its field; null when that did not happen.
    static QLineEdit* startRecording(GlobalShortcutRecorder& recorder) {
        // Keys reach the field only when its window is active and it has focus; each wait gives up
        // with null so the test can ASSERT instead of typing into nowhere.
        recorder.show();
        recorder.activateWindow();
        auto* field = recorder.findChild<QLineEdit*>();
        if (!QTest::qWaitForWindowActive(&recorder))
            return nullptr;
        field->setFocus();
        return QTest::qWaitFor([&] { return field->hasFocus(); }, 5000) ? field : nullptr;
    }

    // Declared before the settings so the folder exists when the settings path is built.
    QTemporaryDir m_folder;
    QSettings m_settings{m_folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    OtherClient m_other;
    // Held by pointer so start() can create it late and a test can destroy it midway; as the last
    // declared of the X users, it is destroyed before the other client disconnects.
    std::unique_ptr<X11GlobalShortcuts> m_shortcuts;
    int m_toggles = 0;
    int m_captures = 0;
};

TEST_F(GlobalShortcutsX11Test, RunsTheActionOnceOnReleaseWhateverTheLocks) {
    start();
    EXPECT_EQ(m_shortcuts->problem(togglePanel), std::nullopt);
    EXPECT_EQ(m_shortcuts->problem(captureScreenTask), std::nullopt);

    // Each set is switched on with one press per lock key and off again at the end of the pass, so
    // every pass starts unlocked; with both, the mask must be numLock | Lock.
    const QStringList lockSets[] = {{}, {"Num_Lock"}, {"Caps_Lock"}, {"Num_Lock", "Caps_Lock"}};
    for (const QStringList& locks : lockSets) {
        SCOPED_TRACE(locks.join('+').toStdString());
        // The counters run on across passes, so each pass compares against its own starting
        // values.
        const int toggles = m_toggles, captures = m_captures;
        for (const QString& lock : locks)
            xdotool({"key", lock});
        // Confirms the locks really took effect before testing; otherwise a pass would only repeat
        // the unlocked case.
        EXPECT_EQ(m_other.modifierState() & (numLock | XCB_MOD_MASK_LOCK),
                  (locks.contains("Num_Lock") ? numLock : 0) |
                      (locks.contains("Caps_Lock") ? XCB_MOD_MASK_LOCK : 0));

        xdotool({"key", "ctrl+alt+space"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_toggles == toggles + 1; }, 5000));
        xdotool({"key", "ctrl+alt+s"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_captures == captures + 1; }, 5000));
        // A second run of either action would show up during the settle and break the exact counts
        // below.
        settle();
        EXPECT_EQ(m_toggles, toggles + 1);
        EXPECT_EQ(m_captures, captures + 1);

        for (const QString& lock : locks)
            xdotool({"key", lock});
    }
}

TEST_F(GlobalShortcutsX11Test, KnowsTheReleaseWhenTheModifiersComeUpFirst) {
    start();
    // The modifiers go down before space, then come up before it, so the press and release of
    // space see different modifier states; the action must still fire once, at the space release.
    xdotool({"keydown", "ctrl+alt+space"});
    settle();
    EXPECT_EQ(m_toggles, 0) << "runs on release, not on press";
    xdotool({"keyup", "ctrl+alt"});
    settle();
    EXPECT_EQ(m_toggles, 0);
    xdotool({"keyup", "space"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_toggles == 1; }, 5000));
}

TEST_F(GlobalShortcutsX11Test, AHeldCombinationRunsOnce) {
    start();
    // Created before the key goes down so it sees every repeated press.
    RootKeyCounter counter;
    xdotool({"keydown", "ctrl+alt+space"});
    // Past the server's auto-repeat delay (660 ms by default), so the key repeats.
    QTest::qWait(900);
    // Space is released before the modifiers, the usual order.
    xdotool({"keyup", "space", "keyup", "ctrl+alt"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_toggles == 1; }, 5000));
    settle();
    EXPECT_EQ(m_toggles, 1);
    // More than one press with a single release: the held key did repeat, yet the action ran once.
    EXPECT_GT(counter.presses, 1) << "the key did not repeat, so this proves nothing";
    EXPECT_EQ(counter.releases, 1);
}

// The document windows tell a held arrow key from single presses by Qt's auto-repeat flag, which Qt sets only
// while the server reports a held key the classic way, as press/release pairs.
TEST_F(GlobalShortcutsX11Test, WindowsStillSeeAHeldKeyAsAutoRepeat) {
    start();
    // The grabs are known to be live before the plain key is held, so the grabbing connection
    // cannot be what removes the repeat flag.
    xdotool({"key", "ctrl+alt+space"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_toggles == 1; }, 5000));

    struct Field final : QLineEdit {
        void keyPressEvent(QKeyEvent* event) override {
            // Counts only the presses Qt flags as auto-repeated.
            repeats += event->isAutoRepeat();
            QLineEdit::keyPressEvent(event);
        }
        int repeats = 0;
    } field;
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    xdotool({"keydown", "a"});
    QTest::qWait(900);
    xdotool({"keyup", "a"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.repeats > 0; }, 2000));
}

TEST_F(GlobalShortcutsX11Test, ReportsACombinationHeldByAnotherProgram) {
    // Taken before start(), so the facility's own grab of Space is refused.
    ASSERT_TRUE(m_other.grab(XK_space, controlAlt));
    start();

    const auto problem = m_shortcuts->problem(togglePanel);
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem,
              QStringLiteral("Ctrl+Alt+Space is already used by another program. Choose another shortcut."));
    EXPECT_FALSE(m_shortcuts->isActive(togglePanel));
    // The refusal touches only its own name; the other name still grabs and runs.
    EXPECT_EQ(m_shortcuts->problem(captureScreenTask), std::nullopt);
    EXPECT_TRUE(m_shortcuts->isActive(captureScreenTask));
    // Nothing of the refused combination stays grabbed, not even its NumLock variant.
    EXPECT_TRUE(m_other.isFree(XK_space, controlAlt | numLock));
    xdotool({"key", "ctrl+alt+s"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_captures == 1; }, 5000));

    // Moving to a free combination ends the problem.
    QSignalSpy problemChanged(m_shortcuts.get(), &GlobalShortcuts::problemChanged);
    // Code 40 is K, as the xdotool line below confirms; the spy expects a single problemChanged
    // for leaving the refused state.
    m_shortcuts->setShortcut(togglePanel, GlobalShortcut{40, control | option});
    EXPECT_EQ(m_shortcuts->problem(togglePanel), std::nullopt);
    EXPECT_TRUE(m_shortcuts->isActive(togglePanel));
    EXPECT_EQ(problemChanged.count(), 1);
    xdotool({"key", "ctrl+alt+k"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_toggles == 1; }, 5000));

    // And taking it while the other program holds it brings the problem back.
    ASSERT_TRUE(m_other.grab(XK_j, controlAlt));
    // Code 38 is J, already held by the other client, so the problem returns and the signal count
    // reaches 2.
    m_shortcuts->setShortcut(captureScreenTask, GlobalShortcut{38, control | option});
    EXPECT_TRUE(m_shortcuts->problem(captureScreenTask));
    EXPECT_FALSE(m_shortcuts->isActive(captureScreenTask));
    EXPECT_EQ(problemChanged.count(), 2);
}

TEST_F(GlobalShortcutsX11Test, GrabsOnlyWhatIsSetNow) {
    start();
    EXPECT_FALSE(m_other.isFree(XK_space, controlAlt));
    // The facility also holds the NumLock and CapsLock variants of its combination.
    EXPECT_FALSE(m_other.isFree(XK_space, controlAlt | numLock | XCB_MOD_MASK_LOCK));

    // Moving a name releases its old combination and grabs the new one; the Space press below must
    // then not run the action, so the count stays 1.
    m_shortcuts->setShortcut(togglePanel, GlobalShortcut{40, control | option});
    EXPECT_TRUE(m_other.isFree(XK_space, controlAlt));
    EXPECT_FALSE(m_other.isFree(XK_k, controlAlt));
    xdotool({"key", "ctrl+alt+space"});
    xdotool({"key", "ctrl+alt+k"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_toggles == 1; }, 5000));
    settle();
    EXPECT_EQ(m_toggles, 1);

    // Unsetting releases the key and is not itself a problem.
    m_shortcuts->setShortcut(togglePanel, std::nullopt);
    EXPECT_TRUE(m_other.isFree(XK_k, controlAlt));
    EXPECT_EQ(m_shortcuts->problem(togglePanel), std::nullopt);

    // Suspending releases every grab, and resuming takes them back.
    m_shortcuts->setGrabsSuspended(true);
    EXPECT_TRUE(m_other.isFree(XK_s, controlAlt));
    m_shortcuts->setGrabsSuspended(false);
    EXPECT_FALSE(m_other.isFree(XK_s, controlAlt));

    // Destroying the facility releases what it still holds.
    m_shortcuts.reset();
    EXPECT_TRUE(m_other.isFree(XK_s, controlAlt));
}

TEST_F(GlobalShortcutsX11Test, FollowsTheKeyboardLayout) {
    start();
    // Z and Y swap places on a German layout; the grab must follow the symbol to its new key.
    m_shortcuts->setShortcut(captureScreenTask, GlobalShortcut{6, control | option});
    // The layout change reaches the facility asynchronously, hence the polling; `moved` is kept so
    // the US layout is restored before any failure is reported, leaving later tests on US.
    run(QStringLiteral("setxkbmap"), {"-layout", "de"});
    const bool moved = QTest::qWaitFor([&] { return !m_other.isFree(XK_z, controlAlt); }, 5000);
    if (moved) {
        xdotool({"key", "ctrl+alt+z"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_captures == 1; }, 5000));
    }
    run(QStringLiteral("setxkbmap"), {"-layout", "us"});
    EXPECT_TRUE(moved);
    // Back on US, the grab follows the Z symbol again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_other.isFree(XK_z, controlAlt); }, 5000));
}

TEST_F(GlobalShortcutsX11Test, TheRecorderGetsTheKeysOfCombinationsInUse) {
    start();
    // Recording for captureScreenTask, so togglePanel's Ctrl+Alt+Space counts as another name's
    // combination.
    GlobalShortcutRecorder recorder(*m_shortcuts, captureScreenTask);
    QLineEdit* field = startRecording(recorder);
    ASSERT_TRUE(field);

    // While recording nothing is grabbed: the other name's combination reaches the field and is refused.
    xdotool({"key", "ctrl+alt+space"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The recorder's label names the clash with another name inside this program.
            return recorder.findChild<QLabel*>()->text() ==
                   QStringLiteral("Ctrl+Alt+Space is in use in Vesk");
        },
        5000));
    // No toggle: the grab of Ctrl+Alt+Space was released while recording.
    EXPECT_EQ(m_toggles, 0);

    xdotool({"key", "ctrl+alt+k"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Ctrl+Alt+K arrives as code 40 with control and option, and is saved at once.
            return m_shortcuts->shortcut(captureScreenTask) == GlobalShortcut{40, control | option};
        },
        5000));
    // Losing focus ends recording, which brings the grabs back.
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("Ctrl+Alt+K"));

    // Recording is over, so the new combination is grabbed and runs its action.
    xdotool({"key", "ctrl+alt+k"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_captures == 1; }, 5000));
}

TEST_F(GlobalShortcutsX11Test, ACombinationAnotherProgramLetGoWorksAfterARetry) {
    ASSERT_TRUE(m_other.grab(XK_space, controlAlt));
    start();
    // Retrying after the other client lets go clears the problem and the combination works.
    EXPECT_TRUE(m_shortcuts->problem(togglePanel));
    m_other.ungrab(XK_space, controlAlt);
    m_shortcuts->retryRefusedGrabs();
    EXPECT_EQ(m_shortcuts->problem(togglePanel), std::nullopt);
    xdotool({"key", "ctrl+alt+space"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_toggles == 1; }, 5000));

    // Showing a recorder, as Settings does, asks again too.
    ASSERT_TRUE(m_other.grab(XK_j, controlAlt));
    m_shortcuts->setShortcut(captureScreenTask, GlobalShortcut{38, control | option});
    EXPECT_TRUE(m_shortcuts->problem(captureScreenTask));
    m_other.ungrab(XK_j, controlAlt);
    // Only construction and show happen here; the problem is cleared without typing anything.
    GlobalShortcutRecorder recorder(*m_shortcuts, captureScreenTask);
    recorder.show();
    EXPECT_EQ(m_shortcuts->problem(captureScreenTask), std::nullopt);
}

TEST_F(GlobalShortcutsX11Test, TheRecorderShowsACombinationAnotherProgramHoldsAndSaysSo) {
    start();
    ASSERT_TRUE(m_other.grab(XK_j, controlAlt));
    GlobalShortcutRecorder recorder(*m_shortcuts, captureScreenTask);
    QLineEdit* field = startRecording(recorder);
    ASSERT_TRUE(field);

    // A combination held elsewhere is still recorded and shown in the field, with the problem in
    // the label.
    xdotool({"key", "ctrl+alt+j"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == QStringLiteral("Ctrl+Alt+J"); }, 5000));
    auto* problem = recorder.findChild<QLabel*>();
    EXPECT_EQ(problem->text(),
              QStringLiteral("Ctrl+Alt+J is already used by another program. Choose another shortcut."));
}

TEST_F(GlobalShortcutsX11Test, OnWaylandThroughXWaylandNothingIsGrabbedAndEachNameSaysWhy) {
    // Built with a reason as third argument, the facility grabs nothing and reports that reason
    // behind a fixed sentence for each name.
    X11GlobalShortcuts shortcuts(m_settings, nullptr,
                                 QStringLiteral("this desktop offers no global-shortcut portal."));
    shortcuts.define(togglePanel, {49, control | option});
    shortcuts.enable(togglePanel);

    // Succeeds only because the facility left Ctrl+Alt+Space ungrabbed.
    EXPECT_TRUE(m_other.grab(XK_space, controlAlt));
    EXPECT_EQ(shortcuts.problem(togglePanel),
              QStringLiteral(
                  "Global shortcuts need an X11 session: this desktop offers no global-shortcut portal."));
    EXPECT_FALSE(shortcuts.isActive(togglePanel));
}

} // namespace
