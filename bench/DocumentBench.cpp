/*
 * Times the document service on one 10,000-task document: recognizing its serialized text,
 * serializing it, and saving that text to a temporary folder. Each benchmark builds the document
 * and any text before its timed loop, so only the service call is timed.
 */
#include "core/document/DocumentService.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// 10,000 tasks spread like a long-used list: most Done, some Pending, a few Next; every third task has a
// two-line note.
DocumentService::VeskDocument largeDocument() {
    DocumentService::VeskDocument document;
    for (int i = 0; i < 10'000; ++i) {
        DocumentService::VeskTask task{
            QStringLiteral("Task %1: follow up on the [report](https://example.com/%1)").arg(i),
            std::nullopt};
        if (i % 3 == 0)
            task.note = QStringLiteral("First line of note %1\n  indented second line").arg(i);
        // Indices 0 to 499 go to working (500 tasks), 500 to 2,999 to inbox (2,500), and the other
        // 7,000 to completed; i % 3 == 0 gives 3,334 notes.
        if (i < 500)
            document.workingItems.append(task);
        else if (i < 3'000)
            document.inboxItems.append(task);
        else
            document.completedItems.append(task);
    }
    return document;
}

void recognizeLargeDocument(benchmark::State& state) {
    const DocumentService service;
    const QString text = service.serialize(largeDocument());
    for (auto _ : state)
        benchmark::DoNotOptimize(service.recognize(text));
    // Bytes are counted as UTF-16 code units, two per QChar, so a 1,000-character text reports
    // 2,000 bytes an iteration.
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(recognizeLargeDocument)->Unit(benchmark::kMillisecond);

void serializeLargeDocument(benchmark::State& state) {
    const DocumentService service;
    const DocumentService::VeskDocument document = largeDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(service.serialize(document));
}
BENCHMARK(serializeLargeDocument)->Unit(benchmark::kMillisecond);

// The disk part of a committed change, for comparison with the two above.
void saveLargeDocument(benchmark::State& state) {
    const DocumentService service;
    const QString text = service.serialize(largeDocument());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Large.vesk"));
    // One save before timing, so every timed save finds the file already there.
    service.save(text, path);
    for (auto _ : state)
        service.save(text, path);
}
BENCHMARK(saveLargeDocument)->Unit(benchmark::kMillisecond);

} // namespace
