#include "app/VeskMenus.h"

#include "app/AppController.h"
#include "core/session/SessionController.h"
#include "panel/PanelCommandTable.h"
#include "panel/PanelKeyMap.h"
#include "panel/TabGroupWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextEdit>

namespace {

// A text field's own edit command.
template <typename Field> void performOn(Field& field, PanelCommand id) {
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

VeskMenus::VeskMenus(AppController& appController, QObject* parent)
    : QObject(parent), m_appController(appController) {
    const auto key = PanelKeyMap::shortcut;
    AppController& app = m_appController;
    const auto session = [&app] { return app.activeSessionController(); };
    const auto onSession = [session](auto operation) {
        return [session, operation] {
            if (SessionController* active = session())
                operation(*active);
        };
    };
    m_newItem = makeAction(QStringLiteral("New Item"), key(PanelCommand::newItem),
                           onSession([](SessionController& s) { s.beginAddingNewItem(QString()); }));
    m_newItemFromClipboard =
        makeAction(QStringLiteral("New Item from Clipboard"), key(PanelCommand::newItemFromClipboard),
                   [&app] { app.createTaskFromClipboard(); });
    m_captureText =
        makeAction(QStringLiteral("Capture Text from Screen"), {}, [&app] { app.captureTaskFromScreen(); });
    m_newFile = makeAction(QStringLiteral("New Vesk File"), key(PanelCommand::newFile),
                           [&app] { app.createNewVeskFile(); });
    m_open = makeAction(QStringLiteral("Open..."), key(PanelCommand::open), [&app] { app.openFile(); });
    m_showInFileManager =
        makeAction(QStringLiteral("Show in File Manager"), {}, [this] { emit revealFileRequested(); });
    m_close = makeAction(QStringLiteral("Close"), key(PanelCommand::close), [this] { performCloseWindow(); });
    // Leaves at once: asking the windows to close first would close documents, which would then not
    // reopen at the next start. Every change is already saved.
    m_quit = makeAction(QStringLiteral("Quit"), key(PanelCommand::quit), [] { QCoreApplication::exit(0); });
    m_undo = makeListAction(PanelCommand::undo);
    m_redo = makeListAction(PanelCommand::redo);
    m_cut = makeListAction(PanelCommand::cut);
    m_copy = makeListAction(PanelCommand::copy);
    m_paste = makeListAction(PanelCommand::paste);
    m_selectAll = makeAction(QStringLiteral("Select All"), key(PanelCommand::selectAll),
                             [] { performOnFocusedTextField(PanelCommand::selectAll); });
    m_moveToNextOrPending = makeListAction(PanelCommand::moveToNextOrPending);
    m_primarySpaceMove = makeListAction(PanelCommand::toggleCompletion);
    m_moveItemUp = makeListAction(PanelCommand::moveItemUp);
    m_moveItemDown = makeListAction(PanelCommand::moveItemDown);
    m_openLink = makeListAction(PanelCommand::openLink);
    m_showKeyboardControls =
        makeAction(QStringLiteral("Show Keyboard Controls"), key(PanelCommand::toggleKeyboardControls),
                   [&app] { app.toggleKeyboardControls(); });
    m_showPreviousTab = makeTabAction(QStringLiteral("Show Previous Tab"), PanelCommand::selectPreviousTab,
                                      &TabGroupWindow::selectPreviousTab);
    m_showNextTab = makeTabAction(QStringLiteral("Show Next Tab"), PanelCommand::selectNextTab,
                                  &TabGroupWindow::selectNextTab);
    m_settings = makeAction(QStringLiteral("Settings…"), key(PanelCommand::showSettings),
                            [this] { emit settingsRequested(); });
    m_quit->setMenuRole(QAction::QuitRole);
    m_settings->setMenuRole(QAction::PreferencesRole);
    connect(&m_appController, &AppController::changed, this, &VeskMenus::refresh);
    connect(qApp, &QApplication::focusChanged, this, &VeskMenus::refresh);
    // Paste follows what the clipboard offers, another program's copy or this one's; asked on a later turn,
    // once the pasteboard has heard of the change too.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &VeskMenus::refresh,
            Qt::QueuedConnection);
    refresh();
}

// A command of the table on the active list's session; one that edits text is the focused field's while
// text is being edited.
QAction* VeskMenus::makeListAction(PanelCommand id) {
    const PanelCommandTable::Command& command = *PanelCommandTable::command(id);
    QAction* action = makeAction(command.title(nullptr), PanelKeyMap::shortcut(id), [this, &command] {
        if (command.editsText && usesTextEditingClipboardActions())
            performOnFocusedTextField(command.id);
        else if (SessionController* active = m_appController.activeSessionController())
            command.trigger(*active);
    });
    m_listActions.append({action, &command});
    return action;
}

QAction* VeskMenus::makeAction(const QString& title, const QKeySequence& shortcut,
                               std::function<void()> trigger) {
    auto* action = new QAction(title, this);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [trigger = std::move(trigger)] { trigger(); });
    m_actions.append(action);
    return action;
}

