#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class AppController;
enum class PanelCommand;

// The application's own menu commands, beside those of a list.
enum class AppCommand {
    newItem,
    newItemFromClipboard,
    captureText,
    newFile,
    open,
    clearRecentFiles,
    showInFileManager,
    close,
    quit,
    selectAll,
    showSettings,
    showKeyboardControls,
    showPreviousTab,
    showNextTab,
};

// The application's own commands, written once: each item's title, keys, when it is enabled and what it
// does, as functions of the app controller. The menu bar is made from it and from the list commands of
// PanelCommandTable; their keys come from the key map, as the keyboard controls list them.
namespace AppCommandTable {

struct Command {
    AppCommand id;
    QString title;
    QList<QKeySequence> keys;
    std::function<bool(const AppController&)> enabled;
    std::function<void(AppController&)> trigger;
    QAction::MenuRole role = QAction::TextHeuristicRole;
};

const QList<Command>& commands();
const Command& command(AppCommand id);

// Whether text is being entered in the active list, where the edit commands are the focused field's.
bool isTextEditing(const AppController& app);
// A text-editing command carried out by the focused text field.
void performOnFocusedTextField(PanelCommand id);

} // namespace AppCommandTable
