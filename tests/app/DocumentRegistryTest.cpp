// The open documents' registry: a window asked to close lets its document go while the window is still
// answering the request.
#include "app/DocumentRegistry.h"

#include "panel/DocumentWindow.h"
#include "panel/FileMismatchBar.h"
#include "panel/TabGroupWindow.h"
#include "support/QtPrinters.h"
#include "support/TestDesktop.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class DocumentRegistryTest : public ::testing::Test, public TestDesktop {
protected:
    ~DocumentRegistryTest() override {
        registry.reset();
        EXPECT_EQ(access.totalActiveCount(), 0) << "file access started but never stopped";
    }

    DocumentContext open(const QString& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("A\n---\n---\n");
        file.close();
        const DocumentContext context = registry->makeDocument();
        context.documentController->loadRecognizedDocument(path, false);
        context.panelController->showPanel();
        return context;
    }

    std::unique_ptr<DocumentRegistry> registry =
        std::make_unique<DocumentRegistry>(documentServices(), settings, nullptr);
};

TEST_F(DocumentRegistryTest, AWindowAskedToCloseLetsItsDocumentGoAtOnce) {
    struct Case {
        const char* gesture;
        std::function<void(TabGroupWindow&)> ask;
        qsizetype closed; // of the two documents, in the order they were opened
    };
    const QList<Case> cases = {
        {"closing the window closes its current tab", [](TabGroupWindow& group) { group.close(); }, 1},
        {"the close button of the first tab",
         [](TabGroupWindow& group) {
             QTest::mouseClick(group.findChild<QTabBar*>()->tabButton(0, QTabBar::RightSide), Qt::LeftButton);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        const QList<DocumentContext> opened = {open("A.vesk"), open("B.vesk")};
        const DocumentContext closing = opened[c.closed];
        const DocumentContext kept = opened[1 - c.closed];
        const QUuid closingID = closing.documentController->id();
        registry->setActive(closing.documentController);
        QSignalSpy closed(registry.get(), &DocumentRegistry::documentClosed);

        c.ask(*kept.panelController->panel()->tabGroup());

        EXPECT_TRUE(closing.documentController.isNull());
        EXPECT_TRUE(closing.panelController.isNull());
        ASSERT_EQ(closed.size(), 1);
        EXPECT_EQ(closed[0][0].value<QUuid>(), closingID);
        ASSERT_EQ(registry->ordered().size(), 1);
        EXPECT_EQ(registry->ordered()[0].documentController, kept.documentController);
        EXPECT_EQ(registry->active(), kept.documentController);
        EXPECT_EQ(kept.panelController->tabbedWindowsInDisplayOrder().size(), 1);
        registry->close(kept.documentController->id());
    }
}

// After Cancel in the outside-change alert the list is read-only and only in memory: the window says so
// under its search field and offers the ways out, and asks before it closes.
TEST_F(DocumentRegistryTest, AListThatNoLongerMatchesItsFileShowsItAndAsksBeforeItsWindowCloses) {
    const DocumentContext context = open("A.vesk");
    VeskDocumentController& document = *context.documentController;
    DocumentWindow* page = context.panelController->panel();
    FileMismatchBar* bar = page->fileMismatchBar();
    EXPECT_FALSE(bar->isVisibleTo(page));
    document.sessionController().beginAddingNewItem("Buy bread");
    QFile outside(folder.filePath("A.vesk"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("A\nOutside\n---\n---\n");
    outside.close();
    document.handleSafeSyncPoint();
    ASSERT_EQ(document.syncState(), VeskDocumentController::SyncState::externallyModifiedConflicted);
    EXPECT_TRUE(bar->isVisibleTo(page));

    TabGroupWindow* group = page->tabGroup();
    group->close();
    ASSERT_FALSE(context.documentController.isNull()) << "Cancel keeps the window";
    EXPECT_EQ(alerts.shown.last().buttons,
              QStringList({"Save to New File…", "Close Without Saving", "Cancel"}));

    panels.nextSaveLocation = folder.filePath("Rescued.vesk");
    QTest::mouseClick(bar->saveToNewFileButton(), Qt::LeftButton);
    QFile rescued(folder.filePath("Rescued.vesk"));
    ASSERT_TRUE(rescued.open(QIODevice::ReadOnly));
    EXPECT_EQ(rescued.readAll(), QByteArray("A\n---\nBuy bread\n---\n"));
    EXPECT_FALSE(bar->isVisibleTo(page));
    const qsizetype asked = alerts.shown.size();
    group->close();
    EXPECT_TRUE(context.documentController.isNull()) << "saved: it closes without asking";
    EXPECT_EQ(alerts.shown.size(), asked);
}

} // namespace
