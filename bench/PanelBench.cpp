// Frame costs of a document window showing a 10,000-task list: laying the list out after a change and
// drawing the visible rows, at the top and deep in the list.
#include "core/session/LinkOpener.h"
#include "core/session/Pasteboard.h"
#include "document/VeskDocumentController.h"
#include "panel/VeskPanelRootView.h"
#include "panel/WindowState.h"
#include "platform/Alerts.h"
#include "platform/CountingSecurityScopedAccess.h"
#include "platform/FilePanels.h"
#include "platform/InotifyFileObserver.h"
#include "platform/QtScheduler.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct NoServices final : Pasteboard, LinkOpener, Alerts, FilePanels {
    std::optional<QString> string() const override { return std::nullopt; }
    void setString(const QString&) override {}
    void open(const QUrl&) override {}
    int runModal(const Alert&) override { return -1; }
    std::optional<QString> chooseNewTaskListLocation(const QString&) override { return std::nullopt; }
    std::optional<QString> chooseTaskListToOpen(const QString&) override { return std::nullopt; }
};

struct LargeWindow {
    QTemporaryDir folder;
    QtScheduler scheduler;
    NoServices services;
    CountingSecurityScopedAccess access;
    InotifyFilePresenters presenters{scheduler};
    VeskDocumentController document{{scheduler, services, services, access, presenters, services, services}};
    WindowState windowState;
    VeskPanelRootView view{document, windowState, scheduler, {}};

    LargeWindow() {
        QByteArray contents;
        for (int section = 0; section < 3; ++section) {
            for (int i = 0; i < 3334; ++i)
                contents += "Task " + QByteArray::number(i) + " with a few more words to draw\n";
            contents += section < 2 ? "---\n" : "";
        }
        const QString path = folder.filePath("Large.vesk");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(contents);
        file.close();
        document.loadRecognizedDocument(path, false);
        view.resize(490, 600);
        view.show();
        QApplication::processEvents();
    }
};

void BM_LayoutAfterSelectionStep(benchmark::State& state) {
    LargeWindow window;
    SessionController& session = window.document.sessionController();
    for (auto _ : state) {
        session.moveSelectionDown();
        benchmark::DoNotOptimize(window.view.layoutRows().size());
    }
}
BENCHMARK(BM_LayoutAfterSelectionStep)->Unit(benchmark::kMillisecond);

void BM_PaintVisibleRows(benchmark::State& state) {
    LargeWindow window;
    window.view.verticalScrollBar()->setValue(int(state.range(0)) *
                                              window.view.verticalScrollBar()->maximum() / 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(window.view.viewport()->grab());
}
BENCHMARK(BM_PaintVisibleRows)->Arg(0)->Arg(90)->Unit(benchmark::kMillisecond);

} // namespace
