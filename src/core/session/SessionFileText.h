#pragma once

#include "core/session/SessionModels.h"

#include <QByteArray>
#include <QHash>

// The bytes DocumentService::serialize writes for a session's lists, in UTF-8. The text last made is kept,
// with where the piece of each id-list chunk stands in it. A call writes again only the chunks that changed
// since the last call, or hold a task whose text changed, and joins them with the others' bytes, so that
// saving a long list after one change costs little more than copying its bytes, into the storage of the
// text before the last when nothing else holds that any more. The text returned is the one
// kept, shared rather than copied.
class SessionFileText {
public:
    QByteArray bytes(const SessionLists& lists);

private:
    struct Piece {
        // Held so that no other chunk can take its storage, which identifies it.
        QList<QUuid> chunk;
        bool opensFile = false;
        // Where its bytes stand in the text.
        qsizetype offset = 0;
        qsizetype size = 0;
    };
    using Pieces = QHash<const QUuid*, Piece>;
    // Bytes of the text to make: a chunk's piece, or what stands between pieces.
    struct Part {
        QByteArrayView bytes;
        const QList<QUuid>* chunk = nullptr;
        bool opensFile = false;
    };

    // The chunk's bytes in the last text when nothing in it changed, else written anew and held by `written`.
    QByteArrayView pieceBytes(const QList<QUuid>& chunk, bool opensFile, const ItemTable& items,
                              const std::optional<QList<QUuid>>& changedIDs,
                              QList<QByteArray>& written) const;
    Pieces join(const QList<Part>& parts);

    ItemTable m_items;
    Pieces m_pieces;
    QByteArray m_text;
    // The text made before `m_text`, whose storage the next text reuses.
    QByteArray m_spareText;
};
