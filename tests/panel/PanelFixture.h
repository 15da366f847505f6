/*
 * Builds each test's documents from real files: open writes the given bytes into the temporary
 * folder, loads a VeskDocumentController from that path and wraps it in a VeskPanelController that
 * shares the fixture's scheduler, settings and shell commands. The lookup helpers chain together:
 * idOf finds a task's id by title, rowOf finds that id's row in the current layout, and pointOnRow
 * turns the row into a viewport point for mouse events. settle drains both Qt's event queue and
 * the manual scheduler. TearDown closes every panel before disposing of its document, then
 * settles.
 */
#pragma once

#include "core/session/SessionController.h"
#include "document/VeskDocumentController.h"
#include "panel/DocumentWindow.h"
#include "panel/PanelGeometry.h"
#include "panel/TabGroupWindow.h"
#include "panel/VeskPanelController.h"
#include "panel/VeskPanelRootView.h"
#include "platform/CountingSecurityScopedAccess.h"
#include "platform/InotifyFileObserver.h"
#include "support/FakeServices.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/TestDesktop.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Open documents with their windows, on real files in a temporary folder and with settings of their own.
class PanelFixture : public ::testing::Test, public TestDesktop {
protected:
    // Declaration order matters here: members are destroyed in reverse, so the panel, which is
    // built over `*document`, goes before the document it refers to.
    struct OpenDocument {
        std::unique_ptr<VeskDocumentController> document;
        std::unique_ptr<VeskPanelController> panel;
        SessionController& session() { return document->sessionController(); }
    };

    // Returns a reference into `documents`, which is a std::list. Later calls to open therefore
    // leave earlier references valid.
    OpenDocument& open(const QString& name, const QByteArray& contents) {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(contents);
        file.close();
        auto document = std::make_unique<VeskDocumentController>(documentServices());
        document->loadRecognizedDocument(path, false);
        auto panel = std::make_unique<VeskPanelController>(*document, scheduler, settings, shellCommands);
        documents.push_back({std::move(document), std::move(panel)});
        return documents.back();
    }

    // Lets posted work of both the program's scheduler and Qt's event loop run.
    void settle() {
        // Four rounds give work that one side posts while the other runs its turn. Work chained
        // more than four rounds deep stays pending.
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            scheduler.runPending();
        }
    }

    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Sections are searched in allTaskSections order, and the first title that matches wins, so a
    // duplicate title yields its earliest id. A title that is not found yields a null QUuid.
    QUuid idOf(OpenDocument& document, const QString& title) {
        for (TaskSection section : allTaskSections) {
            for (const QUuid& id : document.session().itemIDs(section)) {
                if (document.session().itemsByID().find(id)->title == title)
                    return id;
            }
        }
        return {};
    }

    // Every row of the list's layout, current as of the last change.
    static QList<VeskPanelRootView::LayoutRow> layoutRows(VeskPanelRootView* view) {
        const PanelRowLayout& layout = view->rowLayout();
        QList<VeskPanelRootView::LayoutRow> rows;
        for (qsizetype index = 0; index < layout.count(); ++index)
            rows.append(layout.row(index));
        return rows;
    }

    // Only task rows are compared; other kinds of rows are skipped. A title with no row records a
    // non-fatal failure and returns a default row, so the test goes on and reports it.
    VeskPanelRootView::LayoutRow rowOf(OpenDocument& document, const QString& title) {
        for (const auto& row : layoutRows(document.panel->rootView())) {
            if (row.kind == VeskPanelRootView::LayoutRow::Kind::task &&
                row.row->as<RenderedRow::Task>()->id == idOf(document, title))
                return row;
        }
        ADD_FAILURE() << "no row for " << title.toStdString();
        return {};
    }

    // A point of the list's viewport inside the first line of a task's row, a little right of where its text
    // starts.
    QPoint pointOnRow(OpenDocument& document, const QString& title) {
        // Layout tops are in content coordinates, so the scroll value is subtracted to reach the
        // viewport. For example, a row at content top 300 with the list scrolled by 250 gives y =
        // 50 + rowPadding + 4.
        return QPoint(int(PanelGeometry::textLeft + 2),
                      int(rowOf(document, title).top + PanelGeometry::rowPadding + 4) -
                          document.panel->rootView()->verticalScrollBar()->value());
    }

    // Tests with case tables call this themselves between cases. Because the list is cleared, the
    // call gtest makes at the end finds only the documents opened since then.
    void TearDown() override {
        for (OpenDocument& document : documents) {
            document.panel->closePanel();
            document.document->prepareForDisposal();
        }
        documents.clear();
        settle();
    }

    // A std::list keeps every OpenDocument at a fixed address while more are appended.
    std::list<OpenDocument> documents;
    // Passed to every panel that open builds, so it must be set before the first open.
    // PanelInteractionTest does this in SetUp.
    ShellCommands* shellCommands = nullptr;
};
