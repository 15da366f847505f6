/*
 * Builds an unchanging snapshot of the list's rows that copies share, and answers row queries by
 * counting instead of keeping one row per task. The constructor copies each section's id list and,
 * when a filter applies, the indexes that pass it. at() walks the sections in order, taking off
 * each section's rows, its separator and the input row, to turn a flat index into a row. The
 * completion shell takes the place of the task row at its position.
 */
#include "core/session/RenderedRows.h"

#include <algorithm>

namespace {
constexpr double emptySectionSpacerHeight = 12;
}

// Empty data: no item table, so item() finds nothing, and every section shows only its spacer.
RenderedRows::RenderedRows() : m_data(std::make_shared<Data>()) {}

RenderedRows::RenderedRows(const ItemTable& items, const SectionIDs& ids, const Passes& passes,
                           const std::optional<CompletionShellState>& shell,
                           const std::optional<QString>& inputDraft) {
    auto data = std::make_shared<Data>();
    data->items = &items;
    data->shell = shell;
    data->inputDraft = inputDraft;
    for (TaskSection section : allTaskSections) {
        const std::size_t s = std::size_t(section);
        Section& rows = data->sections[s];
        rows.ids = ids[s];
        // An empty pass vector means no filter. A vector whose values are all false leaves
        // shownIndexes empty, so the section has no task rows.
        rows.showsAll = passes[s].empty();
        if (!rows.showsAll) {
            for (qsizetype index = 0; index < qsizetype(passes[s].size()); ++index) {
                // Indexes are pushed in increasing order, which the lower_bound in positionIn
                // relies on.
                if (passes[s][std::size_t(index)])
                    rows.shownIndexes.push_back(index);
            }
        }
    }
    if (shell) {
        Section& rows = data->sections[std::size_t(shell->section)];
        // This runs after the section's shown indexes exist. It stays empty when the shell's task
        // is filtered out or is not in that list, which hides the shell.
        rows.shellPosition = positionIn(rows, shell->itemID);
    }
    m_data = std::move(data);
}

qsizetype RenderedRows::taskRowCount(TaskSection section) const {
    const Section& rows = this->section(section);
    return rows.showsAll ? rows.ids.size() : qsizetype(rows.shownIndexes.size());
}

qsizetype RenderedRows::indexInList(TaskSection section, qsizetype position) const {
    const Section& rows = this->section(section);
    // position must be below taskRowCount, because shownIndexes is indexed without a check.
    return rows.showsAll ? position : rows.shownIndexes[std::size_t(position)];
}

QUuid RenderedRows::taskRowID(TaskSection section, qsizetype position) const {
    return this->section(section).ids.at(indexInList(section, position));
}

RenderedRow RenderedRows::taskRow(TaskSection section, qsizetype position) const {
    // An empty shellPosition never equals a position, so without a shown shell every row is a
    // task.
    if (this->section(section).shellPosition == position)
        return *m_data->shell;
    // Every id stands in exactly one list, so the section is the task's own.
    return RenderedRow::Task{taskRowID(section, position), section, section == TaskSection::completed};
}

// With ids [a,b,c,d] and shownIndexes [0,2,3], c has index 2 and lower_bound finds it at rank 1,
// so its position is 1. For b, index 1, lower_bound lands on 2, so b gives nothing.
std::optional<qsizetype> RenderedRows::positionIn(const Section& rows, const QUuid& id) {
    const qsizetype index = rows.ids.indexOf(id);
    if (index < 0)
        return std::nullopt;
    if (rows.showsAll)
        return index;
    const auto shown = std::lower_bound(rows.shownIndexes.begin(), rows.shownIndexes.end(), index);
    if (shown == rows.shownIndexes.end() || *shown != index)
        return std::nullopt;
    return qsizetype(shown - rows.shownIndexes.begin());
}

std::optional<RenderedRows::Place> RenderedRows::taskRowPlace(const QUuid& id) const {
    // Sections are searched in allTaskSections order, and the first one holding the id wins.
    for (TaskSection section : allTaskSections) {
        if (const auto position = positionIn(this->section(section), id))
            return Place{section, *position};
    }
    return std::nullopt;
}

std::optional<CompletionShellState> RenderedRows::shownShell() const {
    const auto& shell = m_data->shell;
    return shell && section(shell->section).shellPosition ? shell : std::nullopt;
}

const SessionItem* RenderedRows::item(const QUuid& id) const {
    return m_data->items ? m_data->items->find(id) : nullptr;
}

// MARK: - The rows in order

qsizetype RenderedRows::sectionRowCount(TaskSection section) const {
    // At least one row, because an empty section still shows its spacer.
    return std::max<qsizetype>(1, taskRowCount(section));
}

RenderedRow::Spacer RenderedRows::emptySectionSpacer(TaskSection section) {
    return {section, emptySectionSpacerHeight};
}

RenderedRow RenderedRows::sectionRow(TaskSection section, qsizetype index) const {
    if (taskRowCount(section) == 0)
        return emptySectionSpacer(section);
    return taskRow(section, index);
}

qsizetype RenderedRows::size() const {
    qsizetype count = 2 + (m_data->inputDraft ? 1 : 0);
    for (TaskSection section : allTaskSections)
        count += sectionRowCount(section);
    return count;
}

RenderedRow RenderedRows::at(qsizetype index) const {
    // For example, if working shows 3 rows and a draft exists, index 4 becomes 1 after those rows
    // and 0 after the separator, so it is the input row.
    for (TaskSection section : allTaskSections) {
        if (index < sectionRowCount(section))
            return sectionRow(section, index);
        index -= sectionRowCount(section);
        // The walk ends after completed, which has no separator. Callers must keep the index below
        // size().
        if (section == TaskSection::completed)
            break;
        if (index == 0)
            return RenderedRow::Separator{section};
        --index;
        if (section == TaskSection::working && m_data->inputDraft) {
            if (index == 0)
                return RenderedRow::Input{*m_data->inputDraft};
            --index;
        }
    }
    Q_UNREACHABLE();
}
