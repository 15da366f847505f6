// The keyboard-controls panel, Settings and the welcome window.
#include "ShellFixture.h"
#include "platform/shortcuts/GlobalShortcutRecorder.h"

namespace {

// The first argument gives the keys shown for showing the panel and the second those for capture,
// as the first two rows show; every other row is fixed. Each key that shares a description gets
// its own row, so Previous tab appears three times.
TEST(KeyboardControls, TheTableListsTheGlobalShortcutsThenTheWindowsKeysByThisDesktopsNames) {
    QStringList rows;
    for (const auto& section : KeyboardControlsPanelController::sections({u"G"_s, true}, {u"Not set"_s})) {
        for (const auto& row : section.rows)
            rows.append(section.title + u" | "_s + row.shortcut + u" | "_s + row.description);
    }
    EXPECT_EQ(rows,
              QStringList({
                  u"App | G | Show or hide the Vesk panel"_s,
                  u"App | Not set | Capture screen text as a new item"_s,
                  u"App | Shift+N | Create a new item from clipboard text or image"_s,
                  u"App | ? | Show keyboard controls"_s,
                  u"Navigation | / | Focus search"_s,
                  u"Navigation | Ctrl+F | Focus search"_s,
                  u"Navigation | J or ↓ | Move selection down"_s,
                  u"Navigation | K or ↑ | Move selection up"_s,
                  u"Navigation | H | Previous tab"_s,
                  u"Navigation | Ctrl+Shift+Tab | Previous tab"_s,
                  u"Navigation | Ctrl+PgUp | Previous tab"_s,
                  u"Navigation | L | Next tab"_s,
                  u"Navigation | Ctrl+Tab | Next tab"_s,
                  u"Navigation | Ctrl+PgDown | Next tab"_s,
                  u"Items | N | New item"_s,
                  u"Items | Return | Edit selected item"_s,
                  u"Items | Space | Move selected item to Done or Pending"_s,
                  u"Items | T | Move selected item to Next or Pending"_s,
                  u"Items | Shift+L | Open the first link in the selected item"_s,
                  u"Items | Backspace or Del | Delete selected item"_s,
                  u"Items | Ctrl+J or Ctrl+↓ | Move selected item down"_s,
                  u"Items | Ctrl+K or Ctrl+↑ | Move selected item up"_s,
                  u"Items | Ctrl+Z | Undo, or undo typing while editing"_s,
                  u"Items | Ctrl+Shift+Z | Redo, or redo typing while editing"_s,
                  u"Items | Ctrl+X | Cut the selected item, or text while editing"_s,
                  u"Items | Ctrl+C | Copy the selected item, or text while editing"_s,
                  u"Items | Ctrl+V | Paste a new item, or text while editing"_s,
                  u"Editing | Return | Add the new item, or save the edited one"_s,
                  u"Editing | Ctrl+Return | Add the new item, or save the edited one"_s,
                  u"Editing | Shift+Return | Start a new line: the lines after the first are the note"_s,
                  u"Editing | Alt+Return | Start a new line: the lines after the first are the note"_s,
                  u"Editing | Esc | Stop editing without saving"_s,
                  u"Editing | Ctrl+A | Select all text"_s,
              }));
}

// A global shortcut that does not work is marked so, and the why is Settings' sentence; one that works on
// other keys only says so.
TEST(KeyboardControls, AGlobalShortcutWithAProblemSaysWhetherItWorksAndWhy) {
    // Only the first case, a status holding false together with a problem, expects the row marked
    // inactive. A status holding true keeps its problem text but is not inactive. A false status
    // without a problem, as for an unset shortcut, is not marked either.
    struct Case {
        GlobalShortcutStatus status;
        std::optional<QString> problem;
        bool inactive;
    };
    const QString held = u"Super+D is already used by another program. Choose another shortcut."_s;
    const QString otherKeys =
        u"Your desktop uses Ctrl+Alt+J for this; change it in the desktop's settings."_s;
    const Case cases[] = {
        {{u"Super+D"_s, false, held}, held, true},
        {{u"Ctrl+Alt+S"_s, true, otherKeys}, otherKeys, false},
        {{u"Ctrl+Alt+S"_s, true, std::nullopt}, std::nullopt, false},
        {{u"Not set"_s, false, std::nullopt}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Only the first row of the first section is checked, which the table test shows is the
        // show-or-hide row.
        const auto row =
            KeyboardControlsPanelController::sections(c.status, {u"Not set"_s}).first().rows.first();
        EXPECT_EQ(row.shortcut, c.status.keys);
        EXPECT_EQ(row.problem, c.problem);
        EXPECT_EQ(row.inactive, c.inactive);
    }
}

// Every QLabel under the widget at any depth, in findChildren order, with duplicates kept so that
// count can tell how many rows show a text.
QStringList labelTexts(const QWidget* panel) {
    QStringList texts;
    for (const QLabel* label : panel->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

TEST_F(ShellCommandsTest, ThePanelShowsTheCurrentShortcutsAndShiftQuestionMarkHidesIt) {
    // Declared in the test body, so it is destroyed when the body ends, before the fixture would
    // drop the controller; that is why the controller is reset explicitly at the end.
    X11GlobalShortcuts shortcuts(settings);
    AppController& app = start(&shortcuts);
    KeyboardControlsPanelController& controls = app.keyboardControlsPanelController();
    app.toggleKeyboardControls();
    QWidget* panel = controls.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    // Both global rows show keys read from the shortcuts passed in, and fixed rows such as Shift+N
    // and Shift+Return appear beside them.
    EXPECT_TRUE(labelTexts(panel).contains(u"Ctrl+Alt+Space"_s));
    EXPECT_TRUE(labelTexts(panel).contains(u"Ctrl+Alt+S"_s));
    EXPECT_TRUE(labelTexts(panel).contains(u"Shift+N"_s));
    EXPECT_TRUE(labelTexts(panel).contains(u"Shift+Return"_s));
    // This test runs off X11, where the two can only be listed, and each says why it is not active.
    EXPECT_EQ(labelTexts(panel).count(u"Global shortcuts need an X11 session."_s), 2);
    EXPECT_EQ(labelTexts(panel).count(u"Not active"_s), 2);

    // Sends a ? press and release to the panel's focused child, or to the panel itself when
    // nothing in it has focus, where a person's typing would go.
    const auto press = [panel](Qt::KeyboardModifiers modifiers) {
        QWidget* target = panel->focusWidget() ? panel->focusWidget() : panel;
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_Question, u"?"_s, modifiers);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_Question, u"?"_s, modifiers);
    };
    // ? alone and Ctrl+Shift+? both leave the panel open; only Shift+? with no other modifier
    // closes it.
    press(Qt::NoModifier);
    EXPECT_TRUE(controls.isVisible());
    press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(controls.isVisible());
    press(Qt::ShiftModifier);
    EXPECT_FALSE(controls.isVisible());
    app.toggleKeyboardControls();
    ASSERT_TRUE(controls.isVisible());
    QTest::keyClick(panel->focusWidget() ? panel->focusWidget() : panel, Qt::Key_Escape);
    EXPECT_FALSE(controls.isVisible()) << "Escape closes it";

    // After the capture shortcut is cleared, reopening shows the same widget with its rows
    // rebuilt: Not set replaces Ctrl+Alt+S.
    shortcuts.setShortcut(AppController::captureScreenTaskShortcutName, std::nullopt);
    app.toggleKeyboardControls();
    EXPECT_TRUE(controls.isVisible());
    EXPECT_EQ(controls.panel(), panel);
    EXPECT_TRUE(labelTexts(panel).contains(u"Not set"_s));
    EXPECT_FALSE(labelTexts(panel).contains(u"Ctrl+Alt+S"_s));
    app.toggleKeyboardControls();
    EXPECT_FALSE(controls.isVisible());
    controller.reset(); // before the shortcuts it reads
}

// The panel keeps its 420 by 550 whatever the rows ask, so it fits any screen of 800 pixels or more with its
// title bar; the rows below the fold are a scroll away, the last one included.
TEST_F(ShellCommandsTest, TheKeyboardControlsPanelKeepsItsSizeAndScrollsToEveryRow) {
    AppController& app = start();
    app.toggleKeyboardControls();
    QWidget* panel = app.keyboardControlsPanelController().panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_EQ(panel->size(), QSize(420, 550));
    const auto* scroll = panel->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    const QWidget* content = scroll->widget();
    QScrollBar* bar = scroll->verticalScrollBar();
    // A positive maximum proves the content is taller than the viewport; without it the scroll
    // checks below would pass trivially.
    ASSERT_GT(bar->maximum(), 0) << "every key listed is taller than the panel";
    const QList<QLabel*> labels = content->findChildren<QLabel*>();
    // A label counts as shown only when its whole rectangle, mapped into viewport coordinates,
    // lies inside the viewport.
    const auto isShown = [scroll](const QLabel* label) {
        const QRect shown(label->mapTo(scroll->viewport(), QPoint(0, 0)), label->size());
        return scroll->viewport()->rect().contains(shown);
    };
    EXPECT_TRUE(isShown(labels.first()));
    // Scrolls to the bottom, where the last label must be entirely inside the viewport.
    bar->setValue(bar->maximum());
    EXPECT_TRUE(isShown(labels.last())) << "the last row is a scroll away";
    // Each label's right edge, mapped into content coordinates, must be no farther right than the
    // viewport is wide, so no text is cut off at the side.
    for (const QLabel* label : labels)
        EXPECT_LE(label->mapTo(content, QPoint(label->width(), 0)).x(), scroll->viewport()->width())
            << label->text().toStdString() << " runs out of the panel's side";
}

// MARK: - Settings

TEST_F(ShellCommandsTest, SettingsIsAFormWithTheTraySwitchAndTheTwoRecorders) {
    X11GlobalShortcuts shortcuts(settings);
    AppController& app = start(&shortcuts);
    app.showSettings();
    QWidget* window = app.settingsWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), u"Settings"_s);
    EXPECT_TRUE(window->findChildren<QGroupBox*>().isEmpty()) << "no box repeating the window's title";
    // The layout's left margin must equal the style's own positive left margin, so the form is
    // inset the way the current style asks.
    const int margin = window->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, window);
    EXPECT_GT(margin, 0);
    EXPECT_EQ(window->layout()->contentsMargins().left(), margin);

    const auto* form = window->findChild<QFormLayout*>();
    ASSERT_TRUE(form);
    QStringList rows;
    // Each form row becomes "label | field": "-" stands for a row without a label, and the field
    // shows its class name unless it is a check box, whose text is used instead.
    for (int row = 0; row < form->rowCount(); ++row) {
        const QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
        const QWidget* field = form->itemAt(row, QFormLayout::FieldRole)->widget();
        const auto* check = qobject_cast<const QCheckBox*>(field);
        rows.append((label ? qobject_cast<QLabel*>(label->widget())->text() : u"-"_s) + u" | "_s +
                    (check ? check->text() : QString::fromLatin1(field->metaObject()->className())));
    }
    EXPECT_EQ(rows, QStringList({u"- | Show icon in the system tray"_s,
                                 u"Show or hide Vesk | GlobalShortcutRecorder"_s,
                                 u"Capture screen text | GlobalShortcutRecorder"_s}));

    // The only check box is the tray switch; one click must leave showMenuBarIcon false.
    window->findChild<QCheckBox*>()->click();
    EXPECT_FALSE(app.showMenuBarIcon());
    controller.reset(); // before the shortcuts the recorders read
}

