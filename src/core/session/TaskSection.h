#pragma once

#include <QString>
#include <array>
#include <optional>

// The three sections of a task list, in their top-to-bottom order.
enum class TaskSection { working, inbox, completed };

inline constexpr std::array<TaskSection, 3> allTaskSections{TaskSection::working, TaskSection::inbox,
                                                            TaskSection::completed};

QString rawValue(TaskSection section);
// Accepts exactly the three raw values, case-sensitively.
std::optional<TaskSection> taskSectionFromRawValue(const QString& rawValue);
