// Where the list's rows stand, measured with the application's fonts and no widget.
#include "panel/PanelRowLayout.h"

#include "panel/PanelGeometry.h"
#include "panel/PanelStyle.h"
#include "support/QtPrinters.h"
#include "support/TaskRows.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using namespace PanelGeometry;
using Kind = PanelRowLayout::Row::Kind;

class PanelRowLayoutTest : public ::testing::Test {
protected:
    // Every test lays out at width 490, the width the rect checks below subtract the side padding
    // from.
    PanelRowLayoutTest() { layout.setWidth(490); }

    // How the view shows the tasks: the one expanded, heights mid-animation, the one edited and its editor's
    // height.
    using States = QHash<QUuid, PanelRowLayout::SelectionPresentationState>;
    // Builds a Presentation with no input draft and an input editor height of 0; the arguments
    // fill the edited task, the editor heights, the expanded task and the selection states, in the
    // aggregate's field order.
    static PanelRowLayout::Presentation shown(std::optional<QUuid> expanded, States states = {},
                                              std::optional<QUuid> edited = std::nullopt,
                                              QHash<QUuid, double> editorHeights = {}) {
        return {std::nullopt, 0, edited, editorHeights, expanded, states};
    }

    // Throws, so a missing row fails the test instead of reading an empty optional.
    PanelRowLayout::Row rowOf(const QUuid& id) const {
        if (const auto row = layout.taskRow(id))
            return *row;
        throw std::out_of_range("no row");
    }

    QList<PanelRowLayout::Row> rows() const {
        QList<PanelRowLayout::Row> rows;
        for (qsizetype index = 0; index < layout.count(); ++index)
            rows.append(layout.row(index));
        return rows;
    }

    QList<std::array<double, 3>> geometry() const {
        QList<std::array<double, 3>> geometry;
        for (const auto& row : rows())
            geometry.append({row.top, row.height, row.textHeight});
        return geometry;
    }

    TaskRows tasks;
    // Two working tasks, the first with a long title and a two-line note, and one inbox task.
    // rendered is taken once these are added, so a test that adds tasks later must call
    // tasks.rows() again.
    const QUuid ana = tasks.add(TaskSection::working, "Call Ana about the lease before the end of the month",
                                "bring the lease\nand the keys");
    const QUuid other = tasks.add(TaskSection::working, "Other");
    const QUuid pending = tasks.add(TaskSection::inbox, "Pending");
    const RenderedRows rendered = tasks.rows();
    PanelRowLayout layout;
};

TEST_F(PanelRowLayoutTest, SectionsStackFromTheTopEachUnderItsHeader) {
    // A draft with editor height 30 adds an input row; no task is expanded or edited, and there is
    // no transition.
    layout.layOut(rendered, {QStringLiteral("new"), 30, std::nullopt, {}, std::nullopt, {}}, {});
    QList<Kind> kinds;
    for (const auto& row : rows())
        kinds.append(row.kind);
    // The input row comes first in inbox, before Pending; completed has no tasks, so it shows a
    // spacer.
    EXPECT_EQ(kinds, (QList<Kind>{Kind::header, Kind::task, Kind::task, Kind::header, Kind::input, Kind::task,
                                  Kind::header, Kind::spacer}));
    // Rows stack without gaps from the top padding, and the content height adds the same padding
    // below the last row.
    double y = listVerticalPadding;
    for (const auto& row : rows()) {
        EXPECT_EQ(row.top, y) << row.id().toStdString();
        y += row.height;
    }
    EXPECT_EQ(layout.contentHeight(), y + listVerticalPadding);
    // Index 4 is the input row: the editor height 30 plus row padding above and below.
    EXPECT_EQ(layout.row(4).height, 2 * rowPadding + 30);
    // A collapsed task shows one line of its section's task font.
    EXPECT_EQ(rowOf(other).height,
              2 * rowPadding + PanelStyle::lineHeight(PanelStyle::taskFont(TaskSection::working)));
}

