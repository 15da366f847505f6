#include "core/session/TaskSearchIndex.h"

#include "core/session/TaskList.h"

#include <limits>
#include <string_view>
#include <utility>

namespace {
// What a slice may prepare, counted in characters with a few more for each task: about two thousand tasks
// of ordinary length, a few milliseconds.
constexpr qsizetype sliceBudget = 128 * 1024;
constexpr qsizetype budgetPerTask = 32;
constexpr qsizetype searchKeyCostFactor = 2;
constexpr qsizetype blockSize = 256 * 1024;
// Unused bytes of the blocks are let go once there are this many and they are more than half of them.
constexpr qsizetype wasteWorthCompacting = 64 * 1024;
} // namespace

TaskSearchIndex::TaskSearchIndex(TaskList& tasks) : m_tasks(tasks) {
    m_tasks.setFollower(this);
}

TaskSearchIndex::~TaskSearchIndex() {
    m_tasks.setFollower(nullptr);
}

TaskSearchIndex::Query TaskSearchIndex::query(const QString& foldedQuery) {
    Query query{foldedQuery, std::nullopt, std::nullopt};
    QString units(foldedQuery.size(), Qt::Uninitialized);
    bool latin1 = true;
    for (qsizetype i = 0; i < foldedQuery.size(); ++i) {
        if (foldedQuery.at(i).isSurrogate())
            return query;
        units[i] = foldedQuery.at(i).toCaseFolded();
        latin1 = latin1 && units.at(i).unicode() <= 0xFF;
    }
    if (latin1)
        query.bytes = units.toLatin1();
    query.units = std::move(units);
    return query;
}

// Whether the text is ASCII alone; only then are its lowered bytes left appended.
bool TaskSearchIndex::appendAsciiLowered(QStringView text, QByteArray& bytes) {
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size());
    char* out = bytes.data() + start;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            bytes.truncate(start);
            return false;
        }
        *out++ = char(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
    }
    return true;
}

void TaskSearchIndex::keep() {
    m_kept = true;
}

void TaskSearchIndex::drop() {
    m_kept = false;
    forget();
}

bool TaskSearchIndex::prepareSlice() {
    if (!m_kept)
        return false;
    qsizetype budget = sliceBudget;
    for (TaskSection section : allTaskSections) {
        if (!prepareSection(section, budget))
            return true;
    }
    return false;
}

void TaskSearchIndex::prepareAll() {
    qsizetype budget = std::numeric_limits<qsizetype>::max();
    for (TaskSection section : allTaskSections)
        prepareSection(section, budget);
}

bool TaskSearchIndex::prepareSection(TaskSection section, qsizetype& budget) {
    Entries& prepared = entries(section);
    const IdList& ids = m_tasks.ids(section);
    if (qsizetype(prepared.size()) == ids.size())
        return true;
    prepared.reserve(std::size_t(ids.size()));
    qsizetype skipped = qsizetype(prepared.size());
    for (const QList<QUuid>& chunk : ids.chunks()) {
        if (skipped >= chunk.size()) {
            skipped -= chunk.size();
            continue;
        }
        for (qsizetype i = std::exchange(skipped, 0); i < chunk.size(); ++i) {
            if (budget <= 0)
                return false;
            const SessionItem* item = m_tasks.itemsByID().find(chunk[i]);
            prepared.push_back(this->prepared(item));
            budget -= cost(item, prepared.back());
        }
    }
    return true;
}

// What preparing a task took from a slice's budget: composing and folding text that is not ASCII alone
// takes about twice as long as lowering ASCII.
qsizetype TaskSearchIndex::cost(const SessionItem* item, const Entry& entry) {
    const qsizetype characters = item ? item->title.size() + (item->note ? item->note->size() : 0) : 0;
    return budgetPerTask + characters * (entry.kind == Entry::Kind::bytes ? 1 : searchKeyCostFactor);
}

