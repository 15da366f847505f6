// Where the list's rows stand, measured with the application's fonts and no widget.
#include "panel/PanelRowLayout.h"

#include "panel/PanelGeometry.h"
#include "panel/PanelStyle.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace PanelGeometry;
using Kind = PanelRowLayout::Row::Kind;

class PanelRowLayoutTest : public ::testing::Test {
protected:
    PanelRowLayoutTest() { layout.setWidth(490); }

    static RenderedRow task(const QUuid& id, TaskSection section, const QString& title,
                            std::optional<QString> note = std::nullopt) {
        return RenderedRow::Task{id, section, section == TaskSection::completed, title, note};
    }

    // How the view shows the tasks: the one expanded, heights mid-animation, the one edited and its editor's
    // height.
    using States = QHash<QUuid, PanelRowLayout::SelectionPresentationState>;
    static PanelRowLayout::Presentation shown(std::optional<QUuid> expanded, States states = {},
                                              std::optional<QUuid> edited = std::nullopt,
                                              QHash<QUuid, double> editorHeights = {}) {
        return {std::nullopt, 0, edited, editorHeights, expanded, states};
    }

    const PanelRowLayout::Row& rowOf(const QUuid& id) const {
        for (const auto& row : layout.rows()) {
            if (const auto* t = row.row ? row.row->as<RenderedRow::Task>() : nullptr; t && t->id == id)
                return row;
        }
        throw std::out_of_range("no row");
    }

    QList<std::array<double, 3>> geometry() const {
        QList<std::array<double, 3>> rows;
        for (const auto& row : layout.rows())
            rows.append({row.top, row.height, row.textHeight});
        return rows;
    }

    const QUuid ana = QUuid::createUuid(), other = QUuid::createUuid(), pending = QUuid::createUuid();
    const QList<RenderedRow> rendered = {
        task(ana, TaskSection::working, "Call Ana about the lease before the end of the month",
             "bring the lease\nand the keys"),
        task(other, TaskSection::working, "Other"),
        task(pending, TaskSection::inbox, "Pending"),
    };
    PanelRowLayout layout;
};

TEST_F(PanelRowLayoutTest, SectionsStackFromTheTopEachUnderItsHeader) {
    layout.layOut(rendered, {QStringLiteral("new"), 30, std::nullopt, {}, std::nullopt, {}}, {});
    QList<Kind> kinds;
    for (const auto& row : layout.rows())
        kinds.append(row.kind);
    EXPECT_EQ(kinds, (QList<Kind>{Kind::header, Kind::task, Kind::task, Kind::header, Kind::input, Kind::task,
                                  Kind::header}));
    double y = listVerticalPadding;
    for (const auto& row : layout.rows()) {
        EXPECT_EQ(row.top, y) << row.id().toStdString();
        y += row.height;
    }
    EXPECT_EQ(layout.contentHeight(), y + listVerticalPadding);
    EXPECT_EQ(layout.rows()[4].height, 2 * rowPadding + 30);
    EXPECT_EQ(rowOf(other).height,
              2 * rowPadding + PanelStyle::lineHeight(PanelStyle::taskFont(TaskSection::working)));
}

// An open editor's height wins over a height mid-animation, which wins over the expanded selection's whole
// text; any other row shows one line.
TEST_F(PanelRowLayoutTest, EditorsAnimationsAndTheExpandedSelectionSetATasksTextHeight) {
    const double line = PanelStyle::lineHeight(PanelStyle::taskFont(TaskSection::working));
    const double whole = layout.expandedTextHeight(rendered[0].as<RenderedRow::Task>()->title,
                                                   rendered[0].as<RenderedRow::Task>()->note, rendered[0]);
    ASSERT_GT(whole, 2 * line);
    struct Case {
        const char* name;
        PanelRowLayout::Presentation presentation;
        double expected;
    };
    const Case cases[] = {
        {"collapsed", shown(std::nullopt), line},
        {"expanded", shown(ana), whole},
        {"springing open", shown(ana, {{ana, {true, 33.0}}}), 33},
        {"edited", shown(ana, {{ana, {true, 33.0}}}, ana, {{ana, 57.0}}), 57},
    };
    for (const Case& c : cases) {
        layout.layOut(rendered, c.presentation, {});
        EXPECT_EQ(rowOf(ana).textHeight, c.expected) << c.name;
        EXPECT_EQ(rowOf(other).textHeight, line) << c.name;
    }
}

