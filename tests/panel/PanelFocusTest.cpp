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

TEST_F(PanelFocusTest, ANewTabAndAReturningWindowGiveTheKeysToTheList) {
    OpenDocument& work = showTwoTabs();
    EXPECT_EQ(QApplication::focusWidget(), work.panel->rootView());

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

    // Clicked into the search field, away to another program and back: the keys go to the list again.
    QTest::mouseClick(later.panel->panel()->searchField(), Qt::LeftButton);
    EXPECT_TRUE(later.panel->isSearchFieldFocused());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), later.panel->rootView());

    // Switching tabs with h and l keeps the keys in the lists.
    press(Qt::Key_H);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), work.panel->rootView());
    press(Qt::Key_J);
    EXPECT_EQ(selectedTitle(work), "P2");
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

TEST_F(PanelFocusTest, TabAndAltReturnStayInTheEditor) {
    OpenDocument& work = showTwoTabs();
    press(Qt::Key_N);
    settle();
    type("a");
    press(Qt::Key_Tab);
    type("b");
    press(Qt::Key_Return, Qt::AltModifier);
    type("c");
    EXPECT_EQ(work.session().inputDraft(), "a\tb\nc");
    EXPECT_TRUE(qobject_cast<GrowingTextView*>(QApplication::focusWidget()));
    press(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(work.session().isCreatingNewItem());
}

} // namespace
