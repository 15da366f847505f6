// The facility and its recorder on the off-screen platform: no X11, so nothing is grabbed, but storing,
// recording and the problem sentence work as in the preferences view.
#include "platform/shortcuts/GlobalShortcutRecorder.h"

#include "ShortcutPrinters.h"
#include "platform/shortcuts/GlobalShortcutStore.h"
#include "platform/shortcuts/X11GlobalShortcuts.h"
#include "support/QtPrinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr int control = CarbonModifier::control;
constexpr int option = CarbonModifier::option;
constexpr int command = CarbonModifier::command;
constexpr int shift = CarbonModifier::shift;

// Two names with distinct shortcuts, so recording Ctrl+Alt+S for togglePanel clashes with
// captureScreenTask.
const QString togglePanel = QStringLiteral("togglePanel");
const QString captureScreenTask = QStringLiteral("captureScreenTask");
// In the stored form, key code 49 is Space and 1 is S.
const GlobalShortcut controlOptionSpace{49, control | option};
const GlobalShortcut controlOptionS{1, control | option};

// A settings file in a temporary folder, the X11 facility over it and a recorder bound to
// togglePanel.
class GlobalShortcutRecorderTest : public ::testing::Test {
protected:
    // The constructor body runs after every member is built, the recorder included.
    GlobalShortcutRecorderTest() {
        m_shortcuts.define(togglePanel, controlOptionSpace);
        m_shortcuts.define(captureScreenTask, controlOptionS);
    }

    // findChild returns the first child of that type, so these helpers rely on the recorder
    // holding one of each.
    QLineEdit* field() const { return m_recorder.findChild<QLineEdit*>(); }
    QToolButton* clearButton() const { return m_recorder.findChild<QToolButton*>(); }
    QLabel* problemLabel() const { return m_recorder.findChild<QLabel*>(); }

    // Members are built in declaration order: the folder before the settings file inside it, the
    // settings before the facility that reads them, and the facility before the recorder that uses
    // it.
    QTemporaryDir m_folder;
    QSettings m_settings{m_folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    X11GlobalShortcuts m_shortcuts{m_settings};
    GlobalShortcutRecorder m_recorder{m_shortcuts, togglePanel};
};

// On the off-screen platform, problem gives the X11 sentence for every name, yet define,
// setShortcut and shortcutChanged still work and triggered never fires.
TEST_F(GlobalShortcutRecorderTest, WithoutX11EveryNameSaysSoAndTheStoreStillWorks) {
    QSignalSpy triggered(&m_shortcuts, &GlobalShortcuts::triggered);
    m_shortcuts.enable(togglePanel);

    for (const QString& name : {togglePanel, captureScreenTask})
        EXPECT_EQ(m_shortcuts.problem(name), QStringLiteral("Global shortcuts need an X11 session."));
    // A fresh store over the same QSettings sees what define wrote in the constructor.
    EXPECT_EQ(GlobalShortcutStore(m_settings).shortcut(togglePanel), controlOptionSpace);
    QSignalSpy changed(&m_shortcuts, &GlobalShortcuts::shortcutChanged);
    m_shortcuts.setShortcut(captureScreenTask, std::nullopt);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m_shortcuts.displayText(captureScreenTask), QStringLiteral("Not set"));
    EXPECT_EQ(triggered.count(), 0);

    EXPECT_FALSE(problemLabel()->isHidden());
    EXPECT_EQ(problemLabel()->text(), QStringLiteral("Global shortcuts need an X11 session."));
}

// The field shows the current shortcut and follows setShortcut on the facility: code 122 with
// command | shift reads Super+Shift+F1.
TEST_F(GlobalShortcutRecorderTest, ShowsTheCurrentShortcut) {
    EXPECT_EQ(field()->text(), QStringLiteral("Ctrl+Alt+Space"));
    EXPECT_TRUE(clearButton()->isEnabled());

    m_shortcuts.setShortcut(togglePanel, GlobalShortcut{122, command | shift});
    EXPECT_EQ(field()->text(), QStringLiteral("Super+Shift+F1"));
}

// Each key click on the field is recorded at once: the store holds the new code and flags, and the
// field shows its text.
TEST_F(GlobalShortcutRecorderTest, RecordsACombinationWithCtrlAltOrSuper) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        GlobalShortcut stored;
        QString shown;
    };
    const Case cases[] = {
        {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, {40, control | option}, "Ctrl+Alt+K"},
        // Shift+1 arrives as "!" on a US layout.
        {Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, {18, control | shift}, "Ctrl+Shift+1"},
        {Qt::Key_F5, Qt::MetaModifier, {96, command}, "Super+F5"},
        {Qt::Key_Tab, Qt::AltModifier, {48, option}, "Alt+Tab"},
        {Qt::Key_Escape, Qt::ControlModifier, {53, control}, "Ctrl+Esc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        QTest::keyClick(field(), c.key, c.modifiers);
        EXPECT_EQ(GlobalShortcutStore(m_settings).shortcut(togglePanel), c.stored);
        EXPECT_EQ(field()->text(), c.shown);
    }
}

// A refused click leaves the stored shortcut as it was, empties the field and shows the reason: no
// Ctrl, Alt or Super, a key with no row in the table, or a combination another name holds.
TEST_F(GlobalShortcutRecorderTest, RefusesCombinationsThatCannotWorkSystemWide) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString why;
    };
    const Case cases[] = {
        {Qt::Key_K, Qt::NoModifier, "Add Ctrl, Alt or Super"},
        {Qt::Key_K, Qt::ShiftModifier, "Add Ctrl, Alt or Super"},
        {Qt::Key_Eacute, Qt::ControlModifier, "This key cannot be used"},
        {Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+S is in use in Vesk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why.toStdString());
        QTest::keyClick(field(), c.key, c.modifiers);
        EXPECT_EQ(GlobalShortcutStore(m_settings).shortcut(togglePanel), controlOptionSpace);
        EXPECT_EQ(problemLabel()->text(), c.why);
        EXPECT_FALSE(problemLabel()->isHidden());
        EXPECT_EQ(field()->text(), QString());
    }
}

// Escape with no modifiers cancels recording, whereas Ctrl+Escape is recorded as Ctrl+Esc.
TEST_F(GlobalShortcutRecorderTest, EscapeKeepsTheShortcut) {
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_EQ(GlobalShortcutStore(m_settings).shortcut(togglePanel), controlOptionSpace);
    EXPECT_EQ(field()->text(), QStringLiteral("Ctrl+Alt+Space"));
}

// Both ways run in turn, each after togglePanel is set again, so the second also starts from a set
// shortcut.
TEST_F(GlobalShortcutRecorderTest, ClearButtonAndBackspaceClearTheShortcut) {
    const auto clearWithButton = [&] { QTest::mouseClick(clearButton(), Qt::LeftButton); };
    const auto clearWithBackspace = [&] { QTest::keyClick(field(), Qt::Key_Backspace); };
    for (const auto& clear :
         {std::function<void()>(clearWithButton), std::function<void()>(clearWithBackspace)}) {
        m_shortcuts.setShortcut(togglePanel, controlOptionSpace);
        clear();
        EXPECT_EQ(m_shortcuts.shortcut(togglePanel), std::nullopt);
        // A cleared shortcut is stored as false under KeyboardShortcuts_ followed by the name, not
        // removed.
        EXPECT_EQ(m_settings.value(QStringLiteral("KeyboardShortcuts_togglePanel")), QVariant(false));
        EXPECT_EQ(field()->text(), QStringLiteral("Not set"));
        EXPECT_FALSE(clearButton()->isEnabled());
    }
}

} // namespace
