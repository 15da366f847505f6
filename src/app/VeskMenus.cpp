/*
 * Builds one set of QActions from the application and list command tables and lays them out in
 * each window's menu bar from a static description. Each action calls its table command with the
 * controller or with the active session, and refresh recomputes titles, visibility and enablement
 * on controller, focus and clipboard changes. Menu bars are made per window but hold the same
 * actions, so one refresh updates every window at once. The Open Recent submenu and Paste's
 * clipboard check are filled only as their menus open.
 */
#include "app/VeskMenus.h"

#include "app/AppCommandTable.h"
#include "app/AppController.h"
#include "core/session/SessionController.h"
#include "panel/PanelCommandTable.h"
#include "panel/PanelKeyMap.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <variant>

namespace {

// Markers in the layout for a separator and for the Open Recent submenu, which are not commands.
struct Separator {};
struct OpenRecentMenu {};
// What stands at a place of a menu.
using MenuPlace = std::variant<AppCommand, PanelCommand, Separator, OpenRecentMenu>;

struct MenuLayout {
    const char* title;
    QList<MenuPlace> places;
};

// Built once on first use; each title marks its mnemonic letter with an ampersand.
const QList<MenuLayout>& menuBarLayout() {
    using App = AppCommand;
    using List = PanelCommand;
    constexpr Separator separator;
    static const QList<MenuLayout> layout = {
        {"&File",
         {App::newItem, App::newItemFromClipboard, App::captureText, App::newFile, separator, App::open,
          OpenRecentMenu(), separator, App::showInFileManager, separator, App::close, separator, App::quit}},
        {"&Edit",
         {List::undo, List::redo, separator, List::cut, List::copy, List::paste, separator, App::selectAll,
          separator, List::moveToNextOrPending, List::toggleCompletion, separator, List::moveItemUp,
          List::moveItemDown, separator, App::showSettings}},
        {"&View", {List::openLink, App::showKeyboardControls}},
        {"&Window", {App::showPreviousTab, App::showNextTab}},
    };
    return layout;
}

// Calls the overload of `Handlers` that takes the variant's value.
template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };

} // namespace

VeskMenus::VeskMenus(AppController& appController, QObject* parent)
    : QObject(parent), m_appController(appController) {
    makeAppActions();
    makeListActions();
    connect(&m_appController, &AppController::changed, this, &VeskMenus::refresh);
    // Focus changes decide which session is active and whether text is being edited, so they
    // refresh too.
    connect(qApp, &QApplication::focusChanged, this, &VeskMenus::refresh);
    // Paste follows what the clipboard offers, another program's copy or this one's; asked on a later turn,
    // once the pasteboard has heard of the change too.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &VeskMenus::refresh,
            Qt::QueuedConnection);
    // The first refresh sets titles and enablement before any menu bar is made.
    refresh();
}

void VeskMenus::makeAppActions() {
    for (const AppCommandTable::Command& command : AppCommandTable::commands()) {
        QAction* action = makeAction(command.title);
        action->setShortcuts(command.keys);
        action->setMenuRole(command.role);
        // The lambda holds the table entry by reference, relying on the command table's entries
        // staying alive as long as the menus.
        connect(action, &QAction::triggered, this, [this, &command] { command.trigger(m_appController); });
        m_appActions.append({action, &command});
    }
}

// A command of the list on the active list's session; one that edits text is the focused field's while
// text is being edited.
void VeskMenus::makeListActions() {
    for (const PanelCommandTable::Command& command : PanelCommandTable::commands()) {
        // A list command without a trigger gets no action, so it never shows in a menu and
        // listAction returns null for it.
        if (!command.trigger)
            continue;
        // The title is given with no session here; refresh replaces it with the session's own
        // title.
        QAction* action = makeAction(command.title(nullptr));
        action->setShortcut(PanelKeyMap::shortcut(command.id));
        connect(action, &QAction::triggered, this, [this, &command] {
            // While a text field is being edited, a text command goes to that field instead of the
            // list.
            if (command.editsText && AppCommandTable::isTextEditing(m_appController))
                AppCommandTable::performOnFocusedTextField(command.id);
            else if (SessionController* active = m_appController.activeSessionController())
                command.trigger(*active);
        });
        m_listActions.append({action, &command});
    }
}

QAction* VeskMenus::makeAction(const QString& title) {
    auto* action = new QAction(title, this);
    m_actions.append(action);
    return action;
}