// A message under a recorder is shown whole however small the window is made and however many lines it takes:
// the one Settings opens with, a refusal while recording, and after reopening.
TEST_F(ShellCommandsTest, SettingsGrowsToShowEveryMessageUnderARecorderWhole) {
    // The third argument is a reason that the recorders show after "Global shortcuts need an X11
    // session: ", as noPortal spells out.
    X11GlobalShortcuts shortcuts(settings, nullptr, u"this desktop offers no global-shortcut portal."_s);
    // Gives the capture shortcut a definition, a key code with all four modifier flags, before the
    // controller is made.
    shortcuts.define(AppController::captureScreenTaskShortcutName,
                     {111, CarbonModifier::command | CarbonModifier::control | CarbonModifier::option |
                               CarbonModifier::shift});
    AppController& app = start(&shortcuts);
    // The first QLabel inside the recorder with the given name, or null; expectWhole asserts that
    // it was found.
    const auto messageUnder = [&app](const QString& name) {
        for (const auto* recorder : app.settingsWindow()->findChildren<GlobalShortcutRecorder*>()) {
            if (recorder->name() == name)
                return recorder->findChild<QLabel*>();
        }
        return static_cast<QLabel*>(nullptr);
    };
    // Shrunk as far as it lets a person shrink it.
    const auto expectWhole = [&](const QString& name, const QString& text) {
        // Settling before and after the shrink lets the layout react. At that width the message
        // must need more than one line, and its height must be at least what heightForWidth asks,
        // so no line is cut.
        settle();
        app.settingsWindow()->resize(app.settingsWindow()->minimumSize());
        settle();
        const QLabel* message = messageUnder(name);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->text(), text);
        EXPECT_TRUE(message->isVisible());
        EXPECT_GT(message->heightForWidth(message->width()), message->fontMetrics().height())
            << "the case needs more than one line";
        EXPECT_LE(message->heightForWidth(message->width()), message->height()) << qPrintable(text);
    };
    const QString noPortal =
        u"Global shortcuts need an X11 session: this desktop offers no global-shortcut portal."_s;

    app.showSettings();
    QWidget* window = app.settingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    expectWhole(AppController::togglePanelShortcutName, noPortal);

    // Clicking the line edit beside the message starts recording; the keys then go to whatever
    // widget took focus.
    QTest::mouseClick(
        messageUnder(AppController::togglePanelShortcutName)->parentWidget()->findChild<QLineEdit*>(),
        Qt::LeftButton);
    // A combination with all four modifiers is refused as already in use in Vesk; the message
    // names Qt's Meta as Super.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12,
                    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
    expectWhole(AppController::togglePanelShortcutName, u"Super+Ctrl+Alt+Shift+F12 is in use in Vesk"_s);

    // Closing and showing Settings again must still give the capture row its message at full
    // height.
    window->close();
    app.showSettings();
    expectWhole(AppController::captureScreenTaskShortcutName, noPortal);
    controller.reset(); // before the shortcuts the recorders read
}

