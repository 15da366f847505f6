/*
 * Turns a session's sections back into a document, maps task sections to and from their raw names,
 * and builds the text identifiers a window keys its rows by. Row ids join a kind prefix, the
 * section's raw value and the task's upper-case UUID text, so one task gets a different row id in
 * each section.
 */
#include "core/session/SessionModels.h"

DocumentService::VeskDocument SessionLists::document() const {
    const auto tasks = [this](const IdList& ids) {
        QList<DocumentService::VeskTask> tasks;
        tasks.reserve(ids.size());
        for (const QUuid& id : ids) {
            // An id with no item in the table is skipped, so the document holds only tasks found
            // in the table, in each section's order.
            if (const SessionItem* item = itemsByID.find(id))
                tasks.append({item->title, item->note});
        }
        return tasks;
    };
    return {tasks(workingItemIDs), tasks(inboxItemIDs), tasks(completedItemIDs)};
}

QString rawValue(TaskSection section) {
    switch (section) {
    case TaskSection::working:
        return QStringLiteral("working");
    case TaskSection::inbox:
        return QStringLiteral("inbox");
    case TaskSection::completed:
        return QStringLiteral("completed");
    }
    Q_UNREACHABLE();
}

std::optional<TaskSection> taskSectionFromRawValue(const QString& value) {
    for (TaskSection section : allTaskSections) {
        // The names compared are exactly those rawValue gives, so "Working" or any other spelling
        // finds no section and the result is nullopt.
        if (rawValue(section) == value)
            return section;
    }
    return std::nullopt;
}

QString SessionItem::editorText() const {
    // An empty note counts as none, so the editor never shows a line feed after the title with
    // nothing below it.
    if (!note || note->isEmpty())
        return title;
    return title + u'\n' + *note;
}

QString uuidString(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString RenderedRow::taskRowID(const QUuid& id, TaskSection section) {
    // For example, a task in the working section gives "task-working-" followed by its
    // 36-character upper-case UUID.
    return QStringLiteral("task-") + rawValue(section) + u'-' + uuidString(id);
}

std::optional<TaskSection> RenderedRow::visualSection() const {
    if (const auto* task = as<Task>())
        return task->section;
    if (const auto* shell = as<CompletionShell>())
        return shell->section;
    if (const auto* spacer = as<Spacer>())
        return spacer->section;
    return std::nullopt;
}

QString RenderedRow::id() const {
    struct Identifier {
        QString operator()(const Task& row) const { return taskRowID(row.id, row.section); }
        QString operator()(const CompletionShell& row) const {
            return QStringLiteral("completion-shell-") + rawValue(row.section) + u'-' +
                   uuidString(row.itemID);
        }
        QString operator()(const Separator& row) const {
            return QStringLiteral("separator-") + rawValue(row.section);
        }
        QString operator()(const Input&) const { return QStringLiteral("input"); }
        QString operator()(const Spacer& row) const {
            return QStringLiteral("spacer-") + rawValue(row.section);
        }
    };
    // Each row kind has its own prefix, so a task row and a completion shell row for the same task
    // and section never share an id.
    return std::visit(Identifier{}, m_value);
}