// An open editor's height wins over a height mid-animation, which wins over the expanded selection's whole
// text; any other row shows one line.
TEST_F(PanelRowLayoutTest, EditorsAnimationsAndTheExpandedSelectionSetATasksTextHeight) {
    const double line = PanelStyle::lineHeight(PanelStyle::taskFont(TaskSection::working));
    // Measures the title and note at the current width; the text must span more than two lines so
    // the cases below can tell it apart from one line.
    const double whole = layout.expandedTextHeight(tasks.item(ana).title, tasks.item(ana).note,
                                                   RenderedRow::Task{ana, TaskSection::working, false});
    ASSERT_GT(whole, 2 * line);
    struct Case {
        const char* name;
        PanelRowLayout::Presentation presentation;
        double expected;
    };
    // Each case adds one layer. Expansion alone gives the whole text, a selection state with
    // animated height 33 overrides that, and an open editor's height of 57 overrides both.
    const Case cases[] = {
        {"collapsed", shown(std::nullopt), line},
        {"expanded", shown(ana), whole},
        {"springing open", shown(ana, {{ana, {true, 33.0}}}), 33},
        {"edited", shown(ana, {{ana, {true, 33.0}}}, ana, {{ana, 57.0}}), 57},
    };
    for (const Case& c : cases) {
        layout.layOut(rendered, c.presentation, {});
        EXPECT_EQ(rowOf(ana).textHeight, c.expected) << c.name;
        // Other stays one line high in every case, because no case expands, animates or edits it.
        EXPECT_EQ(rowOf(other).textHeight, line) << c.name;
    }
}

TEST_F(PanelRowLayoutTest, RemeasuringTheRowsThatChangedGivesAFullLayout) {
    // Starts from a full layout with nothing expanded, so the first remeasure begins from known
    // rows.
    layout.layOut(rendered, {}, {});
    const PanelRowLayout::Presentation steps[] = {
        shown(ana),
        shown(other),
        shown(other, {{other, {true, 41.5}}}),
    };
    std::optional<QUuid> previous;
    for (const auto& presentation : steps) {
        // The changed set is the newly expanded task plus the one expanded before it, the only
        // rows whose heights differ between steps. For example, the second step remeasures ana and
        // other, and the third remeasures other alone.
        QSet<QUuid> changed = {*presentation.expandedTaskID};
        if (previous)
            changed.insert(*previous);
        previous = presentation.expandedTaskID;
        layout.remeasure(changed, presentation);
        const auto stepped = geometry();
        const double steppedHeight = layout.contentHeight();
        // A full layout of the same presentation run afterwards must reproduce the remeasured
        // geometry and content height exactly.
        layout.layOut(rendered, presentation, {});
        EXPECT_EQ(stepped, geometry());
        EXPECT_EQ(steppedHeight, layout.contentHeight());
    }
}

TEST_F(PanelRowLayoutTest, PointsFindTheirRowAndOnlyTaskRowsAreDropTargets) {
    layout.layOut(rendered, {}, {});
    const PanelRowLayout::Row row = rowOf(other);
    const QList<PanelRowLayout::Row> all = rows();
    const qsizetype index =
        std::find_if(all.begin(), all.end(), [&](const auto& r) { return r.id() == row.id(); }) - all.begin();
    // A row covers from its top up to, but not including, top plus height, so its bottom edge
    // belongs to the next row.
    EXPECT_EQ(layout.indexAt(row.top), index);
    EXPECT_EQ(layout.indexAt(row.top + row.height), index + 1);
    // Points inside the top padding or the bottom padding hit no row.
    EXPECT_EQ(layout.indexAt(listVerticalPadding / 2), std::nullopt);
    EXPECT_EQ(layout.indexAt(layout.contentHeight() - 1), std::nullopt);

    // Five points into the row, the target reports the task, its section, the row's height and the
    // offset 5 within the row.
    const auto target = layout.dropTargetAt(row.top + 5);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->id, other);
    EXPECT_EQ(target->section, TaskSection::working);
    EXPECT_EQ(target->rowHeight, row.height);
    EXPECT_EQ(target->yInRow, 5);
    // Row 0 is the working header, and headers are not drop targets.
    EXPECT_EQ(layout.dropTargetAt(layout.row(0).top + 1), std::nullopt) << "a header";

    // The rect spans the width less the side padding on both sides, at the row's top and height.
    EXPECT_EQ(layout.rowRect(SessionSelection::task(other)),
              QRectF(listSidePadding, row.top, 490 - 2 * listSidePadding, row.height));
    // An unknown task and the input selection both give no rect.
    EXPECT_EQ(layout.rowRect(SessionSelection::task(QUuid::createUuid())), std::nullopt);
    EXPECT_EQ(layout.rowRect(SessionSelection::input()), std::nullopt);
}

