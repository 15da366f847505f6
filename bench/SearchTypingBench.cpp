// Typing a word into the search field of a long list, key by key as a keyboard sends them to the window's
// focused widget, the window laid out and drawn after each key. Each run opens the list afresh and lets the
// program be idle after showing it, as a person's pause would, then focuses the search field and types
// at once: the first key pays whatever a first search still costs. "worst_key_ms" and "median_key_ms" are
// over every key of every run, "first_key_ms" the median of the runs' first keys; "longest_idle_step_ms" is
// the longest piece of queued work in the pause, which a key typed then would wait for, and
// "idle_heap_bytes_per_task" what the pause left on the heap, per task (a long list's search texts).
#include "RealisticList.h"
#include "panel/DocumentWindow.h"
#include "panel/TabGroupWindow.h"
#include "panel/VeskPanelController.h"
#include "support/TestDesktop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>

namespace {

struct Typing {
    TitleLetters letters;
    QString word;
};

const Typing typings[] = {
    {TitleLetters::plain, QStringLiteral("task 42")},
    {TitleLetters::accented, QStringLiteral("équipe")},
    {TitleLetters::accented, QStringLiteral("equipe")},
};

void sendToFocus(QEvent::Type type, QChar c) {
    QKeyEvent key(type, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(QApplication::focusWidget(), &key);
}

// From the key pressed to the window drawn with the rows it leaves.
double typedKeySeconds(QWidget& window, QChar c) {
    const auto start = std::chrono::steady_clock::now();
    sendToFocus(QEvent::KeyPress, c);
    sendToFocus(QEvent::KeyRelease, c);
    QApplication::processEvents();
    benchmark::DoNotOptimize(window.grab());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct IdlePause {
    double longestStepSeconds = 0;
    double heapBytesAdded = 0;
};

// Runs the queued work a piece at a time, the clock moved on to each.
IdlePause pause(ManualScheduler& scheduler) {
    IdlePause pause;
    const std::size_t heapBefore = mallinfo2().uordblks;
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        if (!scheduler.runNext())
            break;
        pause.longestStepSeconds =
            std::max(pause.longestStepSeconds,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    pause.heapBytesAdded = double(mallinfo2().uordblks) - double(heapBefore);
    return pause;
}

struct TypedWord {
    QList<double> keySeconds;
    IdlePause pause;
};

TypedWord typeWord(TestDesktop& desktop, const QString& path, const QString& word) {
    TypedWord typed;
    QList<double>& seconds = typed.keySeconds;
    {
        VeskDocumentController document(desktop.documentServices());
        document.loadRecognizedDocument(path, false);
        VeskPanelController panel(document, desktop.scheduler, desktop.settings, nullptr);
        panel.showPanel();
        // Whatever the program does while idle after opening a list is done before the search begins.
        typed.pause = pause(desktop.scheduler);
        QWidget& window = *panel.panel()->window();
        window.activateWindow();
        QApplication::processEvents();
        panel.focusSearchField();
        QApplication::processEvents();
        if (QApplication::focusWidget() != panel.panel()->searchField())
            return {};
        for (QChar c : word)
            seconds.append(typedKeySeconds(window, c));
        if (document.sessionController().filterQuery() != word)
            return {};
        panel.closePanel();
    }
    delete TabGroupWindow::frontmost();
    QApplication::processEvents();
    return typed;
}

void BM_TypeSearchWord(benchmark::State& state) {
    const Typing& typing = typings[state.range(1)];
    TestDesktop desktop;
    const QString path = desktop.folder.filePath(QStringLiteral("List.vesk"));
    writeRealisticList(path, int(state.range(0)), typing.letters);
    QList<double> keys;
    QList<double> firstKeys;
    IdlePause pauses;
    for (auto _ : state) {
        const TypedWord typed = typeWord(desktop, path, typing.word);
        const QList<double>& word = typed.keySeconds;
        if (word.isEmpty()) {
            state.SkipWithError("the search field did not take the typed word");
            return;
        }
        double total = 0;
        for (double key : word)
            total += key;
        state.SetIterationTime(total);
        keys += word;
        firstKeys.append(word.first());
        pauses.longestStepSeconds = std::max(pauses.longestStepSeconds, typed.pause.longestStepSeconds);
        pauses.heapBytesAdded = std::max(pauses.heapBytesAdded, typed.pause.heapBytesAdded);
    }
    std::sort(keys.begin(), keys.end());
    std::sort(firstKeys.begin(), firstKeys.end());
    state.counters["first_key_ms"] = firstKeys.at(firstKeys.size() / 2) * 1000;
    state.counters["worst_key_ms"] = keys.last() * 1000;
    state.counters["median_key_ms"] = keys.at(keys.size() / 2) * 1000;
    state.counters["longest_idle_step_ms"] = pauses.longestStepSeconds * 1000;
    state.counters["idle_heap_bytes_per_task"] = pauses.heapBytesAdded / double(state.range(0));
    state.SetLabel(typing.word.toStdString() +
                   (typing.letters == TitleLetters::accented ? " in accented titles" : " in plain titles"));
}
BENCHMARK(BM_TypeSearchWord)
    ->ArgNames({"tasks", "typing"})
    ->ArgsProduct({{3, 1'000, 10'000, 100'000}, {0, 1, 2}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
