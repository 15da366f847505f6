/*
 * Lays the list out as a vector of runs, each a stretch of equal-height rows, so a row is found by
 * binary search and arithmetic rather than stored one by one. layOut and remeasure first measure
 * the rows that differ into per-section maps keyed by position. stack then rebuilds the runs from
 * those maps, the headers, the input row and the spacers. row, rowsIn, indexAt and dropTargetAt
 * answer from the runs alone. rowOf turns a run and an offset into a Row, fetching what it shows
 * from the rendered rows or from the completion transition.
 */
#include "panel/PanelRowLayout.h"

#include "panel/PanelGeometry.h"
#include "panel/PanelStyle.h"
#include "panel/TaskTextLayout.h"

#include <algorithm>
#include <utility>

using namespace PanelGeometry;

namespace {

double headerHeight(TaskSection section) {
    return headerTopPadding(section) + PanelStyle::lineHeight(PanelStyle::caption2BoldFont()) +
           headerBottomPadding;
}

// A row's text is framed by padding above and below, all of it scaled while the row grows in or shrinks away.
double framedHeight(double textHeight, double progress) {
    // Example: a text height of 20 at progress 0.5 gives half of 2 * rowPadding + 20.
    return (2 * rowPadding + textHeight) * progress;
}

} // namespace

QString PanelRowLayout::Row::id() const {
    if (kind == Kind::header)
        return QStringLiteral("section-header-") + rawValue(section);
    return row ? row->id() : QString();
}

PanelRowLayout::PanelRowLayout() {
    // Line heights are filled in at once, so collapsedTextHeight answers even before the first
    // layOut.
    refreshLineHeights();
}

void PanelRowLayout::layOut(const RenderedRows& rendered, const Presentation& presentation,
                            const CompletionTransition& transition) {
    refreshLineHeights();
    m_rendered = rendered;
    m_inputDraft = presentation.inputDraft;
    m_inputTextHeight = presentation.inputEditorHeight;
    m_transition = transition;
    // The distinct rows are rebuilt from nothing, so a task no longer selected, edited, expanded
    // or entering falls back into a resting run. A stored progress does not carry over across
    // layOut.
    m_distinctRows = {};
    // Only these tasks can be taller than one line: those with a selection state, the edited,
    // expanded and entering tasks, and the shown shell.
    QSet<QUuid> ids(presentation.selectionStates.keyBegin(), presentation.selectionStates.keyEnd());
    for (const auto& id :
         {presentation.editedTaskID, presentation.expandedTaskID, transition.enteringItemID}) {
        if (id)
            ids.insert(*id);
    }
    if (const auto shell = m_rendered.shownShell())
        ids.insert(shell->itemID);
    for (const QUuid& id : std::as_const(ids)) {
        const bool isEntering = transition.enteringItemID == id;
        // Only the entering task gets a progress. It is floored at 0.001, which keeps its run's
        // height above zero, because firstRowEndingBelow divides by that height.
        measureDistinctRow(id, presentation,
                           isEntering ? std::optional(std::max(0.001, transition.progress)) : std::nullopt);
    }
    stack();
}

void PanelRowLayout::remeasure(const QSet<QUuid>& taskIDs, const Presentation& presentation) {
    // With no progress passed, each row keeps the progress it was stored with, so a task still
    // growing in is not reset.
    for (const QUuid& id : taskIDs)
        measureDistinctRow(id, presentation, std::nullopt);
    stack();
}

// Keeps the task's row among the distinct ones when it is not one line at rest; `progress` is kept from
// before unless given.
void PanelRowLayout::measureDistinctRow(const QUuid& id, const Presentation& presentation,
                                        std::optional<double> progress) {
    const auto place = m_rendered.taskRowPlace(id);
    // A task missing from the rendered rows has no place and is not measured.
    if (!place)
        return;
    auto& distinct = m_distinctRows[std::size_t(place->section)];
    if (const auto before = distinct.find(place->position); before != distinct.end() && !progress)
        progress = before->second.progress;
    const RenderedRow row = m_rendered.taskRow(place->section, place->position);
    const Row::Kind kind = row.as<RenderedRow::Task>() ? Row::Kind::task : Row::Kind::shell;
    if (kind == Row::Kind::shell)
        progress.reset(); // only a task grows in
    const double textHeight = displayedTextHeight(row, presentation);
    // A task at full progress whose text is one line tall is dropped from the map and joins a
    // resting run; a shell always stays distinct.
    if (kind == Row::Kind::task && progress.value_or(1) == 1 && textHeight == collapsedTextHeight(row))
        distinct.erase(place->position);
    else
        distinct.insert_or_assign(place->position, DistinctRow{id, kind, textHeight, progress.value_or(1)});
}

