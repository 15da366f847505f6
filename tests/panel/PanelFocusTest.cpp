// The keyboard road as a person takes it: every key goes to whatever the active window has focused, so a
// focus lost or put in the wrong place shows up as a key that does nothing or does the wrong thing.
#include "PanelFixture.h"
#include "panel/GrowingTextView.h"

#include <QLineEdit>
#include <QTest>

namespace {

class PanelFocusTest : public PanelFixture {
protected:
    // Two documents as tabs of one window; "Work" is in front with "P1" selected.
    OpenDocument& showTwoTabs() {
        OpenDocument& home = open("Home.vesk", "H1\n---\n---\n");
        OpenDocument& work = open("Work.vesk", "N1\nN2\n---\nP1\nP2\n---\nD1\n");
        home.panel->showPanel();
        work.panel->showPanel();
        settle();
        window = work.panel->panel()->window();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        work.session().select(SessionSelection::task(idOf(work, "P1")));
        settle();
        return work;
    }

    // A key as the window system delivers it: to the focused widget of the active window, else the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
    void type(const QString& text) {
        for (QChar c : text)
            QTest::keyClick(window->windowHandle(), c.toLatin1());
    }

    QString selectedTitle(OpenDocument& doc) {
        const auto id = doc.session().selection().taskID();
        return id ? doc.session().itemsByID().find(*id)->title : QString("<not a task>");
    }

    QWidget* window = nullptr;
};

TEST_F(PanelFocusTest, KeysActAfterEveryWayAnEditorCloses) {
    struct Closing {
        const char* name;
        std::function<void(OpenDocument&)> close;
    };
    const QList<Closing> closings = {
        {"a task added",
         [this](OpenDocument&) { press(Qt::Key_N), settle(), type("new"), press(Qt::Key_Return); }},
        {"the input row cancelled",
         [this](OpenDocument&) { press(Qt::Key_N), settle(), press(Qt::Key_Escape); }},
        {"an edit committed",
         [this](OpenDocument&) { press(Qt::Key_Return), settle(), press(Qt::Key_Return); }},
        {"an edit cancelled",
         [this](OpenDocument&) { press(Qt::Key_Return), settle(), press(Qt::Key_Escape); }},
        {"a reload dropped an edit",
         [this](OpenDocument& d) {
             press(Qt::Key_Return), settle();
             QFile file(folder.filePath("Work.vesk"));
             file.open(QIODevice::WriteOnly);
             file.write("N1\nN2\n---\nP1\nP2\nOutside\n---\nD1\n");
             file.close();
             settle();
             alerts.answers = {"Reload from Disk"};
             d.document->handleSafeSyncPoint();
             EXPECT_FALSE(d.session().inlineEditState());
         }},
    };
    struct Key {
        const char* name;
        Qt::Key key;
        std::function<void(OpenDocument&, qsizetype tasksBefore)> check;
    };
    const QList<Key> keys = {
        {"j", Qt::Key_J, [this](OpenDocument& d, qsizetype) { EXPECT_EQ(selectedTitle(d), "P2"); }},
        {"Up", Qt::Key_Up, [this](OpenDocument& d, qsizetype) { EXPECT_NE(selectedTitle(d), "P1"); }},
        {"Return", Qt::Key_Return,
         [](OpenDocument& d, qsizetype) { EXPECT_TRUE(d.session().inlineEditState()); }},
        {"Delete", Qt::Key_Delete,
         [this](OpenDocument& d, qsizetype before) {
             EXPECT_EQ(d.session().itemsByID().size(), before - 1);
             EXPECT_FALSE(read(folder.filePath("Work.vesk")).contains("P1"));
         }},
        {"h", Qt::Key_H,
         [this](OpenDocument& d, qsizetype) {
             EXPECT_NE(static_cast<TabGroupWindow*>(window)->currentPage(), d.panel->panel());
         }},
    };
    for (const Closing& closing : closings) {
        for (const Key& key : keys) {
            SCOPED_TRACE(std::string(closing.name) + ", then " + key.name);
            OpenDocument& work = showTwoTabs();
            closing.close(work);
            settle();
            work.session().select(SessionSelection::task(idOf(work, "P1")));
            const qsizetype before = work.session().itemsByID().size();
            press(key.key);
            settle();
            key.check(work, before);
            TearDown();
        }
    }
}

TEST_F(PanelFocusTest, APageShownAgainGivesTheKeysBackWhereTheyWere) {
    OpenDocument& work = showTwoTabs();
    EXPECT_EQ(QApplication::focusWidget(), work.panel->rootView());
    const auto awayAndBack = [this] {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        settle();
    };

    // A third file opened into the window: its first key is a command, not a filter.
    OpenDocument& later = open("Later.vesk", "L1\n---\nL2\n---\n");
    later.panel->showPanel();
    settle();
    press(Qt::Key_N);
    settle();
    EXPECT_TRUE(later.session().isCreatingNewItem());
    EXPECT_EQ(later.panel->panel()->searchField()->text(), "");
    press(Qt::Key_Escape);
    settle();
    awayAndBack();
    EXPECT_EQ(QApplication::focusWidget(), later.panel->rootView());

    // Typing into the search field, away to another program and back, and to another tab and back: every
    // key still goes to the field.
    QTest::mouseClick(later.panel->panel()->searchField(), Qt::LeftButton);
    type("l");
    awayAndBack();
    type("2");
    auto* group = static_cast<TabGroupWindow*>(window);
    group->selectPreviousTab();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), work.panel->rootView());
    press(Qt::Key_J);
    EXPECT_EQ(selectedTitle(work), "P2");
    group->selectNextTab();
    settle();
    press(Qt::Key_Backspace);
    press(Qt::Key_Space);
    EXPECT_EQ(later.panel->panel()->searchField()->text(), "l ");
    EXPECT_EQ(later.session().itemsByID().size(), 2);
    EXPECT_TRUE(read(folder.filePath("Later.vesk")).contains("L2"));
}

