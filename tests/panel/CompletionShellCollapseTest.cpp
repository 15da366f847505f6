// The shell a completed task leaves: where it stands among its section's rows, and how long it lasts.
#include "panel/CompletionShellCollapse.h"

#include "support/ManualAnimationDriver.h"
#include "support/TaskRows.h"

#include <QApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// "Done now" lies between two working tasks, and an inbox task sits in another section, so its
// place in its section differs from its place among all rows.
TEST(CompletionShellCollapseTest, TheShellShrinksFromItsPlaceAmongItsSectionsTasksAndIsGoneAtTheEnd) {
    ManualAnimationDriver animations;
    TaskRows tasks;
    tasks.add(TaskSection::inbox, "Elsewhere");
    tasks.add(TaskSection::working, "Before");
    const QUuid done = tasks.add(TaskSection::working, "Done now");
    tasks.add(TaskSection::working, "After");
    const CompletionShellState leaving{done, TaskSection::working, "Done now", {}, true};
    PanelRowLayout layout;
    layout.setWidth(490);
    layout.layOut(tasks.rows(leaving), {}, {});
    CompletionShellCollapse collapse;
    QSignalSpy progressed(&collapse, &CompletionShellCollapse::progressed);

    // A shell for an item not among the laid-out rows gives no leaving shell.
    collapse.start(layout, {QUuid::createUuid(), TaskSection::working, "Not shown", {}, true});
    EXPECT_FALSE(collapse.transition().leavingShell);

    // Started for "Done now", the transition shows its shell, names that same item as entering,
    // and begins with progress near zero.
    collapse.start(layout, leaving);
    ASSERT_TRUE(collapse.transition().leavingShell);
    EXPECT_EQ(collapse.transition().leavingShell->kind, PanelRowLayout::Row::Kind::shell);
    EXPECT_EQ(collapse.transition().leavingShellIndex, 1); // its header and the other section do not count
    EXPECT_EQ(collapse.transition().enteringItemID, leaving.itemID);
    EXPECT_LT(collapse.transition().progress, 0.01);

    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents(); // the animation joins the clock
    // At 100 ms the collapse is partway; by 400 ms in all it has ended, cleared both the shell and
    // the entering item, and reported progress at least twice.
    animations.advanceBy(100ms);
    EXPECT_GT(collapse.transition().progress, 0.01);
    EXPECT_LT(collapse.transition().progress, 1);
    animations.advanceBy(300ms);
    EXPECT_FALSE(collapse.transition().leavingShell);
    EXPECT_FALSE(collapse.transition().enteringItemID);
    EXPECT_GE(progressed.count(), 2);
}

} // namespace
