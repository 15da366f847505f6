// The menus: what they offer, when, and where their commands and keys go.
#include "ShellFixture.h"

namespace {

// An empty key matches any shortcut, so items can be found by title alone.
struct Item {
    QString title;
    QKeySequence key = {};
};

// Searches depth first through submenus and returns the first visible action whose title and, if
// given, key match. Hidden actions count as absent, and a submenu's own action is never returned.
QAction* findItem(const QList<QAction*>& actions, const Item& item) {
    for (QAction* action : actions) {
        if (QMenu* menu = action->menu()) {
            if (QAction* found = findItem(menu->actions(), item))
                return found;
        } else if (action->isVisible() && action->text() == item.title &&
                   (item.key.isEmpty() || action->shortcut() == item.key)) {
            return action;
        }
    }
    return nullptr;
}

// "Title key: state", the state as the user finds the item in the window's menus.
QString describe(const Item& item, const QString& state) {
    return item.title + u" "_s + item.key.toString() + u": "_s + state;
}
// Gives "absent", "enabled" or "disabled" for the item as findItem finds it.
QString stateOf(const QMenuBar* bar, const Item& item) {
    const QAction* action = findItem(bar->actions(), item);
    return !action ? u"absent"_s : action->isEnabled() ? u"enabled"_s : u"disabled"_s;
}

// The Open Recent submenu as it shows when opened; "(off)" marks a disabled item.
QStringList openRecentItems(const QMenuBar* bar) {
    QStringList items;
    for (const QAction* top : bar->actions()) {
        for (const QAction* action : top->menu()->actions()) {
            if (!action->menu() || action->text() != u"Open Recent"_s)
                continue;
            // Emitting aboutToShow lets the submenu fill itself as when the user opens it.
            // Separators are shown as an em dash.
            emit action->menu()->aboutToShow();
            for (const QAction* entry : action->menu()->actions())
                items.append(entry->isSeparator()
                                 ? u"—"_s
                                 : entry->text() + (entry->isEnabled() ? u""_s : u" (off)"_s));
        }
    }
    return items;
}

const QKeySequence space(Qt::Key_Space);
const QKeySequence tKey(Qt::Key_T);

// Menus are installed before each case prepares the shell, so their state must follow changes
// without being opened. All items are compared as one list, so a failure shows every mismatch at
// once.
TEST(ShellMenus, EnablementPresenceAndTitlesFollowTheActiveDocument) {
    const QString on = u"enabled"_s, off = u"disabled"_s, absent = u"absent"_s;
    struct Case {
        const char* name;
        std::function<void(Shell&)> prepare;
        QList<std::pair<Item, QString>> items;
    };
    // Opens a list with two Next tasks, one Pending task with a link and one Done task, then
    // selects the task at the index in the given section.
    const auto select = [](TaskSection section, qsizetype index) {
        return [section, index](Shell& s) {
            s.open(u"A.vesk"_s, "N1\nN2\n---\nP1 https://example.com\n---\nD1\n");
            SessionController& session = s.session(u"A.vesk"_s);
            session.select(SessionSelection::task(session.itemIDs(section).at(index)));
        };
    };
    const QList<Case> cases = {
        {"no document",
         [](Shell& s) { s.pasteboard.text = u"Something to paste"_s; },
         {{{u"New Item"_s}, off},
          {{u"New Item from Clipboard"_s}, off},
          {{u"Capture Text from Screen"_s}, off},
          {{u"Show in File Manager"_s}, off},
          {{u"Undo"_s}, off},
          {{u"Redo"_s}, off},
          {{u"Cut"_s}, off},
          {{u"Copy"_s}, off},
          {{u"Paste"_s}, off},
          {{u"Select All"_s}, off},
          {{u"Move to Done"_s, space}, off},
          {{u"Move Item Up"_s}, off},
          {{u"Move Item Down"_s}, off},
          {{u"Open Link"_s}, off},
          {{u"Move to Next"_s}, absent},
          {{u"Move to Pending"_s}, absent},
          {{u"New Vesk File"_s}, on},
          {{u"Open..."_s}, on},
          {{u"Show Keyboard Controls"_s}, on},
          {{u"Settings…"_s, QKeySequence(Qt::CTRL | Qt::Key_Comma)}, on},
          {{u"Quit"_s, QKeySequence(Qt::CTRL | Qt::Key_Q)}, on}}},
        {"a file, nothing selected",
         [](Shell& s) {
             s.open(u"A.vesk"_s);
             s.session(u"A.vesk"_s).select(SessionSelection::none());
         },
         {{{u"New Item"_s}, on},
          {{u"New Item from Clipboard"_s}, on},
          {{u"Capture Text from Screen"_s}, on},
          {{u"Show in File Manager"_s}, on},
          {{u"Select All"_s}, off},
          {{u"Move to Done"_s, space}, off},
          {{u"Move to Next"_s}, absent},
          {{u"Move to Pending"_s}, absent}}},
        {"a Done task",
         select(TaskSection::completed, 0),
         {{{u"Move to Pending"_s, space}, on},
          {{u"Move to Done"_s, space}, absent},
          {{u"Move to Next"_s, tKey}, on},
          {{u"Move to Pending"_s, tKey}, absent},
          {{u"Cut"_s}, on},
          {{u"Copy"_s}, on},
          {{u"Undo"_s}, off}}},
        {"a Next task, first of two",
         select(TaskSection::working, 0),
         {{{u"Move to Done"_s, space}, on},
          {{u"Move to Pending"_s, tKey}, on},
          {{u"Move to Next"_s, tKey}, absent},
          {{u"Move Item Up"_s}, off},
          {{u"Move Item Down"_s}, on},
          {{u"Open Link"_s}, off}}},
        {"a Next task, last of two",
         select(TaskSection::working, 1),
         {{{u"Move Item Up"_s}, on}, {{u"Move Item Down"_s}, off}}},
        {"a Pending task with a link, alone in its section",
         select(TaskSection::inbox, 0),
         {{{u"Move to Done"_s, space}, on},
          {{u"Move to Next"_s, tKey}, on},
          {{u"Move to Pending"_s, tKey}, absent},
          {{u"Move Item Up"_s}, off},
          {{u"Move Item Down"_s}, off},
          {{u"Open Link"_s}, on}}},
        {"after an edit, undo follows the session",
         [](Shell& s) {
             s.open(u"A.vesk"_s);
             s.session(u"A.vesk"_s).addInboxItem(u"New"_s, std::nullopt);
         },
         {{{u"Undo"_s}, on}, {{u"Redo"_s}, off}, {{u"Select All"_s}, off}}},
        {"input row open",
         [](Shell& s) {
             s.open(u"A.vesk"_s);
             s.session(u"A.vesk"_s).beginAddingNewItem(QString());
         },
         {{{u"Undo"_s}, on},
          {{u"Redo"_s}, on},
          {{u"Cut"_s}, on},
          {{u"Copy"_s}, on},
          {{u"Paste"_s}, on},
          {{u"Select All"_s}, on},
          {{u"New Item from Clipboard"_s}, off},
          {{u"Capture Text from Screen"_s}, off}}},
        {"capture in progress",
         [](Shell& s) {
             s.open(u"A.vesk"_s);
             s.app().captureTaskFromScreen();
         },
         {{{u"New Item from Clipboard"_s}, off},
          {{u"Capture Text from Screen"_s}, off},
          {{u"New Item"_s}, on}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        shell.start();
        // Each case builds its own menus on a fresh shell, so no earlier case's state stays in
        // them.
        VeskMenus menus(shell.app());
        QMainWindow window;
        menus.install(&window);
        // The state changes after the menus exist: they must follow without being opened.
        c.prepare(shell);
        QStringList actual, expected;
        for (const auto& [item, state] : c.items) {
            actual.append(describe(item, stateOf(window.menuBar(), item)));
            expected.append(describe(item, state));
        }
        EXPECT_EQ(actual, expected);
    }
}

// Cancelling the region selection ends the capture, and both capture items must be enabled again
// without opening a menu.
TEST_F(ShellCommandsTest, TheCaptureItemsComeBackWhenTheCaptureEnds) {
    AppController& app = start();
    open(u"A.vesk"_s);
    VeskMenus menus(app);
    startCapture();
    ASSERT_FALSE(menus.action(u"Capture Text from Screen"_s)->isEnabled());
    regionSelector.answer(std::nullopt);
    EXPECT_TRUE(menus.action(u"Capture Text from Screen"_s)->isEnabled());
    EXPECT_TRUE(menus.action(u"New Item from Clipboard"_s)->isEnabled());
}

// Open Recent lists the newest file first, then a separator and Clear Menu. With no files it holds
// only a disabled Clear Menu.
TEST_F(ShellCommandsTest, OpenRecentListsTheFilesAndClearMenuEmptiesIt) {
    AppController& app = start();
    VeskMenus menus(app);
    QMainWindow window;
    menus.install(&window);
    EXPECT_EQ(openRecentItems(window.menuBar()), QStringList({u"Clear Menu (off)"_s}));
    open(u"A.vesk"_s);
    open(u"B.vesk"_s);
    EXPECT_EQ(openRecentItems(window.menuBar()),
              QStringList({u"B.vesk"_s, u"A.vesk"_s, u"—"_s, u"Clear Menu"_s}));
    findItem(window.menuBar()->actions(), {u"Clear Menu"_s})->trigger();
    EXPECT_TRUE(app.recentFiles().isEmpty());
    EXPECT_EQ(openRecentItems(window.menuBar()), QStringList({u"Clear Menu (off)"_s}));
}

// Two files named Tasks.vesk are told apart by a " — " suffix with their folder in native
// separators. A unique name stays bare.
TEST_F(ShellCommandsTest, OpenRecentTellsFilesOfTheSameNameApartByTheirFolders) {
    AppController& app = start();
    VeskMenus menus(app);
    QMainWindow window;
    menus.install(&window);
    QDir(folder.path()).mkpath(u"Home"_s);
    QDir(folder.path()).mkpath(u"Work"_s);
    open(u"Home/Tasks.vesk"_s);
    open(u"Work/Tasks.vesk"_s);
    open(u"Other.vesk"_s);
    const QString base = QDir::toNativeSeparators(folder.path());
    EXPECT_EQ(openRecentItems(window.menuBar()),
              QStringList({u"Other.vesk"_s, u"Tasks.vesk — "_s + base + u"/Work"_s,
                           u"Tasks.vesk — "_s + base + u"/Home"_s, u"—"_s, u"Clear Menu"_s}));
}

// The first open panel starts at home. After Lists/A.vesk is opened, a new file is suggested as
// Vesk.vesk in its folder. With A closed, the open panel starts in the folder last used, Lists.
TEST_F(ShellCommandsTest, FilePanelsStartInTheFolderOfTheListInFrontElseTheLastOneUsed) {
    AppController& app = start();
    app.openFile();
    EXPECT_EQ(panels.openStartFolders, QStringList({QDir::homePath()}));
    QDir(folder.path()).mkpath(u"Lists"_s);
    panels.nextOpenLocation = file(u"Lists/A.vesk"_s, "A\n---\n---\n");
    app.openFile();
    settle();
    ASSERT_EQ(activeName(), u"A.vesk"_s);
    app.createNewVeskFile();
    EXPECT_EQ(panels.suggestions, QStringList({folder.filePath(u"Lists/Vesk.vesk"_s)}));
    app.closeDocumentWindow(document(u"A.vesk"_s)->id());
    settle();
    app.openFile();
    EXPECT_EQ(panels.openStartFolders.last(), folder.filePath(u"Lists"_s));
}

// Close follows the active window. The short wait lets the window system report that the hidden
// welcome window is no longer active.
TEST_F(ShellCommandsTest, CloseIsEnabledOnlyWhileAWindowIsActive) {
    AppController& app = start();
    VeskMenus menus(app);
    QWidget* welcome = app.welcomeWindowController().window();
    ASSERT_TRUE(welcome);
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome));
    EXPECT_TRUE(menus.action(u"Close"_s)->isEnabled());
    welcome->hide();
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_FALSE(menus.action(u"Close"_s)->isEnabled());
}

// A window with the menu bar, a button and a text field, active, the button focused.
struct MenuWindow {
    // The button and field are created by their member initialisers before this body runs, and the
    // layout and window then own them. The window must become active before the button takes
    // focus, so keys sent to the button go through the window's menu shortcuts.
    explicit MenuWindow(VeskMenus& menus) {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(button);
        layout->addWidget(field);
        window.setCentralWidget(content);
        menus.install(&window);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
    }
    QMainWindow window;
    QPushButton* button = new QPushButton(u"Nothing"_s);
    QLineEdit* field = new QLineEdit;
};

// Shift+N belongs to New Item from Clipboard, and the key is ignored while that item is disabled.
// Plain single keys are left to a focused text field.
TEST_F(ShellCommandsTest, KeysOfDisabledItemsDoNotFireAndTextFieldsKeepTheirKeys) {
    AppController& app = start();
    open(u"A.vesk"_s);
    VeskMenus menus(app);
    MenuWindow w(menus);
    QSignalSpy fromClipboard(menus.action(u"New Item from Clipboard"_s), &QAction::triggered);
    QSignalSpy newItem(menus.action(u"New Item"_s), &QAction::triggered);

    imageClipboard.held = readableImage();
    // A pending image recognition disables the clipboard item.
    app.createTaskFromClipboard(); // recognising: the clipboard item is disabled
    pasteboard.text = u"Buy milk"_s;
    QTest::keyClick(w.button, 'N', Qt::ShiftModifier);
    EXPECT_EQ(fromClipboard.count(), 0);
    // Finishing with no lines ends the recognition with a "No text found" alert. The alert is
    // cleared so the check below sees only the import.
    textRecognizer.finish(0, lines({}));
    alerts.shown.clear();

    QTest::keyClick(w.button, 'N', Qt::ShiftModifier);
    EXPECT_EQ(fromClipboard.count(), 1);
    EXPECT_EQ(contents(u"A.vesk"_s), QByteArray("A\n---\nBuy milk\n---\n"));
    EXPECT_TRUE(alerts.shown.isEmpty());

    // Plain "?": off screen there is no keyboard layout to drop the Shift that types it.
    QTest::keyClick(w.button, '?');
    EXPECT_TRUE(app.keyboardControlsPanelController().isVisible());
    app.toggleKeyboardControls();

    // Single keys belong to a focused text field.
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.field->setFocus();
    QTest::keyClick(w.field, 'N', Qt::ShiftModifier);
    QTest::keyClick(w.field, 'n');
    QTest::keyClick(w.field, '?', Qt::ShiftModifier);
    EXPECT_EQ(w.field->text(), u"Nn?"_s);
    EXPECT_EQ(fromClipboard.count(), 1);
    EXPECT_EQ(newItem.count(), 0);
    EXPECT_FALSE(app.keyboardControlsPanelController().isVisible());
}

// Menus are installed on each document window as it is made. Keys typed into the input row go to
// its draft, and none of the items bound to single keys fires.
TEST_F(ShellCommandsTest, TypingInTheInputRowOfADocumentWindowFiresNoMenuItem) {
    AppController& app = start();
    VeskMenus menus(app);
    QObject::connect(&app, &AppController::documentWindowMade, &menus, &VeskMenus::install);
    open(u"A.vesk"_s, "Read https://example.com\n---\n---\n");
    TabGroupWindow* group = page(u"A.vesk"_s)->tabGroup();
    ASSERT_TRUE(group->menuBar()->actions().size() >= 3) << "the document window has the menus";
    group->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(group));
    SessionController& session = this->session(u"A.vesk"_s);
    session.beginAddingNewItem(QString());
    settle();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && group->isAncestorOf(editor));
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QString& title : {u"New Item"_s, u"New Item from Clipboard"_s, u"Move to Done"_s,
                                 u"Open Link"_s, u"Show Keyboard Controls"_s})
        spies.push_back(std::make_unique<QSignalSpy>(menus.action(title), &QAction::triggered));

    QTest::keyClick(editor, 'n');
    QTest::keyClick(editor, 'N', Qt::ShiftModifier);
    QTest::keyClick(editor, 't');
    QTest::keyClick(editor, ' ');
    QTest::keyClick(editor, 'L', Qt::ShiftModifier);
    QTest::keyClick(editor, '?', Qt::ShiftModifier);
    EXPECT_EQ(session.inputDraft(), u"nNt L?"_s);
    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 0) << spy->signal().constData();
    EXPECT_FALSE(app.keyboardControlsPanelController().isVisible());
}

