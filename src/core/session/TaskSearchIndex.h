#pragma once

#include "core/TextRules.h"
#include "core/session/IdList.h"
#include "core/session/ItemTable.h"

#include <QByteArray>

// The tasks of one section with their texts prepared for searching, in the section's order, so a query
// tests each task with a single comparison and no look-up. Text of ASCII characters alone, as most tasks
// are, is kept lowered in one shared buffer and compared byte by byte; any other text keeps its search key.
// The tasks are those of the table it was built from, valid until that table next changes.
class TaskSearchIndex {
public:
    // A folded query, with its bytes when it is ASCII alone.
    struct Query {
        QString folded;
        std::optional<QByteArray> ascii;
    };
    static Query query(const QString& foldedQuery);

    void build(const IdList& ids, const ItemTable& items);
    qsizetype size() const { return m_entries.size(); }
    // The task at `index`, or none where the section lists an id without a task.
    const SessionItem* item(qsizetype index) const { return m_entries[index].item; }
    bool contains(qsizetype index, const Query& query) const;

private:
    struct Entry {
        const SessionItem* item;
        // Where the lowered ASCII text stands in the buffer, or the index of its search key.
        quint32 start;
        quint32 length;
        qint32 key;
    };
    static bool appendAsciiLowered(QStringView text, QByteArray& bytes);

    QList<Entry> m_entries;
    QByteArray m_ascii;
    QList<TextRules::SearchKey> m_keys;
};
