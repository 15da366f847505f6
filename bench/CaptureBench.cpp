// The first screen capture after start-up against the later ones of the same process, from the mouse
// release to the task saved, each start a new process of its own. The counters are medians, as a busy
// machine now and then keeps the engine loading past the release: "first_ms", "later_ms" and their ratio
// "vs_later". Also the first recognition alone, with and without the engine loaded while the region was being
// chosen (about a third of a second of dragging, not timed).
#include "ScreenText.h"
#include "platform/capture/TesseractTextRecognizer.h"

#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

void BM_FirstRecognition(benchmark::State& state) {
    const QImage image = screenWithALineOfText();
    for (auto _ : state) {
        state.PauseTiming();
        TesseractTextRecognizer recognizer;
        if (state.range(0) == 1)
            recognizer.prepare();
        QThread::msleep(350);
        state.ResumeTiming();
        QEventLoop loop;
        recognizer.recognizeText(image, [&loop](const TextRecognizer::Result&) { loop.quit(); });
        loop.exec();
    }
}
BENCHMARK(BM_FirstRecognition)
    ->ArgName("prepared")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

struct CaptureTimes {
    double firstMilliseconds = 0;
    QList<double> laterMilliseconds;
};

// A new start of the program and its captures; nothing when it failed, with its error.
std::optional<CaptureTimes> capturesAfterStartUp(QString& error) {
    QProcess program;
    program.start(QStringLiteral(VESK_CAPTURE_AFTER_START_UP), {QStringLiteral("4")});
    if (!program.waitForFinished(60'000) || program.exitStatus() != QProcess::NormalExit ||
        program.exitCode() != 0) {
        error = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
        return std::nullopt;
    }
    CaptureTimes times;
    const QList<QByteArray> lines = program.readAllStandardOutput().trimmed().split('\n');
    times.firstMilliseconds = lines.first().toDouble();
    for (const QByteArray& line : lines.mid(1))
        times.laterMilliseconds.append(line.toDouble());
    return times;
}

double median(QList<double> values) {
    std::ranges::nth_element(values, values.begin() + values.size() / 2);
    return values.at(values.size() / 2);
}

void BM_FirstCaptureToSavedTask(benchmark::State& state) {
    QList<double> first;
    QList<double> later;
    for (auto _ : state) {
        QString error;
        const std::optional<CaptureTimes> times = capturesAfterStartUp(error);
        if (!times) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(times->firstMilliseconds / 1000);
        first.append(times->firstMilliseconds);
        later += times->laterMilliseconds;
    }
    state.counters["first_ms"] = median(first);
    state.counters["later_ms"] = median(later);
    state.counters["vs_later"] = median(first) / median(later);
}
BENCHMARK(BM_FirstCaptureToSavedTask)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace
