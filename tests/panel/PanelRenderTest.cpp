/*
 * Drives a whole panel window through the fixture's open and settle helpers and checks the rows
 * its root view lays out: section headers and spacers, the input row, the delayed expansion of the
 * selected task, and that rows remeasured after a step or resize agree with a full relayout.
 * Timing is split in two. The fixture's manual scheduler fires the selection's rest delay on
 * demand, while QTest::qWait lets the height spring run in real time. The last test asserts
 * nothing and only grabs pictures of the window for inspection.
 */
#include "PanelFixture.h"

#include <QTest>

namespace {

class PanelRenderTest : public PanelFixture {
protected:
    // Saves a picture of the window when VESK_RENDER_DIR names a folder, for looking at it.
    static void keep(QWidget* window, const QString& name) {
        // With the variable unset or empty nothing is written, so normal runs leave no files;
        // otherwise the picture is saved as name.png inside that folder.
        const QString folder = qEnvironmentVariable("VESK_RENDER_DIR");
        if (!folder.isEmpty())
            window->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }

    // Only six colour roles are set; every other role keeps the value of a default-constructed
    // palette.
    static QPalette darkPalette() {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(38, 38, 40));
        palette.setColor(QPalette::WindowText, QColor(236, 236, 236));
        palette.setColor(QPalette::Base, QColor(30, 30, 32));
        palette.setColor(QPalette::Text, QColor(236, 236, 236));
        palette.setColor(QPalette::Button, QColor(50, 50, 52));
        palette.setColor(QPalette::ButtonText, QColor(236, 236, 236));
        return palette;
    }

    QList<VeskPanelRootView::LayoutRow> layout(OpenDocument& doc) {
        return layoutRows(doc.panel->rootView());
    }
};

TEST_F(PanelRenderTest, SectionsHaveTheirHeadersSpacersAndTheInputRowFirstInPending) {
    // Each "---" line ends a section, so this text leaves working and completed empty and puts the
    // single task P in inbox.
    OpenDocument& doc = open("Work.vesk", "\n---\nP\n---\n");
    doc.panel->showPanel();
    settle();
    using Kind = VeskPanelRootView::LayoutRow::Kind;
    auto rows = layout(doc);
    QStringList ids;
    for (const auto& row : rows)
        ids.append(row.id());
    // Each empty section gets a spacer under its header, while inbox, which holds a task, gets
    // none; no input row shows before adding begins.
    EXPECT_EQ(ids, QStringList({"section-header-working", "spacer-working", "section-header-inbox",
                                "task-inbox-" + uuidString(idOf(doc, "P")), "section-header-completed",
                                "spacer-completed"}));
    // The first row starts 16 down, below the list's top padding.
    EXPECT_EQ(rows[0].top, 16);
    EXPECT_EQ(rows[1].height, 12);
    EXPECT_EQ(rows[2].height - rows[0].height, 18); // only the first header has no top padding
    // Beginning an empty new item places the input row directly under the inbox header, ahead of
    // P.
    doc.session().beginAddingNewItem("");
    settle();
    rows = layout(doc);
    // Index 3 follows the working header, its spacer and the inbox header; the row's height adds
    // 24 of padding to the editor's text height.
    EXPECT_EQ(rows[3].kind, Kind::input);
    EXPECT_EQ(rows[3].height, 24 + rows[3].textHeight); // the editor's own height, once it reported one
}

TEST_F(PanelRenderTest, TheSelectedRowExpandsAfterItRestsOnIt) {
    // Lines starting with "> " are note lines of the task above, so Call Ana has three lines of
    // text when expanded.
    OpenDocument& doc = open("Work.vesk", "Call Ana\n> bring the lease\n> and the keys\nOther\n---\n---\n");
    doc.panel->showPanel();
    settle();
    VeskPanelRootView* view = doc.panel->rootView();
    const QUuid ana = idOf(doc, "Call Ana");
    // Ana is selected last, so the delay counted below runs from that selection.
    doc.session().select(SessionSelection::task(idOf(doc, "Other")));
    doc.session().select(SessionSelection::task(ana));
    // 139 ms is one short of the rest delay, so nothing expands until the 140th millisecond.
    scheduler.advanceBy(std::chrono::milliseconds(139));
    EXPECT_EQ(view->expandedSelectionTaskID(), std::nullopt);
    scheduler.advanceBy(std::chrono::milliseconds(1));
    EXPECT_EQ(view->expandedSelectionTaskID(), ana);
    QTest::qWait(400); // the height springs open in real time
    const auto rows = layout(doc);
    // rows[1] is Ana under the working header and rows[2] is Other, still one line high; Ana's
    // title and two notes must more than double that.
    EXPECT_GT(rows[1].textHeight, 2 * rows[2].textHeight);
    // Moving the selection to the input collapses Ana at once, with no delay, and its presentation
    // state is no longer visibly expanded.
    doc.session().select(SessionSelection::input());
    EXPECT_EQ(view->expandedSelectionTaskID(), std::nullopt);
    EXPECT_FALSE(view->selectionPresentationStates().value(ana).visibleExpanded);
}

