#include "core/session/SessionFileText.h"

#include <algorithm>
#include <utility>

namespace {

// Past this many changed tasks, looking for them in every chunk costs more than writing everything again.
constexpr qsizetype maximumChangedTasksLookedFor = 32;

bool holdsAny(const QList<QUuid>& chunk, const QList<QUuid>& ids) {
    return std::any_of(ids.cbegin(), ids.cend(), [&chunk](const QUuid& id) {
        return std::find(chunk.cbegin(), chunk.cend(), id) != chunk.cend();
    });
}

QByteArray writtenBytes(const QList<QUuid>& chunk, bool opensFile, const ItemTable& items) {
    QString text;
    for (const QUuid& id : chunk) {
        const SessionItem* item = items.find(id);
        if (!item)
            continue;
        if (!text.isEmpty())
            text += u'\n';
        DocumentService::appendTask(text, {item->title, item->note}, opensFile && text.isEmpty());
    }
    return text.toUtf8();
}

} // namespace

QByteArrayView SessionFileText::pieceBytes(const QList<QUuid>& chunk, bool opensFile, const ItemTable& items,
                                           const std::optional<QList<QUuid>>& changedIDs,
                                           QList<QByteArray>& written) const {
    const auto kept = m_pieces.constFind(chunk.constData());
    if (changedIDs && kept != m_pieces.cend() && kept->chunk == chunk && kept->opensFile == opensFile &&
        !holdsAny(chunk, *changedIDs))
        return QByteArrayView(m_text).sliced(kept->offset, kept->size);
    written.append(writtenBytes(chunk, opensFile, items));
    return written.constLast();
}

QByteArray SessionFileText::bytes(const SessionLists& lists) {
    const std::optional<QList<QUuid>> changedIDs =
        lists.itemsByID.changedIDs(m_items, maximumChangedTasksLookedFor);
    const QByteArray separator = DocumentService::sectionSeparator.toUtf8();
    // The bytes of the pieces written anew, which the parts below look into until the text is joined.
    QList<QByteArray> written;
    QList<Part> parts;
    bool fileIsEmpty = true;
    for (const IdList* section : {&lists.workingItemIDs, &lists.inboxItemIDs, &lists.completedItemIDs}) {
        if (section != &lists.workingItemIDs) {
            parts.append({separator});
            fileIsEmpty = false;
        }
        bool sectionIsEmpty = true;
        for (const QList<QUuid>& chunk : section->chunks()) {
            if (chunk.isEmpty())
                continue;
            const QByteArrayView piece = pieceBytes(chunk, fileIsEmpty, lists.itemsByID, changedIDs, written);
            if (!piece.isEmpty() && !sectionIsEmpty)
                parts.append({"\n"});
            parts.append({piece, &chunk, fileIsEmpty});
            if (!piece.isEmpty())
                sectionIsEmpty = fileIsEmpty = false;
        }
    }
    m_pieces = join(parts);
    m_items = lists.itemsByID;
    return m_text;
}

// The parts one after the other become the text; the pieces among them are found there from now on.
SessionFileText::Pieces SessionFileText::join(const QList<Part>& parts) {
    qsizetype size = 0;
    for (const Part& part : parts)
        size += part.bytes.size();
    // Written into the storage of the text before the last one once nothing else holds it, such as the
    // document's copy of what it last saved: a long list's text freed and taken anew at each save would be
    // given back to the system and faulted in again page by page. Storage still held elsewhere is left to
    // its holder, and the text gets its own.
    QByteArray text = std::exchange(m_spareText, {});
    text.resize(0);
    text.reserve(size);
    Pieces pieces;
    for (const Part& part : parts) {
        if (part.chunk)
            pieces.insert(part.chunk->constData(),
                          {*part.chunk, part.opensFile, text.size(), part.bytes.size()});
        text += part.bytes;
    }
    m_spareText = std::exchange(m_text, text);
    return pieces;
}