// The shell of a completed task shrinks where its task stood while the task's new row grows in.
TEST_F(PanelRowLayoutTest, ACompletionTransitionShrinksTheShellInPlaceAndGrowsTheArrivingRow) {
    // The completed task is arriving while a shell leaves working at index 1, a quarter of the way
    // through the transition.
    const QUuid done = tasks.add(TaskSection::completed, "Done now");
    const CompletionShellState shell{done, TaskSection::working, "Done now", {}, true};
    // The leaving shell's row carries a text height of 20 in its last field.
    const PanelRowLayout::Row leaving{Kind::shell, TaskSection::working, std::nullopt, 0, 0, 20};
    const PanelRowLayout::CompletionTransition transition{done, leaving, shell, 1, 0.25};
    layout.layOut(tasks.rows(), {}, transition);
    const auto laidOut = rows();
    // Index 2 comes after the working header and Call Ana, which is at position 0, so the shell
    // takes index 1, ahead of Other.
    ASSERT_EQ(laidOut[2].kind, Kind::shell);
    EXPECT_EQ(*laidOut[2].row->as<RenderedRow::CompletionShell>(), shell);
    // The shell runs backwards: at progress 0.25 it keeps 1 - 0.25 = 0.75 of its full height, 2 *
    // rowPadding + 20.
    EXPECT_EQ(laidOut[2].progress, 0.75);
    EXPECT_EQ(laidOut[2].height, (2 * rowPadding + 20) * 0.75);
    // The arriving row in completed grows with the transition's own progress.
    EXPECT_EQ(rowOf(done).progress, 0.25);
    EXPECT_EQ(rowOf(done).height, (2 * rowPadding + rowOf(done).textHeight) * 0.25);
}

// The layout keeps only the rows that differ and places the others by arithmetic; every answer must be what
// stacking each rendered row one after the other gives. Heights are multiples of 1/64, so sums are exact.
class LayoutAgainstStackedRows : public ::testing::Test {
protected:
    // One row of the reference model, holding the fields compared against PanelRowLayout::Row.
    struct Expected {
        Kind kind;
        QString id;
        double top, height, textHeight, progress;
    };

    static double lineOf(TaskSection section) {
        return PanelStyle::lineHeight(PanelStyle::taskFont(section));
    }

    // Each rendered row in turn, sorted into its section, as tall as the presentation shows it.
    QList<Expected> stackedRows() const {
        // Starts at the top padding and advances y by each appended height, so rows never overlap
        // or leave gaps.
        QList<Expected> rows;
        double y = listVerticalPadding;
        const auto append = [&](Kind kind, const QString& id, double height, double textHeight = 0,
                                double progress = 1) {
            rows.append({kind, id, y, height, textHeight, progress});
            y += height;
        };
        for (TaskSection section : allTaskSections) {
            // A header is its section's top padding, plus one line of the caption bold font, plus
            // the bottom padding.
            append(Kind::header, "section-header-" + rawValue(section),
                   headerTopPadding(section) + PanelStyle::lineHeight(PanelStyle::caption2BoldFont()) +
                       headerBottomPadding);
            // When there is a draft, the input row sits directly after the inbox header.
            if (section == TaskSection::inbox && presentation.inputDraft)
                append(Kind::input, "input", 2 * rowPadding + presentation.inputEditorHeight,
                       presentation.inputEditorHeight);
            qsizetype position = 0;
            // Places the leaving shell before the row at index at in its section, but only when
            // the transition's shell belongs to this section; an index that matches no slot adds
            // no shell.
            const auto appendLeavingShellAt = [&](qsizetype at) {
                if (transition.leavingShell && transition.leavingShell->section == section &&
                    transition.leavingShellIndex == at) {
                    const double progress = 1 - transition.progress;
                    append(Kind::shell, RenderedRow(*transition.leavingShellState).id(),
                           (2 * rowPadding + transition.leavingShell->textHeight) * progress,
                           transition.leavingShell->textHeight, progress);
                }
            };
            for (const RenderedRow& row : rendered) {
                if (row.visualSection() != section)
                    continue;
                if (const auto* spacer = row.as<RenderedRow::Spacer>()) {
                    // A spacer stands in an empty section, so a shell leaving at index 0 goes
                    // before it.
                    appendLeavingShellAt(0);
                    append(Kind::spacer, row.id(), spacer->height);
                    continue;
                }
                // Task rows and completion-shell rows share one position count, so the shell index
                // counts both kinds.
                appendLeavingShellAt(position++);
                const auto* task = row.as<RenderedRow::Task>();
                const QUuid id = task ? task->id : row.as<RenderedRow::CompletionShell>()->itemID;
                // Text height follows the same order as the layout: the editor height for the
                // edited task, else a selection state's animated height, else one line.
                double textHeight = lineOf(section);
                if (task && presentation.editedTaskID == id)
                    textHeight = presentation.editorHeights.value(id);
                else if (presentation.selectionStates.contains(id))
                    textHeight = *presentation.selectionStates.value(id).animatedHeight;
                // Only a task row matching the entering item scales by progress; shells and all
                // other rows stay whole.
                const double progress = task && transition.enteringItemID == id ? transition.progress : 1;
                append(task ? Kind::task : Kind::shell, row.id(), (2 * rowPadding + textHeight) * progress,
                       textHeight, progress);
            }
            // A shell whose index equals the row count goes after the last row; a section without
            // task rows already handled index 0 at its spacer, if it has one.
            if (position > 0)
                appendLeavingShellAt(position);
        }
        return rows;
    }

