#include "core/session/SessionFileText.h"

#include <algorithm>

namespace {

// Past this many changed tasks, looking for them in every chunk costs more than writing everything again.
constexpr qsizetype maximumChangedTasksLookedFor = 32;

bool holdsAny(const QList<QUuid>& chunk, const QList<QUuid>& ids) {
    return std::any_of(ids.cbegin(), ids.cend(), [&chunk](const QUuid& id) {
        return std::find(chunk.cbegin(), chunk.cend(), id) != chunk.cend();
    });
}

QByteArray written(const QList<QUuid>& chunk, bool opensFile, const ItemTable& items) {
    QString text;
    for (const QUuid& id : chunk) {
        const SessionItem* item = items.find(id);
        if (!item)
            continue;
        if (!text.isEmpty())
            text += u'\n';
        DocumentService::appendTask(text, {item->title, item->note}, opensFile && text.isEmpty());
    }
    // The conversion leaves room for three bytes a character. A piece is kept, so it takes a copy of just its
    // bytes, and the room is given back whole for the next piece's conversion rather than left in pieces.
    const QByteArray converted = text.toUtf8();
    return QByteArray(converted.constData(), converted.size());
}

} // namespace

SessionFileText::Piece SessionFileText::piece(const QList<QUuid>& chunk, bool opensFile,
                                              const ItemTable& items,
                                              const std::optional<QList<QUuid>>& changedIDs) const {
    const auto kept = m_pieces.constFind(chunk.constData());
    if (changedIDs && kept != m_pieces.cend() && kept->chunk == chunk && kept->opensFile == opensFile &&
        !holdsAny(chunk, *changedIDs))
        return *kept;
    return {chunk, opensFile, written(chunk, opensFile, items)};
}

QByteArray SessionFileText::bytes(const SessionLists& lists) {
    const std::optional<QList<QUuid>> changedIDs =
        lists.itemsByID.changedIDs(m_items, maximumChangedTasksLookedFor);
    Pieces pieces;
    QList<QByteArray> order;
    qsizetype size = 0;
    bool fileIsEmpty = true;
    for (const IdList* section : {&lists.workingItemIDs, &lists.inboxItemIDs, &lists.completedItemIDs}) {
        if (section != &lists.workingItemIDs) {
            order.append(DocumentService::sectionSeparator.toUtf8());
            fileIsEmpty = false;
        }
        bool sectionIsEmpty = true;
        for (const QList<QUuid>& chunk : section->chunks()) {
            if (chunk.isEmpty())
                continue;
            const Piece made = piece(chunk, fileIsEmpty, lists.itemsByID, changedIDs);
            pieces.insert(chunk.constData(), made);
            if (made.bytes.isEmpty())
                continue;
            if (!sectionIsEmpty)
                order.append(QByteArrayLiteral("\n"));
            order.append(made.bytes);
            sectionIsEmpty = fileIsEmpty = false;
        }
    }
    for (const QByteArray& part : order)
        size += part.size();
    QByteArray text;
    text.reserve(size);
    for (const QByteArray& part : order)
        text += part;
    m_items = lists.itemsByID;
    m_pieces = std::move(pieces);
    return text;
}