// MARK: - Stacking

void PanelRowLayout::stack() {
    m_runs.clear();
    double y = listVerticalPadding;
    for (TaskSection section : allTaskSections) {
        // Fields in order: kind, section, firstIndex, count, firstPosition, top, height. appendRun
        // fills in firstIndex and top, and a firstPosition of -1 marks a row that is not a task
        // row.
        appendRun({Row::Kind::header, section, 0, 1, -1, 0, headerHeight(section)}, y);
        if (section == TaskSection::inbox && m_inputDraft) {
            // The input row appears only in the inbox, and only while a draft exists.
            appendRun({Row::Kind::input, section, 0, 1, -1, 0, 2 * rowPadding + m_inputTextHeight,
                       m_inputTextHeight},
                      y);
        }
        stackTaskRows(section, y);
    }
    // The content ends one padding below the last run, matching the padding above the first.
    m_contentHeight = y + listVerticalPadding;
}

void PanelRowLayout::appendRun(Run run, double& y) {
    // Empty stretches, such as the gap between two adjacent distinct rows, are dropped, so no
    // stored run has a count of zero.
    if (run.count == 0)
        return;
    // Each run's firstIndex continues from the previous run, so row indices are contiguous across
    // the whole list.
    run.firstIndex = m_runs.empty() ? 0 : m_runs.back().firstIndex + m_runs.back().count;
    run.top = y;
    y += double(run.count) * run.height;
    m_runs.push_back(run);
}

// The section's task rows at rest in runs between its distinct rows, the shell a completed task left
// shrinking away before the row that took its place, and a spacer when the section shows no task.
void PanelRowLayout::stackTaskRows(TaskSection section, double& y) {
    const qsizetype count = m_rendered.taskRowCount(section);
    const double line = m_collapsedLineHeights[std::size_t(section)];
    const double collapsedHeight = collapsedRowHeight(section);
    const CompletionTransition& leaving = m_transition;
    bool leavingShellPending =
        leaving.leavingShell && leaving.leavingShellState && leaving.leavingShell->section == section;
    qsizetype position = 0;
    const auto appendRestingRowsUpTo = [&](qsizetype end) {
        // A stretch that reaches the shell's index is split around it. Example: position 2, shell
        // index 5, end 8 gives rows 2 to 4, then the shell, then rows 5 to 7. The shell takes no
        // position of its own.
        if (leavingShellPending && leaving.leavingShellIndex <= end) {
            const qsizetype before = std::max(position, leaving.leavingShellIndex);
            appendRun({Row::Kind::task, section, 0, before - position, position, 0, collapsedHeight, line},
                      y);
            appendRun(leavingShellRun(), y);
            leavingShellPending = false;
            position = before;
        }
        appendRun({Row::Kind::task, section, 0, end - position, position, 0, collapsedHeight, line}, y);
        position = end;
    };
    for (const auto& [distinctPosition, distinct] : m_distinctRows[std::size_t(section)]) {
        appendRestingRowsUpTo(distinctPosition);
        appendRun({distinct.kind, section, 0, 1, distinctPosition, 0,
                   framedHeight(distinct.textHeight, distinct.progress), distinct.textHeight,
                   distinct.progress},
                  y);
        // The next stretch of resting rows begins just after the distinct row.
        position = distinctPosition + 1;
    }
    appendRestingRowsUpTo(count);
    if (count == 0) {
        // The spacer stands in for the rows of a section that shows no tasks.
        appendRun({Row::Kind::spacer, section, 0, 1, -1, 0, RenderedRows::emptySectionSpacer(section).height},
                  y);
    }
}

PanelRowLayout::Run PanelRowLayout::leavingShellRun() const {
    const Row& shell = *m_transition.leavingShell;
    // The leaving shell shrinks as the entering row grows: at a transition progress of 0.25 it
    // stands at 0.75.
    const double progress = std::max(0.001, 1 - m_transition.progress);
    return {shell.kind,       shell.section, 0,   1, -1, 0, framedHeight(shell.textHeight, progress),
            shell.textHeight, progress,      true};
}

// MARK: - Rows

qsizetype PanelRowLayout::count() const {
    return m_runs.empty() ? 0 : m_runs.back().firstIndex + m_runs.back().count;
}

PanelRowLayout::Row PanelRowLayout::row(qsizetype index) const {
    // Finds the last run whose firstIndex is at most index; index must lie in 0 to count() - 1.
    const auto after =
        std::upper_bound(m_runs.begin(), m_runs.end(), index,
                         [](qsizetype value, const Run& run) { return value < run.firstIndex; });
    const Run& run = *std::prev(after);
    return rowOf(run, index - run.firstIndex);
}

