#pragma once

#include "core/session/SessionModels.h"

#include <array>
#include <memory>
#include <vector>

// The rows of a document window's list, in order: each section's shown tasks (a spacer when it shows none),
// a separator after Next and after Pending, and the input row after Next's separator while a task is being
// added. A section's tasks are its id list, shared with the task list, and the indexes the search text lets
// through, so the rows of a long list cost next to nothing; a task's text is looked up in the task table
// when it is measured or drawn. Copies share one another's storage.
class RenderedRows {
public:
    // Per section, the tasks the search text lets through by index in the section's list; empty: all.
    using Passes = std::array<std::vector<bool>, allTaskSections.size()>;
    using SectionIDs = std::array<IdList, allTaskSections.size()>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = RenderedRow;
        using difference_type = std::ptrdiff_t;

        const_iterator(const RenderedRows* rows, qsizetype index) : m_rows(rows), m_index(index) {}
        RenderedRow operator*() const { return m_rows->at(m_index); }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const RenderedRows* m_rows;
        qsizetype m_index;
    };

    RenderedRows();
    // `items` must outlive the rows: the tasks' texts are read from it.
    RenderedRows(const ItemTable& items, const SectionIDs& ids, const Passes& passes,
                 const std::optional<CompletionShellState>& shell, const std::optional<QString>& inputDraft);

    qsizetype size() const;
    RenderedRow at(qsizetype index) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // The task and shell rows of a section, by their place among them.
    qsizetype taskRowCount(TaskSection section) const;
    RenderedRow taskRow(TaskSection section, qsizetype position) const;
    QUuid taskRowID(TaskSection section, qsizetype position) const;
    struct Place {
        TaskSection section;
        qsizetype position;
    };
    // Where a task's row, or the shell standing for it, is shown among its section's.
    std::optional<Place> taskRowPlace(const QUuid& id) const;
    const SessionItem* item(const QUuid& id) const;
    // The shell of a moving task, when its row is shown.
    std::optional<CompletionShellState> shownShell() const;
    static RenderedRow::Spacer emptySectionSpacer(TaskSection section);

    // Whether both were built together rather than equal.
    bool isSharedWith(const RenderedRows& other) const { return m_data == other.m_data; }

private:
    struct Section {
        IdList ids;
        std::vector<qsizetype> shownIndexes; // the indexes in `ids` shown; all of them when `showsAll`
        bool showsAll = true;
        std::optional<qsizetype> shellPosition;
    };
    struct Data {
        const ItemTable* items = nullptr;
        std::array<Section, allTaskSections.size()> sections;
        std::optional<CompletionShellState> shell;
        std::optional<QString> inputDraft;
    };
    const Section& section(TaskSection section) const { return m_data->sections[std::size_t(section)]; }
    // A section's rows: its tasks, or a spacer when it shows none.
    qsizetype sectionRowCount(TaskSection section) const;
    RenderedRow sectionRow(TaskSection section, qsizetype index) const;
    qsizetype indexInList(TaskSection section, qsizetype position) const;
    static std::optional<qsizetype> positionIn(const Section& rows, const QUuid& id);

    std::shared_ptr<const Data> m_data;
};
