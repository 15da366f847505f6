#pragma once

#include "core/TextRules.h"
#include "core/session/TaskListFollower.h"

#include <QByteArray>
#include <array>
#include <deque>
#include <optional>
#include <vector>

class TaskList;

// The texts of a task list's tasks prepared for searching, per section in the section's order, so a query
// tests each task with a single comparison and no look-up. Text whose characters Qt's case-insensitive
// comparison folds one to one, as most tasks', is kept folded in large shared blocks, a byte a character when
// each folds into Latin-1, and compared exactly; any other text keeps its search key.
// Once kept, the texts follow each change of the list as it is made. A section is prepared from its start
// a slice at a time, so its prepared tasks are always its first ones.
class TaskSearchIndex final : public TaskListFollower {
public:
    // A folded query, with each of its characters folded as the comparison folds them: as bytes when they
    // all fold into Latin-1, as UTF-16 when it has no surrogates.
    struct Query {
        QString folded;
        std::optional<QByteArray> bytes;
        std::optional<QString> units;
    };
    static Query query(const QString& foldedQuery);

    explicit TaskSearchIndex(TaskList& tasks);
    ~TaskSearchIndex();
    TaskSearchIndex(const TaskSearchIndex&) = delete;
    TaskSearchIndex& operator=(const TaskSearchIndex&) = delete;

    bool isKept() const { return m_kept; }
    // Starts keeping the texts, none prepared yet.
    void keep();
    // Forgets every text and gives back the room they took.
    void drop();
    // Prepares the next tasks, a slice of a few milliseconds; whether any remain. Nothing while not kept.
    bool prepareSlice();
    void prepareAll();
    // Whether the prepared text of the task at `index` of a section holds the query.
    bool contains(TaskSection section, qsizetype index, const Query& query) const;

    void taskInserted(TaskSection section, qsizetype index, const SessionItem& item) override;
    void taskRemoved(TaskSection section, qsizetype index) override;
    void taskEdited(const SessionItem& item) override;
    void taskMoved(const QUuid& id, TaskSection from, qsizetype fromIndex, TaskSection to,
                   qsizetype toIndex) override;
    void tasksReplaced() override;

private:
    struct Entry {
        enum class Kind : quint8 { bytes, units, searchKey, noTask };
        Kind kind;
        quint16 block;
        // Where the folded text starts in its block and its length in bytes, or the index of its search key.
        quint32 start;
        quint32 length;
    };
    using Entries = std::vector<Entry>;

    static bool appendAsciiLowered(QStringView text, QByteArray& bytes);
    Entries& entries(TaskSection section) { return m_sections[std::size_t(section)]; }
    // Prepares the tasks of a section from its first unprepared one while `budget` lasts; whether all are.
    bool prepareSection(TaskSection section, qsizetype& budget);
    static qsizetype cost(const SessionItem* item, const Entry& entry);
    Entry prepared(const SessionItem* item);
    std::optional<Entry> preparedFolded(const QString& composed);
    QByteArray& blockWithRoom(qsizetype size);
    void release(const Entry& entry);
    void compactIfWasteful();
    void forget();

    TaskList& m_tasks;
    bool m_kept = false;
    std::array<Entries, allTaskSections.size()> m_sections;
    // Filled one after the other and never grown beyond their room, so a text once written stays in place.
    std::vector<QByteArray> m_blocks;
    qsizetype m_bytes = 0;
    // Bytes of the blocks no entry points at any more.
    qsizetype m_unusedBytes = 0;
    // A deque, so that growing never moves the keys already made.
    std::deque<TextRules::SearchKey> m_keys;
    std::vector<qint32> m_freeKeys;
};