TaskSearchIndex::Entry TaskSearchIndex::prepared(const SessionItem* item) {
    if (!item)
        return {Entry::Kind::noTask, 0, 0, 0};
    const bool hasNote = item->note && !item->note->isEmpty();
    QByteArray& block = blockWithRoom(item->title.size() + (hasNote ? 1 + item->note->size() : 0));
    Entry entry{Entry::Kind::bytes, quint16(m_blocks.size() - 1), quint32(block.size()), 0};
    if (appendAsciiLowered(item->title, block) &&
        (!hasNote || (block.append('\n'), appendAsciiLowered(*item->note, block)))) {
        entry.length = quint32(block.size()) - entry.start;
        m_bytes += entry.length;
        return entry;
    }
    block.truncate(entry.start);
    TextRules::SearchKey key = TextRules::searchKey(item->editorText());
    if (key.foldsInComparison) {
        if (const std::optional<Entry> folded = preparedFolded(key.text))
            return *folded;
    }
    entry = {Entry::Kind::searchKey, 0, 0, 0};
    if (m_freeKeys.empty()) {
        entry.start = quint32(m_keys.size());
        m_keys.push_back(std::move(key));
    } else {
        entry.start = quint32(m_freeKeys.back());
        m_freeKeys.pop_back();
        m_keys[entry.start] = std::move(key);
    }
    return entry;
}

// Each character folded as Qt's case-insensitive comparison folds it, which for composed text that folds
// one to one finds what the comparison finds; text with surrogates keeps its search key, as the comparison
// folds a pair as one character.
std::optional<TaskSearchIndex::Entry> TaskSearchIndex::preparedFolded(const QString& composed) {
    bool latin1 = true;
    for (QChar c : composed) {
        if (c.isSurrogate())
            return std::nullopt;
        latin1 = latin1 && c.toCaseFolded().unicode() <= 0xFF;
    }
    const quint32 length = quint32(composed.size()) * (latin1 ? 1 : 2);
    QByteArray& block = blockWithRoom(length + 1);
    if (!latin1 && block.size() % 2 != 0)
        block.append('\0');
    const Entry entry{latin1 ? Entry::Kind::bytes : Entry::Kind::units, quint16(m_blocks.size() - 1),
                      quint32(block.size()), length};
    block.resize(block.size() + length);
    char* bytes = block.data() + entry.start;
    char16_t* units = reinterpret_cast<char16_t*>(bytes);
    for (QChar c : composed) {
        const char16_t folded = c.toCaseFolded().unicode();
        if (latin1)
            *bytes++ = char(folded);
        else
            *units++ = folded;
    }
    m_bytes += length;
    return entry;
}

// A text longer than a block gets a block of its own size.
QByteArray& TaskSearchIndex::blockWithRoom(qsizetype size) {
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < size) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(blockSize, size));
    }
    return m_blocks.back();
}

void TaskSearchIndex::release(const Entry& entry) {
    if (entry.kind == Entry::Kind::bytes || entry.kind == Entry::Kind::units) {
        m_unusedBytes += entry.length;
    } else if (entry.kind == Entry::Kind::searchKey) {
        m_keys[entry.start] = {};
        m_freeKeys.push_back(qint32(entry.start));
    }
}

// Copies the texts still pointed at into new blocks, UTF-16 at even places.
void TaskSearchIndex::compactIfWasteful() {
    if (m_unusedBytes < wasteWorthCompacting || m_unusedBytes * 2 < m_bytes)
        return;
    const std::vector<QByteArray> blocks = std::exchange(m_blocks, {});
    for (Entries& section : m_sections) {
        for (Entry& entry : section) {
            if (entry.kind != Entry::Kind::bytes && entry.kind != Entry::Kind::units)
                continue;
            QByteArray& block = blockWithRoom(entry.length + 1);
            if (entry.kind == Entry::Kind::units && block.size() % 2 != 0)
                block.append('\0');
            const quint32 start = quint32(block.size());
            block.append(blocks[entry.block].constData() + entry.start, entry.length);
            entry.block = quint16(m_blocks.size() - 1);
            entry.start = start;
        }
    }
    m_bytes -= m_unusedBytes;
    m_unusedBytes = 0;
}