TEST_F(PanelFocusTest, KeysTypedBeforeTheEditorTookTheFocusReachItInOrder) {
    OpenDocument& work = showTwoTabs();
    // No turn of the event loop between the keys: the editor is not even laid out when they arrive.
    press(Qt::Key_N);
    type("pay");
    press(Qt::Key_Return);
    press(Qt::Key_N);
    type("rent");
    press(Qt::Key_Return);
    settle();
    const QByteArray file = read(folder.filePath("Work.vesk"));
    EXPECT_TRUE(file.contains("rent\npay\nP1")) << file.toStdString();
    EXPECT_EQ(QApplication::focusWidget(), work.panel->rootView());
}

TEST_F(PanelFocusTest, TabShiftTabAndAltReturnStayInTheEditor) {
    OpenDocument& work = showTwoTabs();
    press(Qt::Key_N);
    settle();
    type("a");
    press(Qt::Key_Tab);
    type("b");
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(qobject_cast<GrowingTextView*>(QApplication::focusWidget()));
    press(Qt::Key_Return, Qt::AltModifier);
    type("c");
    EXPECT_EQ(work.session().inputDraft(), "a\tb\nc");
    EXPECT_TRUE(qobject_cast<GrowingTextView*>(QApplication::focusWidget()));
    press(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(work.session().isCreatingNewItem());
}

// An input row left open while a task was clicked still covers its row with its editor: a click there selects
// the row, and the keys typed next are the new task's, not the list's nor those of another task's edit.
TEST_F(PanelFocusTest, AClickOnAnOpenInputRowThatIsNotSelectedGivesItTheKeys) {
    for (const bool withEditOpen : {false, true}) {
        SCOPED_TRACE(withEditOpen ? "with P2 being edited" : "with P1 selected");
        OpenDocument& work = showTwoTabs();
        VeskPanelRootView* view = work.panel->rootView();
        press(Qt::Key_N);
        settle();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOnRow(work, "P1"));
        if (withEditOpen)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, pointOnRow(work, "P2"));
        settle();
        ASSERT_NE(work.session().selection(), SessionSelection::input());
        QTest::mouseClick(view->inputEditor()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        settle();
        EXPECT_EQ(work.session().selection(), SessionSelection::input());
        type("Buy bread");
        press(Qt::Key_Backspace);
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(read(folder.filePath("Work.vesk")), "N1\nN2\n---\nBuy brea\nP1\nP2\n---\nD1");
        TearDown();
    }
}

