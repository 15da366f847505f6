#pragma once

#include "core/session/TaskNote.h"

#include <QString>
#include <QUuid>

// One task of an open session. Its id lives only as long as the session and is never written to a file.
struct SessionItem {
    QUuid id;
    QString title;
    TaskNote note;

    // The title alone when there is no note, else the title, a line feed and the note.
    QString editorText() const;

    bool operator==(const SessionItem&) const = default;
};

// Foundation-style UUID text: 36 upper-case hexadecimal characters with hyphens.
QString uuidString(const QUuid& id);