// Control with Tab or Page Up/Down switches tabs wherever the focus is in the window: the list, an open
// editor, the search field. The Window menu lists them.
TEST_F(ShellCommandsTest, ControlTabAndControlPageKeysSwitchTabsWhereverTheFocusIs) {
    // Three tabs are open and C, opened last, is current. Ctrl+Tab wraps from C to A, Ctrl+Page
    // Down goes on to B, and Ctrl+Shift+Tab goes back to A. Ctrl+Page Up then wraps back to C.
    AppController& app = start();
    VeskMenus menus(app);
    QObject::connect(&app, &AppController::documentWindowMade, &menus, &VeskMenus::install);
    open(u"A.vesk"_s);
    open(u"B.vesk"_s);
    open(u"C.vesk"_s);
    TabGroupWindow* group = page(u"A.vesk"_s)->tabGroup();
    group->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(group));
    EXPECT_TRUE(findItem(group->menuBar()->actions(), {u"Show Next Tab"_s, QKeySequence(u"Ctrl+Tab"_s)}));
    EXPECT_TRUE(
        findItem(group->menuBar()->actions(), {u"Show Previous Tab"_s, QKeySequence(u"Ctrl+Shift+Tab"_s)}));
    const auto current = [&] { return QFileInfo(group->currentPage()->filePath()).fileName(); };
    // Sends the key to whatever widget has focus and settles, then reports the current tab's file.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        settle();
        return current();
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    EXPECT_EQ(current(), u"C.vesk"_s);
    EXPECT_EQ(press(Qt::Key_Tab, ctrl), u"A.vesk"_s);
    EXPECT_EQ(press(Qt::Key_PageDown, ctrl), u"B.vesk"_s);
    EXPECT_EQ(press(Qt::Key_Backtab, ctrl | Qt::ShiftModifier), u"A.vesk"_s);
    EXPECT_EQ(press(Qt::Key_PageUp, ctrl), u"C.vesk"_s);

    // An open editor in C holds the focus, yet Ctrl+Tab still switches tabs and the draft stays
    // empty.
    session(u"C.vesk"_s).beginAddingNewItem(QString());
    settle();
    EXPECT_EQ(press(Qt::Key_Tab, ctrl), u"A.vesk"_s) << "from the open editor";
    page(u"A.vesk"_s)->searchField()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), page(u"A.vesk"_s)->searchField());
    EXPECT_EQ(press(Qt::Key_PageUp, ctrl), u"C.vesk"_s) << "from the search field";
    EXPECT_EQ(session(u"C.vesk"_s).inputDraft(), QString()) << "no key reached the editor's text";
}

