#pragma once

#include <QObject>
#include <QPointer>

class AppController;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TabGroupWindow;
enum class PanelCommand;
namespace PanelCommandTable {
struct Command;
}

// The program's menu commands, one set of actions shared by the menu bar of every top-level window. Titles,
// presence and enablement are worked out again after every change the shell reports, so a disabled
// command's key never fires.
class VeskMenus final : public QObject {
    Q_OBJECT

public:
    explicit VeskMenus(AppController& appController, QObject* parent = nullptr);

    // Gives a window its menu bar.
    void install(QWidget* window);
    void refresh();

    QAction* action(const QString& title) const;

signals:
    // The commands that live outside the controller.
    void settingsRequested();
    void revealFileRequested();

private:
    QAction* makeAction(const QString& title, const QKeySequence& shortcut, std::function<void()> trigger);
    QAction* makeListAction(PanelCommand id);
    QMenuBar* makeMenuBar(QWidget* window);
    void fillOpenRecentMenu(QMenu* menu);
    bool usesTextEditingClipboardActions() const;
    static void performOnFocusedTextField(PanelCommand id);
    void performCloseWindow();
    QAction* makeTabAction(const QString& title, PanelCommand command, void (TabGroupWindow::*select)());

    AppController& m_appController;
    QList<QAction*> m_actions;
    // The actions made from the command table, with their commands.
    QList<std::pair<QAction*, const PanelCommandTable::Command*>> m_listActions;
    QAction* m_newItem;
    QAction* m_newItemFromClipboard;
    QAction* m_captureText;
    QAction* m_newFile;
    QAction* m_open;
    QAction* m_showInFileManager;
    QAction* m_close;
    QAction* m_quit;
    QAction* m_undo;
    QAction* m_redo;
    QAction* m_cut;
    QAction* m_copy;
    QAction* m_paste;
    QAction* m_selectAll;
    QAction* m_moveToNextOrPending;
    QAction* m_primarySpaceMove;
    QAction* m_moveItemUp;
    QAction* m_moveItemDown;
    QAction* m_openLink;
    QAction* m_showKeyboardControls;
    QAction* m_showPreviousTab;
    QAction* m_showNextTab;
    QAction* m_settings;
};
