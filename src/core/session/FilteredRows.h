#pragma once

#include "core/session/RenderedRows.h"
#include "core/session/TaskSearchIndex.h"

#include <array>
#include <optional>
#include <vector>

class ListSession;
class TaskList;
class TimedMoves;

// The rows of a document window's list and the tasks the search text lets through, built once per change
// of what they show and shared by the selection rules, the layout and scrolling, so a key typed into the
// search field filters the list once. While a search is on, while the search field has the keys, and as
// long as a long list is open, each task's text is kept prepared and follows the task list's changes, so
// every query tests a task with a single comparison; the prepared texts go once none is so.
class FilteredRows {
public:
    FilteredRows(TaskList& tasks, const ListSession& list, const TimedMoves& moves);

    void setSearchFieldFocused(bool focused);
    // Starts keeping the texts of a list just loaded when it is long; whether it is. Preparing them all at
    // a key would hold that key up past a frame, so they are prepared ahead and kept while it is open.
    bool keepSearchTextsOfLongList();
    // Prepares a slice of the tasks' texts while they are kept for the search field or a long list; whether
    // some remain.
    bool prepareSearchSlice();

    // The first id of a section the search text lets through.
    std::optional<QUuid> firstVisibleID(TaskSection section) const;
    // Whether the search text lets the task at `index` of a section's full list through.
    bool passes(TaskSection section, qsizetype index) const;
    const RenderedRows& rows() const;

private:
    struct Filter {
        QString foldedQuery;
        // Per section and index in its full list; empty while nothing is searched for.
        std::array<std::vector<bool>, allTaskSections.size()> passes;
        std::array<std::optional<QUuid>, allTaskSections.size()> firstVisibleIDs;
    };
    struct RowsSource {
        quint64 filterBuild = 0;
        std::optional<CompletionShellState> shell;
        std::optional<QString> inputDraft;
        bool operator==(const RowsSource&) const = default;
    };

    // `filterQuery` trimmed of white space and line breaks at both ends.
    QString normalizedQuery() const;
    const Filter& filter() const;
    // Tests the tasks of a section, only those `narrowed` let through when it is given.
    void filterSection(TaskSection section, Filter& filter, const Filter* narrowed) const;

    const TaskList& m_tasks;
    const ListSession& m_list;
    const TimedMoves& m_moves;

    bool keepsSearchTexts() const { return m_searchFieldFocused || m_longListOpen; }

    bool m_searchFieldFocused = false;
    bool m_longListOpen = false;
    mutable TaskSearchIndex m_searchIndex;
    mutable std::optional<quint64> m_filterRevision;
    mutable QString m_filterQuery;
    mutable quint64 m_filterBuild = 0;
    mutable Filter m_filter;
    mutable std::optional<RowsSource> m_rowsSource;
    mutable RenderedRows m_rows;
};