PanelRowLayout::Row PanelRowLayout::rowOf(const Run& run, qsizetype offset) const {
    Row row{run.kind,   run.section,    std::nullopt, topOf(run, offset),
            run.height, run.textHeight, run.progress};
    if (run.isLeavingShell) {
        // The leaving shell is already gone from the rendered rows, so it shows the transition's
        // saved state.
        row.row = *m_transition.leavingShellState;
    } else if (run.firstPosition >= 0) {
        row.position = run.firstPosition + offset;
        row.row = m_rendered.taskRow(run.section, row.position);
    } else if (run.kind == Row::Kind::input) {
        row.row = RenderedRow::Input{m_inputDraft.value_or(QString())};
    } else if (run.kind == Row::Kind::spacer) {
        row.row = RenderedRows::emptySectionSpacer(run.section);
    }
    return row;
}

qsizetype PanelRowLayout::firstRowEndingBelow(double y) const {
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), y,
                                        [](double value, const Run& run) { return value < run.top; });
    // A y above the first run gives the first row.
    if (after == m_runs.begin())
        return 0;
    const Run& run = *std::prev(after);
    // The floor gives an estimate, and the loops then correct it against floating-point rounding.
    // Example: top 10, height 20, y 45 gives floor(35 / 20) = 1; topOf(2) is 50, which is above
    // 45, so the offset stays 1. An offset equal to count means the first row of the next run.
    qsizetype offset = std::clamp<qsizetype>(qsizetype(std::floor((y - run.top) / run.height)), 0, run.count);
    while (offset > 0 && topOf(run, offset) > y)
        --offset;
    while (offset < run.count && topOf(run, offset + 1) <= y)
        ++offset;
    return run.firstIndex + offset;
}

QList<PanelRowLayout::Row> PanelRowLayout::rowsIn(double top, double bottom) const {
    QList<Row> rows;
    for (qsizetype index = firstRowEndingBelow(top); index < count(); ++index) {
        Row row = this->row(index);
        // Rows are stacked in order, so the first row starting at or below `bottom` ends the band.
        if (row.top >= bottom)
            break;
        rows.append(std::move(row));
    }
    return rows;
}

std::optional<PanelRowLayout::Row> PanelRowLayout::taskRow(const QUuid& id) const {
    const auto place = m_rendered.taskRowPlace(id);
    if (!place)
        return std::nullopt;
    // This is a linear scan over the runs. The leaving shell run has a firstPosition of -1, so it
    // is never matched.
    for (const Run& run : m_runs) {
        if (run.section == place->section && run.firstPosition >= 0 && place->position >= run.firstPosition &&
            place->position < run.firstPosition + run.count)
            return rowOf(run, place->position - run.firstPosition);
    }
    return std::nullopt;
}

std::optional<PanelRowLayout::Row> PanelRowLayout::inputRow() const {
    for (const Run& run : m_runs) {
        if (run.kind == Row::Kind::input)
            return rowOf(run, 0);
    }
    return std::nullopt;
}

// MARK: - Measures

QFont PanelRowLayout::taskFont(const RenderedRow& row) {
    if (const auto* task = row.as<RenderedRow::Task>())
        return PanelStyle::taskFont(task->section);
    if (const auto* shell = row.as<RenderedRow::CompletionShell>())
        return PanelStyle::taskFont(shell->section);
    // Rows other than tasks and shells, such as the input row, use the title3 font.
    return PanelStyle::title3Font();
}

// One line of each section's font, worked out once per layout rather than once per row.
void PanelRowLayout::refreshLineHeights() {
    for (TaskSection section : allTaskSections)
        m_collapsedLineHeights[std::size_t(section)] = PanelStyle::lineHeight(PanelStyle::taskFont(section));
}

double PanelRowLayout::measuringWidth() const {
    // Before a usable width is known, rows are measured at a fixed fallback width.
    return displayContentWidth(m_width).value_or(unmeasuredContentWidth);
}

double PanelRowLayout::collapsedTextHeight(const RenderedRow& row) const {
    const auto* task = row.as<RenderedRow::Task>();
    const auto* shell = row.as<RenderedRow::CompletionShell>();
    if (!task && !shell)
        return PanelStyle::lineHeight(PanelStyle::title3Font());
    return m_collapsedLineHeights[std::size_t(task ? task->section : shell->section)];
}

