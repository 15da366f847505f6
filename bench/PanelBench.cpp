// Frame costs of a document window showing a long list: an arrow key's step, laid out and drawn, against a
// 3-task list; laying the list out after a change and drawing the visible rows, at the top and deep in it;
// the text caches over a long session of edits.
#include "RealisticList.h"
#include "core/session/LinkOpener.h"
#include "core/session/Pasteboard.h"
#include "document/VeskDocumentController.h"
#include "panel/PanelStyle.h"
#include "panel/TaskTextLayout.h"
#include "panel/TaskTextLayoutCache.h"
#include "panel/VeskPanelRootView.h"
#include "panel/WindowState.h"
#include "platform/Alerts.h"
#include "platform/CountingSecurityScopedAccess.h"
#include "platform/FilePanels.h"
#include "platform/InotifyFileObserver.h"
#include "platform/QtScheduler.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

struct NoServices final : Pasteboard, LinkOpener, Alerts, FilePanels {
    std::optional<QString> string() const override { return std::nullopt; }
    bool holdsText() const override { return false; }
    void noteTextMakesNoTask() override {}
    void setString(const QString&) override {}
    void open(const QUrl&) override {}
    int runModal(const Alert&) override { return -1; }
    std::optional<QString> chooseNewTaskListLocation(const QString&) override { return std::nullopt; }
    std::optional<QString> chooseTaskListToOpen(const QString&) override { return std::nullopt; }
};

struct Window {
    QTemporaryDir folder;
    QtScheduler scheduler;
    NoServices services;
    CountingSecurityScopedAccess access;
    InotifyFilePresenters presenters;
    VeskDocumentController document{{scheduler, services, services, access, presenters, services, services}};
    WindowState windowState;
    VeskPanelRootView view{document, windowState, scheduler, nullptr, {}};

    explicit Window(const QByteArray& contents) {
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

QByteArray largeList(int tasksPerSection = 3334) {
    QByteArray contents;
    for (int section = 0; section < 3; ++section) {
        for (int i = 0; i < tasksPerSection; ++i)
            contents += "Task " + QByteArray::number(i) + " with a few more words to draw\n";
        contents += section < 2 ? "---\n" : "";
    }
    return contents;
}

struct LargeWindow : Window {
    LargeWindow() : Window(largeList()) {}
};

void layOutAfterStep(Window& window, int step) {
    SessionController& session = window.document.sessionController();
    step % 2 ? session.moveSelectionUp() : session.moveSelectionDown();
    benchmark::DoNotOptimize(window.view.rowLayout().count());
}

// The whole frame of an arrow key: the step, the layout and the visible rows drawn.
void drawAfterStep(Window& window, int step) {
    layOutAfterStep(window, step);
    benchmark::DoNotOptimize(window.view.viewport()->grab());
}

using Frame = void (*)(Window&, int);

// Seconds per frame on a 3-task list, the cost a step of any length of list should stay near.
double smallListFrameSeconds(Frame frame) {
    Window small(largeList(1));
    constexpr int rounds = 500;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        frame(small, i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void stepFrames(benchmark::State& state, Frame frame, const QByteArray& list) {
    const double smallStep = smallListFrameSeconds(frame);
    Window window(list);
    int step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        frame(window, step++);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["vs_3_tasks"] = elapsed / double(state.iterations()) / smallStep;
}

void BM_LayoutAfterSelectionStep(benchmark::State& state) {
    stepFrames(state, layOutAfterStep, largeList(int(state.range(0) / 3)));
}
BENCHMARK(BM_LayoutAfterSelectionStep)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_DrawnSelectionStep(benchmark::State& state) {
    stepFrames(state, drawAfterStep, realisticList(int(state.range(0))));
}
BENCHMARK(BM_DrawnSelectionStep)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_PaintVisibleRows(benchmark::State& state) {
    LargeWindow window;
    window.view.verticalScrollBar()->setValue(int(state.range(0)) *
                                              window.view.verticalScrollBar()->maximum() / 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(window.view.viewport()->grab());
}
BENCHMARK(BM_PaintVisibleRows)->Arg(0)->Arg(90)->Unit(benchmark::kMillisecond);

// A title of one very long line without a break opportunity, pasted or read from a file: the worst case
// for breaking and eliding lines. Opening a window with it and drawing it, collapsed on one row or
// expanded, should cost about the same whatever the length. Each run has a title of its own, so that
// nothing comes from the text caches.
QByteArray longTitle(int run, qint64 length) {
    return QByteArray::number(run) + QByteArray("wordy").repeated(length / 5);
}

void overTitleLengths(benchmark::internal::Benchmark* benchmark) {
    benchmark->RangeMultiplier(10)->Range(1'000, 1'000'000)->Complexity()->Unit(benchmark::kMillisecond);
}

void BM_OpenWindowWithLongTitle(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        Window window(longTitle(++run, state.range(0)) + "\n---\nShort\n---\n");
        benchmark::DoNotOptimize(window.view.viewport()->grab());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenWindowWithLongTitle)->Apply(overTitleLengths);

// What an expanded row costs: its height is measured once, and every frame of the expansion draws it.
void BM_MeasureAndDrawExpandedLongTitle(benchmark::State& state) {
    const QFont font = PanelStyle::taskFont(TaskSection::working);
    QImage image(440, 600, QImage::Format_ARGB32_Premultiplied);
    int run = 0;
    for (auto _ : state) {
        const QString title = QString::fromLatin1(longTitle(++run, state.range(0)));
        benchmark::DoNotOptimize(TaskTextLayout::measuredDisplayTextHeight(title, 440, font));
        QPainter painter(&image);
        TaskTextLayout::draw(painter, QPointF(), TaskTextLayout::linkedText(title), 440,
                             {font, Qt::black, false, std::nullopt});
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MeasureAndDrawExpandedLongTitle)->Apply(overTitleLengths);

// A long session in one window: each edit gives the selected task a title never shown before, drawn at
// once. The text caches keep what the last screens showed, so their size stops growing once they are full.
void BM_TextCachesOverLongEditSession(benchmark::State& state) {
    for (auto _ : state) {
        Window window(largeList(100));
        SessionController& session = window.document.sessionController();
        session.moveSelectionDown();
        int edit = 0;
        const auto editAndDraw = [&](int until) {
            for (; edit < until; ++edit) {
                session.startEditingSelectedItem();
                session.updateInlineEditDraft(QStringLiteral("Edited title %1 with a few words").arg(edit));
                session.commitInlineEdit();
                benchmark::DoNotOptimize(window.view.viewport()->grab());
            }
            return double(TaskTextLayoutCache::shared().size());
        };
        state.counters["entries_after_1k_edits"] = editAndDraw(1'000);
        state.counters["entries_after_2k_edits"] = editAndDraw(2'000);
    }
}
BENCHMARK(BM_TextCachesOverLongEditSession)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