bool TaskSearchIndex::contains(TaskSection section, qsizetype index, const Query& query) const {
    const Entries& prepared = m_sections[std::size_t(section)];
    Q_ASSERT(index < qsizetype(prepared.size()));
    const Entry& entry = prepared[std::size_t(index)];
    const char* text = entry.kind == Entry::Kind::bytes || entry.kind == Entry::Kind::units
                           ? m_blocks[entry.block].constData() + entry.start
                           : nullptr;
    // A folded character that the query's folded form cannot hold, one beyond Latin-1 or a surrogate,
    // never stands in a text kept in that form either.
    switch (entry.kind) {
    case Entry::Kind::bytes:
        return query.bytes &&
               std::string_view(text, entry.length)
                       .find(std::string_view(query.bytes->constData(), std::size_t(query.bytes->size()))) !=
                   std::string_view::npos;
    case Entry::Kind::units:
        return query.units &&
               QStringView(reinterpret_cast<const char16_t*>(text), entry.length / 2).contains(*query.units);
    case Entry::Kind::searchKey:
        return TextRules::searchKeyContains(m_keys[entry.start], query.folded);
    case Entry::Kind::noTask:
        return false;
    }
    Q_UNREACHABLE();
}

// MARK: - Following the list

// A task inserted right after the prepared ones extends them, so a section's prepared tasks stay its first.
void TaskSearchIndex::taskInserted(TaskSection section, qsizetype index, const SessionItem& item) {
    Entries& prepared = entries(section);
    if (!m_kept || index > qsizetype(prepared.size()))
        return;
    prepared.insert(prepared.begin() + index, this->prepared(&item));
}

void TaskSearchIndex::taskRemoved(TaskSection section, qsizetype index) {
    Entries& prepared = entries(section);
    if (!m_kept || index >= qsizetype(prepared.size()))
        return;
    release(prepared[std::size_t(index)]);
    prepared.erase(prepared.begin() + index);
    compactIfWasteful();
}

void TaskSearchIndex::taskEdited(const SessionItem& item) {
    if (!m_kept)
        return;
    for (TaskSection section : allTaskSections) {
        const qsizetype index = m_tasks.ids(section).indexOf(item.id);
        Entries& prepared = entries(section);
        if (index < 0 || index >= qsizetype(prepared.size()))
            continue;
        release(prepared[std::size_t(index)]);
        prepared[std::size_t(index)] = this->prepared(&item);
        compactIfWasteful();
        return;
    }
}

// The task's prepared text goes with it; one moved among the prepared tasks from elsewhere is prepared.
void TaskSearchIndex::taskMoved(const QUuid& id, TaskSection from, qsizetype fromIndex, TaskSection to,
                                qsizetype toIndex) {
    if (!m_kept)
        return;
    Entries& source = entries(from);
    std::optional<Entry> entry;
    if (fromIndex < qsizetype(source.size())) {
        entry = source[std::size_t(fromIndex)];
        source.erase(source.begin() + fromIndex);
    }
    Entries& destination = entries(to);
    if (toIndex > qsizetype(destination.size())) {
        if (entry)
            release(*entry);
        compactIfWasteful();
        return;
    }
    if (!entry)
        entry = prepared(m_tasks.itemsByID().find(id));
    destination.insert(destination.begin() + toIndex, *entry);
}

void TaskSearchIndex::tasksReplaced() {
    forget();
}

void TaskSearchIndex::forget() {
    m_sections = {};
    m_blocks = {};
    m_bytes = 0;
    m_unusedBytes = 0;
    m_keys = {};
    m_freeKeys = {};
}
