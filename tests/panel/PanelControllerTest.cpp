/*
 * Tests the panel controller through PanelFixture, which opens .vesk documents in a folder, keeps
 * their settings and lets events settle. Each shown panel becomes a tab of a group window, whose
 * title, size and tab bar follow the front document. Frames live in the settings under
 * "VeskPanel": a first show uses the default frame, later shows restore the stored one, and only a
 * size the user gives replaces it. Tab order is changed through any controller of the group and
 * reported once per real change, and the search field drives the session's filter and selection.
 */
#include "PanelFixture.h"

#include <QDataStream>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

class PanelControllerTest : public PanelFixture {};

TEST_F(PanelControllerTest, TitleCountAndTabFollowTheDocument) {
    // The one task before the first "---" is in the working section, which the subtitle counts as
    // "1 next".
    OpenDocument& doc = open("a.b.vesk", "One\n---\n---\n");
    doc.panel->showPanel();
    DocumentWindow* page = doc.panel->panel();
    // Only the last ".vesk" is dropped, so "a.b.vesk" keeps its inner dot and becomes "a.b".
    EXPECT_EQ(page->title(), "a.b");
    EXPECT_EQ(page->subtitle(), "1 next");
    EXPECT_EQ(page->filePath(), folder.filePath("a.b.vesk"));
    // The group window joins title and subtitle with an em dash.
    EXPECT_EQ(page->tabGroup()->windowTitle(), "a.b — 1 next");
    doc.session().select(SessionSelection::task(doc.session().itemIDs(TaskSection::working).first()));
    doc.session().deleteSelectedItem();
    EXPECT_EQ(page->subtitle(), "0 next");
    EXPECT_EQ(VeskPanelController::itemCountLabel(0), "0 next");
}

TEST_F(PanelControllerTest, TitleIsTheFileNameWithoutItsVeskExtension) {
    // The extension is matched in any case ("Home.VESK" gives "Home") and only at the very end
    // ("Work.vesk~" and "Archive.vesk.bak" stay whole), and a name that is nothing but ".vesk"
    // keeps it.
    const std::pair<QString, QString> cases[] = {{"Work.vesk", "Work"},
                                                 {".vesk", ".vesk"},
                                                 {".hidden.vesk", ".hidden"},
                                                 {"Home.VESK", "Home"},
                                                 {"Work.vesk~", "Work.vesk~"},
                                                 {"Notes.txt", "Notes.txt"},
                                                 {"Archive.vesk.bak", "Archive.vesk.bak"}};
    for (const auto& [name, title] : cases) {
        // Empty sections between the separators give a document with no tasks, hence " — 0 next".
        OpenDocument& doc = open(name, "\n---\n\n---\n");
        doc.panel->showPanel();
        EXPECT_EQ(doc.panel->panel()->title(), title) << name.toStdString();
        EXPECT_EQ(doc.panel->panel()->tabGroup()->windowTitle(), title + " — 0 next");
    }
}

TEST_F(PanelControllerTest, FirstShowUsesTheDefaultFrameAndLaterGroupsRestoreTheSavedOne) {
    OpenDocument& first = open("First.vesk", "\n---\n\n---\n");
    first.panel->showPanel();
    TabGroupWindow* window = first.panel->panel()->tabGroup();
    EXPECT_FALSE(first.panel->didRestoreSavedFrame());
    // The default frame of 490 by 610 is also the least the window may be.
    EXPECT_EQ(window->size(), QSize(490, 610));
    EXPECT_EQ(window->minimumSize(), QSize(490, 610));
    // The size given here is stored by the time the panel is closed and events settle, and the
    // next group opens with it.
    window->resize(700, 720);
    first.panel->closePanel();
    settle();

    OpenDocument& second = open("Second.vesk", "\n---\n\n---\n");
    second.panel->showPanel();
    EXPECT_TRUE(second.panel->didRestoreSavedFrame());
    EXPECT_EQ(second.panel->panel()->tabGroup()->size(), QSize(700, 720));
}

