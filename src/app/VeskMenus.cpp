#include "app/VeskMenus.h"

#include "app/AppController.h"
#include "core/session/SessionController.h"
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
    const auto editing = [this](const char* slot, auto operation) {
        return [this, slot, operation] {
            if (usesTextEditingClipboardActions())
                performFirstResponderAction(slot);
            else if (SessionController* active = m_appController.activeSessionController())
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
    m_undo = makeAction(QStringLiteral("Undo"), key(PanelCommand::undo),
                        editing("undo", [](SessionController& s) { s.undo(); }));
    m_redo = makeAction(QStringLiteral("Redo"), key(PanelCommand::redo),
                        editing("redo", [](SessionController& s) { s.redo(); }));
    m_cut = makeAction(QStringLiteral("Cut"), key(PanelCommand::cut),
                       editing("cut", [](SessionController& s) { s.cutSelectedItemToPasteboard(); }));
    m_copy = makeAction(QStringLiteral("Copy"), key(PanelCommand::copy),
                        editing("copy", [](SessionController& s) { s.copySelectedItemToPasteboard(); }));
    m_paste = makeAction(QStringLiteral("Paste"), key(PanelCommand::paste),
                         editing("paste", [](SessionController& s) { s.pasteItemFromPasteboard(); }));
    m_selectAll = makeAction(QStringLiteral("Select All"), key(PanelCommand::selectAll),
                             [this] { performFirstResponderAction("selectAll"); });
    m_moveToNext = makeAction(QStringLiteral("Move to Next"), key(PanelCommand::moveToNextOrPending),
                              onSession([](SessionController& s) { s.moveSelectedItemToNext(); }));
    m_moveToPending = makeAction(QStringLiteral("Move to Pending"), key(PanelCommand::moveToNextOrPending),
                                 onSession([](SessionController& s) { s.moveSelectedItemToPending(); }));
    m_primarySpaceMove = makeAction(QStringLiteral("Move to Done"), key(PanelCommand::toggleCompletion),
                                    onSession([](SessionController& s) {
                                        if (s.commandSelectedTaskSection() == TaskSection::completed)
                                            s.moveSelectedItemToPending();
                                        else
                                            s.moveSelectedItemToDone();
                                    }));
    m_moveItemUp = makeAction(QStringLiteral("Move Item Up"), key(PanelCommand::moveItemUp),
                              onSession([](SessionController& s) { s.moveSelectedItemUp(); }));
    m_moveItemDown = makeAction(QStringLiteral("Move Item Down"), key(PanelCommand::moveItemDown),
                                onSession([](SessionController& s) { s.moveSelectedItemDown(); }));
    m_openLink = makeAction(QStringLiteral("Open Link"), key(PanelCommand::openLink),
                            onSession([](SessionController& s) { s.openFirstLinkForSelectedItem(); }));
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
    edit->addActions({m_moveToNext, m_moveToPending, m_primarySpaceMove});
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
void VeskMenus::performFirstResponderAction(const char* slot) {
    if (QWidget* focus = QApplication::focusWidget();
        focus && (qobject_cast<QTextEdit*>(focus) || qobject_cast<QLineEdit*>(focus)))
        QMetaObject::invokeMethod(focus, slot);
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
    const auto section = session ? session->commandSelectedTaskSection() : std::nullopt;

    m_newItem->setEnabled(document && document->canCreateNewItem());
    m_newItemFromClipboard->setEnabled(app.canCreateTaskFromClipboard());
    m_captureText->setEnabled(app.canCaptureTaskFromScreen());
    m_showInFileManager->setEnabled(app.activeFileURL().has_value());
    m_close->setEnabled(QApplication::activeWindow() != nullptr);
    m_undo->setEnabled(textEditing ? hasFile : session && session->canUndo());
    m_redo->setEnabled(textEditing ? hasFile : session && session->canRedo());
    m_cut->setEnabled(textEditing ? hasFile : session && session->canCutSelectedItem());
    m_copy->setEnabled(textEditing ? hasFile : session && session->canCopySelectedItem());
    m_paste->setEnabled(textEditing ? hasFile : session && session->canPasteItemFromClipboard());
    m_selectAll->setEnabled(textEditing && hasFile);
    m_moveToNext->setVisible(session && session->canMoveSelectedItemToNext());
    m_moveToPending->setVisible(section == TaskSection::working);
    const bool inDone = section == TaskSection::completed;
    m_primarySpaceMove->setText(inDone ? QStringLiteral("Move to Pending") : QStringLiteral("Move to Done"));
    m_primarySpaceMove->setEnabled(
        session && (inDone ? session->canMoveSelectedItemToPending() : session->canMoveSelectedItemToDone()));
    m_moveItemUp->setEnabled(session && session->canMoveSelectedItemUpInSection());
    m_moveItemDown->setEnabled(session && session->canMoveSelectedItemDownInSection());
    m_openLink->setEnabled(session && session->canOpenFirstLinkForSelectedItem());
    m_showPreviousTab->setEnabled(document != nullptr);
    m_showNextTab->setEnabled(document != nullptr);
}