QAction* VeskMenus::appAction(AppCommand id) const {
    // A linear search over the made actions; null when the id has none.
    for (const auto& [action, command] : m_appActions) {
        if (command->id == id)
            return action;
    }
    return nullptr;
}

QAction* VeskMenus::listAction(PanelCommand id) const {
    for (const auto& [action, command] : m_listActions) {
        if (command->id == id)
            return action;
    }
    return nullptr;
}

QAction* VeskMenus::action(const QString& title) const {
    for (QAction* action : m_actions) {
        // Only visible actions match, so a list command that refresh has hidden is not found by
        // its title.
        if (action->text() == title && action->isVisible())
            return action;
    }
    return nullptr;
}

void VeskMenus::install(QWidget* window) {
    QMenuBar* bar = makeMenuBar(window);
    // A main window takes the bar directly; another widget gets it at the top of its layout, and
    // one without a layout keeps the bar only as a child.
    if (auto* main = qobject_cast<QMainWindow*>(window))
        main->setMenuBar(bar);
    else if (window->layout())
        window->layout()->setMenuBar(bar);
}

QMenuBar* VeskMenus::makeMenuBar(QWidget* window) {
    auto* bar = new QMenuBar(window);
    for (const MenuLayout& layout : menuBarLayout()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(layout.title));
        for (const MenuPlace& place : layout.places) {
            std::visit(Overloaded{
                           [&](AppCommand id) { menu->addAction(appAction(id)); },
                           [&](PanelCommand id) {
                               menu->addAction(listAction(id));
                               // Only the menu that holds Paste reads the clipboard as it opens.
                               if (id == PanelCommand::paste)
                                   connect(menu, &QMenu::aboutToShow, this, &VeskMenus::checkClipboardText);
                           },
                           [&](Separator) { menu->addSeparator(); },
                           [&](OpenRecentMenu) {
                               QMenu* recent = menu->addMenu(QStringLiteral("Open Recent"));
                               // The submenu is refilled each time it opens, and filled once now
                               // as well so it has items before it first opens.
                               connect(recent, &QMenu::aboutToShow, this,
                                       [this, recent] { fillOpenRecentMenu(recent); });
                               fillOpenRecentMenu(recent);
                           },
                       },
                       place);
        }
    }
    return bar;
}

// The recent files, each opened by its item, and the table's command that clears them.
void VeskMenus::fillOpenRecentMenu(QMenu* menu) {
    // QMenu::clear deletes the file items the menu owns, while the shared clear action, owned
    // elsewhere, is only taken out.
    menu->clear();
    menu->setToolTipsVisible(true);
    const QList<RecentFileEntry>& entries = m_appController.recentFiles();
    const QStringList titles = RecentFileEntry::menuTitles(entries);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const RecentFileEntry& entry = entries[i];
        QAction* item = menu->addAction(titles[i]);
        item->setToolTip(QDir::toNativeSeparators(entry.id()));
        // The entry is captured by value, so the item still opens the same file after the list
        // changes.
        connect(item, &QAction::triggered, this, [this, entry] { m_appController.openRecentFile(entry); });
    }
    if (!entries.isEmpty())
        menu->addSeparator();
    QAction* clear = appAction(AppCommand::clearRecentFiles);
    // The shared clear action's enablement is worked out again each time the menu opens.
    clear->setEnabled(AppCommandTable::command(AppCommand::clearRecentFiles).enabled(m_appController));
    menu->addAction(clear);
}

// Whether the clipboard's text makes a task is read only as the menu with Paste opens.
void VeskMenus::checkClipboardText() {
    if (SessionController* active = m_appController.activeSessionController()) {
        active->checkClipboardText();
        // Refresh follows the check, so Paste's enablement reflects what the session found on the
        // clipboard.
        refresh();
    }
}

void VeskMenus::refresh() {
    const AppController& app = m_appController;
    for (const auto& [action, command] : m_appActions)
        action->setEnabled(command->enabled(app));
    const SessionController* session = app.activeSessionController();
    const bool textEditing = AppCommandTable::isTextEditing(app);
    for (const auto& [action, command] : m_listActions) {
        // Titles and presence depend on the active session, which may be null when no list is
        // active.
        action->setText(command->title(session));
        action->setVisible(command->offered(session));
        // During text editing a text command is enabled whenever a file is open; otherwise the
        // command decides from the session.
        action->setEnabled(textEditing && command->editsText ? app.hasCurrentFile()
                                                             : command->enabled(session));
    }
}
