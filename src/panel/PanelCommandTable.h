#pragma once

#include "core/session/TaskSection.h"
#include "panel/PanelKeyMap.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class SessionController;

// The commands of the program's windows, written once, by the id the key map gives their keys: the line each
// has in the keyboard controls, and for those the menus offer on the active list, the item's title, when it
// is offered and enabled, and what it does to the list's session; for those a task's context menu offers,
// the same of that task. The menu bar, the context menu and the keyboard controls are made from it.
namespace PanelCommandTable {

// A command's item on the context menu of one task, which need not be the selected one.
struct TaskItem {
    std::function<QString(const SessionController&, const QUuid&)> title = nullptr;
    std::function<bool(const SessionController&, const QUuid&)> offered = nullptr;
    std::function<bool(const SessionController&, const QUuid&)> enabled = nullptr;
    std::function<void(SessionController&, const QUuid&)> trigger = nullptr;
};

struct Command {
    PanelCommand id;
    // The keyboard controls' section and line; the application's own commands have none, the menus show
    // their keys.
    QString section;
    QString description;
    // A menu item on the active list's session, none without a document; without `trigger`, the menus leave
    // the command alone.
    std::function<QString(const SessionController*)> title = nullptr;
    std::function<bool(const SessionController*)> offered = nullptr;
    std::function<bool(const SessionController*)> enabled = nullptr;
    std::function<void(SessionController&)> trigger = nullptr;
    // While text is entered, the open editor's own command instead.
    bool editsText = false;
    // Without `trigger`, the context menu leaves the command alone.
    TaskItem onTask = {};
};

const QList<Command>& commands();
// A command of a list or its editors; none for the application's own.
const Command* command(PanelCommand id);

// The context menu of a task: its commands in order, a separator where none stands.
const QList<std::optional<PanelCommand>>& taskMenu();

// Where `t` moves the selected task, Next or Pending; none when it moves nothing.
std::optional<TaskSection> nextOrPendingDestination(const SessionController& session);

// The keyboard-controls panel's rows: every command a window's keys carry out, under its section, with its
// keys as the menus name them (a command with many keys takes several rows).
struct ReferenceRow {
    PanelCommand command;
    QString keys;
    QString description;
};
struct ReferenceSection {
    QString title;
    QList<ReferenceRow> rows;
};
QList<ReferenceSection> reference();

} // namespace PanelCommandTable
