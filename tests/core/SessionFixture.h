/*
 * Base fixture for the session tests. It owns a manual scheduler, a fake pasteboard and a fake
 * link opener, a SessionController built on them, and counters for committed changes and reveal
 * requests. Tests build documents from lists of titles per section with load, and read state back
 * by title through titles, idOf, selected and rowIDs. The services are declared before session, so
 * they are constructed before it and destroyed after it.
 */
#pragma once

#include "core/session/SessionController.h"
#include "support/FakeServices.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// A session over a small task list written as titles per section, with the services it needs faked
// and its committed changes and reveal requests counted.
class SessionFixture : public ::testing::Test {
protected:
    using Titles = QStringList;

    SessionFixture() {
        // The counters are hooked up in the constructor, so every change made during a test is
        // counted.
        session.onCommittedChange = [this] { ++commits; };
        QObject::connect(&session.listSession(), &ListSession::revealRequested, [this] { ++reveals; });
    }

    static DocumentService::VeskDocument document(const Titles& next, const Titles& pending,
                                                  const Titles& done) {
        // Every task built here gets a title and no note.
        const auto tasks = [](const Titles& titles) {
            QList<DocumentService::VeskTask> list;
            for (const QString& title : titles)
                list.append({title, std::nullopt});
            return list;
        };
        return {tasks(next), tasks(pending), tasks(done)};
    }

    void load(const Titles& next, const Titles& pending = {}, const Titles& done = {}) {
        session.load(document(next, pending, done));
    }

    QStringList titles(TaskSection section) const {
        QStringList result;
        for (const QUuid& id : session.itemIDs(section))
            result.append(session.itemsByID().find(id)->title);
        return result;
    }

    // Returns the first task with the title, searching the sections in allTaskSections order. A
    // missing title fails the test without stopping it and returns a null id.
    QUuid idOf(const QString& title) const {
        for (TaskSection section : allTaskSections) {
            for (const QUuid& id : session.itemIDs(section)) {
                if (session.itemsByID().find(id)->title == title)
                    return id;
            }
        }
        ADD_FAILURE() << "no task titled " << title.toStdString();
        return {};
    }

    void select(const QString& title) { session.select(SessionSelection::task(idOf(title))); }

    // The title of the selected task, "<input>" or "<none>".
    QString selected() const {
        switch (session.selection().kind()) {
        case SessionSelection::Kind::none:
            return QStringLiteral("<none>");
        case SessionSelection::Kind::input:
            return QStringLiteral("<input>");
        case SessionSelection::Kind::task:
            break;
        }
        const SessionItem* item = session.itemsByID().find(*session.selection().taskID());
        // A selected id whose item no longer exists gives "<missing>" instead of dereferencing
        // null.
        return item ? item->title : QStringLiteral("<missing>");
    }

    QStringList rowIDs() const {
        QStringList ids;
        for (const RenderedRow& row : session.renderedRows())
            ids.append(row.id());
        return ids;
    }

    ManualScheduler scheduler;
    FakePasteboard pasteboard;
    FakeLinkOpener linkOpener;
    SessionController session{scheduler, pasteboard, linkOpener};
    int commits = 0;
    int reveals = 0;
};