// With the search field focused every key goes to the field, whatever row its keys or its filter select, and
// whatever editor is open; Escape then gives the keys back to the open editor.
TEST_F(PanelFocusTest, AnOpenEditorLeavesTheSearchFieldItsKeys) {
    struct Case {
        const char* name;
        std::function<void(OpenDocument&)> focusTheField;
    };
    const QList<Case> cases = {
        {"Down reaching the input row",
         [this](OpenDocument& d) {
             d.session().select(SessionSelection::task(idOf(d, "N2")));
             press(Qt::Key_F, Qt::ControlModifier);
             press(Qt::Key_Down);
             settle();
             EXPECT_EQ(d.session().selection(), SessionSelection::input());
         }},
        {"a filter leaving only the input row",
         [this](OpenDocument& d) {
             d.session().select(SessionSelection::task(idOf(d, "P1")));
             press(Qt::Key_F, Qt::ControlModifier);
             type("zz");
             settle();
             EXPECT_EQ(d.session().selection(), SessionSelection::input());
         }},
        {"Ctrl+F while a task is typed", [this](OpenDocument&) { press(Qt::Key_F, Qt::ControlModifier); }},
        {"Ctrl+F while a task is edited",
         [this](OpenDocument& d) {
             press(Qt::Key_Escape);
             d.session().select(SessionSelection::task(idOf(d, "P1")));
             press(Qt::Key_Return);
             settle();
             press(Qt::Key_F, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDocument& work = showTwoTabs();
        QLineEdit* field = work.panel->panel()->searchField();
        const auto draft = [&work] {
            const auto& edit = work.session().inlineEditState();
            return edit ? edit->draftText : work.session().inputDraft();
        };
        press(Qt::Key_N);
        settle();
        c.focusTheField(work);
        const QString draftBefore = draft();
        type("ab");
        settle();
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_TRUE(field->text().endsWith("ab")) << field->text().toStdString();
        EXPECT_EQ(draft(), draftBefore);
        press(Qt::Key_Escape);
        settle();
        type("c");
        EXPECT_EQ(field->text(), "");
        EXPECT_EQ(draft(), draftBefore + "c");
        TearDown();
    }
}

// An editor growing past the bottom of the list takes the list with it, and so does a caret moved out of
// view.
TEST_F(PanelFocusTest, TheCaretOfAGrowingEditorStaysInView) {
    OpenDocument& work = showTwoTabs();
    VeskPanelRootView* view = work.panel->rootView();
    work.session().select(SessionSelection::task(idOf(work, "D1")));
    press(Qt::Key_Return);
    settle();
    const auto caretInView = [view] {
        auto* editor = qobject_cast<GrowingTextView*>(QApplication::focusWidget());
        if (!editor)
            return false;
        const QRect caret = editor->cursorRect();
        const QRect inList(editor->viewport()->mapTo(view->viewport(), caret.topLeft()), caret.size());
        return view->viewport()->rect().contains(inList);
    };
    for (int line = 0; line < 30; ++line) {
        press(Qt::Key_Return, Qt::ShiftModifier);
        type("x");
        settle();
        ASSERT_TRUE(caretInView()) << "line " << line;
    }
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    for (int line = 0; line < 30; ++line)
        press(Qt::Key_Up);
    settle();
    EXPECT_TRUE(caretInView());
}

} // namespace
