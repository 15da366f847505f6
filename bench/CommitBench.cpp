// One committed change of a long list, from the key's operation to the file durably replaced, against the
// disk's own cost: the same bytes written, synced, renamed over the file and the folder synced, in this
// process. The ratio is the counter "timesRawSave".
#include "RawSave.h"
#include "RealisticList.h"
#include "core/session/SessionController.h"
#include "document/VeskDocumentController.h"
#include "support/TestDesktop.h"

#include <QFile>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

double seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

QString writtenList(const TestDesktop& desktop, int tasks) {
    const QString path = desktop.folder.filePath(QStringLiteral("List.vesk"));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(realisticList(tasks));
    return path;
}

// A list opened as at start-up, the program then idle for a while, and its first Pending task selected.
void openList(VeskDocumentController& controller, TestDesktop& desktop, const QString& path) {
    controller.loadRecognizedDocument(path, false);
    desktop.scheduler.advanceBy(std::chrono::seconds(5));
    SessionController& session = controller.sessionController();
    session.select(SessionSelection::task(session.itemIDs(TaskSection::inbox).first()));
}

void BM_CommittedChange(benchmark::State& state) {
    TestDesktop desktop;
    const QString path = writtenList(desktop, int(state.range(0)));
    QFile out(path);
    VeskDocumentController controller(desktop.documentServices());
    openList(controller, desktop, path);
    SessionController& session = controller.sessionController();
    double changeSeconds = 0;
    double rawSeconds = 0;
    bool down = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        down ? session.moveSelectedItemDown() : session.moveSelectedItemUp();
        const auto changed = std::chrono::steady_clock::now();
        state.PauseTiming();
        down = !down;
        const QByteArray written = out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
        out.close();
        rawSeconds += rawSaveSeconds(desktop.folder.path(), written);
        changeSeconds += seconds(changed - start);
        state.ResumeTiming();
    }
    state.counters["timesRawSave"] = changeSeconds / rawSeconds;
    if (controller.syncState() != VeskDocumentController::SyncState::inSync)
        state.SkipWithError("the list left sync after its own saves");
}
BENCHMARK(BM_CommittedChange)
    ->ArgName("tasks")
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

// The first change after a list is opened against the one after it (the counter "vs_later_change").
void BM_FirstCommittedChangeAfterOpening(benchmark::State& state) {
    TestDesktop desktop;
    const QString path = writtenList(desktop, int(state.range(0)));
    double firstSeconds = 0;
    double laterSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto controller = std::make_unique<VeskDocumentController>(desktop.documentServices());
        openList(*controller, desktop, path);
        SessionController& session = controller->sessionController();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        session.moveSelectedItemDown();
        const auto firstDone = std::chrono::steady_clock::now();
        state.PauseTiming();
        session.moveSelectedItemUp();
        laterSeconds += seconds(std::chrono::steady_clock::now() - firstDone);
        firstSeconds += seconds(firstDone - start);
        controller.reset();
        state.ResumeTiming();
    }
    state.counters["vs_later_change"] = firstSeconds / laterSeconds;
}
BENCHMARK(BM_FirstCommittedChangeAfterOpening)
    ->ArgName("tasks")
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

} // namespace
