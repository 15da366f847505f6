// Start-up with one long list, from reading its file to its window shown and drawn, against the same with
// a 3-task file in the same run. The ratio is the counter "vs_3_tasks".
#include "RealisticList.h"
#include "panel/TabGroupWindow.h"
#include "panel/VeskPanelController.h"
#include "support/TestDesktop.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

QString writtenList(TestDesktop& desktop, int tasks) {
    const QString path = desktop.folder.filePath(QStringLiteral("List.vesk"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(realisticList(tasks));
    return path;
}

// Seconds from opening the file to the window drawn; the window is closed again untimed.
double startUpSeconds(TestDesktop& desktop, const QString& path) {
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    {
        VeskDocumentController document(desktop.documentServices());
        document.loadRecognizedDocument(path, false);
        VeskPanelController panel(document, desktop.scheduler, desktop.settings, nullptr);
        panel.showPanel();
        QApplication::processEvents();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        panel.closePanel();
    }
    delete TabGroupWindow::frontmost();
    QApplication::processEvents();
    return seconds;
}

double smallListStartUpSeconds() {
    TestDesktop desktop;
    const QString path = writtenList(desktop, 3);
    constexpr int rounds = 20;
    double total = 0;
    for (int i = 0; i < rounds; ++i)
        total += startUpSeconds(desktop, path);
    return total / rounds;
}

void BM_StartUp(benchmark::State& state) {
    const double small = smallListStartUpSeconds();
    TestDesktop desktop;
    const QString path = writtenList(desktop, int(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        const double seconds = startUpSeconds(desktop, path);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["vs_3_tasks"] = total / double(state.iterations()) / small;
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
