#pragma once

#include "platform/FilePanels.h"

// File choosers as the desktop's file dialogs.
class DialogFilePanels final : public FilePanels {
public:
    std::optional<QString> chooseNewTaskListLocation(const QString& suggestedPath) override;
    std::optional<QString> chooseTaskListToOpen(const QString& startFolder) override;
};
