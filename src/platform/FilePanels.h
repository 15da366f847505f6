#pragma once

#include <QString>
#include <optional>

// The desktop's file choosers.
class FilePanels {
public:
    virtual ~FilePanels() = default;
    // Asks where to save a new task list, suggesting a file name in a folder; nothing when cancelled.
    virtual std::optional<QString> chooseNewTaskListLocation(const QString& suggestedPath) = 0;
    // Asks for one task list to open, starting in a folder; nothing when cancelled.
    virtual std::optional<QString> chooseTaskListToOpen(const QString& startFolder) = 0;
};
