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

std::optional<QUuid> taskRowItemID(const RenderedRow& row) {
    if (const auto* task = row.as<RenderedRow::Task>())
        return task->id;
    if (const auto* shell = row.as<RenderedRow::CompletionShell>())
        return shell->itemID;
    return std::nullopt;
}

// A row's text is framed by padding above and below, all of it scaled while the row grows in or shrinks away.
double framedHeight(double textHeight, double progress) {
    return (2 * rowPadding + textHeight) * progress;
}

} // namespace

QString PanelRowLayout::Row::id() const {
    if (kind == Kind::header)
        return QStringLiteral("section-header-") + rawValue(section);
    return row ? row->id() : QString();
}

PanelRowLayout::PanelRowLayout() {
    refreshLineHeights();
}

void PanelRowLayout::layOut(QList<RenderedRow> rendered, const Presentation& presentation,
                            const CompletionTransition& transition) {
    refreshLineHeights();
    m_rendered = std::move(rendered);
    m_inputRow = presentation.inputDraft
                     ? std::optional<RenderedRow>(RenderedRow::Input{*presentation.inputDraft})
                     : std::nullopt;
    m_leavingShellRow = transition.leavingShellState
                            ? std::optional<RenderedRow>(*transition.leavingShellState)
                            : std::nullopt;
    // One walk sorts the rows by section, in their order, so a long list is not walked once per section.
    std::array<QList<const RenderedRow*>, allTaskSections.size()> sectionRows;
    for (const RenderedRow& row : std::as_const(m_rendered)) {
        if (const std::optional<TaskSection> section = row.visualSection())
            sectionRows[std::size_t(*section)].append(&row);
    }
    QList<Row> rows;
    rows.reserve(m_rendered.size() + 2 * qsizetype(allTaskSections.size()));
    double y = listVerticalPadding;
    for (TaskSection section : allTaskSections)
        appendSection(rows, y, section, sectionRows[std::size_t(section)], presentation, transition);
    m_rows = std::move(rows);
    m_contentHeight = y + listVerticalPadding;
}

// The heights are added in the order a full layout adds them, so that the tops come out the same to the
// last bit.
void PanelRowLayout::remeasure(const QSet<QUuid>& taskIDs, const Presentation& presentation) {
    double y = listVerticalPadding;
    for (Row& row : m_rows) {
        row.top = y;
        const std::optional<QUuid> id = row.row ? taskRowItemID(*row.row) : std::nullopt;
        if (id && taskIDs.contains(*id)) {
            row.textHeight = displayedTextHeight(*row.row, presentation);
            row.height = framedHeight(row.textHeight, row.progress);
        }
        y += row.height;
    }
    m_contentHeight = y + listVerticalPadding;
}

void PanelRowLayout::appendSection(QList<Row>& rows, double& y, TaskSection section,
                                   const QList<const RenderedRow*>& sectionRows,
                                   const Presentation& presentation,
                                   const CompletionTransition& transition) const {
    const auto append = [&](Row row) {
        row.top = y;
        y += row.height;
        rows.append(std::move(row));
    };
    append({Row::Kind::header, section, nullptr, 0, headerHeight(section)});
    if (section == TaskSection::inbox && m_inputRow) {
        append({Row::Kind::input, section, &*m_inputRow, 0, 2 * rowPadding + presentation.inputEditorHeight,
                presentation.inputEditorHeight});
    }
    qsizetype indexInSection = 0;
    const auto appendLeavingShellAt = [&](qsizetype index) {
        const std::optional<Row>& shell = transition.leavingShell;
        if (shell && m_leavingShellRow && shell->section == section &&
            transition.leavingShellIndex == index) {
            Row ghost = *shell;
            ghost.row = &*m_leavingShellRow;
            ghost.progress = std::max(0.001, 1 - transition.progress);
            ghost.height = framedHeight(ghost.textHeight, ghost.progress);
            append(ghost);
        }
    };
    for (const RenderedRow* sectionRow : sectionRows) {
        const RenderedRow& row = *sectionRow;
        if (const auto* spacer = row.as<RenderedRow::Spacer>()) {
            appendLeavingShellAt(indexInSection);
            append({Row::Kind::spacer, section, &row, 0, spacer->height});
            continue;
        }
        const auto* task = row.as<RenderedRow::Task>();
        appendLeavingShellAt(indexInSection++);
        Row layoutRow{task ? Row::Kind::task : Row::Kind::shell, section, &row};
        layoutRow.textHeight = displayedTextHeight(row, presentation);
        if (task && transition.enteringItemID == task->id)
            layoutRow.progress = std::max(0.001, transition.progress);
        layoutRow.height = framedHeight(layoutRow.textHeight, layoutRow.progress);
        append(std::move(layoutRow));
    }
    appendLeavingShellAt(indexInSection);
}

