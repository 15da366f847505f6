/*
 * Works out lazily, on the first question after a change, which tasks the search text lets through
 * and the rows built from them. filter() compares the task list's revision and the raw query with
 * the ones it last used, and refilters every section only when one of them differs. rows() calls
 * it first, then rebuilds the rendered rows only when the filter's build count, the completion
 * shell or the draft of a new item changed. The prepared search texts are kept while a query is
 * non-empty, the field has focus or a long list is open, and are dropped once none of these holds.
 */
#include "core/session/FilteredRows.h"

#include "core/session/ListSession.h"
#include "core/session/TaskList.h"
#include "core/session/TimedMoves.h"

FilteredRows::FilteredRows(TaskList& tasks, const ListSession& list, const TimedMoves& moves)
    : m_tasks(tasks), m_list(list), m_moves(moves), m_searchIndex(tasks) {}

namespace {
// A list this long takes tens of milliseconds to prepare at once, which a key would wait for.
constexpr qsizetype longListTasks = 5000;
} // namespace

void FilteredRows::setSearchFieldFocused(bool focused) {
    m_searchFieldFocused = focused;
    // When the field loses focus, the texts are dropped only if neither a long list nor a query
    // still needs them.
    if (focused)
        m_searchIndex.keep();
    else if (!keepsSearchTexts() && normalizedQuery().isEmpty())
        m_searchIndex.drop();
}

bool FilteredRows::keepSearchTextsOfLongList() {
    // All sections are counted together, so 3000 tasks in one and 2500 in another make 5500, which
    // is a long list.
    qsizetype tasks = 0;
    for (TaskSection section : allTaskSections)
        tasks += m_tasks.ids(section).size();
    m_longListOpen = tasks >= longListTasks;
    if (m_longListOpen)
        m_searchIndex.keep();
    return m_longListOpen;
}

bool FilteredRows::prepareSearchSlice() {
    // Nothing is prepared while the texts are not kept, so false also tells the caller to stop
    // slicing.
    return keepsSearchTexts() && m_searchIndex.prepareSlice();
}

QString FilteredRows::normalizedQuery() const {
    return TextRules::trimmedWhiteSpaceAndLineBreaks(m_list.filterQuery());
}

const FilteredRows::Filter& FilteredRows::filter() const {
    // This compares the raw query, so a typed trailing space refilters; the folded query comes out
    // the same, the flags do not change and the build count stays.
    if (m_filterRevision == m_tasks.revision() && m_filterQuery == m_list.filterQuery())
        return m_filter;
    Filter filter;
    filter.foldedQuery = TextRules::searchFolded(normalizedQuery());
    // A non-empty query prepares every text before testing; for a long list, the slices prepared
    // ahead leave less to do here.
    if (!filter.foldedQuery.isEmpty()) {
        m_searchIndex.keep();
        m_searchIndex.prepareAll();
    } else if (!keepsSearchTexts()) {
        m_searchIndex.drop();
    }
    // A longer query lets through only tasks the shorter one did, so a key typed at the end of the search
    // text tests those alone.
    const Filter* narrowed = m_filterRevision == m_tasks.revision() && !m_filter.foldedQuery.isEmpty() &&
                                     filter.foldedQuery.contains(m_filter.foldedQuery)
                                 ? &m_filter
                                 : nullptr;
    // After "ab", typing "abc" tests only the tasks "ab" let through; deleting back to "ab" tests
    // them all, since "ab" does not contain "abc".
    for (TaskSection section : allTaskSections)
        filterSection(section, filter, narrowed);
    // A key that lets the same tasks through leaves the rows as they are.
    if (m_filterRevision != m_tasks.revision() || filter.passes != m_filter.passes)
        ++m_filterBuild;
    // Stored last, so a later call with the same revision and query returns this cache unchanged.
    m_filterRevision = m_tasks.revision();
    m_filterQuery = m_list.filterQuery();
    m_filter = std::move(filter);
    return m_filter;
}

// A section whose every task passes keeps no flags, as when nothing is searched for.
void FilteredRows::filterSection(TaskSection section, Filter& filter, const Filter* narrowed) const {
    const std::size_t s = std::size_t(section);
    std::vector<bool>& passes = filter.passes[s];
    std::optional<QUuid>& first = filter.firstVisibleIDs[s];
    const IdList& ids = m_tasks.ids(section);
    // The section's first id is the answer when nothing is searched for; testing then replaces it
    // with the first passing id, or clears it.
    first = ids.isEmpty() ? std::nullopt : std::optional(ids.first());
    if (filter.foldedQuery.isEmpty())
        return;
    const TaskSearchIndex::Query query = TaskSearchIndex::query(filter.foldedQuery);
    const std::vector<bool>* passedBefore = narrowed ? &narrowed->passes[s] : nullptr;
    // Empty flags in the earlier filter mean every task passed there, so none can be skipped.
    if (passedBefore && passedBefore->empty())
        passedBefore = nullptr;
    passes.assign(std::size_t(ids.size()), false);
    qsizetype passing = 0;
    qsizetype i = 0;
    for (auto id = ids.begin(); id != ids.end(); ++id, ++i) {
        // `i` is the position in the section's full list, which is how the search index addresses
        // the task's prepared text.
        if ((passedBefore && !(*passedBefore)[std::size_t(i)]) || !m_searchIndex.contains(section, i, query))
            continue;
        passes[std::size_t(i)] = true;
        if (passing++ == 0)
            first = *id;
    }
    if (passing == 0)
        first.reset();
    // When all 4 of 4 tasks pass, the flags are cleared, so passes() answers true without a
    // lookup.
    if (passing == ids.size())
        passes.clear();
}

std::optional<QUuid> FilteredRows::firstVisibleID(TaskSection section) const {
    return filter().firstVisibleIDs[std::size_t(section)];
}

bool FilteredRows::passes(TaskSection section, qsizetype index) const {
    const std::vector<bool>& passes = filter().passes[std::size_t(section)];
    // An `index` outside the section's full list is read only while flags are kept.
    return passes.empty() || passes[std::size_t(index)];
}

const RenderedRows& FilteredRows::rows() const {
    filter();
    // The rows are rebuilt only when a new filter build, a change of the completion shell or a
    // change of the draft shown while creating an item makes this key differ.
    RowsSource source{m_filterBuild, m_moves.completionShell(),
                      m_list.isCreatingNewItem() ? std::optional(m_list.inputDraft()) : std::nullopt};
    if (m_rowsSource == source)
        return m_rows;
    m_rowsSource = std::move(source);
    RenderedRows::SectionIDs ids;
    for (TaskSection section : allTaskSections)
        ids[std::size_t(section)] = m_tasks.ids(section);
    // Each section's ids are copied here; IdList copies share their chunks.
    m_rows = RenderedRows(m_tasks.itemsByID(), ids, m_filter.passes, m_rowsSource->shell,
                          m_rowsSource->inputDraft);
    return m_rows;
}
