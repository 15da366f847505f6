// The context menu of a task row and the outline of its target while it is open.
#include "core/session/SessionController.h"
#include "panel/PanelCommandTable.h"
#include "panel/VeskPanelRootView.h"

#include <QMenu>

// A command of the table for the task, on its context menu when the command is offered there.
void VeskPanelRootView::addMenuItem(QMenu& menu, const PanelCommandTable::TaskItem& command,
                                    const QUuid& id) {
    if (!command.offered(m_session, id))
        return;
    QAction* item = menu.addAction(command.title(m_session, id));
    item->setEnabled(command.enabled(m_session, id));
    connect(item, &QAction::triggered, this, [this, &trigger = command.trigger, id] {
        m_contextMenuTargetItemID.reset();
        emit searchFieldResignRequested();
        trigger(m_session, id);
        viewport()->update();
    });
}

std::unique_ptr<QMenu> VeskPanelRootView::taskContextMenu(const QUuid& id) {
    auto menu = std::make_unique<QMenu>(this);
    m_session.checkClipboardText();
    // Its closing ends the outline of its target.
    connect(menu.get(), &QMenu::aboutToHide, this, [this] {
        m_contextMenuTargetItemID.reset();
        viewport()->update();
    });
    for (const std::optional<PanelCommand>& command : PanelCommandTable::taskMenu()) {
        if (command)
            addMenuItem(*menu, PanelCommandTable::command(*command)->onTask, id);
        else
            menu->addSeparator();
    }
    return menu;
}

void VeskPanelRootView::handleContextMenuPress(const QUuid& id) {
    if (m_session.selection() != SessionSelection::task(id))
        m_contextMenuTargetItemID = id;
    viewport()->update();
}

void VeskPanelRootView::openContextMenu(const QUuid& id, const QPoint& globalPosition) {
    handleContextMenuPress(id);
    const std::unique_ptr<QMenu> menu = taskContextMenu(id);
    menu->exec(globalPosition);
}