// A refusal under a recorder makes Settings taller; once it goes, the window is as tall as before it, with
// no empty band where it stood.
TEST_F(ShellCommandsTest, SettingsGivesBackTheHeightARefusalTook) {
    // Shortcuts that work, so that nothing is said under a recorder until a combination is refused.
    struct WorkingShortcuts final : GlobalShortcuts {
        // Every shortcut reports no problem and is active, so no recorder shows a message until
        // recording refuses a combination; every key reads as Not set.
        void define(const QString&, const GlobalShortcut&) override {}
        std::optional<GlobalShortcut> shortcut(const QString&) const override { return std::nullopt; }
        void setShortcut(const QString&, const std::optional<GlobalShortcut>&) override {}
        void enable(const QString&) override {}
        std::optional<QString> problem(const QString&) const override { return std::nullopt; }
        bool isActive(const QString&) const override { return true; }
        QString displayText(const QString&) const override { return u"Not set"_s; }
        std::optional<QString> nameUsing(const GlobalShortcut&, const QString&) const override {
            return std::nullopt;
        }
        void setGrabsSuspended(bool) override {}
        void retryRefusedGrabs() override {}
    } shortcuts;
    AppController& app = start(&shortcuts);
    app.showSettings();
    QWidget* window = app.settingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    settle();
    const int before = window->height();
    GlobalShortcutRecorder* recorder = nullptr;
    // Keeps the last recorder named for the panel toggle; recorder stays null if none is.
    for (auto* candidate : window->findChildren<GlobalShortcutRecorder*>())
        recorder = candidate->name() == AppController::togglePanelShortcutName ? candidate : recorder;
    auto* message = recorder->findChild<QLabel*>();
    // The message starts hidden, so the height recorded above is that of a window without it.
    ASSERT_FALSE(message->isVisible()) << message->text().toStdString();

    QTest::mouseClick(recorder->findChild<QLineEdit*>(), Qt::LeftButton);
    // A plain A with no modifier is refused with a request for a modifier, and the window must
    // grow to fit the message.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    settle();
    ASSERT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), u"Add Ctrl, Alt or Super"_s);
    EXPECT_GT(window->height(), before);

    // Escape ends recording and clears the refusal; the window must return to exactly its earlier
    // height, with no empty band left.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    ASSERT_FALSE(message->isVisible());
    EXPECT_EQ(window->height(), before);
    controller.reset(); // before the shortcuts the recorders read
}