// MARK: - Measures

QFont PanelRowLayout::taskFont(const RenderedRow& row) {
    if (const auto* task = row.as<RenderedRow::Task>())
        return PanelStyle::taskFont(task->section);
    if (const auto* shell = row.as<RenderedRow::CompletionShell>())
        return PanelStyle::taskFont(shell->section);
    return PanelStyle::title3Font();
}

// One line of each section's font, worked out once per layout rather than once per row.
void PanelRowLayout::refreshLineHeights() {
    for (TaskSection section : allTaskSections)
        m_collapsedLineHeights[std::size_t(section)] = PanelStyle::lineHeight(PanelStyle::taskFont(section));
}

double PanelRowLayout::measuringWidth() const {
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
    if (note && !note->isEmpty())
        height += noteSpacing +
                  TaskTextLayout::measuredDisplayTextHeight(*note, width, PanelStyle::subheadlineFont());
    return height;
}

// Until its editor reports, an edited row is measured as the editor will lay its text out.
double PanelRowLayout::editorTextHeight(const QUuid& id, const QString& title,
                                        const std::optional<QString>& note, const RenderedRow& row,
                                        const Presentation& presentation) const {
    if (const auto reported = presentation.editorHeights.constFind(id);
        reported != presentation.editorHeights.constEnd())
        return reported.value();
    const QString text = note && !note->isEmpty() ? title + u'\n' + *note : title;
    const QFont font = taskFont(row);
    const double line = PanelStyle::lineHeight(font);
    if (const auto width = displayContentWidth(m_width))
        return std::max(TaskTextLayout::measuredEditorTextHeight(text, *width, font), line);
    return std::max<qsizetype>(1, text.split(u'\n').size()) * line;
}

// The height a task or shell row frames its text to.
double PanelRowLayout::displayedTextHeight(const RenderedRow& row, const Presentation& presentation) const {
    QUuid id;
    QString title;
    std::optional<QString> note;
    if (const auto* task = row.as<RenderedRow::Task>()) {
        id = task->id, title = task->title, note = task->note;
        if (presentation.editedTaskID == id)
            return editorTextHeight(id, title, note, row, presentation);
    } else if (const auto* shell = row.as<RenderedRow::CompletionShell>()) {
        id = shell->itemID, title = shell->title, note = shell->note;
    }
    const auto state = presentation.selectionStates.constFind(id);
    if (state != presentation.selectionStates.constEnd() && state->animatedHeight)
        return *state->animatedHeight;
    return presentation.expandedTaskID == id ? expandedTextHeight(title, note, row)
                                             : collapsedTextHeight(row);
}

// MARK: - Places

std::optional<qsizetype> PanelRowLayout::indexAt(double y) const {
    const auto after = std::upper_bound(m_rows.begin(), m_rows.end(), y,
                                        [](double value, const Row& row) { return value < row.top; });
    if (after == m_rows.begin())
        return std::nullopt;
    const qsizetype index = std::distance(m_rows.begin(), after) - 1;
    return y < m_rows[index].top + m_rows[index].height ? std::optional(index) : std::nullopt;
}

std::optional<QRectF> PanelRowLayout::rowRect(const QString& rowID) const {
    for (const Row& row : m_rows) {
        if (row.id() == rowID)
            return QRectF(listSidePadding, row.top, m_width - 2 * listSidePadding, row.height);
    }
    return std::nullopt;
}

QRectF PanelRowLayout::textRect(const Row& row) const {
    const double width = displayContentWidth(m_width).value_or(minimumContentWidth);
    return QRectF(textLeft, row.top + rowPadding, width, row.textHeight);
}

std::optional<PanelRowLayout::DropTarget> PanelRowLayout::dropTargetAt(double y) const {
    const auto index = indexAt(y);
    if (!index || m_rows[*index].kind != Row::Kind::task)
        return std::nullopt;
    const Row& row = m_rows[*index];
    return DropTarget{row.row->as<RenderedRow::Task>()->id, row.section, row.height, y - row.top};
}
