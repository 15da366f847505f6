// Start-up with one long list, from reading its file to its window shown and drawn, against the same with
// a 3-task file in the same run. The ratio is the counter "vs_3_tasks"; "load_ms" is the part up to the
// session loaded, before the window is made.
#include "RealisticList.h"
#include "panel/TabGroupWindow.h"
#include "panel/VeskPanelController.h"
#include "support/TestDesktop.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

QString writtenList(TestDesktop& desktop, int tasks) {
    const QString path = desktop.folder.filePath(QStringLiteral("List.vesk"));
    writeRealisticList(path, tasks);
    return path;
}

struct StartUp {
    // From opening the file to the session loaded, and on to the window drawn.
    double loadSeconds = 0;
    double seconds = 0;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The window is closed again untimed.
StartUp startUp(TestDesktop& desktop, const QString& path) {
    const auto start = std::chrono::steady_clock::now();
    StartUp times;
    {
        VeskDocumentController document(desktop.documentServices());
        document.loadRecognizedDocument(path, false);
        times.loadSeconds = secondsSince(start);
        VeskPanelController panel(document, desktop.scheduler, desktop.settings, nullptr);
        panel.showPanel();
        QApplication::processEvents();
        times.seconds = secondsSince(start);
        panel.closePanel();
    }
    delete TabGroupWindow::frontmost();
    QApplication::processEvents();
    return times;
}

double smallListStartUpSeconds() {
    TestDesktop desktop;
    const QString path = writtenList(desktop, 3);
    constexpr int rounds = 20;
    double total = 0;
    for (int i = 0; i < rounds; ++i)
        total += startUp(desktop, path).seconds;
    return total / rounds;
}

void BM_StartUp(benchmark::State& state) {
    const double small = smallListStartUpSeconds();
    TestDesktop desktop;
    const QString path = writtenList(desktop, int(state.range(0)));
    StartUp total;
    for (auto _ : state) {
        const StartUp times = startUp(desktop, path);
        state.SetIterationTime(times.seconds);
        total.seconds += times.seconds;
        total.loadSeconds += times.loadSeconds;
    }
    state.counters["vs_3_tasks"] = total.seconds / double(state.iterations()) / small;
    state.counters["load_ms"] = total.loadSeconds / double(state.iterations()) * 1000;
}
BENCHMARK(BM_StartUp)
    ->ArgName("tasks")
    ->Arg(3)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