// MARK: - Welcome window

TEST_F(ShellCommandsTest, TheWelcomeWindowHasAFixedSizeIsKeptAndItsButtonsWork) {
    AppController& app = start();
    WelcomeWindowController& welcome = app.welcomeWindowController();
    QWidget* window = welcome.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), u"Welcome to Vesk"_s);
    // Size, minimum and maximum are all the same, so the window cannot be resized.
    EXPECT_EQ(window->size(), QSize(490, 610));
    EXPECT_EQ(window->minimumSize(), QSize(490, 610));
    EXPECT_EQ(window->maximumSize(), QSize(490, 610));

    // Moves the window by an offset so that any re-centring on reopening would show as a changed
    // position.
    window->move(window->pos() + QPoint(37, 23));
    const QPoint moved = window->pos();
    window->close();
    EXPECT_FALSE(welcome.isVisible());
    // With no document open, toggling the panel shows the same welcome window again, not a new
    // one.
    app.togglePanel();
    EXPECT_TRUE(welcome.isVisible());
    EXPECT_EQ(welcome.window(), window);
    EXPECT_EQ(window->pos(), moved) << "centred only when first made";

    const auto button = [window](const QString& text) {
        for (QPushButton* candidate : window->findChildren<QPushButton*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return static_cast<QPushButton*>(nullptr);
    };
    ASSERT_TRUE(button(u"New File"_s));
    ASSERT_TRUE(button(u"Open..."_s));
    // New File must record exactly one suggestion in the fake panels.
    button(u"New File"_s)->click();
    EXPECT_EQ(panels.suggestions.size(), 1) << "the new-file panel was offered";
    // The fake open panel answers with this freshly written file, so Open... makes A.vesk active
    // and the welcome window goes away.
    panels.nextOpenLocation = file(u"A.vesk"_s, "A\n---\n---\n");
    button(u"Open..."_s)->click();
    settle();
    EXPECT_EQ(activeName(), u"A.vesk"_s);
    EXPECT_FALSE(welcome.isVisible());
}

} // namespace
