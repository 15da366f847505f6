/*
 * Runs a modal Qt file dialog parented to the active window and blocks until it closes. It returns
 * the first selected file, or nothing when the dialog was cancelled or no file was chosen.
 */
#include "platform/DialogFilePanels.h"

#include <QApplication>
#include <QFileDialog>

namespace {
const QString taskListFilter = QStringLiteral("Vesk task lists (*.vesk)");
const QString plainTextFilter = QStringLiteral("Plain text (*.txt *.text *.md)");
} // namespace

std::optional<QString> DialogFilePanels::chooseNewTaskListLocation(const QString& suggestedPath) {
    QFileDialog dialog(QApplication::activeWindow(), QString(), suggestedPath, taskListFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog adds this to a chosen name that has no suffix.
    dialog.setDefaultSuffix(QStringLiteral("vesk"));
    // Fills the name field with the suggestion, not just the folder.
    dialog.selectFile(suggestedPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> DialogFilePanels::chooseTaskListToOpen(const QString& startFolder) {
    QFileDialog dialog(QApplication::activeWindow(), QString(), startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The first filter, for task lists, is the one shown at the start.
    dialog.setNameFilters({taskListFilter, plainTextFilter});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