TEST_F(PanelRowLayoutTest, RemeasuringTheRowsThatChangedGivesAFullLayout) {
    layout.layOut(rendered, {}, {});
    const PanelRowLayout::Presentation steps[] = {
        shown(ana),
        shown(other),
        shown(other, {{other, {true, 41.5}}}),
    };
    std::optional<QUuid> previous;
    for (const auto& presentation : steps) {
        QSet<QUuid> changed = {*presentation.expandedTaskID};
        if (previous)
            changed.insert(*previous);
        previous = presentation.expandedTaskID;
        layout.remeasure(changed, presentation);
        const auto stepped = geometry();
        const double steppedHeight = layout.contentHeight();
        layout.layOut(rendered, presentation, {});
        EXPECT_EQ(stepped, geometry());
        EXPECT_EQ(steppedHeight, layout.contentHeight());
    }
}

TEST_F(PanelRowLayoutTest, PointsFindTheirRowAndOnlyTaskRowsAreDropTargets) {
    layout.layOut(rendered, {}, {});
    const auto& rows = layout.rows();
    const PanelRowLayout::Row& row = rowOf(other);
    const qsizetype index = &row - rows.data();
    EXPECT_EQ(layout.indexAt(row.top), index);
    EXPECT_EQ(layout.indexAt(row.top + row.height), index + 1);
    EXPECT_EQ(layout.indexAt(listVerticalPadding / 2), std::nullopt);
    EXPECT_EQ(layout.indexAt(layout.contentHeight() - 1), std::nullopt);

    const auto target = layout.dropTargetAt(row.top + 5);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->id, other);
    EXPECT_EQ(target->section, TaskSection::working);
    EXPECT_EQ(target->rowHeight, row.height);
    EXPECT_EQ(target->yInRow, 5);
    EXPECT_EQ(layout.dropTargetAt(rows[0].top + 1), std::nullopt) << "a header";

    EXPECT_EQ(layout.rowRect(row.id()),
              QRectF(listSidePadding, row.top, 490 - 2 * listSidePadding, row.height));
    EXPECT_EQ(layout.rowRect(QStringLiteral("missing")), std::nullopt);
}

// The shell of a completed task shrinks where its task stood while the task's new row grows in.
TEST_F(PanelRowLayoutTest, ACompletionTransitionShrinksTheShellInPlaceAndGrowsTheArrivingRow) {
    const QUuid done = QUuid::createUuid();
    const CompletionShellState shell{done, TaskSection::working, "Done now", {}, true};
    QList<RenderedRow> rows = rendered;
    rows.append(task(done, TaskSection::completed, "Done now"));
    const PanelRowLayout::Row leaving{Kind::shell, TaskSection::working, nullptr, 0, 0, 20};
    const PanelRowLayout::CompletionTransition transition{done, leaving, shell, 1, 0.25};
    layout.layOut(rows, {}, transition);
    const auto& laidOut = layout.rows();
    ASSERT_EQ(laidOut[2].kind, Kind::shell);
    EXPECT_EQ(*laidOut[2].row->as<RenderedRow::CompletionShell>(), shell);
    EXPECT_EQ(laidOut[2].progress, 0.75);
    EXPECT_EQ(laidOut[2].height, (2 * rowPadding + 20) * 0.75);
    EXPECT_EQ(rowOf(done).progress, 0.25);
    EXPECT_EQ(rowOf(done).height, (2 * rowPadding + rowOf(done).textHeight) * 0.25);
}

} // namespace