// While a text field has focus, the edit items act on it and on the system clipboard, leaving the
// task pasteboard and A.vesk untouched. Once editing ends, Copy copies the selected task to the
// pasteboard.
TEST_F(ShellCommandsTest, WhileTextIsEditedTheEditCommandsActOnTheFocusedField) {
    AppController& app = start();
    open(u"A.vesk"_s, "First\n---\n---\n");
    VeskMenus menus(app);
    MenuWindow w(menus);
    SessionController& session = this->session(u"A.vesk"_s);
    session.beginAddingNewItem(QString());
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.field->setFocus();
    w.field->setText(u"typed"_s);
    pasteboard.text = u"From the task pasteboard"_s;

    menus.action(u"Select All"_s)->trigger();
    EXPECT_EQ(w.field->selectedText(), u"typed"_s);
    menus.action(u"Copy"_s)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"typed"_s);
    EXPECT_EQ(pasteboard.text, u"From the task pasteboard"_s);
    // Moves the cursor to the end without selecting, so the paste appends to "typed".
    w.field->end(false);
    menus.action(u"Paste"_s)->trigger();
    EXPECT_EQ(w.field->text(), u"typedtyped"_s);
    menus.action(u"Undo"_s)->trigger();
    EXPECT_EQ(w.field->text(), u"typed"_s);
    EXPECT_EQ(contents(u"A.vesk"_s), QByteArray("First\n---\n---\n"));

    // Outside text editing the same item copies the selected task.
    session.cancelAddingNewItem();
    session.select(SessionSelection::task(session.workingItemIDs().first()));
    menus.action(u"Copy"_s)->trigger();
    EXPECT_EQ(pasteboard.text, u"First"_s);
}

