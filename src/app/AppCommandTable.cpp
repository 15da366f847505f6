/*
 * Holds the application's menu commands as one static table. Each entry pairs an AppCommand id
 * with a title, keys from PanelKeyMap, an enable test and an action on the AppController. Small
 * helpers build the common parts: the always and hasDocument tests, keyOf for an optional single
 * key, and tabCommand for the tab window's own slots. command() looks an id up in that table.
 * Text-editing commands go to whichever QTextEdit or QLineEdit has focus.
 */
#include "app/AppCommandTable.h"

#include "app/AppController.h"
#include "core/session/SessionController.h"
#include "panel/PanelKeyMap.h"
#include "panel/TabGroupWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

namespace AppCommandTable {

namespace {

using enum AppCommand;

// Enable test for commands available with no file open.
bool always(const AppController&) {
    return true;
}

bool hasDocument(const AppController& app) {
    return app.activeDocumentController() != nullptr;
}

// A command without a shortcut gets an empty list, not a list holding an empty key sequence.
QList<QKeySequence> keyOf(PanelCommand command) {
    const QKeySequence key = PanelKeyMap::shortcut(command);
    return key.isEmpty() ? QList<QKeySequence>() : QList<QKeySequence>{key};
}

// The window's own tab keys, held with Control: they switch tabs from the search field too, where the
// list leaves its keys alone.
Command tabCommand(AppCommand id, const char* title, PanelCommand keys, void (TabGroupWindow::*select)()) {
    // Enabled when a document is active. The action does nothing unless the active window is a
    // TabGroupWindow; then it calls the given slot on that window.
    return {id, QString::fromUtf8(title), PanelKeyMap::controlShortcuts(keys), hasDocument,
            [select](AppController&) {
                if (auto* group = qobject_cast<TabGroupWindow*>(QApplication::activeWindow()))
                    (group->*select)();
            }};
}

// A text field's own edit command.
template <typename Field> void performOn(Field& field, PanelCommand id) {
    // A template because QTextEdit and QLineEdit share these slot names but have no common base
    // that declares them. Any other command is ignored.
    switch (id) {
    case PanelCommand::undo:
        return field.undo();
    case PanelCommand::redo:
        return field.redo();
    case PanelCommand::cut:
        return field.cut();
    case PanelCommand::copy:
        return field.copy();
    case PanelCommand::paste:
        return field.paste();
    case PanelCommand::selectAll:
        return field.selectAll();
    default:
        return;
    }
}

} // namespace

// False when no session is active.
bool isTextEditing(const AppController& app) {
    const SessionController* session = app.activeSessionController();
    return session && session->isTextEditingActive();
}

// QTextEdit is tried before QLineEdit. With focus on any other widget, or on none, nothing
// happens.
void performOnFocusedTextField(PanelCommand id) {
    QWidget* focus = QApplication::focusWidget();
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        performOn(*text, id);
    else if (auto* line = qobject_cast<QLineEdit*>(focus))
        performOn(*line, id);
}

const QList<Command>& commands() {
    // Built on the first call and shared afterwards. The table has one entry for each AppCommand
    // value, which command() relies on. Quit and Settings carry Qt menu roles, so on macOS Qt can
    // move them into the application menu.
    static const QList<Command> table = {
        {newItem, QStringLiteral("New Item"), keyOf(PanelCommand::newItem),
         [](const AppController& app) {
             const VeskDocumentController* document = app.activeDocumentController();
             // Needs an active document that also allows a new item, not only an active session.
             return document && document->canCreateNewItem();
         },
         [](AppController& app) {
             // The new item starts with empty text.
             if (SessionController* session = app.activeSessionController())
                 session->beginAddingNewItem(QString());
         }},
        {newItemFromClipboard, QStringLiteral("New Item from Clipboard"),
         keyOf(PanelCommand::newItemFromClipboard), &AppController::canCreateTaskFromClipboard,
         &AppController::createTaskFromClipboard},
        {captureText,
         QStringLiteral("Capture Text from Screen"),
         {},
         &AppController::canCaptureTaskFromScreen,
         &AppController::captureTaskFromScreen},
        {newFile, QStringLiteral("New Vesk File"), keyOf(PanelCommand::newFile), always,
         &AppController::createNewVeskFile},
        {open, QStringLiteral("Open..."), keyOf(PanelCommand::open), always,
         [](AppController& app) { app.openFile(); }},
        {clearRecentFiles,
         QStringLiteral("Clear Menu"),
         {},
         [](const AppController& app) { return !app.recentFiles().isEmpty(); },
         &AppController::clearRecentFiles},
        {showInFileManager,
         QStringLiteral("Show in File Manager"),
         {},
         [](const AppController& app) { return app.activeFileURL().has_value(); },
         &AppController::showActiveFileInFileManager},
        {close, QStringLiteral("Close"), keyOf(PanelCommand::close),
         [](const AppController&) { return QApplication::activeWindow() != nullptr; },
         [](AppController&) {
             // Closes whatever top-level window is active, whether or not it shows a list.
             if (QWidget* window = QApplication::activeWindow())
                 window->close();
         }},
        {quit, QStringLiteral("Quit"), keyOf(PanelCommand::quit), always, &AppController::quit,
         QAction::QuitRole},
        {selectAll, QStringLiteral("Select All"), keyOf(PanelCommand::selectAll),
         [](const AppController& app) { return isTextEditing(app) && app.hasCurrentFile(); },
         [](AppController&) { performOnFocusedTextField(PanelCommand::selectAll); }},
        {showSettings, QStringLiteral("Settings…"), keyOf(PanelCommand::showSettings), always,
         &AppController::showSettings, QAction::PreferencesRole},
        {showKeyboardControls, QStringLiteral("Show Keyboard Controls"),
         keyOf(PanelCommand::toggleKeyboardControls), always, &AppController::toggleKeyboardControls},
        tabCommand(showPreviousTab, "Show Previous Tab", PanelCommand::selectPreviousTab,
                   &TabGroupWindow::selectPreviousTab),
        tabCommand(showNextTab, "Show Next Tab", PanelCommand::selectNextTab, &TabGroupWindow::selectNextTab),
    };
    return table;
}

// Finds the entry by projecting on Command::id. Dereferencing assumes a match, so each new
// AppCommand value needs an entry in the table.
const Command& command(AppCommand id) {
    const QList<Command>& table = commands();
    return *std::ranges::find(table, id, &Command::id);
}

} // namespace AppCommandTable
