// Section moves on the program's own scheduler, where the timed steps of several moves can fall due in
// one turn of the event loop.
#include "core/session/SessionController.h"
#include "platform/QtScheduler.h"
#include "support/FakeServices.h"
#include "support/QtPrinters.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QList<DocumentService::VeskTask> tasks(const QStringList& titles) {
    QList<DocumentService::VeskTask> list;
    for (const QString& title : titles)
        list.append({title, std::nullopt});
    return list;
}

QStringList titles(const SessionController& session, TaskSection section) {
    QStringList result;
    for (const QUuid& id : session.itemIDs(section))
        result.append(session.itemsByID().find(id)->title);
    return result;
}

// Runs the event loop until no move is under way any more, or for ten seconds at most.
void runUntilSettled(SessionController& session) {
    QEventLoop loop;
    QObject::connect(&session.timedMoves(), &TimedMoves::transitionsChanged, &loop, [&] {
        if (!session.hasActiveTaskTransition())
            loop.quit();
    });
    QTimer::singleShot(10s, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(SessionMovesEventLoopTest, KeysPressedWhileTheMainThreadIsBusyAllMoveTheirTasks) {
    QtScheduler scheduler;
    FakePasteboard pasteboard;
    FakeLinkOpener linkOpener;
    SessionController session(scheduler, pasteboard, linkOpener);
    int commits = 0;
    session.onCommittedChange = [&commits] { ++commits; };
    session.load({tasks({"A", "B", "C", "D", "E", "F"}), {}, {}});

    // t t Space Space Space, all handled in one turn; each hands the selection on to the next task.
    session.moveSelectedItemToPending();
    session.moveSelectedItemToPending();
    for (int i = 0; i < 3; ++i)
        session.toggleCompletionForSelectedItem();
    // The main thread stays busy until the previews are over, so that they all end in the same turn.
    while (scheduler.now() < SessionController::completionPreviewDuration + 50ms) {
    }
    runUntilSettled(session);

    EXPECT_FALSE(session.hasActiveTaskTransition());
    EXPECT_EQ(titles(session, TaskSection::working), QStringList({"F"}));
    EXPECT_EQ(titles(session, TaskSection::inbox), QStringList({"B", "A"}));
    EXPECT_EQ(titles(session, TaskSection::completed), QStringList({"E", "D", "C"}));
    EXPECT_EQ(commits, 5);
}

} // namespace