// Paste follows the clipboard's own change notices, and nothing else reads the clipboard: not a change of
// the list, not a selection step.
TEST_F(ShellCommandsTest, PasteFollowsTheClipboardWithoutReadingItAtEachChange) {
    // Paste is enabled from the clipboard's change notice alone. Copying, pasting, moving the
    // selection and adding an item read the clipboard text only once, at the paste.
    AppController& app = start();
    open(u"A.vesk"_s, "First\n---\n---\n");
    VeskMenus menus(app);
    MenuWindow w(menus);
    SessionController& session = this->session(u"A.vesk"_s);
    session.select(SessionSelection::task(session.workingItemIDs().first()));
    settle();
    EXPECT_FALSE(menus.action(u"Paste"_s)->isEnabled());

    menus.action(u"Copy"_s)->trigger();
    // The emitted signal stands in for the desktop's notice that the clipboard changed.
    emit QGuiApplication::clipboard()->dataChanged(); // as the desktop's clipboard reports the copy
    settle();
    ASSERT_TRUE(menus.action(u"Paste"_s)->isEnabled());
    menus.action(u"Paste"_s)->trigger();
    session.moveSelectionUp();
    session.addInboxItem(u"Typed"_s, std::nullopt);
    settle();
    // The paste duplicated First in the working section, and "Typed" went to the inbox.
    EXPECT_EQ(contents(u"A.vesk"_s), QByteArray("First\nFirst\n---\nTyped\n---\n"));
    EXPECT_EQ(pasteboard.textReads, 1) << "only the paste itself reads the clipboard's text";
}