// The window's own tab keys, held with Control: they switch tabs from the search field too, where the
// list leaves its keys alone.
QAction* VeskMenus::makeTabAction(const QString& title, PanelCommand command,
                                  void (TabGroupWindow::*select)()) {
    QAction* action = makeAction(title, {}, [select] {
        if (auto* group = qobject_cast<TabGroupWindow*>(QApplication::activeWindow()))
            (group->*select)();
    });
    action->setShortcuts(PanelKeyMap::controlShortcuts(command));
    return action;
}

QAction* VeskMenus::action(const QString& title) const {
    for (QAction* action : m_actions) {
        if (action->text() == title && action->isVisible())
            return action;
    }
    return nullptr;
}

void VeskMenus::install(QWidget* window) {
    QMenuBar* bar = makeMenuBar(window);
    if (auto* main = qobject_cast<QMainWindow*>(window))
        main->setMenuBar(bar);
    else if (window->layout())
        window->layout()->setMenuBar(bar);
}

QMenuBar* VeskMenus::makeMenuBar(QWidget* window) {
    auto* bar = new QMenuBar(window);
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addActions({m_newItem, m_newItemFromClipboard, m_captureText, m_newFile});
    file->addSeparator();
    file->addAction(m_open);
    QMenu* recent = file->addMenu(QStringLiteral("Open Recent"));
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillOpenRecentMenu(recent); });
    fillOpenRecentMenu(recent);
    file->addSeparator();
    file->addAction(m_showInFileManager);
    file->addSeparator();
    file->addAction(m_close);
    file->addSeparator();
    file->addAction(m_quit);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->addActions({m_undo, m_redo});
    edit->addSeparator();
    edit->addActions({m_cut, m_copy, m_paste});
    edit->addSeparator();
    edit->addAction(m_selectAll);
    edit->addSeparator();
    edit->addActions({m_moveToNextOrPending, m_primarySpaceMove});
    edit->addSeparator();
    edit->addActions({m_moveItemUp, m_moveItemDown});
    edit->addSeparator();
    edit->addAction(m_settings);

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->addActions({m_openLink, m_showKeyboardControls});

    QMenu* windowMenu = bar->addMenu(QStringLiteral("&Window"));
    windowMenu->addActions({m_showPreviousTab, m_showNextTab});
    return bar;
}

void VeskMenus::fillOpenRecentMenu(QMenu* menu) {
    menu->clear();
    menu->setToolTipsVisible(true);
    const QList<RecentFileEntry>& entries = m_appController.recentFiles();
    const QStringList titles = RecentFileEntry::menuTitles(entries);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const RecentFileEntry& entry = entries[i];
        QAction* item = menu->addAction(titles[i]);
        item->setToolTip(QDir::toNativeSeparators(entry.id()));
        connect(item, &QAction::triggered, this, [this, entry] { m_appController.openRecentFile(entry); });
    }
    if (!m_appController.recentFiles().isEmpty())
        menu->addSeparator();
    QAction* clear = menu->addAction(QStringLiteral("Clear Menu"));
    clear->setEnabled(!m_appController.recentFiles().isEmpty());
    connect(clear, &QAction::triggered, this, [this] { m_appController.clearRecentFiles(); });
}

bool VeskMenus::usesTextEditingClipboardActions() const {
    const SessionController* session = m_appController.activeSessionController();
    return session && session->isTextEditingActive();
}

// The edit commands go to the focused text field while text is being edited.
void VeskMenus::performOnFocusedTextField(PanelCommand id) {
    QWidget* focus = QApplication::focusWidget();
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        performOn(*text, id);
    else if (auto* line = qobject_cast<QLineEdit*>(focus))
        performOn(*line, id);
}

void VeskMenus::performCloseWindow() {
    if (QWidget* window = QApplication::activeWindow())
        window->close();
}

void VeskMenus::refresh() {
    AppController& app = m_appController;
    const VeskDocumentController* document = app.activeDocumentController();
    const SessionController* session = app.activeSessionController();
    const bool textEditing = usesTextEditingClipboardActions();
    const bool hasFile = app.hasCurrentFile();

    m_newItem->setEnabled(document && document->canCreateNewItem());
    m_newItemFromClipboard->setEnabled(app.canCreateTaskFromClipboard());
    m_captureText->setEnabled(app.canCaptureTaskFromScreen());
    m_showInFileManager->setEnabled(app.activeFileURL().has_value());
    m_close->setEnabled(QApplication::activeWindow() != nullptr);
    for (const auto& [action, command] : m_listActions) {
        action->setText(command->title(session));
        action->setVisible(command->offered(session));
        action->setEnabled(textEditing && command->editsText ? hasFile : command->enabled(session));
    }
    m_selectAll->setEnabled(textEditing && hasFile);
    m_showPreviousTab->setEnabled(document != nullptr);
    m_showNextTab->setEnabled(document != nullptr);
}
