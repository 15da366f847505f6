// The context menu of a task row and the outline of its target while it is open.
#include "core/session/SessionController.h"
#include "panel/VeskPanelRootView.h"

#include <QMenu>

void VeskPanelRootView::addMenuItem(QMenu& menu, const QString& title, bool enabled,
                                    std::function<void()> action) {
    QAction* item = menu.addAction(title);
    item->setEnabled(enabled);
    connect(item, &QAction::triggered, this, [this, action = std::move(action)] {
        m_contextMenuTargetItemID.reset();
        emit searchFieldResignRequested();
        action();
        viewport()->update();
    });
}

std::unique_ptr<QMenu> VeskPanelRootView::taskContextMenu(const QUuid& id) {
    auto menu = std::make_unique<QMenu>(this);
    // Its closing ends the outline of its target.
    connect(menu.get(), &QMenu::aboutToHide, this, [this] {
        m_contextMenuTargetItemID.reset();
        viewport()->update();
    });
    SessionController& session = m_session;
    const auto addMove = [&](TaskSection destination) {
        switch (destination) {
        case TaskSection::working:
            addMenuItem(*menu, QStringLiteral("Move to Next"), session.canMoveItemToNext(id),
                        [&session, id] { session.moveItemToNext(id); });
            break;
        case TaskSection::inbox:
            addMenuItem(*menu, QStringLiteral("Move to Pending"), session.canMoveItemToPending(id),
                        [&session, id] { session.moveItemToPending(id); });
            break;
        case TaskSection::completed:
            addMenuItem(*menu, QStringLiteral("Move to Done"), session.canMoveItemToDone(id),
                        [&session, id] { session.moveItemToDone(id); });
            break;
        }
    };
    if (const auto section = session.section(id)) {
        for (TaskSection destination : allTaskSections) {
            if (destination != *section)
                addMove(destination);
        }
    }
    menu->addSeparator();
    addMenuItem(*menu, QStringLiteral("Open Link"), session.canOpenFirstLink(id),
                [&session, id] { session.openFirstLink(id); });
    menu->addSeparator();
    addMenuItem(*menu, QStringLiteral("Cut"), session.canCutItem(id),
                [&session, id] { session.cutItemToPasteboard(id); });
    addMenuItem(*menu, QStringLiteral("Copy"), session.canCopyItem(id),
                [&session, id] { session.copyItemToPasteboard(id); });
    addMenuItem(*menu, QStringLiteral("Paste"), session.canPasteItemFromClipboard(), [&session, id] {
        session.select(SessionSelection::task(id));
        session.pasteItemFromPasteboard();
    });
    menu->addSeparator();
    addMenuItem(*menu, QStringLiteral("Edit"), session.canEditItem(id), [&session, id] {
        session.select(SessionSelection::task(id));
        session.startEditingItem(id);
    });
    addMenuItem(*menu, QStringLiteral("Delete"), session.canDeleteItem(id),
                [&session, id] { session.deleteItem(id); });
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
