// Start-up of the whole program, from the command to its window shown on the X server, with one long list
// against the same with a 3-task file in the same run (the counter "vs_3_tasks"). Unlike start_up_bench it
// counts what every start pays too: the process, Qt and the connection to the display. The X server tells
// of the window's first drawing itself, so no polling adds to the time.
#include "VeskOnXServer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Longer than any start-up measured by far; reached only when the program fails to show its window.
constexpr auto windowTimeout = 30s;

// Starts the program on the list and waits for its window; `whileShown` then sees the running program, which
// is stopped afterwards, untimed. The time from the command to the window shown, or nothing, and the
// benchmark's error, when it showed none.
std::optional<double> processStartUpSeconds(const ListFile& list, benchmark::State& state,
                                            const std::function<void(pid_t)>& whileShown = {},
                                            const QStringList& environment = {}) {
    const QTemporaryDir home;
    VeskCommand command(home.path(), list.path, environment);
    const BenchClock::time_point start = BenchClock::now();
    const std::optional<pid_t> process = command.spawn();
    if (!process) {
        state.SkipWithError("could not start " VESK_PROGRAM);
        return std::nullopt;
    }
    const std::optional<DrawnWindow> shown =
        drawWatch().waitForWindow(list.titleStart, start + windowTimeout);
    if (shown && whileShown)
        whileShown(*process);
    const bool endedByItself = !stopVesk(*process);
    if (!shown) {
        state.SkipWithError(endedByItself ? "Vesk ended before it drew a window for the list"
                                          : "Vesk drew no window for the list within 30 s");
        return std::nullopt;
    }
    return std::chrono::duration<double>(shown->drawnAt - start).count();
}

std::optional<double> smallListStartUpSeconds(const QTemporaryDir& folder, benchmark::State& state,
                                              const QStringList& environment) {
    const ListFile list = writtenList(folder, 3);
    constexpr int rounds = 5;
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        const std::optional<double> seconds = processStartUpSeconds(list, state, {}, environment);
        if (!seconds)
            return std::nullopt;
        total += *seconds;
    }
    return total / rounds;
}

// Times the starts of a list of `tasks` tasks, each with `environment` added, against a 3-task list's.
void timeStartUps(benchmark::State& state, int tasks, const QStringList& environment = {}) {
    const QTemporaryDir folder;
    const std::optional<double> small = smallListStartUpSeconds(folder, state, environment);
    if (!small)
        return;
    const ListFile list = writtenList(folder, tasks);
    double total = 0;
    for (auto _ : state) {
        const std::optional<double> seconds = processStartUpSeconds(list, state, {}, environment);
        if (!seconds)
            return;
        state.SetIterationTime(*seconds);
        total += *seconds;
    }
    state.counters["vs_3_tasks"] = total / double(state.iterations()) / *small;
}

void BM_ProcessStartUp(benchmark::State& state) {
    timeStartUps(state, int(state.range(0)));
}
BENCHMARK(BM_ProcessStartUp)
    ->ArgName("tasks")
    ->Arg(3)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    // The longest generated list within the 16 MB a list may have.
    ->Arg(250'000)
    // A start takes a fifth of a second or more: half a second would time one or two.
    ->MinTime(2.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

struct HeapSetUp {
    const char* partsLeftOut;
    const char* label;
};

const HeapSetUp heapSetUps[] = {
    {"", "the whole heap set-up"},
    {"huge_pages", "without huge pages"},
    {"reserve", "without the reserve at the heap's top"},
    {"mmap_threshold", "with the load's big buffers mapped apart"},
    {"mmap_threshold,reserve,huge_pages", "the allocator's own heap"},
};

// A long list's start with parts of the program's heap set-up left out, to tell what each part gives. The
// counter "vs_3_tasks" compares with a 3-task start, which sets nothing up.
void BM_ProcessStartUpHeapSetUp(benchmark::State& state) {
    const HeapSetUp& setUp = heapSetUps[state.range(1)];
    timeStartUps(state, int(state.range(0)),
                 {QStringLiteral("LD_PRELOAD=" HEAP_SET_UP_PARTS_LEFT_OUT),
                  QStringLiteral("VESK_HEAP_PARTS_LEFT_OUT=") + setUp.partsLeftOut});
    state.SetLabel(setUp.label);
}
BENCHMARK(BM_ProcessStartUpHeapSetUp)
    ->ArgNames({"tasks", "heap"})
    ->ArgsProduct({{100'000, 250'000}, {0, 1, 2, 3, 4}})
    ->MinTime(2.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The program's resident memory once it has shown the list and settled: the file's text for the next save is
// made a second after the list is shown. Nothing when it showed no window.
std::optional<double> settledResidentBytes(const ListFile& list, benchmark::State& state) {
    double bytes = 0;
    const auto read = [&bytes](pid_t process) {
        std::this_thread::sleep_for(2s);
        QFile status(QStringLiteral("/proc/%1/status").arg(process));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                bytes = line.mid(6).trimmed().split(' ').first().toDouble() * 1024;
        }
    };
    if (!processStartUpSeconds(list, state, read))
        return std::nullopt;
    return bytes;
}

// Resident memory per task of a long list beyond a 3-task list's (the counter "bytes_per_task"), beside the
// bytes per task of its file ("file_bytes_per_task").
void BM_ResidentMemory(benchmark::State& state) {
    const QTemporaryDir folder;
    const ListFile small = writtenList(folder, 3);
    const int tasks = int(state.range(0));
    const ListFile list = writtenList(folder, tasks);
    for (auto _ : state) {
        const std::optional<double> smallBytes = settledResidentBytes(small, state);
        const std::optional<double> bytes = smallBytes ? settledResidentBytes(list, state) : std::nullopt;
        if (!bytes)
            return;
        state.counters["resident_MB"] = *bytes / 1e6;
        state.counters["bytes_per_task"] = (*bytes - *smallBytes) / tasks;
        state.counters["file_bytes_per_task"] = double(QFileInfo(list.path).size()) / tasks;
    }
}
BENCHMARK(BM_ResidentMemory)
    ->ArgName("tasks")
    ->Arg(100'000)
    ->Arg(250'000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return runOnXServer("process_start_up_bench", argc, argv);
}