// Steps and resizes remeasure only the rows they change; the rows must stand where a full layout puts them.
TEST_F(PanelRenderTest, StepsAndResizesLeaveTheRowsWhereAFullLayoutPutsThem) {
    const QString longTitle =
        QStringLiteral("Pack ") + QStringLiteral("the winter coats and boots ").repeated(6);
    OpenDocument& doc =
        open("Work.vesk", "Call Ana\n> bring the lease\n> and the keys\n" + longTitle.toUtf8() +
                              "\n---\nP\n> a note\n---\nDone\n> line one\n> line two\n");
    doc.panel->showPanel();
    settle();
    VeskPanelRootView* view = doc.panel->rootView();
    // Reduces each row to top, height and text height, so two layouts compare with one equality.
    const auto geometry = [&] {
        QList<std::array<double, 3>> rows;
        for (const auto& row : layout(doc))
            rows.append({row.top, row.height, row.textHeight});
        return rows;
    };
    const auto laidOutAfresh = [&] {
        QEvent fontChange(QEvent::FontChange); // lays every row out afresh, the fonts read again
        QApplication::sendEvent(view, &fontChange);
        return geometry();
    };
    // idOf is given the trimmed title, which drops the trailing space left by the repeated phrase.
    const QUuid packID = idOf(doc, longTitle.trimmed());
    const auto packTextHeight = [&] {
        for (const auto& row : layout(doc)) {
            if (row.kind == VeskPanelRootView::LayoutRow::Kind::task &&
                row.row->as<RenderedRow::Task>()->id == packID)
                return row.textHeight;
        }
        // Returns 0 when no task row carries packID.
        return 0.0;
    };
    doc.session().select(SessionSelection::none());
    // Starting from no selection, seven steps walk down and up through the tasks. After each step,
    // 300 ms of scheduler time passes the rest delay and the real wait lets the spring finish, so
    // the stepped layout is compared only once the expanded row has settled.
    for (const bool down : {true, false, true, true, true, true, false}) {
        down ? doc.session().moveSelectionDown() : doc.session().moveSelectionUp();
        scheduler.advanceBy(std::chrono::milliseconds(300));
        QTest::qWait(400); // the height springs open in real time
        ASSERT_TRUE(view->expandedSelectionTaskID());
        const auto stepped = geometry();
        // The failure message names the selected task, so a mismatch shows which step broke.
        EXPECT_EQ(stepped, laidOutAfresh()) << doc.session().selection().taskID()->toString().toStdString();
    }
    doc.session().select(SessionSelection::task(packID));
    scheduler.advanceBy(std::chrono::milliseconds(300));
    QTest::qWait(400);
    ASSERT_EQ(view->expandedSelectionTaskID(), packID);
    const double wideHeight = packTextHeight();
    // Halving the width wraps the long title onto more lines, so its text height must grow, and
    // the remeasured rows must still match a fresh layout.
    view->resize(view->width() / 2, view->height());
    EXPECT_GT(packTextHeight(), wideHeight);
    const auto narrowed = geometry();
    EXPECT_EQ(narrowed, laidOutAfresh());
}

TEST_F(PanelRenderTest, RendersLightAndDarkActiveAndInactive) {
    const char* contents =
        "Call Ana\n> bring the lease\n> and the keys\nReview [the plan](https://example.com/plan) today\n"
        "---\nBuy milk\nWater plants\n---\nFile taxes\n";
    OpenDocument& work = open("Work.vesk", contents);
    work.panel->showPanel();
    settle();
    // Pictures are grabbed from the tab group window that holds the panel, not from the root view
    // alone.
    TabGroupWindow* window = work.panel->panel()->tabGroup();
    work.session().select(SessionSelection::task(idOf(work, "Call Ana")));
    scheduler.advanceBy(std::chrono::milliseconds(200));
    QTest::qWait(400);
    // Each switch between active and inactive is followed by settle, so the picture shows the
    // repainted state.
    work.panel->windowState().setActive(true);
    settle();
    keep(window, "light-active");
    work.panel->windowState().setActive(false);
    settle();
    keep(window, "light-inactive");
    // The application palette is saved here and restored at the end, so later tests see the
    // original colours.
    const QPalette original = QApplication::palette();
    QApplication::setPalette(darkPalette());
    work.panel->windowState().setActive(true);
    work.session().beginAddingNewItem("");
    settle();
    keep(window, "dark-input");
    // Cancelling the input before selecting File taxes keeps the input row out of the last
    // picture.
    work.session().cancelAddingNewItem();
    work.session().select(SessionSelection::task(idOf(work, "File taxes")));
    settle();
    keep(window, "dark-done-selected");
    QApplication::setPalette(original);
}

} // namespace
