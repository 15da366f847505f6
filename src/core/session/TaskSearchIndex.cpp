#include "core/session/TaskSearchIndex.h"

#include <string_view>

TaskSearchIndex::Query TaskSearchIndex::query(const QString& foldedQuery) {
    Query query{foldedQuery, QByteArray()};
    if (!appendAsciiLowered(foldedQuery, *query.ascii))
        query.ascii.reset();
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

void TaskSearchIndex::build(const IdList& ids, const ItemTable& items) {
    m_entries.clear();
    m_ascii.clear();
    m_keys.clear();
    m_entries.reserve(ids.size());
    for (const QUuid& id : ids) {
        const SessionItem* item = items.find(id);
        Entry entry{item, quint32(m_ascii.size()), 0, -1};
        const bool hasNote = item && item->note && !item->note->isEmpty();
        if (item && appendAsciiLowered(item->title, m_ascii) &&
            (!hasNote || (m_ascii.append('\n'), appendAsciiLowered(*item->note, m_ascii)))) {
            entry.length = quint32(m_ascii.size()) - entry.start;
        } else if (item) {
            m_ascii.truncate(entry.start);
            entry.key = qint32(m_keys.size());
            m_keys.append(TextRules::searchKey(item->editorText()));
        }
        m_entries.append(entry);
    }
}

bool TaskSearchIndex::contains(qsizetype index, const Query& query) const {
    const Entry& entry = m_entries[index];
    if (!entry.item)
        return false;
    if (entry.key >= 0)
        return TextRules::searchKeyContains(m_keys[entry.key], query.folded);
    // Ignoring case, an ASCII text holds no other characters: the only ones that fold to ASCII letters,
    // the Kelvin sign and the long s, never stand in a folded query.
    if (!query.ascii)
        return false;
    const std::string_view text(m_ascii.constData() + entry.start, entry.length);
    return text.find(std::string_view(query.ascii->constData(), std::size_t(query.ascii->size()))) !=
           std::string_view::npos;
}
