// The first recognition after start-up, from the mouse release to the lines, with and without the engine
// loaded while the region was being chosen (about a third of a second of dragging, not timed).
#include "platform/capture/TesseractTextRecognizer.h"

#include <QEventLoop>
#include <QPainter>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

QImage oneLineOfText() {
    QImage image(360, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(8, 27, QStringLiteral("Renew the passport before March"));
    return image;
}

void BM_FirstRecognition(benchmark::State& state) {
    const QImage image = oneLineOfText();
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

} // namespace