// Quit asks about each list whose changes are not in its file, as closing its window does, once each;
// Cancel keeps the program running, and lists in their files are not asked about.
TEST(ShellCommands, QuitAsksAboutListsWhoseChangesAreNotInTheirFiles) {
    // A and C are made to hold changes not in their files, and B stays clean. Quit asks about A,
    // then about C, stopping at Cancel, and is confirmed only when every answer gives the changes
    // up.
    const QString question = u"This list has changes that aren’t in its file"_s;
    struct Case {
        const char* name;
        QStringList answers;
        QStringList asked; // the files named, in turn
        bool quits;
    };
    const QList<Case> cases = {
        {"cancelled at the first", {u"Cancel"_s}, {u"A.vesk"_s}, false},
        {"cancelled at the second",
         {u"Close Without Saving"_s, u"Cancel"_s},
         {u"A.vesk"_s, u"C.vesk"_s},
         false},
        {"both given up",
         {u"Close Without Saving"_s, u"Close Without Saving"_s},
         {u"A.vesk"_s, u"C.vesk"_s},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        AppController& app = shell.start();
        VeskMenus menus(app);
        for (const QString& name : {u"A.vesk"_s, u"B.vesk"_s, u"C.vesk"_s})
            shell.open(name);
        // A and C no longer match their files: an outside write met a local edit, and the alert was
        // cancelled.
        for (const QString& name : {u"A.vesk"_s, u"C.vesk"_s}) {
            // An input row is open when the outside write arrives. The sync point then finds a
            // conflict and keeps the local list.
            shell.session(name).beginAddingNewItem(u"Local"_s);
            shell.file(name, "A\nOutside\n---\n---\n");
            shell.document(name)->handleSafeSyncPoint();
            ASSERT_TRUE(shell.document(name)->holdsChangesNotOnDisk());
        }
        shell.alerts.shown.clear();
        shell.alerts.answers = c.answers;
        QSignalSpy quit(&app, &AppController::quitConfirmed);

        menus.action(u"Quit"_s)->trigger();
        QStringList asked;
        for (const Alert& alert : shell.alerts.shown) {
            EXPECT_EQ(alert.message, question);
            // Takes the file name from between the curly quotes of the informative text: "“A.vesk”
            // …" gives "A.vesk".
            asked.append(alert.informativeText.section(u'”', 0, 0).mid(1));
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(quit.size(), c.quits ? 1 : 0);
        // Confirming quit closes none of the three documents.
        EXPECT_EQ(shell.app().orderedDocumentContexts().size(), 3) << "the lists reopen at the next start";
    }

    // With a single list that matches its file, Quit is confirmed at once with no alert.
    Shell shell;
    AppController& app = shell.start();
    VeskMenus menus(app);
    shell.open(u"A.vesk"_s);
    QSignalSpy quit(&app, &AppController::quitConfirmed);
    menus.action(u"Quit"_s)->trigger();
    EXPECT_EQ(quit.size(), 1) << "a list in its file quits without a word";
    EXPECT_TRUE(shell.alerts.shown.isEmpty());
}

// Paste is greyed for clipboard text that makes no task, read as a menu offering it opens; a change of the
// list or of the selection still reads nothing, and a change of the clipboard offers Paste again.
TEST_F(ShellCommandsTest, PasteIsGreyedAsTheMenuOpensWhenTheClipboardsTextMakesNoTask) {
    // For each clipboard text, Paste is enabled before the text is read. Opening the Edit menu
    // reads it once, and the item is then enabled only if the text makes a task. Later list and
    // selection changes read nothing, and a task's context menu reads the changed text again.
    AppController& app = start();
    open(u"A.vesk"_s, "First\n---\n---\n");
    VeskMenus menus(app);
    MenuWindow w(menus);
    SessionController& session = this->session(u"A.vesk"_s);
    QMenu* edit = nullptr;
    // The Edit menu is found by its title with its mnemonic marker.
    for (QAction* title : w.window.menuBar()->actions()) {
        if (title->text() == u"&Edit"_s)
            edit = title->menu();
    }
    ASSERT_TRUE(edit);
    VeskPanelRootView* view = app.orderedDocumentContexts().first().panelController->rootView();
    const QUuid first = session.workingItemIDs().first();
    const QList<std::pair<QString, bool>> cases = {
        {u"   "_s, false}, {u"\nbody"_s, false}, {u" \t\n\n"_s, false}, {u"Buy milk\n"_s, true}};
    for (const auto& [text, offered] : cases) {
        SCOPED_TRACE(text.toStdString());
        // Whitespace, a blank first line, or blank lines alone make no task; "Buy milk\n" does.
        pasteboard.text = text;
        emit QGuiApplication::clipboard()->dataChanged();
        settle();
        const int reads = pasteboard.textReads;
        EXPECT_TRUE(menus.action(u"Paste"_s)->isEnabled()) << "offered from the formats until read";

        edit->popup(w.window.geometry().center());
        EXPECT_EQ(menus.action(u"Paste"_s)->isEnabled(), offered);
        edit->hide();
        session.select(SessionSelection::task(first));
        session.addInboxItem(u"Typed"_s, std::nullopt);
        settle();
        EXPECT_EQ(menus.action(u"Paste"_s)->isEnabled(), offered);
        EXPECT_EQ(pasteboard.textReads, reads + 1) << "read once, as the menu opened";

        // Appending a space changes the clipboard without changing whether it makes a task, so the
        // context menu must read the new text and agree.
        pasteboard.text = text + u" "_s;
        const std::unique_ptr<QMenu> context = view->taskContextMenu(first);
        const QList<QAction*> items = context->actions();
        const auto paste = std::find_if(items.begin(), items.end(),
                                        [](const QAction* item) { return item->text() == u"Paste"_s; });
        ASSERT_NE(paste, items.end());
        EXPECT_EQ((*paste)->isEnabled(), offered) << "the task's menu reads the changed clipboard too";
    }
}

// Where both menus offer a command for the selected task, the context menu of that task shows it as the menu
// bar does: Space's move, Open Link and the clipboard items.
TEST_F(ShellCommandsTest, TheSelectedTasksContextMenuShowsTheSharedCommandsAsTheMenuBarDoes) {
    // The list has a plain Next task, a Next task with a link, a Pending task and a Done task. The
    // Space move, Open Link and the clipboard items must show the same titles and states in the
    // selected task's context menu and in the menu bar.
    AppController& app = start();
    VeskMenus menus(app);
    open(u"A.vesk"_s, "N1\nN2 https://example.com\n---\nP1\n---\nD1\n");
    SessionController& session = this->session(u"A.vesk"_s);
    VeskPanelRootView* view = app.orderedDocumentContexts().first().panelController->rootView();
    struct Case {
        const char* name;
        QString task;
        std::function<void()> prepare;
        QStringList items;
    };
    const QList<Case> cases = {
        {"a Next task",
         u"N1"_s,
         [] {},
         {u"Move to Done"_s, u"Open Link (off)"_s, u"Cut"_s, u"Copy"_s, u"Paste (off)"_s}},
        {"a Next task with a link, text to paste",
         u"N2 https://example.com"_s,
         [&] {
             pasteboard.text = u"Pasted"_s;
             emit QGuiApplication::clipboard()->dataChanged();
         },
         {u"Move to Done"_s, u"Open Link"_s, u"Cut"_s, u"Copy"_s, u"Paste"_s}},
        {"a Done task",
         u"D1"_s,
         [] {},
         {u"Move to Pending"_s, u"Open Link (off)"_s, u"Cut"_s, u"Copy"_s, u"Paste"_s}},
        {"editing blocked",
         u"N2 https://example.com"_s,
         [&] { session.setEditingBlocked(true); },
         {u"Move to Done (off)"_s, u"Open Link"_s, u"Cut (off)"_s, u"Copy"_s, u"Paste (off)"_s}},
    };
    const auto item = [](const QAction* action) {
        return action->text() + (action->isEnabled() ? u""_s : u" (off)"_s);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QUuid id;
        for (TaskSection section : allTaskSections) {
            // Finds the task by its title across all sections; the last match wins.
            for (const QUuid& candidate : session.itemIDs(section))
                id = session.itemsByID().find(candidate)->title == c.task ? candidate : id;
        }
        session.select(SessionSelection::task(id));
        c.prepare();
        settle();
        const auto contextMenu = view->taskContextMenu(id);
        const QList<QAction*> contextItems = contextMenu->actions();
        // The second move is Space's: to Done, or to Pending from Done.
        QStringList fromContextMenu = {item(contextItems[1])};
        QStringList fromMenuBar = {item(menus.action(contextItems[1]->text()))};
        for (const QAction* action : contextItems) {
            if (QAction* barItem = menus.action(action->text());
                barItem && !action->text().startsWith(u"Move"_s)) {
                fromContextMenu.append(item(action));
                fromMenuBar.append(item(barItem));
            }
        }
        EXPECT_EQ(fromContextMenu, c.items);
        EXPECT_EQ(fromMenuBar, c.items);
    }
}

// With a Pending task selected, Move to Pending is absent, so T maps to the single visible Move to
// Next item and fires it once.
TEST_F(ShellCommandsTest, TheTItemMovesTheSelectedTaskByItsKey) {
    AppController& app = start();
    open(u"A.vesk"_s, "A\n---\nP\n---\n");
    VeskMenus menus(app);
    MenuWindow w(menus);
    SessionController& session = this->session(u"A.vesk"_s);
    session.select(SessionSelection::task(session.inboxItemIDs().first()));
    QSignalSpy toNext(menus.action(u"Move to Next"_s), &QAction::triggered);
    QTest::keyClick(w.button, Qt::Key_T);
    EXPECT_EQ(toNext.count(), 1) << "one T item at a time, so its key is not ambiguous";
}

} // namespace