// Stored on this screen or on one twice as wide (as a large monitor left for a laptop's own screen), a frame
// too large for the screen is shrunk into it, and the stored frame stays for a screen where it fits until the
// person resizes the window.
TEST_F(PanelControllerTest, AStoredFrameTooLargeForTheScreenIsShownInsideItAndKeptForALargerOne) {
    // 300 by 200 off the area's corner and 200 wider and 300 taller than the area, this frame
    // cannot fit the screen anywhere.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget larger;
    larger.setGeometry(QRect(area.topLeft() + QPoint(300, 200), area.size() + QSize(200, 300)));
    const QByteArray storedHere = larger.saveGeometry();
    // What saveGeometry() writes after its version, two rectangles, the screen's number and two flags: the
    // width of the screen it was stored on.
    QByteArray storedOnAWiderScreen = storedHere;
    {
        // Opened ReadWrite and sought into, the stream writes over bytes in place; the size check
        // below makes sure it did not add any.
        QDataStream patch(&storedOnAWiderScreen, QIODevice::ReadWrite);
        patch.device()->seek(46);
        patch << qint32(2 * QGuiApplication::primaryScreen()->geometry().width());
    }
    ASSERT_EQ(storedOnAWiderScreen.size(), storedHere.size());
    for (const auto& [where, stored] : {std::pair{"stored on this screen", storedHere},
                                        std::pair{"stored on a wider one", storedOnAWiderScreen}}) {
        SCOPED_TRACE(where);
        // The frame is stored before the document opens, so showing its panel finds it.
        settings.setValue("VeskPanel", stored);
        OpenDocument& doc = open("Work.vesk", "\n---\n\n---\n");
        doc.panel->showPanel();
        TabGroupWindow* window = doc.panel->panel()->tabGroup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(doc.panel->didRestoreSavedFrame());
        // The frame is shrunk into the area yet stays wider than the area less 100, so it is cut
        // only where it overflows.
        EXPECT_TRUE(area.contains(window->frameGeometry()));
        EXPECT_GT(window->width(), area.width() - 100) << "shrunk only as far as the screen needs";
        // Moving is not resizing: the stored frame, not the shrunk one shown, stays in the
        // settings.
        window->move(window->pos() - QPoint(10, 0));
        settle();
        EXPECT_EQ(settings.value("VeskPanel").toByteArray(), stored);

        // A resize replaces the stored frame, and the panel is closed so the next case opens a
        // fresh group.
        window->resize(600, 500);
        settle();
        EXPECT_NE(settings.value("VeskPanel").toByteArray(), stored) << "a size the user gives is stored";
        doc.panel->closePanel();
        settle();
    }
}

// The controller never lets its window close: closing the tab group emits closeRequested once and
// the window stays visible.
TEST_F(PanelControllerTest, CloseRequestsAreAnsweredByTheDocumentNeverByClosing) {
    OpenDocument& doc = open("Work.vesk", "\n---\n\n---\n");
    doc.panel->showPanel();
    EXPECT_FALSE(doc.panel->windowShouldClose());
    int requests = 0;
    QObject::connect(doc.panel.get(), &VeskPanelController::closeRequested, [&] { ++requests; });
    doc.panel->panel()->tabGroup()->close();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(doc.panel->panel()->tabGroup()->isVisible());
}

