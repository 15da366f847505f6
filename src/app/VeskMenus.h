#pragma once

#include <QList>
#include <QObject>
#include <utility>

class AppController;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
enum class AppCommand;
enum class PanelCommand;
namespace AppCommandTable {
struct Command;
}
namespace PanelCommandTable {
struct Command;
}

// The program's menu commands, one set of actions shared by the menu bar of every top-level window, made
// from the application's command table and the list's. Titles, presence and enablement are worked out again
// after every change the shell reports, so a disabled command's key never fires.
class VeskMenus final : public QObject {
    Q_OBJECT

public:
    explicit VeskMenus(AppController& appController, QObject* parent = nullptr);

    // Gives a window its menu bar.
    void install(QWidget* window);
    void refresh();

    QAction* action(const QString& title) const;

private:
    void makeAppActions();
    void makeListActions();
    QAction* makeAction(const QString& title);
    QAction* appAction(AppCommand id) const;
    QAction* listAction(PanelCommand id) const;
    QMenuBar* makeMenuBar(QWidget* window);
    void fillOpenRecentMenu(QMenu* menu);
    void checkClipboardText();

    AppController& m_appController;
    QList<QAction*> m_actions;
    // The actions made from the command tables, with their commands.
    QList<std::pair<QAction*, const AppCommandTable::Command*>> m_appActions;
    QList<std::pair<QAction*, const PanelCommandTable::Command*>> m_listActions;
};