    void expectLayoutAnswersAsStacked(const std::string& trace) {
        const QList<Expected> expected = stackedRows();
        // The counts must agree first, since the loops below index both lists together.
        ASSERT_EQ(layout.count(), expected.size()) << trace;
        const double bottom = expected.last().top + expected.last().height;
        EXPECT_EQ(layout.contentHeight(), bottom + listVerticalPadding) << trace;
        // The first probes lie outside the rows: before the top, at 0 inside the top padding, at
        // the bottom edge and just past it.
        QList<double> probes = {-1, 0, bottom, bottom + 0.5};
        for (qsizetype index = 0; index < expected.size(); ++index) {
            const Expected& want = expected[index];
            const PanelRowLayout::Row row = layout.row(index);
            const std::string at = trace + " row " + std::to_string(index) + " " + want.id.toStdString();
            EXPECT_EQ(row.kind, want.kind) << at;
            EXPECT_EQ(row.id(), want.id) << at;
            EXPECT_EQ(row.top, want.top) << at;
            EXPECT_EQ(row.height, want.height) << at;
            EXPECT_EQ(row.textHeight, want.textHeight) << at;
            EXPECT_EQ(row.progress, want.progress) << at;
            // Each row adds three probes: its top, a point 1/128 above it, which is finer than the
            // 1/64 steps of the heights, and its middle.
            probes.append({want.top, want.top - 1.0 / 128, want.top + want.height / 2});
            if (row.kind == Kind::task || row.kind == Kind::shell) {
                const auto* task = row.row->as<RenderedRow::Task>();
                const QUuid id = task ? task->id : row.row->as<RenderedRow::CompletionShell>()->itemID;
                // Only rows with a non-negative position are expected to be found by taskRow.
                if (row.position >= 0) {
                    const auto byID = layout.taskRow(id);
                    ASSERT_TRUE(byID) << at;
                    EXPECT_EQ(byID->top, want.top) << at;
                }
                if (task) {
                    EXPECT_EQ(layout.rowRect(SessionSelection::task(id)),
                              QRectF(listSidePadding, want.top, 490 - 2 * listSidePadding, want.height))
                        << at;
                }
            }
        }
        // For each probe, the reference row is the one whose half-open span holds y. indexAt must
        // return that row, and a drop target must exist exactly when the row is a task.
        for (const double y : probes) {
            const auto found = std::find_if(expected.begin(), expected.end(), [y](const Expected& row) {
                return row.top <= y && y < row.top + row.height;
            });
            const std::optional<qsizetype> want =
                found == expected.end() ? std::nullopt : std::optional(found - expected.begin());
            EXPECT_EQ(layout.indexAt(y), want) << trace << " y " << y;
            const auto target = layout.dropTargetAt(y);
            EXPECT_EQ(target.has_value(), want && expected[*want].kind == Kind::task) << trace << " y " << y;
            if (target && want) {
                EXPECT_EQ(RenderedRow::taskRowID(target->id, target->section), expected[*want].id);
                EXPECT_EQ(target->yInRow, y - expected[*want].top);
            }
            // rowsIn(y, y + 40) must list, in order, every row that overlaps the band, using the
            // same overlap test as the loop below.
            QStringList inBand, expectedInBand;
            for (const auto& row : layout.rowsIn(y, y + 40))
                inBand.append(row.id());
            for (const Expected& row : expected) {
                if (row.top + row.height > y && row.top < y + 40)
                    expectedInBand.append(row.id);
            }
            EXPECT_EQ(inBand, expectedInBand) << trace << " y " << y;
        }
    }

