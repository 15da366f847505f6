// Costs of the session on a 10,000-task list: the row list, a selection step, a committed change with its
// undo snapshot, and the memory the undo history takes.
#include "core/session/ItemTable.h"
#include "core/session/LinkOpener.h"
#include "core/session/Pasteboard.h"
#include "core/session/SessionController.h"
#include "core/session/TaskLinks.h"
#include "support/ManualScheduler.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>

namespace {

class NoPasteboard final : public Pasteboard {
public:
    std::optional<QString> string() const override { return std::nullopt; }
    bool holdsText() const override { return false; }
    void noteTextMakesNoTask() override {}
    void setString(const QString&) override {}
};

class NoLinkOpener final : public LinkOpener {
public:
    void open(const QUrl&) override {}
};

DocumentService::VeskDocument
largeDocument(int taskCount, const QString& title = QStringLiteral("Task number %1 with a few words")) {
    DocumentService::VeskDocument document;
    for (int i = 0; i < taskCount; ++i) {
        DocumentService::VeskTask task{title.arg(i), i % 5 == 0 ? std::optional(QStringLiteral("A note line"))
                                                                : std::nullopt};
        (i % 3 == 0   ? document.workingItems
         : i % 3 == 1 ? document.inboxItems
                      : document.completedItems)
            .append(task);
    }
    return document;
}

struct Fixture {
    ManualScheduler scheduler;
    NoPasteboard pasteboard;
    NoLinkOpener linkOpener;
    SessionController session{scheduler, pasteboard, linkOpener};
    explicit Fixture(int taskCount) { session.load(largeDocument(taskCount)); }
    explicit Fixture(const DocumentService::VeskDocument& document) { session.load(document); }
};

// Heap bytes in use, which unlike the resident size does not hide memory the allocator reuses; large blocks
// the allocator maps on their own count too.
double heapBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

void BM_RenderedRows(benchmark::State& state) {
    Fixture fixture(10'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.session.renderedRows());
}
BENCHMARK(BM_RenderedRows)->Unit(benchmark::kMillisecond);

// The row list of 100,000 tasks under a search text: plain titles, and titles whose accents, decomposed
// letters and sharp s need folding of their own.
void BM_FilteredRows(benchmark::State& state) {
    const QString title = state.range(0) == 0
                              ? QStringLiteral("Task number %1 with a few words")
                              : QString::fromUtf8("Tâche numéro %1, Große Straße, cafe\u0301");
    Fixture fixture(largeDocument(100'000, title));
    fixture.session.setFilterQuery(QStringLiteral("NUMBER 99"));
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.session.renderedRows());
}
BENCHMARK(BM_FilteredRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The row list under a search text when one title is a single line of that many sharp s, each of which
// grows to two letters when folded.
void BM_FilteredRowsWithLongTitle(benchmark::State& state) {
    Fixture fixture(DocumentService::VeskDocument{{{QString(state.range(0), u'ß'), std::nullopt}}, {}, {}});
    fixture.session.setFilterQuery(QStringLiteral("milk"));
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.session.renderedRows());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FilteredRowsWithLongTitle)
    ->RangeMultiplier(10)
    ->Range(1'000, 1'000'000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void stepDownAndUp(SessionController& session) {
    session.moveSelectionDown();
    session.moveSelectionUp();
}

// Seconds per step on a 3-task list, the cost a step of any length of list should stay near.
double smallListStepSeconds() {
    Fixture small(3);
    constexpr int rounds = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        stepDownAndUp(small.session);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / (rounds * 2);
}

void BM_SelectionStep(benchmark::State& state) {
    const double smallStep = smallListStepSeconds();
    Fixture fixture(int(state.range(0)));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        stepDownAndUp(fixture.session);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["vs_3_tasks"] = elapsed / double(state.iterations() * 2) / smallStep;
}
BENCHMARK(BM_SelectionStep)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A committed change without the save: the undo snapshot, the list change and the hand-on of the selection.
void BM_CommittedChange(benchmark::State& state) {
    Fixture fixture(10'000);
    for (auto _ : state) {
        fixture.session.addInboxItem(QStringLiteral("Added"), std::nullopt);
        fixture.session.deleteSelectedItem();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CommittedChange)->Unit(benchmark::kMillisecond);

// Looking up every task of a 100,000-task table, against one plain hash of the same items: the buckets
// must not cost more than the hashing itself.
template <typename Table>
void lookUpEveryTask(benchmark::State& state, Table& table, const QList<QUuid>& ids) {
    for (auto _ : state) {
        for (const QUuid& id : ids)
            benchmark::DoNotOptimize(table.find(id));
    }
}

void BM_ItemLookup(benchmark::State& state) {
    QList<QUuid> ids;
    ItemTable table;
    QHash<QUuid, SessionItem> plain;
    for (int i = 0; i < 100'000; ++i) {
        const SessionItem item{QUuid::createUuid(), QStringLiteral("Task %1").arg(i), std::nullopt};
        ids.append(item.id);
        table.insert(item);
        plain.insert(item.id, item);
    }
    if (state.range(0) == 0)
        lookUpEveryTask(state, table, ids);
    else
        lookUpEveryTask(state, plain, ids);
}
BENCHMARK(BM_ItemLookup)->ArgName("plainHash")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void editTask(SessionController& session, qsizetype edit) {
    const IdList& inbox = session.inboxItemIDs();
    session.select(SessionSelection::task(inbox.at((edit * 37) % inbox.size())));
    session.startEditingSelectedItem();
    session.updateInlineEditDraft(QStringLiteral("Edited %1").arg(edit));
    session.commitInlineEdit();
}

// The undo history of single-task edits: what the first 20 edits add, and then the bytes each further edit
// keeps, against the memory of the loaded session.
void BM_UndoHistoryMemory(benchmark::State& state) {
    constexpr int warmUpEdits = 20;
    constexpr int measuredEdits = 1000;
    for (auto _ : state) {
        const double start = heapBytesInUse();
        auto fixture = std::make_unique<Fixture>(int(state.range(0)));
        const double loaded = heapBytesInUse();
        for (int edit = 0; edit < warmUpEdits; ++edit)
            editTask(fixture->session, edit);
        const double warmedUp = heapBytesInUse();
        for (int edit = warmUpEdits; edit < warmUpEdits + measuredEdits; ++edit)
            editTask(fixture->session, edit);
        const double perEdit = (heapBytesInUse() - warmedUp) / measuredEdits;
        state.counters["session_kB"] = (loaded - start) / 1024;
        state.counters["first_20_edits_kB"] = (warmedUp - loaded) / 1024;
        state.counters["bytes_per_edit"] = perEdit;
    }
}
BENCHMARK(BM_UndoHistoryMemory)
    ->ArgName("tasks")
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The menus look for the first link of the selected task; an address followed by a long run of closing
// brackets should cost about as much as any text of that length.
void BM_FirstLinkBeforeClosingBrackets(benchmark::State& state) {
    const QString text = QStringLiteral("see https://example.com/a") + QString(state.range(0), u')');
    for (auto _ : state)
        benchmark::DoNotOptimize(TaskLinks::firstURL(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FirstLinkBeforeClosingBrackets)
    ->RangeMultiplier(4)
    ->Range(10'000, 160'000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace
