// The open documents' registry: a window asked to close lets its document go while the window is still
// answering the request.
#include "app/DocumentRegistry.h"

#include "panel/DocumentWindow.h"
#include "panel/FileMismatchBar.h"
#include "panel/TabGroupWindow.h"
#include "support/QtPrinters.h"
#include "support/TestDesktop.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Joins the test framework with the fake desktop, which supplies the folder, settings, alerts,
// panels and file-access counter used here.
class DocumentRegistryTest : public ::testing::Test, public TestDesktop {
protected:
    // The registry is destroyed first, so its documents stop their file access before the counter
    // is checked.
    ~DocumentRegistryTest() override {
        registry.reset();
        EXPECT_EQ(access.totalActiveCount(), 0) << "file access started but never stopped";
    }

    // Writes a minimal list file, makes a document through the registry, loads the file and shows
    // its panel. The returned controllers become null once the registry lets the document go, as
    // the tests check with isNull().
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

    // The registry gets the desktop's document services and settings, and no parent object.
    std::unique_ptr<DocumentRegistry> registry =
        std::make_unique<DocumentRegistry>(documentServices(), settings, nullptr);
};

// The two documents share one tab group. Closing the window closes its current tab, which is B,
// opened last (index 1). The first tab's close button closes A (index 0). The request is made
// through the kept document's group, and the closing document is let go before the request
// returns.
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
        // The index picks the closed document, and 1 minus the index picks the other.
        const DocumentContext closing = opened[c.closed];
        const DocumentContext kept = opened[1 - c.closed];
        const QUuid closingID = closing.documentController->id();
        // The closing document is made active, so the test can see activity move to the kept one.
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
        // Closing the kept document empties the registry for the next case and for the
        // destructor's access check.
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
    // A local edit is in progress when the outside write arrives. The sync point then finds a
    // conflict rather than reloading.
    document.sessionController().beginAddingNewItem("Buy bread");
    QFile outside(folder.filePath("A.vesk"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("A\nOutside\n---\n---\n");
    outside.close();
    document.handleSafeSyncPoint();
    ASSERT_EQ(document.syncState(), VeskDocumentController::SyncState::externallyModifiedConflicted);
    EXPECT_TRUE(bar->isVisibleTo(page));

    TabGroupWindow* group = page->tabGroup();
    // The close request is expected to ask with the three buttons below; the scripted answer keeps
    // the window.
    group->close();
    ASSERT_FALSE(context.documentController.isNull()) << "Cancel keeps the window";
    EXPECT_EQ(alerts.shown.last().buttons,
              QStringList({"Save to New File…", "Close Without Saving", "Cancel"}));

    // Tells the fake save panel where "Save to New File…" will write.
    panels.nextSaveLocation = folder.filePath("Rescued.vesk");
    QTest::mouseClick(bar->saveToNewFileButton(), Qt::LeftButton);
    QFile rescued(folder.filePath("Rescued.vesk"));
    ASSERT_TRUE(rescued.open(QIODevice::ReadOnly));
    // The rescued file holds the list as it was in memory, including the local "Buy bread".
    EXPECT_EQ(rescued.readAll(), QByteArray("A\n---\nBuy bread\n---\n"));
    EXPECT_FALSE(bar->isVisibleTo(page));
    // Once saved, the list matches a file again, so closing neither asks nor adds an alert.
    const qsizetype asked = alerts.shown.size();
    group->close();
    EXPECT_TRUE(context.documentController.isNull()) << "saved: it closes without asking";
    EXPECT_EQ(alerts.shown.size(), asked);
}

// The line says what happened to the file in the words of the alert, and offers reloading only where the
// file is there to be read again.
TEST_F(DocumentRegistryTest, TheReadOnlyLineSaysWhatHappenedAndOffersWhatCanWork) {
    // What another program does to the file, then what the person does in the window.
    using Road = std::function<void(const QString& path, VeskDocumentController& document)>;
    // Begins and adds an item, a local change the document tries to save.
    const auto addATask = [](VeskDocumentController& document) {
        document.sessionController().beginAddingNewItem("Buy bread");
        document.sessionController().addItemFromInput();
    };
    struct Case {
        const char* happened;
        Road road;
        QString reason;
        bool offersReload;
    };
    const QList<Case> cases = {
        {"changed outside, then a task added",
         [&](const QString& path, VeskDocumentController& document) {
             QFile file(path);
             file.open(QIODevice::WriteOnly);
             file.write("A\nOutside\n---\n---\n");
             file.close();
             addATask(document);
         },
         "This file changed outside Vesk, and Vesk won’t overwrite those external changes.", true},
        {"deleted, then the window made key",
         [](const QString& path, VeskDocumentController& document) {
             QFile::remove(path);
             document.handleSafeSyncPoint();
         },
         "“deleted.vesk” couldn’t be read. No such file or directory.", false},
        {"made unwritable, then a task added",
         [&](const QString& path, VeskDocumentController& document) {
             QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
             addATask(document);
         },
         "You don’t have permission to save this file anymore.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.happened);
        // The file name is the part of the case description before the first comma, with spaces
        // made hyphens. For "deleted, then the window made key" it is "deleted.vesk", which the
        // expected reason quotes.
        const QString name = QString(c.happened).section(',', 0, 0).replace(' ', '-') + ".vesk";
        const DocumentContext context = open(name);
        VeskDocumentController& document = *context.documentController;
        DocumentWindow* page = context.panelController->panel();
        FileMismatchBar* bar = page->fileMismatchBar();
        c.road(folder.filePath(name), document);
        // Every road ends in a sync state that blocks editing, so the bar must be visible with its
        // reason.
        ASSERT_TRUE(VeskDocumentController::blocksEditing(document.syncState()));
        EXPECT_TRUE(bar->isVisibleTo(page));
        EXPECT_TRUE(bar->messageLabel()->text().startsWith(c.reason))
            << bar->messageLabel()->text().toStdString();
        // Reload is offered only where the file still exists and can be read: the changed-outside
        // case.
        EXPECT_EQ(bar->reloadButton()->isVisibleTo(page), c.offersReload);
        EXPECT_TRUE(bar->saveToNewFileButton()->isVisibleTo(page));
        // Closed so the next case and the destructor start from an empty registry.
        registry->close(document.id());
    }
}

} // namespace