    // A fixed seed makes every run draw the same lists, so any failure repeats.
    std::mt19937 random{2026};
    int pick(int count) { return int(random() % unsigned(count)); }
    // 8 plus a whole number of 64ths below 40, so heights run from 8 up to just under 48 and sum
    // exactly in double.
    double height() { return 8 + pick(40 * 64) / 64.0; }

    PanelRowLayout layout;
    RenderedRows rendered;
    PanelRowLayout::Presentation presentation;
    PanelRowLayout::CompletionTransition transition;
};

TEST_F(LayoutAgainstStackedRows, EveryAnswerMatchesOverRandomListsAndTheirRemeasures) {
    layout.setWidth(490);
    for (int run = 0; run < 300; ++run) {
        TaskRows tasks;
        QList<std::pair<QUuid, TaskSection>> all;
        for (TaskSection section : allTaskSections) {
            // A section is empty one time in four; otherwise it gets a random count below 60,
            // which can also be 0.
            for (int count = pick(4) == 0 ? 0 : pick(60); count > 0; --count)
                all.append({tasks.add(section, "t"), section});
        }
        std::optional<CompletionShellState> shell;
        // Half the time, one existing task also gets a completion shell in its own section.
        if (!all.isEmpty() && pick(2)) {
            const auto [id, section] = all.at(pick(all.size()));
            shell = CompletionShellState{id, section, "shell", std::nullopt, true};
        }
        RenderedRows::Passes passes;
        // One time in three, passes holds, for each section, one flag per task row, each true two
        // times in three; otherwise passes stays empty.
        if (pick(3) == 0) {
            for (TaskSection section : allTaskSections) {
                const qsizetype count = tasks.rows().taskRowCount(section);
                std::vector<bool>& shown = passes[std::size_t(section)];
                for (qsizetype index = 0; index < count; ++index)
                    shown.push_back(pick(3) != 0);
            }
        }
        rendered = tasks.rows(shell, passes);
        presentation = {};
        // The comma operator makes this one statement, so both fields are set only when pick(2)
        // returns 1.
        if (pick(2))
            presentation.inputDraft = QStringLiteral("draft"), presentation.inputEditorHeight = height();
        const auto randomTask = [&] { return all.at(pick(all.size())).first; };
        // Up to three random tasks get an animated height; a task drawn twice keeps its last
        // height.
        for (int states = all.isEmpty() ? 0 : pick(4); states > 0; --states)
            presentation.selectionStates.insert(randomTask(), {true, height()});
        if (!all.isEmpty() && pick(2)) {
            presentation.editedTaskID = randomTask();
            presentation.editorHeights.insert(*presentation.editedTaskID, height());
        }
        transition = {};
        if (!all.isEmpty() && pick(2)) {
            transition.enteringItemID = randomTask();
            // Progress is a multiple of 1/8 from 1/8 to 7/8, so the scaled heights stay exact.
            transition.progress = (1 + pick(7)) / 8.0;
            const TaskSection section = allTaskSections[std::size_t(pick(3))];
            transition.leavingShell = PanelRowLayout::Row{Kind::shell, section, std::nullopt, 0, 0, height()};
            transition.leavingShellState =
                CompletionShellState{QUuid::createUuid(), section, "gone", {}, true};
            // The index runs from 0 to one past the section's task row count, so both a shell
            // after the last row and a shell that matches no slot are covered.
            transition.leavingShellIndex = pick(int(rendered.taskRowCount(section)) + 2);
        }
        layout.layOut(rendered, presentation, transition);
        expectLayoutAnswersAsStacked("run " + std::to_string(run));
        // A step of the selection: one row springs open, another closes, the rest stay.
        for (int step = 0; step < 3 && !all.isEmpty(); ++step) {
            const QUuid opened = randomTask();
            const QUuid closed = randomTask();
            // The closed task may be the opened one. Removing it first and then inserting it
            // leaves that task open with a new height, and both ids go to remeasure as changed.
            presentation.selectionStates.remove(closed);
            presentation.selectionStates.insert(opened, {true, height()});
            layout.remeasure({opened, closed}, presentation);
            expectLayoutAnswersAsStacked("run " + std::to_string(run) + " step " + std::to_string(step));
        }
    }
}

} // namespace