TEST_F(PanelControllerTest, NewWindowsJoinTheFrontGroupAndTabsCanBeReordered) {
    OpenDocument& a = open("A.vesk", "\n---\n\n---\n");
    OpenDocument& b = open("B.vesk", "\n---\n\n---\n");
    OpenDocument& c = open("C.vesk", "\n---\n\n---\n");
    for (OpenDocument* doc : {&a, &b, &c})
        doc->panel->showPanel();
    // All three panels share one group, so the display order can be read from any of them, here
    // A's.
    const auto order = [&] {
        QStringList titles;
        for (DocumentWindow* page : a.panel->tabbedWindowsInDisplayOrder())
            titles.append(page->title());
        return titles;
    };
    EXPECT_EQ(order(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(a.panel->tabGroupIdentity(), c.panel->tabGroupIdentity());

    int changes = 0;
    QObject::connect(a.panel.get(), &VeskPanelController::tabOrderChanged, [&] { ++changes; });
    // An index below zero puts C first and one past the end puts it last, each move giving one
    // tabOrderChanged; moving A to index 0, where it already is, gives none.
    a.panel->insertTabbedWindow(*c.panel, -3);
    EXPECT_EQ(order(), QStringList({"C", "A", "B"}));
    a.panel->insertTabbedWindow(*c.panel, 99);
    EXPECT_EQ(order(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(changes, 2);
    a.panel->insertTabbedWindow(*a.panel, 0);
    EXPECT_EQ(changes, 2);

    OpenDocument& hidden = open("Never shown.vesk", "\n---\n\n---\n");
    // The order follows the list and skips a panel never shown; a list holding only that panel
    // changes nothing and reports nothing.
    a.panel->normalizeTabbedWindowOrder({c.panel.get(), hidden.panel.get(), b.panel.get(), a.panel.get()});
    EXPECT_EQ(order(), QStringList({"C", "B", "A"}));
    EXPECT_EQ(changes, 3);
    a.panel->normalizeTabbedWindowOrder({hidden.panel.get()});
    EXPECT_EQ(changes, 3);
}

// Six tabs in a window of the default width: each shows a readable part of its name, its middle elided, and
// the tabs that do not fit are a scroll button away; the tool tip has the whole name and its folder.
TEST_F(PanelControllerTest, TabsKeepAReadablePartOfTheirNamesAndScrollWhenTheyNoLongerFit) {
    const QStringList names = {"Household chores", "Work",          "Shopping list",
                               "Garden",           "Holiday plans", "Reading list"};
    for (const QString& name : names)
        open(name + ".vesk", "\n---\n\n---\n").panel->showPanel();
    // Every panel joined the first document's group, which keeps the default width of 490.
    TabGroupWindow* window = documents.front().panel->panel()->tabGroup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_EQ(window->width(), 490);
    auto* bar = window->findChild<QTabBar*>();
    ASSERT_EQ(bar->count(), names.size());
    const QFontMetrics metrics(bar->font());
    for (int tab = 0; tab < bar->count(); ++tab) {
        const QString& name = names[tab];
        SCOPED_TRACE(name.toStdString());
        // Room beside its close button for the first and last four letters of its name around an ellipsis.
        const QString readable = name.size() <= 8 ? name : name.left(4) + u'…' + name.right(4);
        // The room for the name is the tab's width less its close button's.
        EXPECT_GE(bar->tabRect(tab).width() - bar->tabButton(tab, QTabBar::RightSide)->width(),
                  metrics.horizontalAdvance(readable));
        // The tool tip is the file's full path in the fixture's folder.
        EXPECT_EQ(bar->tabToolTip(tab), folder.filePath(name + ".vesk"));
    }
    // The tab bar's scroll buttons are its QToolButton children; one of them being visible means
    // some tabs are scrolled out of view.
    const auto scrollButtons = bar->findChildren<QToolButton*>();
    EXPECT_TRUE(std::any_of(scrollButtons.begin(), scrollButtons.end(), [](const QToolButton* button) {
        return button->isVisible();
    })) << "six readable tabs do not fit 490 pixels";
}

TEST_F(PanelControllerTest, SearchFieldFiltersAndItsKeysMoveTheSelectionOrLeave) {
    // All three titles contain an "a", so typing it keeps every task and selects the first, Alpha.
    OpenDocument& doc = open("Work.vesk", "Alpha\nBeta\nGamma\n---\n---\n");
    doc.panel->showPanel();
    settle();
    QLineEdit* field = doc.panel->panel()->searchField();
    doc.panel->focusSearchField();
    QTest::keyClicks(field, "a");
    EXPECT_EQ(doc.session().filterQuery(), "a");
    EXPECT_EQ(doc.session().selection(), SessionSelection::task(idOf(doc, "Alpha")));
    // Down moves the selection to the next match while the caret stays in the field.
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(doc.session().selection(), SessionSelection::task(idOf(doc, "Beta")));
    EXPECT_TRUE(doc.panel->isSearchFieldFocused());
    // Escape empties both the session's filter and the field, and after events settle focus has
    // left the field.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(doc.session().filterQuery(), "");
    EXPECT_EQ(field->text(), "");
    settle();
    EXPECT_FALSE(doc.panel->isSearchFieldFocused());

    doc.session().setFilterQuery("Gam");
    EXPECT_EQ(field->text(), "Gam"); // an unfocused field shows the session's filter
}

TEST_F(PanelControllerTest, FocusingTheSearchFieldPutsTheCaretAfterAnEmoji) {
    OpenDocument& doc = open("Work.vesk", "\n---\n\n---\n");
    doc.panel->showPanel();
    QLineEdit* field = doc.panel->panel()->searchField();
    // The emoji is two UTF-16 units, so "tea 🍵" has a size of 6 and a caret at 6 lies after the
    // whole emoji rather than between its halves.
    field->setText(QString::fromUtf8("tea 🍵"));
    field->setCursorPosition(0);
    doc.panel->focusSearchField();
    settle();
    EXPECT_EQ(field->cursorPosition(), field->text().size());
}

} // namespace
