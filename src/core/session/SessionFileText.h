#pragma once

#include "core/session/SessionModels.h"

#include <QByteArray>
#include <QHash>

// The bytes DocumentService::serialize writes for a session's lists, in UTF-8, kept between calls in pieces
// of one id-list chunk each. A call writes again only the chunks that changed since the last call, or hold
// a task whose text changed, and joins the pieces, so that saving a long list after one change costs
// little more than copying its bytes.
class SessionFileText {
public:
    QByteArray bytes(const SessionLists& lists);

private:
    struct Piece {
        // Held so that no other chunk can take its storage, which identifies it.
        QList<QUuid> chunk;
        bool opensFile = false;
        QByteArray bytes;
    };
    using Pieces = QHash<const QUuid*, Piece>;

    Piece piece(const QList<QUuid>& chunk, bool opensFile, const ItemTable& items,
                const std::optional<QList<QUuid>>& changedIDs) const;

    ItemTable m_items;
    Pieces m_pieces;
};