double PanelRowLayout::expandedTextHeight(const QString& title, const std::optional<QString>& note,
                                          const RenderedRow& row) const {
    const double width = measuringWidth();
    double height = TaskTextLayout::measuredDisplayTextHeight(title, width, taskFont(row));
    // The spacing and the note's own height are added only for a non-empty note.
    if (note && !note->isEmpty())
        height += noteSpacing +
                  TaskTextLayout::measuredDisplayTextHeight(*note, width, PanelStyle::subheadlineFont());
    return height;
}

// Until its editor reports, an edited row is measured as the editor will lay its text out.
double PanelRowLayout::editorTextHeight(const QUuid& id, const QString& title,
                                        const std::optional<QString>& note, const RenderedRow& row,
                                        const Presentation& presentation) const {
    // A height the open editor has already reported takes precedence over any estimate.
    if (const auto reported = presentation.editorHeights.constFind(id);
        reported != presentation.editorHeights.constEnd())
        return reported.value();
    const QString text = note && !note->isEmpty() ? title + u'\n' + *note : title;
    const QFont font = taskFont(row);
    const double line = PanelStyle::lineHeight(font);
    if (const auto width = displayContentWidth(m_width))
        return std::max(TaskTextLayout::measuredEditorTextHeight(text, *width, font), line);
    // Without a width, the estimate is one line for each newline-separated line, and at least one:
    // "a\nb" gives two lines.
    return std::max<qsizetype>(1, text.split(u'\n').size()) * line;
}

// The height a task or shell row frames its text to. A task's text is looked up only to be measured.
double PanelRowLayout::displayedTextHeight(const RenderedRow& row, const Presentation& presentation) const {
    const auto* task = row.as<RenderedRow::Task>();
    const auto* shell = row.as<RenderedRow::CompletionShell>();
    // Rows that are neither tasks nor shells get a null id, which matches no selection state and
    // no expanded task.
    const QUuid id = task ? task->id : shell ? shell->itemID : QUuid();
    const auto text = [&]() -> std::pair<QString, std::optional<QString>> {
        if (shell)
            return {shell->title, shell->note};
        const SessionItem* item = m_rendered.item(id);
        return item ? std::pair(item->title, item->note) : std::pair(QString(), std::nullopt);
    };
    // Precedence: the editor's height, then a springing selection height, then one line unless
    // expanded, then the full measured text.
    if (task && presentation.editedTaskID == id) {
        const auto [title, note] = text();
        return editorTextHeight(id, title, note, row, presentation);
    }
    const auto state = presentation.selectionStates.constFind(id);
    if (state != presentation.selectionStates.constEnd() && state->animatedHeight)
        return *state->animatedHeight;
    if (presentation.expandedTaskID != id)
        return collapsedTextHeight(row);
    const auto [title, note] = text();
    return expandedTextHeight(title, note, row);
}

double PanelRowLayout::collapsedRowHeight(TaskSection section) const {
    // The collapsed row height is one line of the section's font framed at full progress.
    return framedHeight(m_collapsedLineHeights[std::size_t(section)], 1);
}

// MARK: - Places

std::optional<qsizetype> PanelRowLayout::indexAt(double y) const {
    const qsizetype index = firstRowEndingBelow(y);
    // Rows are stacked without gaps, so this rejects only a y in the top padding or past the last
    // row. Example: a y less than listVerticalPadding gives index 0, whose top is greater than y.
    if (index >= count() || row(index).top > y)
        return std::nullopt;
    return index;
}

std::optional<QRectF> PanelRowLayout::rowRect(const SessionSelection& selection) const {
    const std::optional<Row> row = selection.isTask()                       ? taskRow(*selection.taskID())
                                   : selection == SessionSelection::input() ? inputRow()
                                                                            : std::nullopt;
    if (!row)
        return std::nullopt;
    // The rectangle spans the list width minus the side padding on both sides, at the row's own
    // top and height.
    return QRectF(listSidePadding, row->top, m_width - 2 * listSidePadding, row->height);
}

QRectF PanelRowLayout::textRect(const Row& row) const {
    // Before a width is known, the text rectangle falls back to the minimum content width.
    const double width = displayContentWidth(m_width).value_or(minimumContentWidth);
    return QRectF(textLeft, row.top + rowPadding, width, row.textHeight);
}

std::optional<PanelRowLayout::DropTarget> PanelRowLayout::dropTargetAt(double y) const {
    const auto index = indexAt(y);
    if (!index)
        return std::nullopt;
    const Row row = this->row(*index);
    // Only task rows accept a drop; headers, shells, the input row and spacers give none.
    if (row.kind != Row::Kind::task)
        return std::nullopt;
    return DropTarget{row.row->as<RenderedRow::Task>()->id, row.section, row.height, y - row.top};
}
